#include "infrastructure/repositories/discovered_photo_writer.h"

#include "core/utils/time_conversion.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/database/sql_savepoint.h"
#include "infrastructure/repositories/case_insensitive_path_lookup.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/scanner/file_identity.h"

#include <QDir>

#include <utility>

namespace kavren {

namespace {

QVariant nullableSize(const std::optional<qint64>& size) { return size ? QVariant(*size) : QVariant(); }

QVariant nullableTime(const std::optional<QDateTime>& time)
{
    return time ? QVariant(toEpochMillis(*time)) : QVariant();
}

} // namespace

DiscoveredPhotoWriter::DiscoveredPhotoWriter(AppDatabase& database, PathLookup findByPath)
    : database_(database), findByPath_(std::move(findByPath))
{
}

Photo DiscoveredPhotoWriter::write(const Photo& photo)
{
    const QString path = SqlitePhotoRepository::normalisePath(photo.filePath);
    newFolder_.reset();
    // Look-up and write as one unit: one lock cycle instead of one per statement, and nothing
    // written between the read and the write. Before init the look-up raises the getter's failure.
    std::optional<SqlSavepoint> unit;
    if (database_.isOpen())
        unit.emplace(database_.sql(), "upsert_photo");
    const Photo stored = merge(photo, path, findByPath_(path));
    if (unit)
        unit->release();
    return stored;
}

void DiscoveredPhotoWriter::writeGroup(const std::vector<Photo>& photos, const std::function<bool()>& stop,
                                       std::size_t& merged)
{
    SqlSavepoint group(database_.sql(), "discovery_group");
    try {
        mergeGroup(photos, stop, merged);
    } catch (...) {
        // Each merge writes with one statement, which SQLite undoes alone when it fails: the
        // merges before it are kept.
        group.release();
        throw;
    }
    group.release();
}

void DiscoveredPhotoWriter::mergeGroup(const std::vector<Photo>& photos, const std::function<bool()>& stop,
                                       std::size_t& merged)
{
    SqlRunner& sql = database_.sql();
    // A folder no stored path lay in, in any letter case, when its discovery began holds only new
    // files: they go in without a look-up each, the folder being asked once. A path met twice (in two
    // cases) is looked up.
    for (const Photo& photo : photos) {
        if (merged > 0 && stop && stop())
            return;
        const QString path = SqlitePhotoRepository::normalisePath(photo.filePath);
        const QString parent = path.left(path.lastIndexOf(QDir::separator()) + 1);
        if (!newFolder_ || newFolder_->path != parent) {
            newFolder_.reset();
            if (!CaseInsensitivePathLookup::anyPathUnder(sql, parent))
                newFolder_ = NewFolder{parent, {}};
        }
        const QString folded = path.toLower();
        const bool isNew = newFolder_ && !newFolder_->merged.contains(folded);
        merge(photo, path, isNew ? std::nullopt : findByPath_(path));
        if (newFolder_)
            newFolder_->merged.insert(folded);
        ++merged;
    }
}

Photo DiscoveredPhotoWriter::merge(const Photo& photo, const QString& path, const std::optional<Photo>& existing)
{
    SqlRunner& sql = database_.sql();
    if (!existing) {
        Photo inserted;
        inserted.rootId = photo.rootId;
        inserted.filePath = path;
        inserted.fileName = photo.fileName;
        inserted.extension = photo.extension.toLower();
        inserted.fileSize = photo.fileSize;
        inserted.modifiedAt = photo.modifiedAt;
        inserted.status = PhotoStatus::queued;
        inserted.createdAt = photo.createdAt;
        inserted.updatedAt = photo.updatedAt;
        // Replace rather than fail: a concurrent upsert of the same new path may have won the race.
        sql.execute("INSERT OR REPLACE INTO photos (root_id, file_path, file_name, extension, file_size, "
                    "modified_at, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {inserted.rootId, inserted.filePath, inserted.fileName, inserted.extension,
                     nullableSize(inserted.fileSize), nullableTime(inserted.modifiedAt), toDbString(inserted.status),
                     toEpochMillis(inserted.createdAt), toEpochMillis(inserted.updatedAt)});
        inserted.id = sql.lastInsertId();
        return inserted;
    }

    if (existing->status == PhotoStatus::indexed
        && FileIdentity::isUnchanged(photo.modifiedAt.value_or(fromEpochMillis(0)), photo.fileSize.value_or(0),
                                     existing->modifiedAt, existing->fileSize))
        return *existing;

    const qint64 now = nowMillis();
    sql.execute("UPDATE photos SET file_size = ?, modified_at = ?, status = ?, error_message = NULL, "
                "updated_at = ? WHERE id = ?",
                {nullableSize(photo.fileSize), nullableTime(photo.modifiedAt), toDbString(PhotoStatus::queued), now,
                 *existing->id});
    Photo requeued;
    requeued.id = existing->id;
    requeued.rootId = existing->rootId;
    requeued.filePath = existing->filePath;
    requeued.fileName = existing->fileName;
    requeued.extension = existing->extension;
    requeued.fileSize = photo.fileSize;
    requeued.modifiedAt = photo.modifiedAt;
    requeued.status = PhotoStatus::queued;
    requeued.createdAt = existing->createdAt;
    requeued.updatedAt = fromEpochMillis(now);
    return requeued;
}

} // namespace kavren
