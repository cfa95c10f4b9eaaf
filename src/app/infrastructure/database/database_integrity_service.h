#pragma once

#include "infrastructure/database/database_integrity_report.h"

#include <QCoro/QCoroTask>

namespace kavren {

class AppDatabase;

// Checks the database at start-up and removes rows that lost their parent. Never raises.
class DatabaseIntegrityService {
public:
    explicit DatabaseIntegrityService(AppDatabase& database);

    QCoro::Task<DatabaseIntegrityReport> checkDatabaseIntegrity();
    // The number of orphaned rows removed.
    QCoro::Task<int> repairAnomalies();

private:
    DatabaseIntegrityReport check();
    int repair();

    AppDatabase& database_;
};

} // namespace kavren
