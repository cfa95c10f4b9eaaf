#include "infrastructure/database/sql_runner.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace kavren {

namespace {

void bindValue(SQLite::Statement& statement, int index, const QVariant& value)
{
    if (value.isNull()) {
        statement.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        statement.bind(index, static_cast<int64_t>(value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        statement.bind(index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        statement.bind(index, bytes.constData(), static_cast<int>(bytes.size()));
        return;
    }
    default:
        statement.bind(index, value.toString().toStdString());
        return;
    }
}

QVariant columnValue(const SQLite::Column& column)
{
    switch (column.getType()) {
    case SQLITE_INTEGER: return QVariant::fromValue<qint64>(column.getInt64());
    case SQLITE_FLOAT: return column.getDouble();
    case SQLITE_TEXT: {
        const char* text = column.getText();
        return QString::fromUtf8(text, column.getBytes());
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(column.getBlob());
        return QByteArray(data, column.getBytes());
    }
    default: return QVariant();
    }
}

// A kept statement must be reset after use, or a half-read SELECT would hold its read snapshot open.
class ResetOnExit {
public:
    explicit ResetOnExit(SQLite::Statement& statement) : statement_(statement) {}
    ~ResetOnExit() { statement_.tryReset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    SQLite::Statement& statement_;
};

} // namespace

SqlRunner::SqlRunner(SQLite::Database& connection) : connection_(connection) {}

SqlRunner::~SqlRunner() = default;

SQLite::Statement& SqlRunner::prepared(const char* sql, const QVariantList& params)
{
    auto found = statements_.find(std::string_view(sql));
    if (found == statements_.end())
        found = statements_.emplace(sql, std::make_unique<SQLite::Statement>(connection_, sql)).first;
    SQLite::Statement& statement = *found->second;
    for (int i = 0; i < params.size(); ++i)
        bindValue(statement, i + 1, params.at(i));
    return statement;
}

std::vector<QVariantMap> SqlRunner::select(const char* sql, const QVariantList& params)
{
    SQLite::Statement& statement = prepared(sql, params);
    ResetOnExit reset(statement);
    std::vector<QVariantMap> rows;
    QStringList names;
    while (statement.executeStep()) {
        const int columns = statement.getColumnCount();
        if (names.isEmpty()) {
            for (int i = 0; i < columns; ++i)
                names << QString::fromUtf8(statement.getColumnName(i));
        }
        QVariantMap row;
        for (int i = 0; i < columns; ++i)
            row.insert(names.at(i), columnValue(statement.getColumn(i)));
        rows.push_back(std::move(row));
    }
    return rows;
}

int SqlRunner::execute(const char* sql, const QVariantList& params)
{
    SQLite::Statement& statement = prepared(sql, params);
    ResetOnExit reset(statement);
    return statement.exec();
}

qint64 SqlRunner::lastInsertId() const { return connection_.getLastInsertRowid(); }

} // namespace kavren
