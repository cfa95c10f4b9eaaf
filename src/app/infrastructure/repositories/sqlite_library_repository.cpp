#include "infrastructure/repositories/sqlite_library_repository.h"

#include "core/utils/time_conversion.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/failure_logging.h"
#include "infrastructure/database/sql_runner.h"

namespace kavren {

namespace {

const QString kTag = QStringLiteral("LibraryRepo");

[[noreturn]] void fail(LogLevel level, const QString& logMessage, const QString& failureMessage)
{
    logAndRaise<DatabaseFailure>(level, logMessage, failureMessage, kTag);
}

} // namespace

SqliteLibraryRepository::SqliteLibraryRepository(AppDatabase& database) : database_(database) {}

QCoro::Task<std::vector<LibraryRoot>> SqliteLibraryRepository::getLibraryRoots()
{
    try {
        // Newest first; folders added within the same millisecond still come out latest first.
        const auto rows = database_.sql().select("SELECT * FROM library_roots ORDER BY created_at DESC, id DESC");
        std::vector<LibraryRoot> roots;
        roots.reserve(rows.size());
        for (const QVariantMap& row : rows)
            roots.push_back(LibraryRoot::fromMap(row));
        co_return roots;
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to query library roots"),
             QStringLiteral("Failed to query library roots"));
    }
}

QCoro::Task<LibraryRoot> SqliteLibraryRepository::addLibraryRoot(QString path)
{
    try {
        SqlRunner& sql = database_.sql();
        const qint64 now = nowMillis();
        sql.execute("INSERT OR ABORT INTO library_roots (path, enabled, created_at, updated_at) VALUES (?, ?, ?, ?)",
                    {path, 1, now, now});
        LibraryRoot root;
        root.id = sql.lastInsertId();
        root.path = path;
        root.enabled = true;
        root.createdAt = fromEpochMillis(now);
        root.updatedAt = root.createdAt;
        co_return root;
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to insert library root: %1").arg(path),
             QStringLiteral("Failed to add library root \"%1\"").arg(path));
    }
}

QCoro::Task<std::optional<LibraryRoot>> SqliteLibraryRepository::getLibraryRootByPath(QString path)
{
    try {
        const auto rows = database_.sql().select("SELECT * FROM library_roots WHERE path = ? LIMIT 1", {path});
        co_return rows.empty() ? std::nullopt : std::optional(LibraryRoot::fromMap(rows.front()));
    } catch (...) {
        fail(LogLevel::warning, QStringLiteral("Failed to find library root by path: %1").arg(path),
             QStringLiteral("Failed to check library root path"));
    }
}

QCoro::Task<> SqliteLibraryRepository::updateLibraryRoot(LibraryRoot root)
{
    const QString id = root.id ? QString::number(*root.id) : QStringLiteral("null");
    try {
        database_.sql().execute("UPDATE library_roots SET path = ?, enabled = ?, updated_at = ? WHERE id = ?",
                                {root.path, root.enabled ? 1 : 0, nowMillis(),
                                 root.id ? QVariant(*root.id) : QVariant()});
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to update library root id=%1").arg(id),
             QStringLiteral("Failed to update library root"));
    }
    co_return;
}

QCoro::Task<> SqliteLibraryRepository::removeLibraryRoot(qint64 id)
{
    try {
        // The root's photos and their face rows go with it through the cascading foreign keys.
        database_.sql().execute("DELETE FROM library_roots WHERE id = ?", {id});
    } catch (...) {
        fail(LogLevel::severe, QStringLiteral("Failed to delete library root id=%1").arg(id),
             QStringLiteral("Failed to delete library root"));
    }
    co_return;
}

} // namespace kavren
