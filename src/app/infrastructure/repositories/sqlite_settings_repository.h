#pragma once

#include "domain/repositories/i_settings_repository.h"

namespace kavren {

class AppDatabase;

// The app_settings table on the app's SQLite connection.
class SqliteSettingsRepository : public ISettingsRepository {
public:
    explicit SqliteSettingsRepository(AppDatabase& database);

    QCoro::Task<std::optional<QString>> getSetting(QString key) override;
    QCoro::Task<> setSetting(QString key, QString value) override;

private:
    AppDatabase& database_;
};

} // namespace kavren
