#include "infrastructure/indexer/photo_pipeline.h"

#include "core/errors/error.h"
#include "core/errors/exceptions.h"
#include "core/logging/app_logger.h"
#include "core/utils/worker.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_vector_index_service.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/indexer/run_control.h"
#include "infrastructure/scanner/file_identity.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <exception>
#include <utility>

namespace kavren {

namespace {

const QString tag = QStringLiteral("Indexer");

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

} // namespace

PhotoPipeline::PhotoPipeline(IEmbeddingService& embeddingService, IPhotoRepository& photoRepository,
                             ThumbnailGenerator& thumbnailGenerator, IVectorIndexService& vectorIndex,
                             const RunControl& control)
    : embeddingService_(embeddingService),
      photoRepository_(photoRepository),
      thumbnailGenerator_(thumbnailGenerator),
      vectorIndex_(vectorIndex),
      control_(control),
      concurrency_(std::max(1, QThread::idealThreadCount()) + 1)
{
}

void PhotoPipeline::setConcurrency(int photos)
{
    concurrency_ = std::max(1, photos);
}

QCoro::Task<> PhotoPipeline::processBatch(std::vector<Photo> batch)
{
    // Up to concurrency_ photos are worked on at once; their results are recorded one after
    // another in batch order, so the rows and the index come out as they do one at a time.
    std::deque<QCoro::Task<PhotoWork>> inFlight;
    std::exception_ptr failure;
    try {
        for (Photo& photo : batch) {
            if (control_.paused) {
                // Nothing is left PROCESSING while the run waits.
                co_await recordOldest(inFlight, inFlight.size());
                co_await control_.whilePaused();
            }
            if (control_.cancelled)
                break;
            if (!photo.id || inFlightIds_.contains(*photo.id))
                continue;
            inFlightIds_.insert(*photo.id);
            inFlight.push_back(workOn(std::move(photo)));
            if (static_cast<int>(inFlight.size()) >= concurrency_)
                co_await recordOldest(inFlight, 1);
            co_await yieldToEventLoop();
        }
        co_await recordOldest(inFlight, inFlight.size());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The photos still worked on finish before the batch ends; the next run's recovery puts
        // them back in the queue.
        for (const QCoro::Task<PhotoWork>& task : inFlight) {
            const PhotoWork work = co_await task;
            inFlightIds_.remove(work.id);
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> PhotoPipeline::recordOldest(std::deque<QCoro::Task<PhotoWork>>& inFlight, std::size_t count)
{
    for (; count > 0 && !inFlight.empty(); --count) {
        const QCoro::Task<PhotoWork> oldest = std::move(inFlight.front());
        inFlight.pop_front();
        PhotoWork work = co_await oldest;
        const qint64 id = work.id;
        try {
            co_await record(std::move(work));
        } catch (...) {
            inFlightIds_.remove(id);
            throw;
        }
        inFlightIds_.remove(id);
    }
}

QCoro::Task<PhotoWork> PhotoPipeline::workOn(Photo photo)
{
    PhotoWork work;
    work.id = *photo.id;
    work.path = photo.filePath;
    try {
        // The batch was read a while ago: a watched change may have deleted, moved or re-queued the
        // photo since, or another run may have processed it.
        const std::optional<Photo> current = co_await photoRepository_.getPhotoById(work.id);
        if (!current || !isAwaitingWork(*current))
            co_return work;
        work.path = current->filePath;

        co_await photoRepository_.updatePhotoStatus(work.id, PhotoStatus::processing);
        // Once set, a watched change applied while the file is read takes precedence over the result.
        work.started = true;
        co_await control_.reportProgress(photo.fileName, false);
        if (!QFileInfo::exists(work.path)) {
            work.failure = QStringLiteral("Source file does not exist or was removed.");
            co_return work;
        }

        work.hash = co_await FileIdentity::computeFileHash(work.path);
        {
            auto measuring = runOnWorker([path = work.path] { return ImageCodec::decodingBytes(path); });
            const qint64 footprint = co_await std::move(measuring);
            // Held until the decode's worker has returned and its pixels are gone.
            const DecodeMemoryBudget::Lease lease = co_await decodeBudget_.acquire(footprint);
            work.thumbnail = co_await thumbnailGenerator_.generateThumbnail(work.hash, true, work.path);
        }
        // A photo is only INDEXED with its vector: one whose embedding fails ends FAILED, to be retried.
        try {
            if (work.thumbnail.tensor)
                work.embedding =
                    co_await embeddingService_.generateEmbeddingFromTensor(std::move(*work.thumbnail.tensor));
            else
                work.embedding = co_await embeddingService_.generateEmbeddingFromFile(work.path);
            work.embeddingKey = QStringLiteral("emb_") + work.hash.left(16);
        } catch (...) {
            logEmbeddingFailure(work.path);
            throw;
        }
    } catch (...) {
        work.failure = errorText(std::current_exception());
        AppLogger::warning(QStringLiteral("Failed to index photo %1: %2").arg(work.path, *work.failure), tag);
    }
    co_return work;
}

QCoro::Task<> PhotoPipeline::record(PhotoWork work)
{
    // Another change or run took the photo first.
    if (!work.started && !work.failure)
        co_return;
    if (!work.failure) {
        try {
            co_await store(work);
        } catch (...) {
            work.failure = errorText(std::current_exception());
            AppLogger::warning(QStringLiteral("Failed to index photo %1: %2").arg(work.path, *work.failure), tag);
        }
    }
    std::exception_ptr statusFailure;
    if (work.failure) {
        try {
            co_await recordFailure(work.id, work.path, *work.failure, work.started);
        } catch (...) {
            statusFailure = std::current_exception();
        }
    }
    co_await control_.reportProgress(std::nullopt, false);
    if (statusFailure)
        std::rethrow_exception(statusFailure);
}

QCoro::Task<> PhotoPipeline::store(PhotoWork& work)
{
    // The check and the write follow each other without a wait, so no change slips in between;
    // a deletion applied while the vector is added removes it after the add. (The awaited check is
    // named: g++ 12 lays out the frame of a coroutine wrongly when an if tests a co_await and
    // nothing else is declared at the body's top level.)
    const bool stillProcessing = co_await isStillProcessing(work.id);
    if (!stillProcessing)
        co_return;
    co_await photoRepository_.updatePhotoMetadataAndThumbnail(work.id, work.thumbnail.width, work.thumbnail.height,
                                                              work.hash, work.thumbnail.thumbnailPath,
                                                              work.embeddingKey);
    std::exception_ptr vectorFailure;
    try {
        if (!vectorIndex_.isInitialized())
            throw StateError(QStringLiteral("The vector index is not initialised"));
        co_await vectorIndex_.add(work.id, std::move(*work.embedding));
    } catch (...) {
        vectorFailure = std::current_exception();
    }
    if (vectorFailure) {
        // The row says INDEXED already; without its vector the photo fails instead.
        const QString message = errorText(vectorFailure);
        AppLogger::warning(QStringLiteral("Failed to index photo %1: %2").arg(work.path, message), tag);
        co_await photoRepository_.updatePhotoStatus(work.id, PhotoStatus::failed, message);
    }
}

QCoro::Task<bool> PhotoPipeline::isStillProcessing(qint64 photoId)
{
    const std::optional<Photo> current = co_await photoRepository_.getPhotoById(photoId);
    co_return current && current->status == PhotoStatus::processing;
}

QCoro::Task<> PhotoPipeline::recordFailure(qint64 photoId, QString path, QString message, bool started)
{
    if (started) {
        // A file moved or deleted while it was read fails here; the change applied since decides:
        // a photo deleted or queued again stays so, one moved elsewhere is read again at its new place.
        const std::optional<Photo> current = co_await photoRepository_.getPhotoById(photoId);
        if (!current || current->status != PhotoStatus::processing)
            co_return;
        if (current->filePath != path) {
            co_await photoRepository_.updatePhotoStatus(photoId, PhotoStatus::queued);
            co_return;
        }
    }
    co_await photoRepository_.updatePhotoStatus(photoId, PhotoStatus::failed, message);
}

void PhotoPipeline::logEmbeddingFailure(const QString& path)
{
    AppLogger::warning(
        QStringLiteral("Failed to generate embedding for %1: %2").arg(path, errorText(std::current_exception())), tag);
}

} // namespace kavren
