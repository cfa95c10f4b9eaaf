#include "startup/setup_service_locator.h"

#include "application/health/health_controller.h"
#include "application/library/library_controller.h"
#include "application/navigation/navigation_controller.h"
#include "application/search/i_image_file_chooser.h"
#include "application/search/search_controller.h"
#include "application/settings/settings_controller.h"
#include "startup/embedding_model_loader.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "infrastructure/ai/model_source.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/camera/qt_camera_service.h"
#include "infrastructure/camera/qt_multimedia_capture_facility.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/database_integrity_service.h"
#include "infrastructure/diagnostics/diagnostic_service.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/health/model_change_guard.h"
#include "infrastructure/health/root_availability_monitor.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_cropper_service.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/indexer/incremental_indexer.h"
#include "infrastructure/indexer/library_indexer.h"
#include "infrastructure/matching/opencv_match_verifier.h"
#include "infrastructure/matching/opencv_print_locator.h"
#include "infrastructure/platform/desktop_launcher.h"
#include "infrastructure/platform/dialog_folder_chooser.h"
#include "infrastructure/platform/dialog_image_file_chooser.h"
#include "infrastructure/platform/dialog_model_file_chooser.h"
#include "infrastructure/recovery/startup_reconciler.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/repositories/sqlite_settings_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "infrastructure/vector/vector_index_integrity_service.h"
#include "infrastructure/watcher/directory_watcher_service.h"
#include "presentation/widgets/image_loader.h"

#include <QCoreApplication>

#include <algorithm>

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
        }
    } catch (...) {
        AppLogger::warning(QStringLiteral("Could not check queued photos on startup: ") +
                               errorText(std::current_exception()),
                           kTag);
    }
}

// The search takes the user's choice about verified originals below the threshold now and on every change.
void followSearchSettings(PhotoSearchController& search, SettingsController& settings)
{
    search.setShowVerifiedBelowThreshold(settings.showVerifiedBelowThreshold());
    QObject::connect(&settings, &SettingsController::changed, &search,
                     [&search, &settings] { search.setShowVerifiedBelowThreshold(settings.showVerifiedBelowThreshold()); });
}

void registerControllers(ServiceLocator& registry, std::shared_ptr<IDirectoryWatcherService> watcher,
                         std::shared_ptr<IncrementalIndexer> incrementalIndexer)
{
    registry.registerLazySingleton<NavigationController>([] { return std::make_shared<NavigationController>(); });
    registry.registerLazySingleton<LibraryController>(
        [&registry, watcher, incrementalIndexer, chooser = std::make_shared<DialogFolderChooser>(),
         launcher = std::make_shared<DesktopLauncher>()] {
            return std::make_shared<LibraryController>(LibraryController::Collaborators{
                registry.get<ILibraryRepository>(), registry.get<IPhotoRepository>(), registry.get<LibraryIndexer>(),
                *incrementalIndexer, registry.get<SettingsController>(), *watcher, *chooser, *launcher,
                registry.get<RootAvailabilityMonitor>()});
        });
    registry.registerLazySingleton<HealthController>([&registry, incrementalIndexer,
                                                      launcher = std::make_shared<DesktopLauncher>(),
                                                      chooser = std::make_shared<DialogModelFileChooser>()] {
        auto health = std::make_shared<HealthController>(
            registry.get<IndexHealthService>(), registry.get<LibraryIndexer>(), registry.get<IPhotoRepository>(),
            registry.get<ModelSource>(), ModelFiles{AppPaths::modelFolder(), launcher.get(), chooser.get()});
        HealthController* controller = health.get();
        const auto refresh = [controller] { controller->scheduleRefresh(); };
        QObject::connect(incrementalIndexer.get(), &IncrementalIndexer::processedEvents, controller, refresh);
        QObject::connect(&registry.get<RootAvailabilityMonitor>(), &RootAvailabilityMonitor::rootDisconnected,
                         controller, refresh);
        QObject::connect(&registry.get<RootAvailabilityMonitor>(), &RootAvailabilityMonitor::rootReconnected,
                         controller, refresh);
        return health;
    });
    registry.registerLazySingleton<PhotoSearchController>([&registry, launcher = std::make_shared<DesktopLauncher>()] {
        auto search = std::make_shared<PhotoSearchController>(
            registry.get<ICameraService>(), registry.get<ImageCropperService>(), registry.get<IEmbeddingService>(),
            registry.get<IPhotoRepository>(), registry.get<IVectorIndexService>(), *launcher,
            QueryMatching{&registry.get<IPrintLocator>(), &registry.get<IMatchVerifier>()});
        followSearchSettings(*search, registry.get<SettingsController>());
        return search;
    });
}

} // namespace

