/*
 * Runs four recovery stages one after another, passing a report through them by value. The
 * database comes first, so the later stages work on repaired rows. Interrupted photos and jobs are
 * then reset, the vector index is compared with the photos, and the files on disk are checked
 * last. Because of that order, photos whose drive has returned are still marked unavailable while
 * orphan vectors are removed, and alignVectorIndex has to spare them. The last three stages catch
 * their own exceptions and return the report with what they had filled in so far.
 */
#include "infrastructure/recovery/startup_reconciler.h"

#include "core/errors/app_failure.h"
#include "core/logging/app_logger.h"
#include "core/utils/time_conversion.h"
#include "domain/entities/index_job_status.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_vector_index_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/database_integrity_service.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/vector/vector_index_integrity_service.h"

namespace kavren {

namespace {

const QString kTag = QStringLiteral("Recovery");
// Also the end test in unavailablePhotoIds: a page with fewer rows is the last.
constexpr int kPageSize = 200;

// Inside a catch block: the stage's SEVERE line with the error being handled.
void logStageFailure(const QString& message)
{
    const std::exception_ptr error = std::current_exception();
    AppLogger::severe(message, error, stackTraceOf(error), kTag);
}

} // namespace

StartupReconciler::StartupReconciler(AppDatabase& database, DatabaseIntegrityService& databaseIntegrity,
                                     IPhotoRepository& photos, IVectorIndexService& vectorIndex,
                                     VectorIndexIntegrityService& vectorIntegrity, IndexHealthService& health)
    : database_(database), databaseIntegrity_(databaseIntegrity), photos_(photos), vectorIndex_(vectorIndex),
      vectorIntegrity_(vectorIntegrity), health_(health)
{
}

QCoro::Task<StartupRecoveryReport> StartupReconciler::runStartupRecovery(StageStarted stageStarted)
{
    // The callback may be empty, and calling an empty std::function would throw. The number of
    // begin calls below must match kStages. The captured parameter lives in the coroutine's frame,
    // so the reference holds across each co_await.
    const auto begin = [&stageStarted](const char* stage) {
        if (stageStarted)
            stageStarted(QString::fromLatin1(stage));
    };
    AppLogger::info(QStringLiteral("Starting application crash and startup recovery sequence..."), kTag);
    begin("Checking the database");
    StartupRecoveryReport report = co_await repairDatabase(StartupRecoveryReport{});
    begin("Recovering interrupted work");
    report = co_await recoverInterruptedWork(report);
    begin("Checking the search index");
    report = co_await alignVectorIndex(report);
    begin("Checking the photo files");
    report = co_await reconcileFiles(report);
    AppLogger::info(QStringLiteral("Startup recovery sequence finished. Application is READY."), kTag);
    co_return report;
}

QCoro::Task<StartupRecoveryReport> StartupReconciler::repairDatabase(StartupRecoveryReport report)
{
    // Both operations report their own failures in their results, so nothing here can raise.
    const DatabaseIntegrityReport check = co_await databaseIntegrity_.checkDatabaseIntegrity();
    if (!check.healthy) {
        AppLogger::warning(QStringLiteral("Database has integrity anomalies. Attempting automatic repair..."), kTag);
        report.repaired = co_await databaseIntegrity_.repairAnomalies();
    }
    // An unhealthy database with 3 rows removed counts as ok; one where the repair removed nothing
    // does not.
    report.dbOk = check.healthy || report.repaired > 0;
    co_return report;
}

QCoro::Task<StartupRecoveryReport> StartupReconciler::recoverInterruptedWork(StartupRecoveryReport report)
{
    // Both steps share one try: if resetting the photos raises, the job rows stay as they are
    // until a later start.
    try {
        // Must run before indexing starts, or photos being processed at this moment would be
        // queued a second time.
        report.recoveredJobs = co_await photos_.resetProcessingPhotosToQueued();
        if (report.recoveredJobs > 0)
            AppLogger::info(
                QStringLiteral("Recovered %1 mid-flight photos back to QUEUED status.").arg(report.recoveredJobs), kTag);
        const int cancelled = cancelInterruptedJobs();
        if (cancelled > 0)
            AppLogger::info(QStringLiteral("Marked %1 interrupted jobs as CANCELLED.").arg(cancelled), kTag);
    } catch (...) {
        logStageFailure(QStringLiteral("Failed to recover interrupted indexing jobs"));
    }
    co_return report;
}

int StartupReconciler::cancelInterruptedJobs()
{
    // The values bind in the order of the question marks: new status, message, finish time, and
    // last the status a row must have to be changed.
    return database_.sql().execute(
        "UPDATE index_jobs SET status = ?, error_message = ?, finished_at = ? WHERE status = ?",
        {toDbString(IndexJobStatus::cancelled),
         QStringLiteral("Interrupted by unexpected shutdown or restart; recovered."), nowMillis(),
         toDbString(IndexJobStatus::running)});
}

QCoro::Task<StartupRecoveryReport> StartupReconciler::alignVectorIndex(StartupRecoveryReport report)
{
    try {
        const VectorIndexIntegrityReport check = co_await vectorIntegrity_.checkIntegrity();
        // Keeps the result of the check itself, so vecOk stays false even when everything below is
        // mended.
        report.vecOk = check.healthy;
        if (check.healthy)
            co_return report;

        for (const qint64 id : check.missingVecs) {
            co_await photos_.updatePhotoStatus(id, PhotoStatus::queued);
            // Counted after the update succeeds, so if a later one raises, the report still holds
            // the number done.
            ++report.missingVecsRecovered;
        }
        if (!check.missingVecs.empty())
            AppLogger::info(QStringLiteral("Re-queued %1 photos with missing vectors for re-indexing.")
                                .arg(report.missingVecsRecovered),
                            kTag);

        // A photo on a disconnected drive keeps its vector: it is restored to INDEXED when the drive is
        // back, and would otherwise come back unsearchable and need embedding again.
        std::unordered_set<qint64> setAside;
        // The unavailable photos are read only when there are orphans to compare them with.
        if (!check.orphanVecs.empty())
            setAside = co_await unavailablePhotoIds();
        for (const qint64 id : check.orphanVecs) {
            // With orphans 4, 9 and 12 and photo 9 set aside, 4 and 12 are removed, the count is 2
            // and 9 keeps its vector.
            if (setAside.contains(id))
                continue;
            co_await vectorIndex_.remove(id);
            ++report.orphanVecsRemoved;
        }
        // One save covers all removals, and an index that lost nothing is not written.
        if (report.orphanVecsRemoved > 0) {
            co_await vectorIndex_.save();
            AppLogger::info(
                QStringLiteral("Removed %1 orphan vectors from vector index.").arg(report.orphanVecsRemoved), kTag);
        }
    } catch (...) {
        logStageFailure(QStringLiteral("Failed to verify vector index integrity on startup"));
        report.vecOk = false;
    }
    co_return report;
}

// Pages by id rather than by offset, which relies on getPhotoLocations returning ids in descending
// order, below the given bound. With 450 photos the pages hold 200, 200 and 50, and the short one
// ends the loop; with exactly 400 a third, empty page does.
QCoro::Task<std::unordered_set<qint64>> StartupReconciler::unavailablePhotoIds()
{
    std::unordered_set<qint64> ids;
    std::optional<qint64> below;
    for (;;) {
        const std::vector<PhotoLocation> page =
            co_await photos_.getPhotoLocations(PhotoStatus::temporarilyUnavailable, below, kPageSize, std::nullopt);
        for (const PhotoLocation& photo : page)
            ids.insert(photo.id);
        if (int(page.size()) < kPageSize)
            co_return ids;
        // Reached only after a full page, so back() has an element.
        below = page.back().id;
    }
}

QCoro::Task<StartupRecoveryReport> StartupReconciler::reconcileFiles(StartupRecoveryReport report)
{
    try {
        const ReconciliationResult result = co_await health_.reconcileLibrary();
        report.unavailDrives = result.unavailable;
        report.restoredDrives = result.restored;
    } catch (...) {
        // Both drive counts stay 0 when the reconciliation raises, the same as when nothing
        // changed.
        logStageFailure(QStringLiteral("Failed to reconcile library files on startup"));
    }
    co_return report;
}

} // namespace kavren
