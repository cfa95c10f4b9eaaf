#pragma once

#include "infrastructure/recovery/startup_recovery_report.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <unordered_set>

namespace kavren {

class AppDatabase;
class DatabaseIntegrityService;
class IndexHealthService;
class IPhotoRepository;
class IVectorIndexService;
class VectorIndexIntegrityService;

// Brings the stored state back into agreement once per process, before watching and indexing start:
// repairs the database, returns interrupted work to the queue, closes interrupted jobs, makes the
// vector index agree with the photos table and reconciles the rows with the files on disk. A failing
// stage is logged and the next one still runs; the sequence never raises.
class StartupReconciler {
public:
    StartupReconciler(AppDatabase& database, DatabaseIntegrityService& databaseIntegrity, IPhotoRepository& photos,
                      IVectorIndexService& vectorIndex, VectorIndexIntegrityService& vectorIntegrity,
                      IndexHealthService& health);

    // Called with each stage's name as it begins, for a start-up window to show.
    using StageStarted = std::function<void(const QString& stage)>;
    static constexpr int kStages = 4;

    QCoro::Task<StartupRecoveryReport> runStartupRecovery(StageStarted stageStarted = {});

private:
    // Each stage fills its own fields of the report it is given and returns it.
    QCoro::Task<StartupRecoveryReport> repairDatabase(StartupRecoveryReport report);
    QCoro::Task<StartupRecoveryReport> recoverInterruptedWork(StartupRecoveryReport report);
    QCoro::Task<StartupRecoveryReport> alignVectorIndex(StartupRecoveryReport report);
    QCoro::Task<StartupRecoveryReport> reconcileFiles(StartupRecoveryReport report);
    QCoro::Task<std::unordered_set<qint64>> unavailablePhotoIds();
    // Closes the index_jobs rows left RUNNING; gives their number.
    int cancelInterruptedJobs();

    AppDatabase& database_;
    DatabaseIntegrityService& databaseIntegrity_;
    IPhotoRepository& photos_;
    IVectorIndexService& vectorIndex_;
    VectorIndexIntegrityService& vectorIntegrity_;
    IndexHealthService& health_;
};

} // namespace kavren
