#include "infrastructure/repositories/sqlite_photo_repository.h"

#include "core/utils/time_conversion.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/failure_logging.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/repositories/case_insensitive_path_lookup.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("PhotoRepo");

std::vector<Photo> toPhotos(const std::vector<QVariantMap>& rows)
{
    std::vector<Photo> photos;
    photos.reserve(rows.size());
    for (const QVariantMap& row : rows)
        photos.push_back(Photo::fromMap(row));
    return photos;
}

QVariant nullableText(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }

QVariant nullableId(const std::optional<qint64>& id) { return id ? QVariant(*id) : QVariant(); }

QString statusText(PhotoStatus status) { return toDbString(status); }

// A LIKE pattern that finds the text anywhere in a name, its own % _ and \ taken literally.
QString likePattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The order is part of the text, as it cannot be a bound parameter; one statement for each.
#define KAVREN_PHOTO_PAGE(order)                                                                                     \
    "SELECT * FROM photos WHERE status = ? AND file_name LIKE ? ESCAPE '\\' ORDER BY " order " LIMIT ? OFFSET ?"

const char* pageStatement(PhotoOrder order)
{
    switch (order) {
    case PhotoOrder::oldestFirst: return KAVREN_PHOTO_PAGE("modified_at ASC, id ASC");
    case PhotoOrder::nameAscending: return KAVREN_PHOTO_PAGE("file_name COLLATE NOCASE ASC, id ASC");
    case PhotoOrder::newestFirst: break;
    }
    return KAVREN_PHOTO_PAGE("modified_at DESC, id DESC");
}

#undef KAVREN_PHOTO_PAGE

[[noreturn]] void fail(LogLevel level, const QString& logMessage, const QString& failureMessage)
{
    logAndRaise<DatabaseFailure>(level, logMessage, failureMessage, kTag);
}

} // namespace

SqlitePhotoRepository::SqlitePhotoRepository(AppDatabase& database)
    : database_(database), discoveryWriter_(database, [this](const QString& path) { return findByPath(path); })
{
}

QString SqlitePhotoRepository::normalisePath(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QCoro::Task<std::optional<Photo>> SqlitePhotoRepository::getPhotoById(qint64 id)
{
    try {
        const auto rows = database_.sql().select("SELECT * FROM photos WHERE id = ? LIMIT 1", {id});
        co_return rows.empty() ? std::nullopt : std::optional(Photo::fromMap(rows.front()));
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to get photo id=%1").arg(id),
             QStringLiteral("Failed to get photo by ID"));
    }
}

QCoro::Task<std::optional<Photo>> SqlitePhotoRepository::getPhotoByPath(QString path)
{
    co_return findByPath(path);
}

std::optional<Photo> SqlitePhotoRepository::findByPath(const QString& path)
{
    try {
        SqlRunner& sql = database_.sql();
        const QString normalised = normalisePath(path);
        std::optional<QVariantMap> row = CaseInsensitivePathLookup::findPhotoRow(sql, normalised);
        if (!row && path != normalised)
            row = CaseInsensitivePathLookup::findPhotoRow(sql, path);
        return row ? std::optional(Photo::fromMap(*row)) : std::nullopt;
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to get photo by path"),
             QStringLiteral("Failed to get photo by path"));
    }
}

QCoro::Task<Photo> SqlitePhotoRepository::upsertDiscoveredPhoto(Photo photo)
{
    try {
        co_return discoveryWriter_.write(photo);
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to upsert discovered photo: %1").arg(photo.filePath),
             QStringLiteral("Failed to upsert photo"));
    }
}

QCoro::Task<std::size_t> SqlitePhotoRepository::upsertDiscoveredPhotos(std::vector<Photo> photos,
                                                                       std::function<bool()> stop)
{
    std::size_t merged = 0;
    try {
        discoveryWriter_.writeGroup(photos, stop, merged);
    } catch (...) {
        fail(LogLevel::warning,
             QStringLiteral("Failed to upsert discovered photo: %1")
                 .arg(merged < photos.size() ? photos[merged].filePath : QString()),
             QStringLiteral("Failed to upsert photo"));
    }
    co_return merged;
}

