#pragma once

#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace kavren {

// Runs statements with positional parameters on one connection. Each statement is prepared once and
// kept: a scan issues the same few statements for every file it finds.
class SqlRunner {
public:
    explicit SqlRunner(SQLite::Database& connection);
    ~SqlRunner();
    SqlRunner(const SqlRunner&) = delete;
    SqlRunner& operator=(const SqlRunner&) = delete;

    // Rows as column name -> value: integers as qint64, reals as double, texts as QString, blobs as
    // QByteArray, NULL as a null QVariant. Parameters bind the same way; a null QVariant binds NULL.
    std::vector<QVariantMap> select(const char* sql, const QVariantList& params = {});
    // Runs a statement that returns no rows; gives the number of rows it changed.
    int execute(const char* sql, const QVariantList& params = {});
    qint64 lastInsertId() const;

private:
    SQLite::Statement& prepared(const char* sql, const QVariantList& params);

    // Looked up by the caller's text without copying it: this runs for every statement issued.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    SQLite::Database& connection_;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>, TextHash, std::equal_to<>> statements_;
};

} // namespace kavren
