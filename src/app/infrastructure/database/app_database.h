#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

namespace kavren {

class SqlRunner;

// The program's one SQLite connection, opened once at start-up and kept until the process ends.
class AppDatabase {
public:
    AppDatabase();
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    // Opens (and on first use creates) the database in the data folder; does nothing when open.
    // Raises DatabaseFailure.
    QCoro::Task<> init();

    // The open connection; raises DatabaseFailure when init has not succeeded.
    SQLite::Database& database();
    // Runs statements on the open connection; raises like database().
    SqlRunner& sql();

    bool isOpen() const { return connection_ != nullptr; }
    // Absent until init has formed it.
    const std::optional<QString>& databasePath() const { return databasePath_; }

private:
    void open(const QString& path);

    std::optional<QString> databasePath_;
    std::unique_ptr<SQLite::Database> connection_;
    // Declared after the connection: its prepared statements must go before the connection closes.
    std::unique_ptr<SqlRunner> sql_;
};

} // namespace kavren
