#include "application/search/search_controller.h"

#include "application/search/search_failure_message.h"
#include "core/errors/error.h"
#include "core/errors/user_message.h"
#include "core/logging/app_logger.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "domain/entities/image_file_types.h"
#include "domain/services/i_camera_service.h"
#include "domain/services/i_desktop_launcher.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_image_cropper_service.h"
#include "domain/services/i_print_locator.h"
#include "domain/services/i_vector_index_service.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace kavren {

namespace {
const QString kTag = QStringLiteral("Search");
} // namespace

PhotoSearchController::PhotoSearchController(ICameraService& cameraService, IImageCropperService& cropper,
                                             IEmbeddingService& embeddingService,
                                             IPhotoRepository& photoRepository, IVectorIndexService& vectorIndex,
                                             IDesktopLauncher& desktop, QueryMatching matching, QObject* parent)
    : QObject(parent),
      cameraService_(cameraService),
      cropper_(cropper),
      embeddingService_(embeddingService),
      vectorIndex_(vectorIndex),
      desktop_(desktop),
      candidateFinder_(vectorIndex, photoRepository),
      matching_(matching),
      pipeline_(cropper, embeddingService, vectorIndex, candidateFinder_, matching)
{
}

bool PhotoSearchController::isMatching() const
{
    return matchingEnabled_ && matching_.locator && matching_.verifier;
}

void PhotoSearchController::cropChosen()
{
    proposalConfidence_ = 1.0;
}

bool PhotoSearchController::isCameraInitializing() const
{
    return isStartingCamera_ || cameraService_.isInitializing();
}

QString PhotoSearchController::queryFolder()
{
    const QString support = AppPaths::applicationSupportFolder();
    if (support.isEmpty())
        return QDir(QDir::tempPath()).filePath(QStringLiteral("Brennick/queries"));
    return AppPaths::queryFolder();
}

QString PhotoSearchController::emptyLibraryMessage()
{
    // Names the library screen's real button.
    return QStringLiteral("No photos have been indexed with visual embeddings yet. Please go to Photo Library and "
                          "click \"Scan for New Photos\".");
}

QCoro::Task<> PhotoSearchController::initCamera()
{
    isStartingCamera_ = true;
    errorMessage_.reset();
    cameraFailure_.reset();
    Q_EMIT changed();
    cameraNames_ = co_await cameraService_.getAvailableCameras();
    if (cameraNames_.isEmpty()) {
        AppLogger::info(QStringLiteral("No webcam detected on system"), kTag);
    } else {
        try {
            co_await cameraService_.initializeCamera(selectedCameraIndex_);
        } catch (...) {
            AppLogger::warning(QStringLiteral("Camera initialization failed: ") + errorText(std::current_exception()), kTag);
            cameraFailure_ = userMessage(std::current_exception());
        }
    }
    if (std::exchange(releaseAfterStart_, false))
        co_await cameraService_.disposeCamera();
    isStartingCamera_ = false;
    Q_EMIT changed();
}

void PhotoSearchController::startCameraIfIdle()
{
    startDetached(initCamera());
}

