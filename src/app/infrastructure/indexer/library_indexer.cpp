#include "infrastructure/indexer/library_indexer.h"

#include "core/errors/app_failure.h"
#include "core/errors/error.h"
#include "core/errors/exceptions.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "core/utils/worker.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_vector_index_service.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/pixel_buffer_pool.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/scanner/file_identity.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace kavren {

using namespace std::chrono_literals;

namespace {

const QString tag = QStringLiteral("Indexer");

constexpr auto pausePoll = 200ms;
constexpr auto discoveryPoll = 250ms;
constexpr qint64 progressIntervalMs = 150;
constexpr int photosPerSave = 250;
// Discovery hands the event loop back once it has held it this long.
constexpr qint64 discoverySliceMs = 4;
// Discovered files wait for their merge in groups of at most this many.
constexpr std::size_t discoveryGroup = 256;

// One turn of the event loop.
QCoro::Task<> yieldToEventLoop() { co_await QCoro::sleepFor(0ms); }

// Queued photos, and indexed ones whose vector is to be made again (after a model change).
bool isAwaitingWork(const Photo& photo)
{
    switch (photo.status) {
    case PhotoStatus::queued:
    case PhotoStatus::discovered: return true;
    case PhotoStatus::indexed: return !photo.embeddingKey || photo.embeddingKey->isEmpty();
    default: return false;
    }
}

// For a task that is started and not awaited.
QCoro::Task<> ignoringResult(QCoro::Task<bool> task) { co_await std::move(task); }

} // namespace

