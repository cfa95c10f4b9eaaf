#include "core/utils/time_conversion.h"
#include "infrastructure/database/database_integrity_service.h"
#include "infrastructure/health/health_fixture.h"
#include "infrastructure/recovery/startup_reconciler.h"
#include "infrastructure/vector/vector_index_integrity_service.h"
#include "support/log_capture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kavren {
namespace {

using test::LogCapture;

const QString kFirstLine = QStringLiteral("Starting application crash and startup recovery sequence...");
const QString kLastLine = QStringLiteral("Startup recovery sequence finished. Application is READY.");

// The start-up recovery over the health fixture's real stores, vector index and folders.
class RecoveryFixture : public test::HealthFixture {
public:
    DatabaseIntegrityService databaseIntegrity{database};
    VectorIndexIntegrityService vectorIntegrity{harness.index, harness.photos};
    StartupReconciler reconciler{database, databaseIntegrity, harness.photos, harness.index, vectorIntegrity, health};

    StartupRecoveryReport run() { return test::waitFor(reconciler.runStartupRecovery()); }

    std::vector<qint64> vectorIds() const { return harness.index.indexedPhotoIds(); }
};

TEST(StartupReconcilerTest, CleanStartLogsOnlyItsFrameAndTheChecks)
{
    RecoveryFixture f;
    const LibraryRoot root = f.addRoot("library");
    f.addVectors(f.addPhotos(root, 3, PhotoStatus::indexed));
    LogCapture log;

    const StartupRecoveryReport report = f.run();

    StartupRecoveryReport clean;
    clean.dbOk = true;
    clean.vecOk = true;
    EXPECT_EQ(report, clean);
    EXPECT_EQ(report.toString(), "StartupRecoveryReport(dbOk=true, repaired=0, recoveredJobs=0, missingVecsRecovered=0, "
                                 "orphanVecsRemoved=0, unavailDrives=0, restoredDrives=0, vecOk=true)");
    const QStringList lines = log.messages();
    ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], kFirstLine);
    EXPECT_EQ(lines[1], "SQLite Database integrity verified: HEALTHY");
    EXPECT_EQ(lines[2], "Vector index integrity check passed: HEALTHY (3 vectors)");
    EXPECT_EQ(lines[3], "Starting Library Reconciliation check...");
    EXPECT_TRUE(QRegularExpression("^Reconciliation finished in \\d+ms\\. Scanned: 3, Missing/Deleted: 0, "
                                   "Unavailable: 0, Restored: 0$")
                    .match(lines[4])
                    .hasMatch());
    EXPECT_EQ(lines[5], kLastLine);
    EXPECT_EQ(log.records().front().tag, "Recovery");
    EXPECT_EQ(log.records().back().tag, "Recovery");
    EXPECT_TRUE(f.harness.index.savesAt.empty());
}

TEST(StartupReconcilerTest, InterruptedWorkReturnsToTheQueueAndJobsAreClosed)
{
    RecoveryFixture f;
    const std::vector<qint64> processing = f.addPhotos(f.addRoot("library"), 3, PhotoStatus::processing);
    SqlRunner& sql = f.database.sql();
    for (const char* status : {"RUNNING", "RUNNING", "COMPLETED"})
        sql.execute("INSERT INTO index_jobs (type, status, started_at) VALUES ('scan', ?, 1)", {QString(status)});
    const qint64 before = nowMillis();
    LogCapture log;

    const StartupRecoveryReport report = f.run();

    const qint64 after = nowMillis();
    EXPECT_EQ(report.recoveredJobs, 3);
    for (const qint64 id : processing)
        EXPECT_EQ(f.photo(id).status, PhotoStatus::queued);
    EXPECT_TRUE(log.contains("Recovered 3 mid-flight photos back to QUEUED status."));
    EXPECT_TRUE(log.contains("Marked 2 interrupted jobs as CANCELLED."));
    const auto jobs = sql.select("SELECT status, error_message, finished_at FROM index_jobs ORDER BY id");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(jobs[i]["status"], "CANCELLED");
        EXPECT_EQ(jobs[i]["error_message"], "Interrupted by unexpected shutdown or restart; recovered.");
        EXPECT_GE(jobs[i]["finished_at"].toLongLong(), before);
        EXPECT_LE(jobs[i]["finished_at"].toLongLong(), after);
    }
    EXPECT_EQ(jobs[2]["status"], "COMPLETED");
    EXPECT_TRUE(jobs[2]["finished_at"].isNull());
}

