#include "application/search/search_controller.h"

#include "application/search/crop_proposer.h"
#include "application/search/query_image_folder.h"
#include "application/search/search_failure_message.h"
#include "core/errors/error.h"
#include "core/errors/user_message.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "domain/entities/image_file_types.h"
#include "domain/services/i_camera_service.h"
#include "domain/services/i_image_cropper_service.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace kavren {

PhotoSearchController::PhotoSearchController(ICameraService& cameraService, IImageCropperService& cropper,
                                             IEmbeddingService& embeddingService,
                                             IPhotoRepository& photoRepository, IVectorIndexService& vectorIndex,
                                             IDesktopLauncher& desktop, QueryMatching matching, QObject* parent)
    : QObject(parent),
      cropper_(cropper),
      readiness_(embeddingService, vectorIndex, photoRepository),
      camera_(cameraService),
      originals_(desktop),
      candidateFinder_(vectorIndex, photoRepository),
      matching_(matching),
      cropProposer_(cropper, matching.locator),
      pipeline_(cropper, embeddingService, vectorIndex, candidateFinder_, matching)
{
    connect(&camera_, &SearchCameraSession::changed, this, &PhotoSearchController::changed);
    connect(&originals_, &OriginalFileActions::failed, this, &PhotoSearchController::showError);
    connect(&readiness_, &SearchReadiness::changed, this, &PhotoSearchController::changed);
    outcome_.searchedQuad = CropQuad::of(defaultCropInset);
    QueryImageFolder::prune(QueryImageFolder::kKeptSearches, std::nullopt);
}

