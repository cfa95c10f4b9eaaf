#include "infrastructure/repositories/sqlite_settings_repository.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/failure_logging.h"
#include "infrastructure/database/sql_runner.h"

namespace kavren {

namespace {
const QString kTag = QStringLiteral("SettingsRepo");
}

SqliteSettingsRepository::SqliteSettingsRepository(AppDatabase& database) : database_(database) {}

QCoro::Task<std::optional<QString>> SqliteSettingsRepository::getSetting(QString key)
{
    try {
        const auto rows = database_.sql().select("SELECT value FROM app_settings WHERE key = ? LIMIT 1", {key});
        co_return rows.empty() ? std::nullopt : std::optional(rows.front().value(QStringLiteral("value")).toString());
    } catch (...) {
        logAndRaise<SettingsFailure>(LogLevel::warning, QStringLiteral("Failed to get setting: %1").arg(key),
                                     QStringLiteral("Failed to read setting \"%1\"").arg(key), kTag);
    }
}

QCoro::Task<> SqliteSettingsRepository::setSetting(QString key, QString value)
{
    try {
        database_.sql().execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)", {key, value});
    } catch (...) {
        logAndRaise<SettingsFailure>(LogLevel::severe, QStringLiteral("Failed to save setting: %1").arg(key),
                                     QStringLiteral("Failed to save setting \"%1\"").arg(key), kTag);
    }
    co_return;
}

} // namespace kavren
