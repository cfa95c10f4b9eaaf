#include "cli_commands.h"

#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "domain/repositories/i_photo_repository.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/indexer/library_indexer.h"

namespace kavren::cli {

QCoro::Task<int> runReconcile(ServiceLocator& registry)
{
    try {
        const ReconciliationResult result = co_await registry.get<IndexHealthService>().reconcileLibrary();
        std::printf("scanned %d missing %d unavailable %d restored %d milliseconds %lld\n", result.scanned,
                    result.missing, result.unavailable, result.restored,
                    static_cast<long long>(result.duration.count()));
        co_return success;
    } catch (...) {
        printError(QStringLiteral("reconciliation failed: ") + errorText(std::current_exception()));
    }
    co_return failure;
}

QCoro::Task<int> runPurge(ServiceLocator& registry)
{
    try {
        const int purged = co_await registry.get<IndexHealthService>().purgeDeletedRecords();
        std::printf("purged %d\n", purged);
        co_return success;
    } catch (...) {
        printError(QStringLiteral("purge failed: ") + errorText(std::current_exception()));
    }
    co_return failure;
}

QCoro::Task<int> runRetry(ServiceLocator& registry)
{
    try {
        const int retried = co_await registry.get<LibraryIndexer>().retryFailedPhotos();
        co_await settleIndexer(registry, false);
        const PhotoStats stats = co_await registry.get<IPhotoRepository>().getPhotoStats();
        std::printf("retried %d indexed %d failed %d\n", retried, stats.indexed, stats.failed);
        co_return success;
    } catch (...) {
        printError(QStringLiteral("retry failed: ") + errorText(std::current_exception()));
    }
    co_return failure;
}

} // namespace kavren::cli