// Indexed photos without an embedding key come along: their vector is to be made again (after a
// model change).
QCoro::Task<std::vector<Photo>> SqlitePhotoRepository::getPhotosToProcess(int limit)
{
    try {
        co_return toPhotos(database_.sql().select(
            "SELECT * FROM photos WHERE status IN (?, ?) "
            "OR (status = ? AND (embedding_key IS NULL OR embedding_key = '')) ORDER BY id ASC LIMIT ?",
            {statusText(PhotoStatus::queued), statusText(PhotoStatus::discovered), statusText(PhotoStatus::indexed),
             limit}));
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to fetch photos to process"),
             QStringLiteral("Failed to fetch photos to process"));
    }
}

QCoro::Task<> SqlitePhotoRepository::updatePhotoStatus(qint64 id, PhotoStatus status,
                                                       std::optional<QString> errorMessage)
{
    try {
        SqlRunner& sql = database_.sql();
        const qint64 now = nowMillis();
        if (status == PhotoStatus::indexed)
            sql.execute("UPDATE photos SET status = ?, error_message = ?, updated_at = ?, indexed_at = ? WHERE id = ?",
                        {statusText(status), nullableText(errorMessage), now, now, id});
        else
            sql.execute("UPDATE photos SET status = ?, error_message = ?, updated_at = ? WHERE id = ?",
                        {statusText(status), nullableText(errorMessage), now, id});
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to update photo status id=%1").arg(id),
             QStringLiteral("Failed to update photo status"));
    }
    co_return;
}

QCoro::Task<> SqlitePhotoRepository::updatePhotoMetadataAndThumbnail(qint64 id, int width, int height,
                                                                     QString fileHash, QString thumbnailPath,
                                                                     std::optional<QString> embeddingKey)
{
    try {
        SqlRunner& sql = database_.sql();
        const qint64 now = nowMillis();
        // Without a key the column keeps its value: a photo indexed while the model was missing keeps
        // the key of an earlier run.
        if (embeddingKey)
            sql.execute("UPDATE photos SET width = ?, height = ?, file_hash = ?, thumbnail_path = ?, embedding_key = ?, "
                        "status = ?, error_message = NULL, indexed_at = ?, updated_at = ? WHERE id = ?",
                        {width, height, fileHash, thumbnailPath, *embeddingKey, statusText(PhotoStatus::indexed), now, now,
                         id});
        else
            sql.execute("UPDATE photos SET width = ?, height = ?, file_hash = ?, thumbnail_path = ?, "
                        "status = ?, error_message = NULL, indexed_at = ?, updated_at = ? WHERE id = ?",
                        {width, height, fileHash, thumbnailPath, statusText(PhotoStatus::indexed), now, now, id});
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to update photo metadata id=%1").arg(id),
             QStringLiteral("Failed to update photo metadata"));
    }
    co_return;
}

QCoro::Task<> SqlitePhotoRepository::updatePhotoPath(qint64 id, QString filePath, QString fileName,
                                                     QString extension)
{
    discoveryWriter_.forgetNewFolder();
    try {
        database_.sql().execute(
            "UPDATE photos SET file_path = ?, file_name = ?, extension = ?, updated_at = ? WHERE id = ?",
            {filePath, fileName, extension, nowMillis(), id});
        AppLogger::info(QStringLiteral("Updated photo path id=%1 to %2").arg(id).arg(filePath), kTag);
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to update photo path id=%1").arg(id),
             QStringLiteral("Failed to update photo path"));
    }
    co_return;
}

QCoro::Task<int> SqlitePhotoRepository::resetProcessingPhotosToQueued()
{
    try {
        const int changed = database_.sql().execute("UPDATE photos SET status = ?, updated_at = ? WHERE status = ?",
                                                    {statusText(PhotoStatus::queued), nowMillis(), statusText(PhotoStatus::processing)});
        if (changed > 0)
            AppLogger::info(
                QStringLiteral("Restart recovery: Reset %1 stuck PROCESSING photos to QUEUED.").arg(changed), kTag);
        co_return changed;
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to reset processing photos"),
             QStringLiteral("Failed to reset processing photos"));
    }
}

