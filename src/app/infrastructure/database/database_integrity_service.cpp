#include "infrastructure/database/database_integrity_service.h"

#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("DatabaseIntegrity");
const QStringList kRequiredTables = {QStringLiteral("library_roots"), QStringLiteral("photos"),
                                     QStringLiteral("photo_faces"), QStringLiteral("index_jobs"),
                                     QStringLiteral("app_settings")};

QString listText(const QStringList& items) { return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'); }

// Rows written as a list of {column: value} maps, e.g. [{integrity_check: ok}].
QString rowsText(const std::vector<QVariantMap>& rows)
{
    QStringList rendered;
    for (const QVariantMap& row : rows) {
        QStringList fields;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            fields << it.key() + QStringLiteral(": ") + (it->isNull() ? QStringLiteral("null") : it->toString());
        rendered << QLatin1Char('{') + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return listText(rendered);
}

} // namespace

DatabaseIntegrityService::DatabaseIntegrityService(AppDatabase& database) : database_(database) {}

QCoro::Task<DatabaseIntegrityReport> DatabaseIntegrityService::checkDatabaseIntegrity()
{
    try {
        co_return check();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Failed to perform database integrity check"), error, kTag);
        DatabaseIntegrityReport failed;
        failed.issues << QStringLiteral("Exception during integrity check: %1").arg(errorText(error));
        co_return failed;
    }
}

DatabaseIntegrityReport DatabaseIntegrityService::check()
{
    SqlRunner& sql = database_.sql();
    DatabaseIntegrityReport report;

    const auto integrity = sql.select("PRAGMA integrity_check;");
    report.pragmaOk = !integrity.empty() && integrity.front().first().toString().toLower() == QLatin1String("ok");
    if (!report.pragmaOk)
        report.issues << QStringLiteral("PRAGMA integrity_check reported issues: %1").arg(rowsText(integrity));

    const auto violations = sql.select("PRAGMA foreign_key_check;");
    report.fkOk = violations.empty();
    if (!report.fkOk)
        report.issues << QStringLiteral("Foreign key check failed with %1 orphaned relations").arg(violations.size());

    QStringList tables;
    for (const QVariantMap& row :
         sql.select("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%';"))
        tables << row.value(QStringLiteral("name")).toString();
    bool tableMissing = false;
    for (const QString& required : kRequiredTables) {
        if (!tables.contains(required)) {
            tableMissing = true;
            report.issues << QStringLiteral("Required database table missing: %1").arg(required);
        }
    }

    if (tables.contains(QStringLiteral("photos")) && tables.contains(QStringLiteral("library_roots"))) {
        const auto orphans = sql.select("SELECT COUNT(*) as count FROM photos p LEFT JOIN library_roots r "
                                        "ON p.root_id = r.id WHERE r.id IS NULL;");
        const qint64 count = orphans.empty() ? 0 : orphans.front().value(QStringLiteral("count")).toLongLong();
        if (count > 0)
            report.issues << QStringLiteral("Found %1 orphaned photos missing valid library roots").arg(count);
    }

    report.healthy = report.pragmaOk && report.fkOk && !tableMissing && report.issues.isEmpty();
    if (report.healthy)
        AppLogger::info(QStringLiteral("SQLite Database integrity verified: HEALTHY"), kTag);
    else
        AppLogger::warning(QStringLiteral("SQLite Database integrity check found issues: %1").arg(listText(report.issues)),
                           kTag);
    return report;
}

QCoro::Task<int> DatabaseIntegrityService::repairAnomalies()
{
    co_return repair();
}

int DatabaseIntegrityService::repair()
{
    try {
        SqlRunner& sql = database_.sql();
        SQLite::Transaction transaction(database_.database());
        int removed = sql.execute("DELETE FROM photos WHERE root_id NOT IN ( SELECT id FROM library_roots );");
        removed += sql.execute("DELETE FROM photo_faces WHERE photo_id NOT IN ( SELECT id FROM photos );");
        transaction.commit();
        AppLogger::info(QStringLiteral("Database anomaly repair completed: %1 records cleaned").arg(removed), kTag);
        return removed;
    } catch (...) {
        // The transaction rolled back, so whatever the first deletion reported is not gone.
        AppLogger::severe(QStringLiteral("Database anomaly repair failed"), std::current_exception(), kTag);
        return 0;
    }
}

} // namespace kavren
