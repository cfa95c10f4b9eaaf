#include "infrastructure/indexer/library_indexer.h"

#include "core/errors/app_failure.h"
#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_vector_index_service.h"
#include "infrastructure/image/pixel_buffer_pool.h"
#include "infrastructure/image/thumbnail_generator.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <exception>
#include <utility>

namespace kavren {

using namespace std::chrono_literals;

namespace {

const QString tag = QStringLiteral("Indexer");

constexpr auto discoveryPoll = 250ms;
constexpr qint64 progressIntervalMs = 150;
constexpr int photosPerSave = 250;

// For a task that is started and not awaited.
QCoro::Task<> ignoringResult(QCoro::Task<bool> task) { co_await std::move(task); }

} // namespace

LibraryIndexer::LibraryIndexer(int batchSize, IEmbeddingService& embeddingService,
                               ILibraryRepository& libraryRepository, IPhotoRepository& photoRepository,
                               ThumbnailGenerator& thumbnailGenerator, IVectorIndexService& vectorIndex,
                               QObject* parent)
    : QObject(parent),
      photoRepository_(photoRepository),
      thumbnailGenerator_(thumbnailGenerator),
      embeddingService_(embeddingService),
      vectorIndex_(vectorIndex),
      discovery_(libraryRepository, photoRepository, control_),
      pipeline_(embeddingService, photoRepository, thumbnailGenerator, vectorIndex, control_),
      copyBackfill_(photoRepository, control_),
      batchSize_(batchSize),
      lastProgressEmit_(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
{
    control_.reportProgress = [this](std::optional<QString> currentFileName, bool force) {
        return emitCurrentProgress(std::move(currentFileName), force);
    };
}

QCoro::Task<> LibraryIndexer::emitCurrentProgress(std::optional<QString> currentFileName, bool force)
{
    // UTC: this runs for every discovered file, and local time costs a time-zone conversion.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!force && lastProgressEmit_.msecsTo(now) < progressIntervalMs)
        co_return;
    lastProgressEmit_ = now;
    try {
        const PhotoStats stats = co_await photoRepository_.getPhotoStats();
        Q_EMIT progress(IndexingProgress{stats, std::move(currentFileName), isRunning_, control_.paused});
    } catch (...) {
        // Progress is advisory; a failed count only means one event fewer.
    }
}

QCoro::Task<> LibraryIndexer::startScanAndIndex(bool resumeOnly)
{
    if (isRunning_ && !resumeOnly) {
        // A paused run is joined too (and resumed): a second run beside it would process the same queue twice.
        if (control_.paused)
            resume();
        co_await discovery_.enqueueEnabledRoots();
        wakeAfterCopies();
        AppLogger::info(QStringLiteral("Indexer is already running; new folders dynamically joined active run."), tag);
        if (discovery_.hasQueued())
            discovery_.start();
        co_return;
    }

    isRunning_ = true;
    control_.paused = false;
    control_.cancelled = false;
    try {
        if (!resumeOnly)
            co_await discovery_.enqueueEnabledRoots();
        // A pause that arrived while the roots were read is lifted, and the run goes on.
        if (control_.paused)
            resume();
        AppLogger::info(QStringLiteral("Starting Library Indexer across folders..."), tag);
        co_await thumbnailGenerator_.init();
        co_await recoverFromCrash();
        discovery_.start();
        co_await runProcessingPhase();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Unhandled error during indexing execution"), error, stackTraceOf(error), tag);
    }

    // Wait for the discovery this run started, and for any a joining call started since.
    co_await discovery_.finish();
    co_await finishRun(QStringLiteral("Failed to persist vector index after scan: %1"),
                        QStringLiteral("Library Indexer run finished."));
}

QCoro::Task<> LibraryIndexer::finishRun(QString saveFailureMessage, QString finishedMessage)
{
    co_await persistIndex(saveFailureMessage);
    // The memory kept for the next photo goes back to the system: an idle library holds none.
    PixelBufferPool::releaseUnused();
    isRunning_ = false;
    control_.paused = false;
    co_await emitCurrentProgress(std::nullopt, true);
    AppLogger::info(finishedMessage, tag);
    if (std::exchange(wakeRequested_, false) && !control_.cancelled)
        startDetached(processPendingQueue());
}

QCoro::Task<> LibraryIndexer::enqueueRoot(LibraryRoot root)
{
    if (!root.enabled)
        co_return;
    discovery_.enqueue(root);
    if (isRunning_) {
        if (control_.paused)
            resume();
        wakeAfterCopies();
        discovery_.start();
        co_return;
    }
    isRunning_ = true;
    control_.paused = false;
    control_.cancelled = false;
    startDetached(startScanAndIndex(true));
}

void LibraryIndexer::cancelRoot(qint64 rootId)
{
    discovery_.cancelRoot(rootId);
}

QCoro::Task<> LibraryIndexer::runProcessingPhase()
{
    AppLogger::info(QStringLiteral("Beginning batch processing with concurrency=%1, batchSize=%2")
                        .arg(pipeline_.concurrency())
                        .arg(batchSize_),
                    tag);
    // Without a model no photo could get its vector: the photos stay queued until a model is there.
    if (!embeddingService_.isModelLoaded()) {
        AppLogger::info(QStringLiteral("No image model loaded: queued photos wait until one is."), tag);
        co_return;
    }
    int sinceSave = 0;
    while (!control_.cancelled) {
        if (control_.paused) {
            co_await QCoro::sleepFor(RunControl::pausePoll);
            continue;
        }
        // This fetch sees every photo queued by whoever asked for a wake until now.
        wakeRequested_ = false;
        std::vector<Photo> batch = co_await photoRepository_.getPhotosToProcess(batchSize_);
        if (batch.empty()) {
            if (discovery_.isDone()) {
                AppLogger::info(
                    QStringLiteral("No more queued photos to process and all folders discovered. Indexing complete."),
                    tag);
                break;
            }
            co_await QCoro::sleepFor(discoveryPoll);
            continue;
        }
        sinceSave += static_cast<int>(batch.size());
        co_await pipeline_.processBatch(std::move(batch));
        if (sinceSave >= photosPerSave && vectorIndex_.isInitialized()) {
            const bool saved = co_await persistIndex(QStringLiteral("Failed to persist vector index after batch: %1"));
            if (saved)
                sinceSave = 0;
        }
        co_await emitCurrentProgress(std::nullopt, true);
    }
    if (!control_.cancelled)
        co_await makeMissingCopiesNow();
}

QCoro::Task<int> LibraryIndexer::makeMissingCopiesNow()
{
    const std::optional<VerificationCopyStore> copies = thumbnailGenerator_.copies();
    if (copiesChecked_ || !copies)
        co_return 0;
    const int made = co_await copyBackfill_.run(*copies);
    if (made > 0)
        AppLogger::info(QStringLiteral("Made %1 verification copies.").arg(made), tag);
    copiesChecked_ = !control_.cancelled;
    co_return made;
}

QCoro::Task<> LibraryIndexer::makeMissingCopies()
{
    if (isRunning_ || copiesChecked_ || !thumbnailGenerator_.copies())
        co_return;
    isRunning_ = true;
    copiesOnly_ = true;
    control_.paused = false;
    control_.cancelled = false;
    int made = 0;
    try {
        made = co_await makeMissingCopiesNow();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::warning(QStringLiteral("Could not make verification copies: ") + errorText(error), tag);
    }
    isRunning_ = false;
    copiesOnly_ = false;
    control_.paused = false;
    // A library whose copies were all there saw no run at all.
    if (made > 0)
        co_await emitCurrentProgress(std::nullopt, true);
    if (std::exchange(wakeRequested_, false) && !control_.cancelled)
        startDetached(processPendingQueue());
}

void LibraryIndexer::wakeAfterCopies()
{
    if (copiesOnly_)
        wakeRequested_ = true;
}

std::optional<VerificationCopyStore> LibraryIndexer::copies() const
{
    return thumbnailGenerator_.copies();
}

QCoro::Task<> LibraryIndexer::processPendingQueue()
{
    if (isRunning_ || control_.paused) {
        // The run may be past its last look at the queue; it wakes the processing again when it ends.
        wakeRequested_ = true;
        co_return;
    }
    isRunning_ = true;
    control_.paused = false;
    control_.cancelled = false;
    co_await emitCurrentProgress(std::nullopt, true);
    AppLogger::info(QStringLiteral("Waking up Library Indexer for pending queue processing..."), tag);
    try {
        co_await thumbnailGenerator_.init();
        co_await recoverFromCrash();
        co_await runProcessingPhase();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Error during pending queue processing"), error, stackTraceOf(error), tag);
    }
    co_await finishRun(QStringLiteral("Failed to persist vector index after pending queue: %1"),
                        QStringLiteral("Pending queue processing finished."));
}

QCoro::Task<> LibraryIndexer::recoverFromCrash()
{
    const int restored = co_await photoRepository_.resetProcessingPhotosToQueued();
    if (restored > 0)
        AppLogger::info(QStringLiteral("Indexer recovery: %1 stuck photos restored to QUEUED.").arg(restored), tag);
}

QCoro::Task<bool> LibraryIndexer::retrySinglePhoto(qint64 photoId)
{
    const int requeued = co_await photoRepository_.retryPhoto(photoId);
    if (requeued == 0)
        co_return false;
    startDetached(processPendingQueue());
    co_return true;
}

QCoro::Task<int> LibraryIndexer::retryFailedPhotos()
{
    const int requeued = co_await photoRepository_.retryFailedPhotos();
    if (requeued > 0)
        startDetached(processPendingQueue());
    co_return requeued;
}

QCoro::Task<bool> LibraryIndexer::persistIndex(std::optional<QString> failureMessage)
{
    if (!vectorIndex_.isInitialized())
        co_return false;
    try {
        co_await vectorIndex_.save();
        co_return true;
    } catch (...) {
        if (failureMessage)
            AppLogger::warning(failureMessage->arg(errorText(std::current_exception())), tag);
    }
    co_return false;
}

void LibraryIndexer::pause()
{
    if (!isRunning_ || control_.paused)
        return;
    control_.paused = true;
    startDetached(ignoringResult(persistIndex(std::nullopt)));
    AppLogger::info(QStringLiteral("Indexer paused by user."), tag);
    startDetached(emitCurrentProgress(std::nullopt, true));
}

void LibraryIndexer::resume()
{
    if (!isRunning_ || !control_.paused)
        return;
    control_.paused = false;
    AppLogger::info(QStringLiteral("Indexer resumed by user."), tag);
    startDetached(emitCurrentProgress(std::nullopt, true));
}

void LibraryIndexer::cancel()
{
    if (!isRunning_)
        return;
    control_.cancelled = true;
    control_.paused = false;
    discovery_.clearQueue();
    startDetached(ignoringResult(persistIndex(std::nullopt)));
    AppLogger::info(QStringLiteral("Indexer cancelled by user."), tag);
    startDetached(emitCurrentProgress(std::nullopt, true));
}

} // namespace kavren