QCoro::Task<int> SqlitePhotoRepository::retryPhoto(qint64 id)
{
    try {
        co_return database_.sql().execute(
            "UPDATE photos SET status = ?, error_message = NULL, updated_at = ? WHERE id = ? AND status = ?",
            {statusText(PhotoStatus::queued), nowMillis(), id, statusText(PhotoStatus::failed)});
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to retry photo id=%1").arg(id),
             QStringLiteral("Failed to retry photo"));
    }
}

QCoro::Task<int> SqlitePhotoRepository::retryFailedPhotos()
{
    co_return retryFailed(std::nullopt);
}

QCoro::Task<int> SqlitePhotoRepository::retryFailedPhotosOfRoot(qint64 rootId)
{
    co_return retryFailed(rootId);
}

int SqlitePhotoRepository::retryFailed(std::optional<qint64> rootId)
{
    try {
        const int changed = database_.sql().execute(
            "UPDATE photos SET status = ?, error_message = NULL, updated_at = ? WHERE status = ? "
            "AND (? IS NULL OR root_id = ?)",
            {statusText(PhotoStatus::queued), nowMillis(), statusText(PhotoStatus::failed), nullableId(rootId),
             nullableId(rootId)});
        AppLogger::info(QStringLiteral("Reset %1 failed photos to QUEUED for retry.").arg(changed), kTag);
        return changed;
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to retry failed photos"),
             QStringLiteral("Failed to retry failed photos"));
    }
}

QCoro::Task<int> SqlitePhotoRepository::purgeDeletedPhotos()
{
    try {
        const int deleted = database_.sql().execute("DELETE FROM photos WHERE status = ?", {statusText(PhotoStatus::deleted)});
        AppLogger::info(QStringLiteral("Purged %1 DELETED photos from database.").arg(deleted), kTag);
        co_return deleted;
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to purge deleted photos"),
             QStringLiteral("Failed to purge deleted photos"));
    }
}

QCoro::Task<std::vector<Photo>> SqlitePhotoRepository::getPhotosPaginated(int limit, int offset, PhotoStatus status,
                                                                           PhotoListing listing)
{
    try {
        co_return toPhotos(database_.sql().select(
            pageStatement(listing.order), {statusText(status), likePattern(listing.nameContains), limit, offset}));
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to query paginated photos"),
             QStringLiteral("Failed to query paginated photos"));
    }
}

QCoro::Task<int> SqlitePhotoRepository::countPhotosNamed(PhotoStatus status, QString nameContains)
{
    try {
        const auto rows = database_.sql().select(
            "SELECT COUNT(*) AS n FROM photos WHERE status = ? AND file_name LIKE ? ESCAPE '\\'",
            {statusText(status), likePattern(nameContains)});
        co_return rows.front().value(QStringLiteral("n")).toInt();
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to count photos by name"),
             QStringLiteral("Failed to count photos"));
    }
}

QCoro::Task<std::vector<PhotoLocation>> SqlitePhotoRepository::getPhotoLocations(PhotoStatus status,
                                                                                std::optional<qint64> belowId,
                                                                                int limit, std::optional<qint64> rootId)
{
    try {
        // The status index holds the ids, so a page starts where the last one ended.
        const std::vector<QVariantMap> rows = database_.sql().select(
            "SELECT id, root_id, file_path FROM photos WHERE status = ? AND id < ? AND (? IS NULL OR root_id = ?) "
            "ORDER BY id DESC LIMIT ?",
            {statusText(status), belowId.value_or(std::numeric_limits<qint64>::max()), nullableId(rootId),
             nullableId(rootId), limit});
        std::vector<PhotoLocation> locations;
        locations.reserve(rows.size());
        for (const QVariantMap& row : rows)
            locations.push_back(PhotoLocation{row.value(QStringLiteral("id")).toLongLong(),
                                              row.value(QStringLiteral("root_id")).toLongLong(),
                                              row.value(QStringLiteral("file_path")).toString()});
        co_return locations;
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to query photo locations"),
             QStringLiteral("Failed to query photo locations"));
    }
}

