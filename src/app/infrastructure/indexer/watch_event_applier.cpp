#include "infrastructure/indexer/watch_event_applier.h"

#include "core/logging/app_logger.h"
#include "domain/entities/image_file_types.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_vector_index_service.h"
#include "infrastructure/indexer/library_indexer.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/scanner/file_identity.h"

#include <QFileInfo>

namespace kavren {

namespace {

const QString tag = QStringLiteral("Incremental");

QString normalised(const QString& path) { return SqlitePhotoRepository::normalisePath(path); }

// The file as discovery would merge it: QUEUED, created and updated now.
Photo discovered(qint64 rootId, const QFileInfo& file)
{
    const QDateTime now = QDateTime::currentDateTime();
    Photo photo;
    photo.rootId = rootId;
    photo.filePath = normalised(file.filePath());
    photo.fileName = file.fileName();
    photo.extension = ImageFileTypes::extensionOf(photo.filePath);
    photo.fileSize = file.size();
    photo.modifiedAt = file.lastModified();
    photo.status = PhotoStatus::queued;
    photo.createdAt = now;
    photo.updatedAt = now;
    return photo;
}

bool hasContent(const QFileInfo& file) { return file.isFile() && file.size() > 0; }

// Statuses that hold no result for the file now at the photo's path: a FAILED photo may have
// failed only because it was read before its move was applied, and a DELETED or unavailable one
// is evidently back.
bool needsIndexingAfterMove(PhotoStatus status)
{
    return status == PhotoStatus::failed || status == PhotoStatus::deleted ||
           status == PhotoStatus::temporarilyUnavailable;
}

} // namespace

WatchEventApplier::WatchEventApplier(IPhotoRepository& photoRepository, LibraryIndexer& libraryIndexer,
                                     IVectorIndexService& vectorIndex, CoalescingIndexSaver& saver)
    : photoRepository_(photoRepository), libraryIndexer_(libraryIndexer), vectorIndex_(vectorIndex), saver_(&saver)
{
}

QCoro::Task<> WatchEventApplier::apply(FileWatchEvent event) const
{
    switch (event.type) {
    case FileWatchEventType::created:
        co_await applyCreated(std::move(event));
        break;
    case FileWatchEventType::modified:
        co_await applyModified(std::move(event));
        break;
    case FileWatchEventType::deleted:
        co_await applyDeleted(std::move(event));
        break;
    case FileWatchEventType::moved:
        co_await applyMoved(std::move(event));
        break;
    }
}

QCoro::Task<> WatchEventApplier::applyCreated(FileWatchEvent event) const
{
    const QFileInfo file(normalised(event.path));
    if (!hasContent(file))
        co_return;
    co_await photoRepository_.upsertDiscoveredPhoto(discovered(event.rootId, file));
    AppLogger::info(QStringLiteral("Incremental: Queued new photo %1").arg(file.fileName()), tag);
    // Returns at once while a run is active; that run takes the photo from the table.
    co_await libraryIndexer_.processPendingQueue();
}

QCoro::Task<> WatchEventApplier::applyModified(FileWatchEvent event) const
{
    const QString path = normalised(event.path);
    const QFileInfo file(path);
    if (!hasContent(file))
        co_return;
    const std::optional<Photo> existing = co_await photoRepository_.getPhotoByPath(path);
    if (!existing) {
        co_await applyCreated(std::move(event));
        co_return;
    }
    if (existing->status == PhotoStatus::indexed &&
        FileIdentity::isUnchanged(file.lastModified(), file.size(), existing->modifiedAt, existing->fileSize)) {
        AppLogger::info(QStringLiteral("Incremental: Skipped unchanged photo %1").arg(event.path), tag);
        co_return;
    }
    Photo changed = discovered(existing->rootId, file);
    changed.id = existing->id;
    changed.createdAt = existing->createdAt;
    co_await photoRepository_.upsertDiscoveredPhoto(std::move(changed));
    AppLogger::info(QStringLiteral("Incremental: Re-queued modified photo %1").arg(file.fileName()), tag);
    co_await libraryIndexer_.processPendingQueue();
}

QCoro::Task<> WatchEventApplier::applyDeleted(FileWatchEvent event) const
{
    const QString path = normalised(event.path);
    const std::optional<Photo> existing = co_await photoRepository_.getPhotoByPath(path);
    if (!existing || !existing->id || existing->status == PhotoStatus::deleted)
        co_return;
    co_await markDeleted(*existing->id, existing->filePath);
    AppLogger::info(QStringLiteral("Incremental: Marked photo id=%1 as DELETED (%2)").arg(*existing->id).arg(path), tag);
}

QCoro::Task<> WatchEventApplier::applyMoved(FileWatchEvent event) const
{
    const std::optional<Photo> existing = co_await photoRepository_.getPhotoByPath(normalised(event.path));
    const bool known = existing && existing->id;

    if (!event.dest || !ImageFileTypes::isSupportedExtension(*event.dest)) {
        if (!known || existing->status == PhotoStatus::deleted)
            co_return;
        co_await markDeleted(*existing->id, existing->filePath);
        AppLogger::info(QStringLiteral("Incremental: Moved away, marked photo id=%1 as DELETED").arg(*existing->id),
                        tag);
        co_return;
    }

    const QString destPath = normalised(*event.dest);
    const QFileInfo dest(destPath);
    if (!known) {
        if (!dest.isFile())
            co_return;
        co_await photoRepository_.upsertDiscoveredPhoto(discovered(event.rootId, dest));
        co_await libraryIndexer_.processPendingQueue();
        co_return;
    }

    const qint64 id = *existing->id;
    const std::optional<Photo> occupant = co_await photoRepository_.getPhotoByPath(destPath);
    if (occupant && occupant->id != existing->id) {
        // Moved over another photo's file: paths are unique, so the row already at the destination
        // takes the new content (queued again when it differs) and the moved row goes.
        co_await markDeleted(id, existing->filePath);
        AppLogger::info(
            QStringLiteral("Incremental: Moved onto photo id=%1, marked photo id=%2 as DELETED").arg(*occupant->id).arg(id),
            tag);
        if (dest.isFile()) {
            co_await photoRepository_.upsertDiscoveredPhoto(discovered(occupant->rootId, dest));
            co_await libraryIndexer_.processPendingQueue();
        }
        co_return;
    }

    co_await photoRepository_.updatePhotoPath(id, destPath, dest.fileName(), ImageFileTypes::extensionOf(destPath));
    if (const std::optional<VerificationCopyStore> copies = libraryIndexer_.copies())
        copies->move(existing->filePath, destPath);
    AppLogger::info(QStringLiteral("Incremental: Renamed photo id=%1 to %2").arg(id).arg(destPath), tag);
    if (needsIndexingAfterMove(existing->status) && dest.isFile()) {
        co_await photoRepository_.upsertDiscoveredPhoto(discovered(existing->rootId, dest));
        co_await libraryIndexer_.processPendingQueue();
    }
}

QCoro::Task<> WatchEventApplier::markDeleted(qint64 photoId, QString path) const
{
    co_await photoRepository_.updatePhotoStatus(photoId, PhotoStatus::deleted);
    if (const std::optional<VerificationCopyStore> copies = libraryIndexer_.copies())
        copies->remove(path);
    if (!vectorIndex_.isInitialized())
        co_return;
    co_await vectorIndex_.remove(photoId);
    if (saver_)
        saver_->noteChange();
}

} // namespace kavren