void PhotoSearchController::showError(const QString& message)
{
    errorMessage_ = message;
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::initCamera()
{
    errorMessage_.reset();
    co_await camera_.open();
}

void PhotoSearchController::setMode(SearchMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    errorMessage_.reset();
    if (mode_ == SearchMode::camera && !camera_.service().isInitialized())
        startDetached(initCamera());
    Q_EMIT changed();
}

void PhotoSearchController::backToCapture()
{
    step_ = SearchStep::capture;
    capturedImagePath_.reset();
    // The still decoded for the cut is not kept while a new one is awaited.
    cropper_.forgetStill();
    queryImagePath_.reset();
    errorMessage_.reset();
    // The last search's corners stay for tools that read them after it.
    const CropQuad searched = outcome_.searchedQuad;
    outcome_ = {};
    outcome_.searchedQuad = searched;
    bestUnavailable_.reset();
    isStillBlurry_ = false;
    if (mode_ == SearchMode::camera && camera_.isIdle())
        startDetached(initCamera());
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::selectDroppedFile(QString path)
{
    if (QFileInfo(path).isFile() && ImageFileTypes::isSupportedExtension(path)) {
        co_await selectImageFile(std::move(path));
        co_return;
    }
    showError(QStringLiteral("Cannot search with %1: choose a JPG, JPEG, PNG, WEBP, BMP or TIFF image file.")
                  .arg(QFileInfo(path).fileName()));
}

QCoro::Task<> PhotoSearchController::setCapturedImage(QString path)
{
    capturedImagePath_ = path;
    queryImagePath_.reset();
    rotation_ = 0;
    errorMessage_.reset();
    step_ = SearchStep::crop;
    // Started without waiting by screens, so it may end after its controller (in tests that drop it).
    const QPointer<PhotoSearchController> self(this);
    co_await readiness_.refresh();
    const CropProposer::Proposal proposal = co_await cropProposer_.propose(path, isMatching());
    if (!self)
        co_return;
    crop_ = proposal.crop;
    isStillBlurry_ = proposal.blurry;
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::captureFromCamera()
{
    errorMessage_.reset();
    try {
        const QString path = co_await camera_.service().capturePhoto();
        co_await setCapturedImage(path);
    } catch (...) {
        showError(QStringLiteral("Failed to capture frame from camera: ") + userMessage(std::current_exception()));
    }
}

void PhotoSearchController::setCameraShown(bool shown)
{
    if (camera_.setShown(shown) && mode_ == SearchMode::camera)
        startDetached(initCamera());
}

void PhotoSearchController::setCrop(const CropState& crop)
{
    crop_ = crop;
    Q_EMIT changed();
}

void PhotoSearchController::updateCropRect(CropRect rect)
{
    setCrop(crop_.withRect(rect));
}

QCoro::Task<> PhotoSearchController::detectCropBoundary()
{
    if (!capturedImagePath_)
        co_return;
    const CropRect rect = co_await cropper_.detectPhotoBoundary(*capturedImagePath_);
    updateCropRect(rect);
}

void PhotoSearchController::updateCropQuad(CropQuad quad)
{
    setCrop(crop_.withCorners(quad));
}

void PhotoSearchController::resetCrop()
{
    setCrop(CropState(fullFrameCropRect));
}

void PhotoSearchController::rotate()
{
    rotation_ = (rotation_ + 90) % 360;
    Q_EMIT changed();
}

void PhotoSearchController::setPreset(AspectRatioPreset preset)
{
    selectedPreset_ = std::move(preset);
    if (const auto ratio = selectedPreset_.ratio)
        crop_ = crop_.withRatio(*ratio);
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::executeSearch()
{
    if (!capturedImagePath_)
        co_return;
    if (const auto blocker = readiness_.blocker()) {
        step_ = SearchStep::crop;
        showError(*blocker);
        co_return;
    }
    step_ = SearchStep::searching;
    isSearching_ = true;
    errorMessage_.reset();
    Q_EMIT changed();
    QElapsedTimer stopwatch;
    stopwatch.start();
    try {
        auto outcome = co_await runSearchPipeline();
        searchDurationMs_ = static_cast<double>(stopwatch.nsecsElapsed() / 1000) / 1000.0;
        takeOutcome(std::move(outcome));
    } catch (...) {
        const auto error = std::current_exception();
        AppLogger::severe(QStringLiteral("Search pipeline execution failed: ") + errorText(error), error,
                          QStringLiteral("Search"));
        errorMessage_ = searchFailureMessage(error);
        step_ = SearchStep::crop;
    }
    // The still, the cut and the query were decoded; their memory is not kept while the screen waits.
    cropper_.releaseUnusedMemory();
    isSearching_ = false;
    Q_EMIT changed();
}

void PhotoSearchController::takeOutcome(SearchOutcome outcome)
{
    queryImagePath_ = std::exchange(outcome.queryImagePath, QString());
    bestUnavailable_ = candidateFinder_.bestUnavailable();
    outcome_ = std::move(outcome);
    step_ = SearchStep::results;
    AppLogger::info(QStringLiteral("Search complete in %1ms (%2 match)")
                        .arg(*searchDurationMs_, 0, 'f', 1)
                        .arg(static_cast<int>(outcome_.results.size())),
                    QStringLiteral("Search"));
}

void PhotoSearchController::setCandidateCount(int count)
{
    candidateCount_ = std::max(count, 0);
}

QCoro::Task<SearchOutcome> PhotoSearchController::runSearchPipeline()
{
    // The new search's files join the kept ones; the print the detail dialog may show stays.
    QueryImageFolder::prune(QueryImageFolder::kKeptSearches - 1, queryImagePath_);
    candidateFinder_.forgetUnavailable();
    SearchPipeline::Query query{*capturedImagePath_, crop_.quad(), crop_.confidence(), rotation_, candidateCount_,
                                showVerifiedBelowThreshold_};
    if (isMatching())
        co_return co_await pipeline_.verified(query, QueryImageFolder::newQueryPath());
    query.quad = CropQuad::of(crop_.rect());
    co_return co_await pipeline_.plain(query, QueryImageFolder::newQueryPath());
}

void PhotoSearchController::backToCrop()
{
    step_ = SearchStep::crop;
    Q_EMIT changed();
}

void PhotoSearchController::dismissError()
{
    if (!errorMessage_)
        return;
    errorMessage_.reset();
    Q_EMIT changed();
}

} // namespace kavren
