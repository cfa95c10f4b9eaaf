#include "infrastructure/database/database_migrator.h"

#include "core/logging/app_logger.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Savepoint.h>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("Database");

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS library_roots ( id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT UNIQUE NOT NULL, "
    "enabled INTEGER NOT NULL DEFAULT 1, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL );",
    "CREATE TABLE IF NOT EXISTS photos ( id INTEGER PRIMARY KEY AUTOINCREMENT, root_id INTEGER NOT NULL, "
    "file_path TEXT UNIQUE NOT NULL, file_name TEXT NOT NULL, extension TEXT NOT NULL, file_size INTEGER, "
    "modified_at INTEGER, width INTEGER, height INTEGER, file_hash TEXT, perceptual_hash TEXT, thumbnail_path TEXT, "
    "embedding_key TEXT, status TEXT NOT NULL, error_message TEXT, indexed_at INTEGER, created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL, FOREIGN KEY (root_id) REFERENCES library_roots(id) ON DELETE CASCADE );",
    "CREATE INDEX IF NOT EXISTS idx_photos_status ON photos(status);",
    "CREATE INDEX IF NOT EXISTS idx_photos_root_id ON photos(root_id);",
    "CREATE INDEX IF NOT EXISTS idx_photos_file_path ON photos(file_path);",
    "CREATE TABLE IF NOT EXISTS photo_faces ( id INTEGER PRIMARY KEY AUTOINCREMENT, photo_id INTEGER NOT NULL, "
    "face_index INTEGER NOT NULL, x REAL, y REAL, width REAL, height REAL, quality REAL, embedding_key TEXT, "
    "created_at INTEGER NOT NULL, FOREIGN KEY (photo_id) REFERENCES photos(id) ON DELETE CASCADE );",
    "CREATE TABLE IF NOT EXISTS index_jobs ( id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, "
    "status TEXT NOT NULL, total INTEGER DEFAULT 0, completed INTEGER DEFAULT 0, failed INTEGER DEFAULT 0, "
    "started_at INTEGER, finished_at INTEGER, error_message TEXT );",
    "CREATE TABLE IF NOT EXISTS app_settings ( key TEXT PRIMARY KEY, value TEXT NOT NULL );",
};

} // namespace

void DatabaseMigrator::onCreate(SQLite::Database& connection, int version)
{
    AppLogger::info(QStringLiteral("Creating SQLite database schema version %1...").arg(version), kTag);
    // A savepoint rather than BEGIN: the open sequence already runs this inside its own transaction.
    SQLite::Savepoint schema(connection, "create_schema");
    for (const char* statement : kSchema)
        connection.exec(statement);
    schema.release();
    AppLogger::info(QStringLiteral("SQLite schema created successfully."), kTag);
}

void DatabaseMigrator::onUpgrade(SQLite::Database&, int oldVersion, int newVersion)
{
    AppLogger::info(QStringLiteral("Upgrading SQLite database from %1 to %2").arg(oldVersion).arg(newVersion), kTag);
}

} // namespace kavren