LibraryIndexer::LibraryIndexer(int batchSize, IEmbeddingService& embeddingService,
                               ILibraryRepository& libraryRepository, IPhotoRepository& photoRepository,
                               ThumbnailGenerator& thumbnailGenerator, IVectorIndexService& vectorIndex,
                               QObject* parent)
    : QObject(parent),
      _libraryRepository(libraryRepository),
      _photoRepository(photoRepository),
      _thumbnailGenerator(thumbnailGenerator),
      _embeddingService(embeddingService),
      _vectorIndex(vectorIndex),
      _concurrency(std::max(1, QThread::idealThreadCount()) + 1),
      _batchSize(batchSize),
      _lastProgressEmit(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
{
}

void LibraryIndexer::setConcurrency(int photos)
{
    _concurrency = std::max(1, photos);
}

QCoro::Task<> LibraryIndexer::_emitCurrentProgress(std::optional<QString> currentFileName, bool force)
{
    // UTC: this runs for every discovered file, and local time costs a time-zone conversion.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!force && _lastProgressEmit.msecsTo(now) < progressIntervalMs)
        co_return;
    _lastProgressEmit = now;
    try {
        const PhotoStats stats = co_await _photoRepository.getPhotoStats();
        Q_EMIT progress(IndexingProgress{stats, std::move(currentFileName), _isRunning, _isPaused});
    } catch (...) {
        // Progress is advisory; a failed count only means one event fewer.
    }
}

QCoro::Task<> LibraryIndexer::startScanAndIndex(bool resumeOnly)
{
    if (_isRunning && !resumeOnly) {
        // A paused run is joined too (and resumed): a second run beside it would process the same queue twice.
        if (_isPaused)
            resume();
        co_await _enqueueEnabledRoots();
        AppLogger::info(QStringLiteral("Indexer is already running; new folders dynamically joined active run."), tag);
        if (!_discoveryQueue.empty())
            _startDiscoveryWorker();
        co_return;
    }

    _isRunning = true;
    _isPaused = false;
    _isCancelled = false;
    try {
        if (!resumeOnly)
            co_await _enqueueEnabledRoots();
        // A pause that arrived while the roots were read is lifted, and the run goes on.
        if (_isPaused)
            resume();
        AppLogger::info(QStringLiteral("Starting Library Indexer across folders..."), tag);
        co_await _thumbnailGenerator.init();
        co_await recoverFromCrash();
        _startDiscoveryWorker();
        co_await _runProcessingPhase();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Unhandled error during indexing execution"), error, stackTraceOf(error), tag);
    }

    // Wait for the discovery this run started, and for any a joining call started since.
    while (_discoveryTask) {
        QCoro::Task<> discovery = std::move(*_discoveryTask);
        _discoveryTask.reset();
        try {
            co_await discovery;
        } catch (...) {
        }
    }
    co_await _finishRun(QStringLiteral("Failed to persist vector index after scan: %1"),
                        QStringLiteral("Library Indexer run finished."));
}

QCoro::Task<> LibraryIndexer::_finishRun(QString saveFailureMessage, QString finishedMessage)
{
    co_await _persistIndex(saveFailureMessage);
    // The memory kept for the next photo goes back to the system: an idle library holds none.
    PixelBufferPool::releaseUnused();
    _isRunning = false;
    _isPaused = false;
    co_await _emitCurrentProgress(std::nullopt, true);
    AppLogger::info(finishedMessage, tag);
    if (std::exchange(_wakeRequested, false) && !_isCancelled)
        startDetached(processPendingQueue());
}

QCoro::Task<> LibraryIndexer::_enqueueEnabledRoots()
{
    const std::vector<LibraryRoot> roots = co_await _libraryRepository.getLibraryRoots();
    for (const LibraryRoot& root : roots)
        if (root.enabled && !_isQueued(root.id))
            _discoveryQueue.push_back(root);
}

bool LibraryIndexer::_isQueued(const std::optional<qint64>& rootId) const
{
    return std::any_of(_discoveryQueue.begin(), _discoveryQueue.end(),
                       [&](const LibraryRoot& queued) { return queued.id == rootId; });
}

QCoro::Task<> LibraryIndexer::enqueueRoot(LibraryRoot root)
{
    if (!root.enabled)
        co_return;
    if (!_isQueued(root.id)) {
        _discoveryQueue.push_back(root);
        AppLogger::info(QStringLiteral("Enqueued folder \"%1\" for indexing.").arg(root.path), tag);
    }
    if (_isRunning) {
        if (_isPaused)
            resume();
        _startDiscoveryWorker();
        co_return;
    }
    _isRunning = true;
    _isPaused = false;
    _isCancelled = false;
    startDetached(startScanAndIndex(true));
}

void LibraryIndexer::cancelRoot(qint64 rootId)
{
    std::erase_if(_discoveryQueue, [&](const LibraryRoot& queued) { return queued.id == rootId; });
}

void LibraryIndexer::_startDiscoveryWorker()
{
    if (_isDiscovering)
        return;
    _discoveryTask = _runDiscoveryLoop();
}

QCoro::Task<> LibraryIndexer::_runDiscoveryLoop()
{
    _isDiscovering = true;
    try {
        while (!_discoveryQueue.empty() && !_isCancelled) {
            if (_isPaused) {
                co_await QCoro::sleepFor(pausePoll);
                continue;
            }
            const LibraryRoot root = _discoveryQueue.front();
            _discoveryQueue.pop_front();
            co_await _discoverRoot(root);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Error in discovery worker loop"), error, stackTraceOf(error), tag);
    }
    _isDiscovering = false;
}

QCoro::Task<> LibraryIndexer::_discoverRoot(LibraryRoot root)
{
    AppLogger::info(QStringLiteral("Discovering photos in folder: \"%1\"...").arg(root.path), tag);
    try {
        // Files are merged in groups, each committed at once: one commit per file would cost most
        // of the discovery time on a large archive.
        std::vector<Photo> pending;
        auto files = _scanner.scanDirectory(root.path, [this] { return _isCancelled; });
        for (auto it = co_await files.begin(); it != files.end(); co_await ++it) {
            if (_isCancelled)
                break;
            const DiscoveredFile& file = *it;
            // UTC: a local time costs a time-zone look-up per file, and the instant is the same.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            Photo photo;
            photo.rootId = root.id.value_or(0);
            photo.filePath = file.path;
            photo.fileName = file.fileName;
            photo.extension = file.extension;
            photo.fileSize = file.size;
            photo.modifiedAt = file.modified;
            photo.status = PhotoStatus::queued;
            photo.createdAt = now;
            photo.updatedAt = now;
            pending.push_back(std::move(photo));
            if (pending.size() >= discoveryGroup)
                co_await _mergeDiscovered(std::exchange(pending, {}));
        }
        if (!_isCancelled)
            co_await _mergeDiscovered(std::move(pending));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::warning(QStringLiteral("Error discovering folder \"%1\": %2").arg(root.path, errorText(error)), error,
                           stackTraceOf(error), tag);
    }
    co_await _emitCurrentProgress(std::nullopt, true);
}

QCoro::Task<> LibraryIndexer::_mergeDiscovered(std::vector<Photo> photos)
{
    std::size_t next = 0;
    while (next < photos.size() && !_isCancelled) {
        while (_isPaused && !_isCancelled)
            co_await QCoro::sleepFor(pausePoll);

        // The store merges without waiting, all in one transaction, until the slice is used up or
        // a pause or cancel arrives; the window then gets its turn. The photos share their texts
        // with the copies handed over.
        QElapsedTimer slice;
        slice.start();
        const auto stop = [this, slice] {
            return _isCancelled || _isPaused || slice.elapsed() >= discoverySliceMs;
        };
        const std::size_t merged = co_await _photoRepository.upsertDiscoveredPhotos(
            std::vector<Photo>(photos.begin() + qsizetype(next), photos.end()), stop);
        next += merged;
        if (merged > 0)
            co_await _emitCurrentProgress(photos[next - 1].fileName);
        co_await yieldToEventLoop();
    }
}

QCoro::Task<> LibraryIndexer::_runProcessingPhase()
{
    AppLogger::info(QStringLiteral("Beginning batch processing with concurrency=%1, batchSize=%2")
                        .arg(_concurrency)
                        .arg(_batchSize),
                    tag);
    // Without a model no photo could get its vector: the photos stay queued until a model is there.
    if (!_embeddingService.isModelLoaded()) {
        AppLogger::info(QStringLiteral("No image model loaded: queued photos wait until one is."), tag);
        co_return;
    }
    int sinceSave = 0;
    while (!_isCancelled) {
        if (_isPaused) {
            co_await QCoro::sleepFor(pausePoll);
            continue;
        }
        // This fetch sees every photo queued by whoever asked for a wake until now.
        _wakeRequested = false;
        std::vector<Photo> batch = co_await _photoRepository.getPhotosToProcess(_batchSize);
        if (batch.empty()) {
            if (!_isDiscovering && _discoveryQueue.empty()) {
                AppLogger::info(
                    QStringLiteral("No more queued photos to process and all folders discovered. Indexing complete."),
                    tag);
                break;
            }
            co_await QCoro::sleepFor(discoveryPoll);
            continue;
        }
        sinceSave += static_cast<int>(batch.size());
        co_await _processBatch(std::move(batch));
        if (sinceSave >= photosPerSave && _vectorIndex.isInitialized()) {
            const bool saved = co_await _persistIndex(QStringLiteral("Failed to persist vector index after batch: %1"));
            if (saved)
                sinceSave = 0;
        }
        co_await _emitCurrentProgress(std::nullopt, true);
    }
}

QCoro::Task<> LibraryIndexer::_processBatch(std::vector<Photo> batch)
{
    // Up to _concurrency photos are worked on at once; their results are recorded one after
    // another in batch order, so the rows and the index come out as they do one at a time.
    std::deque<QCoro::Task<PhotoWork>> inFlight;
    std::exception_ptr failure;
    try {
        for (Photo& photo : batch) {
            if (_isPaused) {
                // Nothing is left PROCESSING while the run waits.
                co_await _recordOldest(inFlight, inFlight.size());
                while (_isPaused && !_isCancelled)
                    co_await QCoro::sleepFor(pausePoll);
            }
            if (_isCancelled)
                break;
            if (!photo.id || _inFlightIds.contains(*photo.id))
                continue;
            _inFlightIds.insert(*photo.id);
            inFlight.push_back(_workOn(std::move(photo)));
            if (static_cast<int>(inFlight.size()) >= _concurrency)
                co_await _recordOldest(inFlight, 1);
            co_await yieldToEventLoop();
        }
        co_await _recordOldest(inFlight, inFlight.size());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The photos still worked on finish before the batch ends; the next run's recovery puts
        // them back in the queue.
        for (const QCoro::Task<PhotoWork>& task : inFlight) {
            const PhotoWork work = co_await task;
            _inFlightIds.remove(work.id);
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> LibraryIndexer::_recordOldest(std::deque<QCoro::Task<PhotoWork>>& inFlight, std::size_t count)
{
    for (; count > 0 && !inFlight.empty(); --count) {
        const QCoro::Task<PhotoWork> oldest = std::move(inFlight.front());
        inFlight.pop_front();
        PhotoWork work = co_await oldest;
        const qint64 id = work.id;
        try {
            co_await _record(std::move(work));
        } catch (...) {
            _inFlightIds.remove(id);
            throw;
        }
        _inFlightIds.remove(id);
    }
}

QCoro::Task<PhotoWork> LibraryIndexer::_workOn(Photo photo)
{
    PhotoWork work;
    work.id = *photo.id;
    work.path = photo.filePath;
    try {
        // The batch was read a while ago: a watched change may have deleted, moved or re-queued the
        // photo since, or another run may have processed it.
        const std::optional<Photo> current = co_await _photoRepository.getPhotoById(work.id);
        if (!current || !isAwaitingWork(*current))
            co_return work;
        work.path = current->filePath;

        co_await _photoRepository.updatePhotoStatus(work.id, PhotoStatus::processing);
        // Once set, a watched change applied while the file is read takes precedence over the result.
        work.started = true;
        co_await _emitCurrentProgress(photo.fileName);
        if (!QFileInfo::exists(work.path)) {
            work.failure = QStringLiteral("Source file does not exist or was removed.");
            co_return work;
        }

        work.hash = co_await FileIdentity::computeFileHash(work.path);
        {
            auto measuring = runOnWorker([path = work.path] { return ImageCodec::decodingBytes(path); });
            const qint64 footprint = co_await std::move(measuring);
            // Held until the decode's worker has returned and its pixels are gone.
            const DecodeMemoryBudget::Lease lease = co_await _decodeBudget.acquire(footprint);
            work.thumbnail = co_await _thumbnailGenerator.generateThumbnail(work.hash, true, work.path);
        }
        // A photo is only INDEXED with its vector: one whose embedding fails ends FAILED, to be retried.
        try {
            if (work.thumbnail.tensor)
                work.embedding =
                    co_await _embeddingService.generateEmbeddingFromTensor(std::move(*work.thumbnail.tensor));
            else
                work.embedding = co_await _embeddingService.generateEmbeddingFromFile(work.path);
            work.embeddingKey = QStringLiteral("emb_") + work.hash.left(16);
        } catch (...) {
            _logEmbeddingFailure(work.path);
            throw;
        }
    } catch (...) {
        work.failure = errorText(std::current_exception());
        AppLogger::warning(QStringLiteral("Failed to index photo %1: %2").arg(work.path, *work.failure), tag);
    }
    co_return work;
}

QCoro::Task<> LibraryIndexer::_record(PhotoWork work)
{
    // Another change or run took the photo first.
    if (!work.started && !work.failure)
        co_return;
    if (!work.failure) {
        try {
            co_await _store(work);
        } catch (...) {
            work.failure = errorText(std::current_exception());
            AppLogger::warning(QStringLiteral("Failed to index photo %1: %2").arg(work.path, *work.failure), tag);
        }
    }
    std::exception_ptr statusFailure;
    if (work.failure) {
        try {
            co_await _recordFailure(work.id, work.path, *work.failure, work.started);
        } catch (...) {
            statusFailure = std::current_exception();
        }
    }
    co_await _emitCurrentProgress();
    if (statusFailure)
        std::rethrow_exception(statusFailure);
}

QCoro::Task<> LibraryIndexer::_store(PhotoWork& work)
{
    // The check and the write follow each other without a wait, so no change slips in between;
    // a deletion applied while the vector is added removes it after the add. (The awaited check is
    // named: g++ 12 lays out the frame of a coroutine wrongly when an if tests a co_await and
    // nothing else is declared at the body's top level.)
    const bool stillProcessing = co_await _isStillProcessing(work.id);
    if (!stillProcessing)
        co_return;
    co_await _photoRepository.updatePhotoMetadataAndThumbnail(work.id, work.thumbnail.width, work.thumbnail.height,
                                                              work.hash, work.thumbnail.thumbnailPath,
                                                              work.embeddingKey);
    std::exception_ptr vectorFailure;
    try {
        if (!_vectorIndex.isInitialized())
            throw StateError(QStringLiteral("The vector index is not initialised"));
        co_await _vectorIndex.add(work.id, std::move(*work.embedding));
    } catch (...) {
        vectorFailure = std::current_exception();
    }
    if (vectorFailure) {
        // The row says INDEXED already; without its vector the photo fails instead.
        const QString message = errorText(vectorFailure);
        AppLogger::warning(QStringLiteral("Failed to index photo %1: %2").arg(work.path, message), tag);
        co_await _photoRepository.updatePhotoStatus(work.id, PhotoStatus::failed, message);
    }
}

QCoro::Task<bool> LibraryIndexer::_isStillProcessing(qint64 photoId)
{
    const std::optional<Photo> current = co_await _photoRepository.getPhotoById(photoId);
    co_return current && current->status == PhotoStatus::processing;
}

QCoro::Task<> LibraryIndexer::_recordFailure(qint64 photoId, QString path, QString message, bool started)
{
    if (started) {
        // A file moved or deleted while it was read fails here; the change applied since decides:
        // a photo deleted or queued again stays so, one moved elsewhere is read again at its new place.
        const std::optional<Photo> current = co_await _photoRepository.getPhotoById(photoId);
        if (!current || current->status != PhotoStatus::processing)
            co_return;
        if (current->filePath != path) {
            co_await _photoRepository.updatePhotoStatus(photoId, PhotoStatus::queued);
            co_return;
        }
    }
    co_await _photoRepository.updatePhotoStatus(photoId, PhotoStatus::failed, message);
}

void LibraryIndexer::_logEmbeddingFailure(const QString& path)
{
    AppLogger::warning(
        QStringLiteral("Failed to generate embedding for %1: %2").arg(path, errorText(std::current_exception())), tag);
}

QCoro::Task<> LibraryIndexer::processPendingQueue()
{
    if (_isRunning || _isPaused) {
        // The run may be past its last look at the queue; it wakes the processing again when it ends.
        _wakeRequested = true;
        co_return;
    }
    _isRunning = true;
    _isPaused = false;
    _isCancelled = false;
    co_await _emitCurrentProgress(std::nullopt, true);
    AppLogger::info(QStringLiteral("Waking up Library Indexer for pending queue processing..."), tag);
    try {
        co_await _thumbnailGenerator.init();
        co_await recoverFromCrash();
        co_await _runProcessingPhase();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Error during pending queue processing"), error, stackTraceOf(error), tag);
    }
    co_await _finishRun(QStringLiteral("Failed to persist vector index after pending queue: %1"),
                        QStringLiteral("Pending queue processing finished."));
}

QCoro::Task<> LibraryIndexer::recoverFromCrash()
{
    const int restored = co_await _photoRepository.resetProcessingPhotosToQueued();
    if (restored > 0)
        AppLogger::info(QStringLiteral("Indexer recovery: %1 stuck photos restored to QUEUED.").arg(restored), tag);
}

QCoro::Task<bool> LibraryIndexer::retrySinglePhoto(qint64 photoId)
{
    const int requeued = co_await _photoRepository.retryPhoto(photoId);
    if (requeued == 0)
        co_return false;
    startDetached(processPendingQueue());
    co_return true;
}

QCoro::Task<int> LibraryIndexer::retryFailedPhotos()
{
    const int requeued = co_await _photoRepository.retryFailedPhotos();
    if (requeued > 0)
        startDetached(processPendingQueue());
    co_return requeued;
}

QCoro::Task<bool> LibraryIndexer::_persistIndex(std::optional<QString> failureMessage)
{
    if (!_vectorIndex.isInitialized())
        co_return false;
    try {
        co_await _vectorIndex.save();
        co_return true;
    } catch (...) {
        if (failureMessage)
            AppLogger::warning(failureMessage->arg(errorText(std::current_exception())), tag);
    }
    co_return false;
}

void LibraryIndexer::pause()
{
    if (!_isRunning || _isPaused)
        return;
    _isPaused = true;
    startDetached(ignoringResult(_persistIndex(std::nullopt)));
    AppLogger::info(QStringLiteral("Indexer paused by user."), tag);
    startDetached(_emitCurrentProgress(std::nullopt, true));
}

void LibraryIndexer::resume()
{
    if (!_isRunning || !_isPaused)
        return;
    _isPaused = false;
    AppLogger::info(QStringLiteral("Indexer resumed by user."), tag);
    startDetached(_emitCurrentProgress(std::nullopt, true));
}

void LibraryIndexer::cancel()
{
    if (!_isRunning)
        return;
    _isCancelled = true;
    _isPaused = false;
    _discoveryQueue.clear();
    startDetached(ignoringResult(_persistIndex(std::nullopt)));
    AppLogger::info(QStringLiteral("Indexer cancelled by user."), tag);
    startDetached(_emitCurrentProgress(std::nullopt, true));
}

} // namespace kavren