TEST(StartupReconcilerTest, DatabaseIsOkWhenHealthyOrWhenTheRepairRemovedRows)
{
    const struct {
        const char* name;
        std::function<void(RecoveryFixture&)> damage;
        bool dbOk;
        int repaired;
    } cases[] = {
        {"table missing, nothing to repair",
         [](RecoveryFixture& f) { f.database.sql().execute("DROP TABLE app_settings"); }, false, 0},
        {"photos without a root",
         [](RecoveryFixture& f) { f.addPhotos(f.harness.archive.filePath("lost"), 999, 2, PhotoStatus::queued); },
         true, 2},
    };
    for (const auto& c : cases) {
        RecoveryFixture f;
        c.damage(f);
        LogCapture log;

        const StartupRecoveryReport report = f.run();

        EXPECT_EQ(report.dbOk, c.dbOk) << c.name;
        EXPECT_EQ(report.repaired, c.repaired) << c.name;
        EXPECT_TRUE(log.contains("Database has integrity anomalies. Attempting automatic repair...")) << c.name;
        EXPECT_EQ(log.messages().last(), kLastLine) << c.name;
    }
}

TEST(StartupReconcilerTest, FailingJobUpdateKeepsTheRequeuedCountAndGoesOn)
{
    RecoveryFixture f;
    f.addPhotos(f.addRoot("library"), 3, PhotoStatus::processing);
    f.database.sql().execute("DROP TABLE index_jobs");
    LogCapture log;

    const StartupRecoveryReport report = f.run();

    EXPECT_EQ(report.recoveredJobs, 3);
    EXPECT_FALSE(report.dbOk);
    EXPECT_EQ(log.messages(LogLevel::severe), QStringList{"Failed to recover interrupted indexing jobs"});
    EXPECT_TRUE(log.contains("Vector index integrity check passed: HEALTHY (0 vectors)"));
    EXPECT_EQ(log.messages().last(), kLastLine);
}

TEST(StartupReconcilerTest, IndexedPhotosWithoutVectorsAreRequeued)
{
    RecoveryFixture f;
    const LibraryRoot root = f.addRoot("library");
    const std::vector<qint64> lost = f.addPhotos(root, 5, PhotoStatus::indexed, "lost");
    f.addVectors(f.addPhotos(root, 2, PhotoStatus::indexed, "kept"));
    LogCapture log;

    const StartupRecoveryReport report = f.run();

    EXPECT_FALSE(report.vecOk);
    EXPECT_EQ(report.missingVecsRecovered, 5);
    EXPECT_EQ(report.orphanVecsRemoved, 0);
    for (const qint64 id : lost) {
        const Photo photo = f.photo(id);
        EXPECT_EQ(photo.status, PhotoStatus::queued);
        EXPECT_EQ(photo.embeddingKey, "emb_key"); // the old metadata stays until the photo is processed again
    }
    EXPECT_EQ(f.countIn(PhotoStatus::indexed), 2);
    EXPECT_TRUE(log.contains("Re-queued 5 photos with missing vectors for re-indexing."));
    EXPECT_TRUE(f.harness.index.savesAt.empty());
}

TEST(StartupReconcilerTest, OrphanVectorsAreRemovedAndTheFileWrittenOnce)
{
    RecoveryFixture f;
    const LibraryRoot root = f.addRoot("library");
    const std::vector<qint64> deleted = f.addPhotos(root, 2, PhotoStatus::deleted, "deleted");
    const std::vector<qint64> indexed = f.addPhotos(root, 1, PhotoStatus::indexed, "indexed");
    f.addVectors(deleted);
    f.addVectors(indexed);
    LogCapture log;

    const StartupRecoveryReport report = f.run();

    EXPECT_FALSE(report.vecOk);
    EXPECT_EQ(report.orphanVecsRemoved, 2);
    EXPECT_EQ(report.missingVecsRecovered, 0);
    EXPECT_EQ(f.harness.index.savesAt.size(), 1u);
    EXPECT_TRUE(log.contains("Removed 2 orphan vectors from vector index."));
    LocalVectorIndexService reloaded;
    test::waitFor(reloaded.initialize(AppPaths::vectorIndexPath()));
    EXPECT_EQ(reloaded.indexedPhotoIds(), indexed);
}