QCoro::Task<PhotoStats> SqlitePhotoRepository::getPhotoStats()
{
    try {
        const auto rows =
            database_.sql().select("SELECT status as status, COUNT(*) as count FROM photos GROUP BY status");
        PhotoStats stats;
        for (const QVariantMap& row : rows) {
            const QString status = row.value(QStringLiteral("status")).toString();
            const int count = row.value(QStringLiteral("count")).toInt();
            const std::pair<PhotoStatus, int*> counted[] = {
                {PhotoStatus::discovered, &stats.discovered}, {PhotoStatus::queued, &stats.queued},
                {PhotoStatus::processing, &stats.processing}, {PhotoStatus::indexed, &stats.indexed},
                {PhotoStatus::failed, &stats.failed},
            };
            for (const auto& [value, field] : counted) {
                if (status == statusText(value)) {
                    *field = count;
                    stats.total += count;
                }
            }
            if (status == statusText(PhotoStatus::deleted))
                stats.deleted = count;
            if (status == statusText(PhotoStatus::temporarilyUnavailable))
                stats.unavailable = count;
        }
        co_return stats;
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to get photo stats"), QStringLiteral("Failed to get photo stats"));
    }
}

QCoro::Task<std::vector<Photo>> SqlitePhotoRepository::getFailedPhotos(int limit)
{
    try {
        co_return toPhotos(database_.sql().select(
            "SELECT * FROM photos WHERE status = ? ORDER BY updated_at DESC LIMIT ?", {statusText(PhotoStatus::failed), limit}));
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to get failed photos"),
             QStringLiteral("Failed to get failed photos"));
    }
}

QCoro::Task<int> SqlitePhotoRepository::getQueuedPhotoCount()
{
    try {
        const auto rows = database_.sql().select("SELECT COUNT(*) as count FROM photos WHERE status IN (?, ?)",
                                                 {statusText(PhotoStatus::queued), statusText(PhotoStatus::discovered)});
        co_return rows.empty() ? 0 : rows.front().value(QStringLiteral("count")).toInt();
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to count queued photos"),
             QStringLiteral("Failed to get queued photo count"));
    }
}

QCoro::Task<std::vector<qint64>> SqlitePhotoRepository::getIndexedPhotoIds()
{
    try {
        const auto rows = database_.sql().select("SELECT id FROM photos WHERE status = ?", {statusText(PhotoStatus::indexed)});
        std::vector<qint64> ids;
        ids.reserve(rows.size());
        for (const QVariantMap& row : rows)
            ids.push_back(row.value(QStringLiteral("id")).toLongLong());
        co_return ids;
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to get indexed photo IDs"),
             QStringLiteral("Failed to get indexed photo IDs"));
    }
}

QCoro::Task<int> SqlitePhotoRepository::getPhotosWithoutEmbeddingCount()
{
    try {
        const auto rows = database_.sql().select(
            "SELECT COUNT(*) as count FROM photos WHERE status = ? AND (embedding_key IS NULL OR embedding_key = '')",
            {statusText(PhotoStatus::indexed)});
        co_return rows.empty() ? 0 : rows.front().value(QStringLiteral("count")).toInt();
    } catch (...) {
        AppLogger::warning(QStringLiteral("Failed to count photos without embeddings"), std::current_exception(), kTag);
        co_return 0;
    }
}

QCoro::Task<std::optional<QDateTime>> SqlitePhotoRepository::getLastIndexedAt()
{
    try {
        const auto rows = database_.sql().select(
            // Photos set aside on a disconnected drive were indexed all the same.
            "SELECT MAX(indexed_at) as last_indexed FROM photos WHERE status IN (?, ?)",
            {statusText(PhotoStatus::indexed), statusText(PhotoStatus::temporarilyUnavailable)});
        const QVariant last = rows.empty() ? QVariant() : rows.front().value(QStringLiteral("last_indexed"));
        if (!last.isNull() && last.toLongLong() > 0)
            co_return fromEpochMillis(last.toLongLong());
        co_return std::nullopt;
    } catch (...) {
        AppLogger::warning(QStringLiteral("Failed to get last indexed timestamp"), std::current_exception(), kTag);
        co_return std::nullopt;
    }
}

} // namespace kavren