void PhotoSearchController::setMode(SearchMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    errorMessage_.reset();
    if (mode_ == SearchMode::camera && !cameraService_.isInitialized())
        startCameraIfIdle();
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
    results_.clear();
    candidates_.clear();
    sameSessionResults_.clear();
    isSessionUndecided_ = false;
    isStillBlurry_ = false;
    if (mode_ == SearchMode::camera && !cameraService_.isInitialized() && !isStartingCamera_)
        startCameraIfIdle();
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::selectImageFile(QString path)
{
    co_await setCapturedImage(std::move(path));
}

QCoro::Task<> PhotoSearchController::selectDroppedFile(QString path)
{
    if (QFileInfo(path).isFile() && ImageFileTypes::isSupportedExtension(path)) {
        co_await selectImageFile(std::move(path));
        co_return;
    }
    errorMessage_ = QStringLiteral("Cannot search with %1: choose a JPG, JPEG, PNG, WEBP, BMP or TIFF image file.")
                        .arg(QFileInfo(path).fileName());
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::setCapturedImage(QString path)
{
    capturedImagePath_ = path;
    queryImagePath_.reset();
    rotation_ = 0;
    errorMessage_.reset();
    step_ = SearchStep::crop;
    try {
        cropRect_ = co_await cropper_.detectPhotoBoundary(path);
    } catch (...) {
        cropRect_ = defaultCropInset;
    }
    cropQuad_ = CropQuad::of(cropRect_);
    proposalConfidence_ = 0.0;
    isStillBlurry_ = false;
    if (isMatching())
        co_await proposePrint();
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::proposePrint()
{
    try {
        const QImage still = co_await cropper_.uprightStill(*capturedImagePath_);
        const PrintProposal proposal = co_await matching_.locator->locate(still, cropRect_);
        cropQuad_ = proposal.quad;
        cropRect_ = proposal.quad.bounds();
        proposalConfidence_ = proposal.confidence;
        isStillBlurry_ = proposal.blurry;
    } catch (...) {
        // The rectangle stays; the search reports an unreadable still when it is started.
        AppLogger::warning(QStringLiteral("Print corners not found: ") + errorText(std::current_exception()), kTag);
    }
}

QCoro::Task<> PhotoSearchController::captureFromCamera()
{
    errorMessage_.reset();
    try {
        const QString path = co_await cameraService_.capturePhoto();
        co_await setCapturedImage(path);
    } catch (...) {
        errorMessage_ = QStringLiteral("Failed to capture frame from camera: ") + userMessage(std::current_exception());
        Q_EMIT changed();
    }
}

QCoro::Task<> PhotoSearchController::switchCamera(int index)
{
    if (index < 0 || index >= cameraNames_.size())
        co_return;
    selectedCameraIndex_ = index;
    cameraFailure_.reset();
    try {
        co_await cameraService_.initializeCamera(index);
    } catch (...) {
        // Shown by the capture step; the caller still hears of it.
        cameraFailure_ = userMessage(std::current_exception());
        Q_EMIT changed();
        throw;
    }
    Q_EMIT changed();
}

void PhotoSearchController::setCameraShown(bool shown)
{
    if (shown == cameraShown_)
        return;
    cameraShown_ = shown;
    releaseAfterStart_ = !shown && isCameraInitializing();
    if (shown && mode_ == SearchMode::camera && !cameraService_.isInitialized() && !isCameraInitializing())
        startCameraIfIdle();
    else if (!shown && !releaseAfterStart_ && cameraService_.activeCamera())
        startDetached(releaseCamera());
}

QCoro::Task<> PhotoSearchController::releaseCamera()
{
    // Started without waiting, so it may end after its controller (in tests that drop it).
    const QPointer<PhotoSearchController> self(this);
    co_await cameraService_.disposeCamera();
    if (self)
        Q_EMIT self->changed();
}

void PhotoSearchController::updateCropRect(CropRect rect)
{
    const double left = std::clamp(rect.left, 0.0, 0.95);
    const double top = std::clamp(rect.top, 0.0, 0.95);
    const double width = std::clamp(rect.right - rect.left, 0.05, 1.0 - left);
    const double height = std::clamp(rect.bottom - rect.top, 0.05, 1.0 - top);
    cropRect_ = CropRect{left, top, left + width, top + height};
    cropQuad_ = CropQuad::of(cropRect_);
    cropChosen();
    Q_EMIT changed();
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
    for (QPointF& corner : quad.corners)
        corner = QPointF(std::clamp(corner.x(), 0.0, 1.0), std::clamp(corner.y(), 0.0, 1.0));
    cropQuad_ = quad;
    cropRect_ = quad.bounds();
    cropChosen();
    Q_EMIT changed();
}

void PhotoSearchController::resetCrop()
{
    cropRect_ = fullFrameCropRect;
    cropQuad_ = CropQuad::of(cropRect_);
    cropChosen();
    Q_EMIT changed();
}

void PhotoSearchController::rotate()
{
    rotation_ = (rotation_ + 90) % 360;
    Q_EMIT changed();
}

void PhotoSearchController::setPreset(AspectRatioPreset preset)
{
    selectedPreset_ = std::move(preset);
    if (const auto ratio = selectedPreset_.ratio) {
        const double left = cropRect_.left;
        const double top = cropRect_.top;
        double width = cropRect_.width();
        double height = width / *ratio;
        if (top + height > 1.0) {
            height = 1.0 - top;
            width = *ratio * height;
        }
        width = std::clamp(width, 0.05, 1.0);
        height = std::clamp(height, 0.05, 1.0);
        cropRect_ = CropRect{left, top, left + width, top + height};
        cropQuad_ = CropQuad::of(cropRect_);
        cropChosen();
    }
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::executeSearch()
{
    if (!capturedImagePath_)
        co_return;
    if (!embeddingService_.isModelLoaded()) {
        errorMessage_ = QStringLiteral("AI Visual Search model is not loaded yet. Please verify clip_vit_b32.onnx is present.");
        step_ = SearchStep::crop;
        Q_EMIT changed();
        co_return;
    }
    if (vectorIndex_.indexedPhotoIds().empty()) {
        errorMessage_ = emptyLibraryMessage();
        step_ = SearchStep::crop;
        Q_EMIT changed();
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
        results_ = std::move(outcome.results);
        candidates_ = std::move(outcome.candidates);
        sameSessionResults_ = std::move(outcome.sameSession);
        isSessionUndecided_ = outcome.sessionUndecided;
        searchedQuad_ = outcome.searchedQuad;
        step_ = SearchStep::results;
        AppLogger::info(QStringLiteral("Search complete in %1ms (%2 match)")
                            .arg(*searchDurationMs_, 0, 'f', 1)
                            .arg(static_cast<int>(results_.size())),
                        kTag);
    } catch (...) {
        const auto error = std::current_exception();
        AppLogger::severe(QStringLiteral("Search pipeline execution failed: ") + errorText(error), error, kTag);
        errorMessage_ = searchFailureMessage(error);
        step_ = SearchStep::crop;
    }
    // The still, the cut and the query were decoded; their memory is not kept while the screen waits.
    cropper_.releaseUnusedMemory();
    isSearching_ = false;
    Q_EMIT changed();
}

void PhotoSearchController::setCandidateCount(int count)
{
    candidateCount_ = std::max(count, 0);
}

QCoro::Task<SearchOutcome> PhotoSearchController::runSearchPipeline()
{
    const QString folder = queryFolder();
    QDir().mkpath(folder);
    const QString queryPath = QDir(folder).filePath(
        QStringLiteral("query_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
    SearchPipeline::Query query{*capturedImagePath_, cropQuad_, proposalConfidence_, rotation_, candidateCount_,
                                showVerifiedBelowThreshold_};
    SearchOutcome outcome;
    if (isMatching()) {
        outcome = co_await pipeline_.verified(query, queryPath);
    } else {
        query.quad = CropQuad::of(cropRect_);
        outcome = co_await pipeline_.plain(query, queryPath);
    }
    queryImagePath_ = outcome.queryImagePath;
    co_return outcome;
}

void PhotoSearchController::backToCrop()
{
    step_ = SearchStep::crop;
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::launch(QString path, LaunchKind kind)
{
    const bool reveal = kind == LaunchKind::reveal;
    // Only image files that exist are handed to the desktop, so a crafted path can never make it
    // run something else.
    if (!ImageFileTypes::isSupportedExtension(path)) {
        if (!reveal)
            AppLogger::warning(QStringLiteral("Security: Blocked attempt to launch non-image file: %1").arg(path),
                               QStringLiteral("Security"));
        errorMessage_ = (reveal ? QStringLiteral("Security restriction: Cannot inspect non-image file: %1")
                                : QStringLiteral("Security restriction: Cannot open non-image file: %1"))
                            .arg(path);
        Q_EMIT changed();
        Q_EMIT launchFailed(*errorMessage_);
        co_return;
    }
    if (!QFileInfo(path).isFile()) {
        errorMessage_ = QStringLiteral("Original file not found on disk: %1").arg(path);
        Q_EMIT changed();
        Q_EMIT launchFailed(*errorMessage_);
        co_return;
    }
    AppLogger::info((reveal ? QStringLiteral("Revealing file in Explorer: %1") : QStringLiteral("Launching original photo: %1"))
                        .arg(path),
                    kTag);
    try {
        if (reveal)
            co_await desktop_.revealFile(path);
        else
            co_await desktop_.openFile(path);
    } catch (...) {
        const auto error = std::current_exception();
        AppLogger::warning((reveal ? QStringLiteral("Failed to open containing folder: ")
                                   : QStringLiteral("Failed to launch original photo: ")) +
                               errorText(error),
                           kTag);
        errorMessage_ = (reveal ? QStringLiteral("Could not open folder: ") : QStringLiteral("Could not open photo: ")) +
                        userMessage(error);
        Q_EMIT changed();
        Q_EMIT launchFailed(*errorMessage_);
    }
}

QCoro::Task<> PhotoSearchController::openOriginal(QString path)
{
    co_await launch(std::move(path), LaunchKind::open);
}

QCoro::Task<> PhotoSearchController::openContainingFolder(QString path)
{
    co_await launch(std::move(path), LaunchKind::reveal);
}

void PhotoSearchController::dismissError()
{
    if (!errorMessage_)
        return;
    errorMessage_.reset();
    Q_EMIT changed();
}

QCoro::Task<> PhotoSearchController::copyPathToClipboard(QString path)
{
    desktop_.copyToClipboard(path);
    co_return;
}

} // namespace kavren
