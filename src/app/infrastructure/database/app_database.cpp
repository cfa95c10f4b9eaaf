#include "infrastructure/database/app_database.h"

#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"
#include "core/logging/app_logger.h"
#include "core/utils/app_paths.h"
#include "infrastructure/database/database_migrator.h"
#include "infrastructure/database/failure_logging.h"
#include "infrastructure/database/sql_runner.h"

#include <QDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("Database");
constexpr int kSchemaVersion = 1;

int userVersion(SQLite::Database& connection) { return connection.execAndGet("PRAGMA user_version").getInt(); }

} // namespace

AppDatabase::AppDatabase() = default;

AppDatabase::~AppDatabase() = default;

QCoro::Task<> AppDatabase::init()
{
    if (isOpen())
        co_return;
    QString attemptedPath = QStringLiteral("null");
    try {
        // Fails here, before any file is touched, when the SQLite library cannot be used at all.
        SQLite::Database(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);

        const QString folder = AppPaths::dataFolder();
        if (!QDir().mkpath(folder))
            throw GeneralException(QStringLiteral("Could not create the data folder %1").arg(folder));

        attemptedPath = AppPaths::databasePath();
        databasePath_ = attemptedPath;
        AppLogger::info(QStringLiteral("Opening SQLite database at: %1").arg(attemptedPath), kTag);
        open(attemptedPath);
        AppLogger::info(QStringLiteral("SQLite database opened successfully."), kTag);
    } catch (...) {
        logAndRaise<DatabaseFailure>(
            LogLevel::severe, QStringLiteral("Failed to initialize SQLite database"),
            QStringLiteral("Could not open database at %1").arg(attemptedPath),
            kTag);
    }
}

void AppDatabase::open(const QString& path)
{
    auto connection = std::make_unique<SQLite::Database>(path.toStdString(),
                                                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Outside any transaction, on every open: SQLite forgets foreign_keys per connection.
    connection->exec("PRAGMA foreign_keys = ON;");
    connection->exec("PRAGMA journal_mode = WAL;");
    connection->exec("PRAGMA synchronous = NORMAL;");

    if (userVersion(*connection) != kSchemaVersion) {
        SQLite::Transaction transaction(*connection, SQLite::TransactionBehavior::EXCLUSIVE);
        // Read again under the lock: another process may have created the schema meanwhile.
        const int stored = userVersion(*connection);
        if (stored == 0)
            DatabaseMigrator::onCreate(*connection, kSchemaVersion);
        else if (stored < kSchemaVersion)
            DatabaseMigrator::onUpgrade(*connection, stored, kSchemaVersion);
        connection->exec("PRAGMA user_version = 1");
        transaction.commit();
    }
    // Only a fully opened connection is kept; on any error above it closes as it goes out of scope.
    sql_ = std::make_unique<SqlRunner>(*connection);
    connection_ = std::move(connection);
}

SQLite::Database& AppDatabase::database()
{
    if (!connection_)
        throw DatabaseFailure(QStringLiteral("Database is not initialized. Call init() first."));
    return *connection_;
}

SqlRunner& AppDatabase::sql()
{
    database();
    return *sql_;
}

} // namespace kavren