TEST(StartupReconcilerTest, VectorStageFailureKeepsWhatWasDone)
{
    const struct {
        const char* name;
        bool statusFails;
        bool saveFails;
        int missingVecsRecovered;
        int orphanVecsRemoved;
    } cases[] = {
        {"re-queueing fails", true, false, 0, 0},
        {"saving fails", false, true, 2, 1},
    };
    for (const auto& c : cases) {
        RecoveryFixture f;
        const LibraryRoot root = f.addRoot("library");
        f.addPhotos(root, 2, PhotoStatus::indexed, "lost");
        f.addVectors(f.addPhotos(root, 1, PhotoStatus::deleted, "deleted"));
        f.harness.photos.statusFails = c.statusFails;
        f.harness.index.saveFails = c.saveFails;
        LogCapture log;

        const StartupRecoveryReport report = f.run();

        EXPECT_FALSE(report.vecOk) << c.name;
        EXPECT_EQ(report.missingVecsRecovered, c.missingVecsRecovered) << c.name;
        EXPECT_EQ(report.orphanVecsRemoved, c.orphanVecsRemoved) << c.name;
        EXPECT_EQ(log.messages(LogLevel::severe), QStringList{"Failed to verify vector index integrity on startup"})
            << c.name;
        EXPECT_TRUE(log.contains("Starting Library Reconciliation check...")) << c.name;
        EXPECT_EQ(log.messages().last(), kLastLine) << c.name;
    }
}

TEST(StartupReconcilerTest, DriveAwayAcrossStartsKeepsItsVectorsUntilItIsBack)
{
    RecoveryFixture f;
    const LibraryRoot drive = f.addRoot("drive");
    const LibraryRoot local = f.addRoot("local");
    const std::vector<qint64> photos = f.addPhotos(drive, 4, PhotoStatus::indexed, "drive");
    f.addVectors(photos);

    test::HealthFixture::unplug(drive.path);
    const StartupRecoveryReport unplugged = f.run();
    EXPECT_EQ(unplugged.unavailDrives, 4);
    EXPECT_EQ(f.countIn(PhotoStatus::temporarilyUnavailable), 4);

    // Still away at the next start: of the vectors without an INDEXED photo only the deleted one's goes.
    f.addVectors(f.addPhotos(local, 1, PhotoStatus::deleted, "deleted"));
    const StartupRecoveryReport stillAway = f.run();
    EXPECT_FALSE(stillAway.vecOk);
    EXPECT_EQ(stillAway.orphanVecsRemoved, 1);
    EXPECT_EQ(f.vectorIds(), photos);

    test::HealthFixture::plugBack(drive.path);
    const StartupRecoveryReport back = f.run();
    EXPECT_EQ(back.restoredDrives, 4);
    EXPECT_EQ(back.orphanVecsRemoved, 0);
    EXPECT_EQ(f.countIn(PhotoStatus::indexed), 4);

    const StartupRecoveryReport settled = f.run();
    EXPECT_TRUE(settled.vecOk);
    EXPECT_EQ(settled.missingVecsRecovered, 0);
}

TEST(StartupReconcilerTest, FailingReconciliationIsLoggedAndCountsNothing)
{
    RecoveryFixture f;
    f.health.reconcileFails = true;
    LogCapture log;

    const StartupRecoveryReport report = f.run();

    EXPECT_EQ(report.unavailDrives, 0);
    EXPECT_EQ(report.restoredDrives, 0);
    EXPECT_TRUE(report.dbOk);
    EXPECT_TRUE(report.vecOk);
    EXPECT_EQ(log.messages(LogLevel::severe), QStringList{"Failed to reconcile library files on startup"});
    EXPECT_EQ(log.messages().last(), kLastLine);
}

} // namespace
} // namespace kavren
