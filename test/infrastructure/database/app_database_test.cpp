#include "core/errors/app_failure.h"
#include "core/utils/app_paths.h"
#include "infrastructure/database/app_database.h"
#include "support/log_capture.h"
#include "support/raised_by.h"
#include "support/temp_data_home.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace kavren;
using kavren::test::LogCapture;
using kavren::test::raisedBy;
using kavren::test::TempDataHome;

namespace {

QStringList storedSchema(SQLite::Database& connection)
{
    QStringList statements;
    SQLite::Statement query(connection, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL "
                                        "AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    while (query.executeStep())
        statements << QString::fromStdString(query.getColumn(0).getString());
    return statements;
}

int pragmaValue(SQLite::Database& connection, const char* pragma)
{
    return connection.execAndGet(std::string("PRAGMA ") + pragma).getInt();
}

// A database file made by someone else, with the given user_version and one table of its own.
void writeForeignDatabase(int userVersion)
{
    QDir().mkpath(AppPaths::dataFolder());
    SQLite::Database file(AppPaths::databasePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    file.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY)");
    file.exec("PRAGMA user_version = " + std::to_string(userVersion));
}

} // namespace

TEST(AppDatabase, CreatesFolderFileAndSchemaInAnEmptyDataHome)
{
    TempDataHome home;
    AppDatabase database;
    LogCapture logs;
    test::waitFor(database.init());

    ASSERT_TRUE(database.isOpen());
    const QString path = AppPaths::databasePath();
    EXPECT_EQ(database.databasePath(), path);
    EXPECT_TRUE(path.startsWith(home.path()));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        EXPECT_TRUE(QFile::exists(path + suffix)) << qPrintable(suffix);

    SQLite::Database& connection = database.database();
    EXPECT_EQ(pragmaValue(connection, "user_version"), 1);
    EXPECT_EQ(pragmaValue(connection, "foreign_keys"), 1);
    EXPECT_EQ(pragmaValue(connection, "synchronous"), 1); // NORMAL
    EXPECT_EQ(connection.execAndGet("PRAGMA journal_mode").getString(), "wal");

    EXPECT_EQ(logs.messages(), (QStringList{
                                   "Opening SQLite database at: " + path,
                                   "Creating SQLite database schema version 1...",
                                   "SQLite schema created successfully.",
                                   "SQLite database opened successfully.",
                               }));
    for (const auto& record : logs.records())
        EXPECT_EQ(record.tag, "Database");
}

TEST(AppDatabase, CreatedSchemaIsTheDocumentedOne)
{
    TempDataHome home;
    AppDatabase database;
    test::waitFor(database.init());

    // SQLite keeps each CREATE text without "IF NOT EXISTS" and without the final semicolon.
    EXPECT_EQ(storedSchema(database.database()),
              (QStringList{
                  "CREATE TABLE library_roots ( id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT UNIQUE NOT NULL, "
                  "enabled INTEGER NOT NULL DEFAULT 1, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL )",
                  "CREATE TABLE photos ( id INTEGER PRIMARY KEY AUTOINCREMENT, root_id INTEGER NOT NULL, file_path TEXT "
                  "UNIQUE NOT NULL, file_name TEXT NOT NULL, extension TEXT NOT NULL, file_size INTEGER, modified_at "
                  "INTEGER, width INTEGER, height INTEGER, file_hash TEXT, perceptual_hash TEXT, thumbnail_path TEXT, "
                  "embedding_key TEXT, status TEXT NOT NULL, error_message TEXT, indexed_at INTEGER, created_at INTEGER "
                  "NOT NULL, updated_at INTEGER NOT NULL, FOREIGN KEY (root_id) REFERENCES library_roots(id) ON DELETE "
                  "CASCADE )",
                  "CREATE INDEX idx_photos_status ON photos(status)",
                  "CREATE INDEX idx_photos_root_id ON photos(root_id)",
                  "CREATE INDEX idx_photos_file_path ON photos(file_path)",
                  "CREATE TABLE photo_faces ( id INTEGER PRIMARY KEY AUTOINCREMENT, photo_id INTEGER NOT NULL, "
                  "face_index INTEGER NOT NULL, x REAL, y REAL, width REAL, height REAL, quality REAL, embedding_key "
                  "TEXT, created_at INTEGER NOT NULL, FOREIGN KEY (photo_id) REFERENCES photos(id) ON DELETE CASCADE )",
                  "CREATE TABLE index_jobs ( id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, status TEXT NOT "
                  "NULL, total INTEGER DEFAULT 0, completed INTEGER DEFAULT 0, failed INTEGER DEFAULT 0, started_at "
                  "INTEGER, finished_at INTEGER, error_message TEXT )",
                  "CREATE TABLE app_settings ( key TEXT PRIMARY KEY, value TEXT NOT NULL )",
              }));
}

TEST(AppDatabase, SecondInitAndReopenTouchNothing)
{
    TempDataHome home;
    {
        AppDatabase database;
        test::waitFor(database.init());
        SQLite::Database* connection = &database.database();
        LogCapture logs;
        test::waitFor(database.init());
        EXPECT_TRUE(logs.records().empty());
        EXPECT_EQ(&database.database(), connection);
    }
    AppDatabase reopened;
    LogCapture logs;
    test::waitFor(reopened.init());
    EXPECT_EQ(logs.messages(), (QStringList{"Opening SQLite database at: " + AppPaths::databasePath(),
                                            "SQLite database opened successfully."}));
    EXPECT_EQ(pragmaValue(reopened.database(), "foreign_keys"), 1);
}

TEST(AppDatabase, OtherUserVersionsAreSetToOneWithoutCreatingTheSchema)
{
    const std::pair<int, QStringList> cases[] = {
        {7, {}},
        {-3, {"Upgrading SQLite database from -3 to 1"}},
    };
    for (const auto& [stored, schemaLogs] : cases) {
        TempDataHome home;
        writeForeignDatabase(stored);
        AppDatabase database;
        LogCapture logs;
        test::waitFor(database.init());

        EXPECT_EQ(pragmaValue(database.database(), "user_version"), 1) << stored;
        EXPECT_EQ(storedSchema(database.database()), QStringList{"CREATE TABLE notes (id INTEGER PRIMARY KEY)"});
        EXPECT_EQ(logs.messages(), QStringList{"Opening SQLite database at: " + AppPaths::databasePath()} + schemaLogs
                                       + QStringList{"SQLite database opened successfully."});
    }
}

TEST(AppDatabase, ConnectionBeforeInitIsAConstantFailure)
{
    AppDatabase database;
    EXPECT_FALSE(database.isOpen());
    EXPECT_FALSE(database.databasePath().has_value());
    try {
        database.database();
        FAIL() << "no failure";
    } catch (const DatabaseFailure& failure) {
        EXPECT_EQ(failure.message(), "Database is not initialized. Call init() first.");
        EXPECT_FALSE(failure.cause());
        EXPECT_EQ(failure.toString(), "AppFailure(null): Database is not initialized. Call init() first. ");
    }
}

TEST(AppDatabase, FailedInitLogsRaisesStaysClosedAndCanStartOver)
{
    TempDataHome home;
    // The data folder's place is taken by a file, so the folder cannot be made: no path yet.
    const QString appFolder = AppPaths::applicationSupportFolder();
    QDir().mkpath(appFolder);
    QFile blocker(AppPaths::dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    AppDatabase database;
    {
        LogCapture logs;
        const auto failure = raisedBy<DatabaseFailure>(database.init());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), "Could not open database at null");
        EXPECT_TRUE(failure->cause());
        ASSERT_EQ(logs.records().size(), 1u);
        EXPECT_EQ(logs.records().front().level, LogLevel::severe);
        EXPECT_EQ(logs.records().front().message, "Failed to initialize SQLite database");
        EXPECT_TRUE(logs.records().front().error.has_value());
        EXPECT_FALSE(database.isOpen());
    }

    // Now the folder exists but the database file's place is a folder: opening it fails.
    ASSERT_TRUE(QFile::remove(AppPaths::dataFolder()));
    ASSERT_TRUE(QDir().mkpath(AppPaths::databasePath()));
    const auto failure = raisedBy<DatabaseFailure>(database.init());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "Could not open database at " + AppPaths::databasePath());
    EXPECT_FALSE(database.isOpen());
    EXPECT_THROW(database.database(), DatabaseFailure);

    ASSERT_TRUE(QDir(AppPaths::databasePath()).removeRecursively());
    test::waitFor(database.init());
    EXPECT_TRUE(database.isOpen());
}
