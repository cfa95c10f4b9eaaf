#include "startup/startup_sequence.h"

#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/repositories/i_settings_repository.h"
#include "domain/services/i_directory_watcher_service.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_vector_index_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/health/model_change_guard.h"
#include "infrastructure/health/root_availability_monitor.h"
#include "infrastructure/indexer/incremental_indexer.h"
#include "infrastructure/indexer/library_indexer.h"
#include "infrastructure/recovery/startup_reconciler.h"
#include "startup/startup_progress.h"

namespace kavren {

namespace {

const QString kTag = QStringLiteral("DI");

QCoro::Task<> startWatchingEnabledRoots(ServiceLocator& registry)
{
    try {
        std::vector<LibraryRoot> roots = co_await registry.get<ILibraryRepository>().getLibraryRoots();
        std::erase_if(roots, [](const LibraryRoot& root) { return !root.enabled; });
        if (roots.empty())
            co_return;
        const auto count = roots.size();
        co_await registry.get<IDirectoryWatcherService>().startWatching(std::move(roots));
        AppLogger::info(QStringLiteral("Startup: DirectoryWatcher activated for %1 roots.").arg(count), kTag);
    } catch (...) {
        AppLogger::warning(QStringLiteral("Startup: Could not initialize directory watcher: ") +
                               errorText(std::current_exception()),
                           kTag);
    }
}

// Vectors of two models never meet in one index: a changed model has every photo embedded again.
QCoro::Task<> reembedAfterModelChange(ServiceLocator& registry)
{
    try {
        ModelChangeGuard guard(registry.get<AppDatabase>(), registry.get<IEmbeddingService>(),
                               registry.get<ISettingsRepository>(), registry.get<IVectorIndexService>());
        co_await guard.reembedIfModelChanged();
    } catch (...) {
        AppLogger::warning(QStringLiteral("Startup: Could not compare the image model with the library's: ") +
                               errorText(std::current_exception()),
                           kTag);
    }
}

QCoro::Task<> wakeIndexerForQueuedPhotos(ServiceLocator& registry)
{
    try {
        auto& photos = registry.get<IPhotoRepository>();
        const int waiting = co_await photos.getQueuedPhotoCount();
        const int toEmbed = co_await photos.getPhotosWithoutEmbeddingCount();
        const int queued = waiting + toEmbed;
        if (queued > 0) {
            AppLogger::info(QStringLiteral("Waking up LibraryIndexer to process %1 queued photos on startup...").arg(queued),
                            kTag);
            startDetached(registry.get<LibraryIndexer>().processPendingQueue());
        } else {
            // An existing library gets the verification copies it lacks meanwhile.
            startDetached(registry.get<LibraryIndexer>().makeMissingCopies());
        }
    } catch (...) {
        AppLogger::warning(QStringLiteral("Could not check queued photos on startup: ") +
                               errorText(std::current_exception()),
                           kTag);
    }
}

} // namespace

QCoro::Task<> startIndexingWithNewModel(ServiceLocator& registry)
{
    co_await reembedAfterModelChange(registry);
    co_await wakeIndexerForQueuedPhotos(registry);
}

QCoro::Task<> runStartupSequence(ServiceLocator& registry, StartupWork work, StartupProgress& progress)
{
    registry.get<IncrementalIndexer>().start();
    co_await registry.get<StartupReconciler>().runStartupRecovery(
        [&progress](const QString& stage) { progress.begin(stage); });

    if (work != StartupWork::none)
        co_await reembedAfterModelChange(registry);
    if (work == StartupWork::all) {
        progress.begin(QStringLiteral("Starting folder watching"));
        if (registry.get<SettingsController>().autoWatch())
            co_await startWatchingEnabledRoots(registry);
        co_await wakeIndexerForQueuedPhotos(registry);
    }

    co_await registry.get<RootAvailabilityMonitor>().start();
}

} // namespace kavren
