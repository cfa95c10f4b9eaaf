#include "infrastructure/database/app_database.h"
#include "infrastructure/database/database_integrity_service.h"
#include "support/log_capture.h"
#include "support/temp_database.h"
#include "support/wait_for.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace kavren;
using kavren::test::LogCapture;
using kavren::test::TempDatabase;

namespace {

constexpr auto kNotInitialised = "AppFailure(null): Database is not initialized. Call init() first. ";

// Two photos whose root row is removed while foreign keys are off, so nothing cascades.
void makeTwoOrphans(SQLite::Database& connection)
{
    connection.exec("INSERT INTO library_roots (path, enabled, created_at, updated_at) VALUES ('/gone', 1, 1, 1)");
    connection.exec("INSERT INTO photos (root_id, file_path, file_name, extension, status, created_at, updated_at) "
                    "VALUES (1, '/gone/a.jpg', 'a.jpg', '.jpg', 'QUEUED', 1, 1), "
                    "(1, '/gone/b.jpg', 'b.jpg', '.jpg', 'QUEUED', 1, 1)");
    connection.exec("PRAGMA foreign_keys = OFF");
    connection.exec("DELETE FROM library_roots");
    connection.exec("PRAGMA foreign_keys = ON");
}

int photoCount(SQLite::Database& connection) { return connection.execAndGet("SELECT COUNT(*) FROM photos").getInt(); }

} // namespace

TEST(DatabaseIntegrityService, FreshDatabaseIsHealthy)
{
    TempDatabase db;
    DatabaseIntegrityService service(db.database());
    LogCapture logs;
    const DatabaseIntegrityReport report = test::waitFor(service.checkDatabaseIntegrity());

    EXPECT_TRUE(report.healthy);
    EXPECT_TRUE(report.pragmaOk);
    EXPECT_TRUE(report.fkOk);
    EXPECT_TRUE(report.issues.isEmpty());
    EXPECT_EQ(report.toString(), "DatabaseIntegrityReport(healthy=true, pragmaOk=true, fkOk=true, issues=0)");
    EXPECT_EQ(logs.messages(LogLevel::info), QStringList{"SQLite Database integrity verified: HEALTHY"});
    EXPECT_EQ(logs.records().front().tag, "DatabaseIntegrity");
}

TEST(DatabaseIntegrityService, MissingTablesAreReportedAndTheOtherChecksStillRun)
{
    const std::pair<const char*, QString> cases[] = {
        {"DROP TABLE photo_faces", "Required database table missing: photo_faces"},
        // Without photos the orphan count is skipped rather than failing the whole check.
        {"DROP TABLE photos", "Required database table missing: photos"},
    };
    for (const auto& [drop, issue] : cases) {
        TempDatabase db;
        db.database().database().exec(drop);
        DatabaseIntegrityService service(db.database());
        LogCapture logs;
        const DatabaseIntegrityReport report = test::waitFor(service.checkDatabaseIntegrity());

        EXPECT_FALSE(report.healthy) << drop;
        EXPECT_TRUE(report.pragmaOk);
        EXPECT_TRUE(report.fkOk);
        EXPECT_EQ(report.issues, QStringList{issue});
        EXPECT_EQ(logs.messages(LogLevel::warning),
                  QStringList{"SQLite Database integrity check found issues: [" + issue + "]"});
    }
}

TEST(DatabaseIntegrityService, OrphanedPhotosAreFoundAndRepaired)
{
    TempDatabase db;
    makeTwoOrphans(db.database().database());
    DatabaseIntegrityService service(db.database());

    const DatabaseIntegrityReport report = test::waitFor(service.checkDatabaseIntegrity());
    EXPECT_FALSE(report.healthy);
    EXPECT_TRUE(report.pragmaOk);
    EXPECT_FALSE(report.fkOk);
    EXPECT_EQ(report.issues, (QStringList{"Foreign key check failed with 2 orphaned relations",
                                          "Found 2 orphaned photos missing valid library roots"}));
    EXPECT_EQ(report.toString(), "DatabaseIntegrityReport(healthy=false, pragmaOk=true, fkOk=false, issues=2)");

    LogCapture logs;
    EXPECT_EQ(test::waitFor(service.repairAnomalies()), 2);
    EXPECT_EQ(logs.messages(), QStringList{"Database anomaly repair completed: 2 records cleaned"});
    EXPECT_EQ(photoCount(db.database().database()), 0);
    EXPECT_TRUE(test::waitFor(service.checkDatabaseIntegrity()).healthy);
}

TEST(DatabaseIntegrityService, FailedRepairRollsBackAndReportsNothingRemoved)
{
    TempDatabase db;
    makeTwoOrphans(db.database().database());
    db.database().database().exec("DROP TABLE photo_faces"); // the second deletion fails
    DatabaseIntegrityService service(db.database());
    LogCapture logs;

    EXPECT_EQ(test::waitFor(service.repairAnomalies()), 0);
    EXPECT_EQ(photoCount(db.database().database()), 2);
    EXPECT_EQ(logs.messages(LogLevel::severe), QStringList{"Database anomaly repair failed"});
    EXPECT_TRUE(logs.records().back().error.has_value());
}

TEST(DatabaseIntegrityService, ClosedConnectionGivesAFailedReportAndNoRepair)
{
    AppDatabase closed;
    DatabaseIntegrityService service(closed);
    LogCapture logs;

    const DatabaseIntegrityReport report = test::waitFor(service.checkDatabaseIntegrity());
    EXPECT_FALSE(report.healthy);
    EXPECT_FALSE(report.pragmaOk);
    EXPECT_FALSE(report.fkOk);
    EXPECT_EQ(report.issues, QStringList{QStringLiteral("Exception during integrity check: ") + kNotInitialised});
    EXPECT_EQ(test::waitFor(service.repairAnomalies()), 0);

    EXPECT_EQ(logs.messages(LogLevel::severe),
              (QStringList{"Failed to perform database integrity check", "Database anomaly repair failed"}));
    for (const auto& record : logs.records())
        EXPECT_EQ(record.error, QString(kNotInitialised));
}
