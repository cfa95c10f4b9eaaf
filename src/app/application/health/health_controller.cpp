#include "application/health/health_controller.h"

#include "core/errors/app_failure.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "core/utils/file_fingerprint.h"
#include "core/utils/worker.h"
#include "domain/repositories/i_photo_repository.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/indexer/library_indexer.h"

namespace kavren {

namespace {

const QString kTag = QStringLiteral("HealthController");
constexpr int kFailedPhotoLimit = 50;

} // namespace

HealthController::HealthController(IndexHealthService& health, LibraryIndexer& indexer, IPhotoRepository& photos,
                                   ModelSource model, QObject* parent)
    : QObject(parent), health_(health), indexer_(indexer), photos_(photos), model_(std::move(model))
{
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(refreshInterval);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { startDetached(refreshQuietly()); });
    connect(&indexer_, &LibraryIndexer::progress, this, &HealthController::scheduleRefresh);
}

QCoro::Task<> HealthController::loadHealthReport()
{
    isLoading_ = true;
    Q_EMIT changed();
    co_await readFigures();
    isLoading_ = false;
    Q_EMIT changed();
}

QCoro::Task<> HealthController::readFigures()
{
    try {
        // The report's last step reads the photo figures without a wait, and the failed photos follow
        // at once, so the counts and the list always agree.
        report_ = co_await health_.getHealthReport();
        failedPhotos_ = co_await photos_.getFailedPhotos(kFailedPhotoLimit);
        co_await fingerprintModel();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::warning(QStringLiteral("Failed to load health report"), error, stackTraceOf(error), kTag);
    }
}

QCoro::Task<> HealthController::refreshQuietly()
{
    co_await readFigures();
    Q_EMIT changed();
}

void HealthController::beginFollowing() { ++followers_; }

void HealthController::endFollowing()
{
    if (--followers_ == 0)
        refreshTimer_.stop();
}

void HealthController::scheduleRefresh()
{
    if (followers_ > 0 && !refreshTimer_.isActive())
        refreshTimer_.start();
}

QCoro::Task<> HealthController::fingerprintModel()
{
    // The model file does not change while the program runs, so it is read once.
    if (fingerprintTried_ || !model_.loadedPath)
        co_return;
    fingerprintTried_ = true;
    auto work = runOnWorker([path = *model_.loadedPath] { return fileFingerprint(path); });
    const QString fingerprint = co_await std::move(work);
    if (!fingerprint.isEmpty())
        modelFingerprint_ = fingerprint;
}

QCoro::Task<> HealthController::retrySinglePhoto(qint64 id)
{
    try {
        if (co_await indexer_.retrySinglePhoto(id))
            std::erase_if(failedPhotos_, [id](const Photo& photo) { return photo.id == id; });
        co_await loadHealthReport();
    } catch (...) {
        // Silent by design: the refreshed figures show the outcome, and the store has logged the error.
    }
    Q_EMIT changed();
}

QCoro::Task<> HealthController::retryAllFailed()
{
    Q_EMIT changed();
    try {
        co_await indexer_.retryFailedPhotos();
        co_await loadHealthReport();
    } catch (...) {
        // Silent, as a single retry.
    }
    Q_EMIT changed();
}

QCoro::Task<> HealthController::purgeDeleted()
{
    try {
        co_await health_.purgeDeletedRecords();
        co_await loadHealthReport();
    } catch (...) {
        // Silent, as a retry.
    }
    Q_EMIT changed();
}

QCoro::Task<> HealthController::reconcileLibrary()
{
    if (isReconciling_)
        co_return;
    isReconciling_ = true;
    Q_EMIT changed();
    try {
        lastReconciliation_ = co_await health_.reconcileLibrary();
        co_await loadHealthReport();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Reconciliation failed"), error, stackTraceOf(error), kTag);
    }
    isReconciling_ = false;
    Q_EMIT changed();
}

} // namespace kavren