QCoro::Task<> setupServiceLocator(ServiceLocator& registry, WiringOptions options)
{
    AppLogger::info(QStringLiteral("Initializing Service Locator..."), kTag);
    // The steps a start-up window counts: three here, the recovery's stages, then watching.
    constexpr int steps = 3 + StartupReconciler::kStages + 1;
    int stepsDone = 0;
    const auto step = [&options, &stepsDone](const QString& name) {
        if (options.progress)
            options.progress(name, stepsDone, steps);
        ++stepsDone;
    };

    step(QStringLiteral("Opening the database"));
    auto database = std::make_shared<AppDatabase>();
    co_await database->init();
    registry.registerSingleton<AppDatabase>(database);

    registry.registerLazySingleton<ISettingsRepository>(
        [&registry] { return std::make_shared<SqliteSettingsRepository>(registry.get<AppDatabase>()); });
    registry.registerLazySingleton<ILibraryRepository>(
        [&registry] { return std::make_shared<SqliteLibraryRepository>(registry.get<AppDatabase>()); });
    registry.registerLazySingleton<IPhotoRepository>(
        [&registry] { return std::make_shared<SqlitePhotoRepository>(registry.get<AppDatabase>()); });

    auto settings = std::make_shared<SettingsController>(registry.get<ISettingsRepository>());
    co_await settings->loadSettings();
    registry.registerSingleton<SettingsController>(settings);

    step(QStringLiteral("Loading the image model"));
    auto embedding = std::make_shared<OnnxEmbeddingService>();
    const QString executableFolder =
        options.executableFolder.isEmpty() ? QCoreApplication::applicationDirPath() : options.executableFolder;
    ModelSource modelSource = co_await EmbeddingModelLoader::load(
        *embedding, EmbeddingModelLoader::candidatePaths(executableFolder, options.systemModelFolder), options.modelAsset);
    registry.registerSingleton<ModelSource>(std::make_shared<ModelSource>(std::move(modelSource)));
    registry.registerSingleton<IEmbeddingService>(embedding);

    step(QStringLiteral("Loading the search index"));
    auto vectorIndex = std::make_shared<LocalVectorIndexService>();
    co_await vectorIndex->initialize(AppPaths::vectorIndexPath());
    registry.registerSingleton<IVectorIndexService>(vectorIndex);

    auto thumbnails = std::make_shared<ThumbnailGenerator>(AppPaths::thumbnailFolder(), 256, 85);
    co_await thumbnails->init();
    registry.registerSingleton<ThumbnailGenerator>(thumbnails);

    registry.registerSingleton<ICameraService>(std::make_shared<QtCameraService>(
        options.cameraFacility ? options.cameraFacility() : std::make_unique<QtMultimediaCaptureFacility>()));
    registry.registerSingleton<ImageCropperService>(std::make_shared<ImageCropperService>());
    registry.registerSingleton<IPrintLocator>(std::make_shared<OpenCvPrintLocator>());
    registry.registerSingleton<IMatchVerifier>(std::make_shared<OpenCvMatchVerifier>());
    registry.registerLazySingleton<IImageFileChooser>([] { return std::make_shared<DialogImageFileChooser>(); });
    registry.registerLazySingleton<ImageLoader>(
        [] { return std::make_shared<ImageLoader>(ImageCodec::allocationLimitMb); });

    auto& libraries = registry.get<ILibraryRepository>();
    auto& photos = registry.get<IPhotoRepository>();
    registry.registerSingleton<LibraryIndexer>(std::make_shared<LibraryIndexer>(
        settings->batchSize(), *embedding, libraries, photos, *thumbnails, *vectorIndex));

    registry.registerSingleton<DatabaseIntegrityService>(std::make_shared<DatabaseIntegrityService>(*database));
    registry.registerSingleton<VectorIndexIntegrityService>(
        std::make_shared<VectorIndexIntegrityService>(*vectorIndex, photos));
    registry.registerSingleton<DiagnosticService>(std::make_shared<DiagnosticService>());

    auto watcher = std::make_shared<DirectoryWatcherService>();
    registry.registerSingleton<IDirectoryWatcherService>(watcher);
    auto incrementalIndexer =
        std::make_shared<IncrementalIndexer>(*watcher, photos, registry.get<LibraryIndexer>(), *vectorIndex);
    registry.registerSingleton<IncrementalIndexer>(incrementalIndexer);
    incrementalIndexer->start();

    auto health = std::make_shared<IndexHealthService>(*database, photos, *thumbnails, *watcher, *embedding,
                                                       registry.get<ISettingsRepository>(), libraries);
    registry.registerSingleton<IndexHealthService>(health);
    auto reconciler = std::make_shared<StartupReconciler>(*database, registry.get<DatabaseIntegrityService>(), photos,
                                                          *vectorIndex, registry.get<VectorIndexIntegrityService>(),
                                                          *health);
    registry.registerSingleton<StartupReconciler>(reconciler);
    co_await reconciler->runStartupRecovery(step);

    if (options.work != StartupWork::none)
        co_await reembedAfterModelChange(registry);
    if (options.work == StartupWork::all) {
        step(QStringLiteral("Starting folder watching"));
        if (settings->autoWatch())
            co_await startWatchingEnabledRoots(registry);
        co_await wakeIndexerForQueuedPhotos(registry);
    }

    auto availability =
        std::make_shared<RootAvailabilityMonitor>(libraries, photos, *health, registry.get<LibraryIndexer>());
    registry.registerSingleton<RootAvailabilityMonitor>(availability);
    co_await availability->start();

    registerControllers(registry, watcher, incrementalIndexer);
    AppLogger::info(QStringLiteral("Service Locator initialization complete."), kTag);
}

} // namespace kavren
