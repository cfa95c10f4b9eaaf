#include "startup/setup_service_locator.h"

#include "application/health/health_controller.h"
#include "application/health/i_model_file_chooser.h"
#include "application/library/i_folder_chooser.h"
#include "application/library/library_controller.h"
#include "application/model/model_download_controller.h"
#include "application/navigation/navigation_controller.h"
#include "application/search/i_image_file_chooser.h"
#include "application/search/search_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "core/utils/app_paths.h"
#include "domain/entities/database_location.h"
#include "domain/entities/model_source.h"
#include "infrastructure/ai/model_downloader.h"
#include "infrastructure/ai/model_installer.h"
#include "infrastructure/ai/model_manifest.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/camera/qt_camera_service.h"
#include "infrastructure/camera/qt_multimedia_capture_facility.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/database_integrity_service.h"
#include "infrastructure/diagnostics/diagnostic_service.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/health/root_availability_monitor.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_cropper_service.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/indexer/incremental_indexer.h"
#include "infrastructure/indexer/library_indexer.h"
#include "infrastructure/indexer/library_indexer_adapter.h"
#include "infrastructure/matching/opencv_match_verifier.h"
#include "infrastructure/matching/opencv_print_locator.h"
#include "infrastructure/platform/desktop_launcher.h"
#include "infrastructure/recovery/startup_reconciler.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/repositories/sqlite_settings_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "infrastructure/vector/vector_index_integrity_service.h"
#include "infrastructure/watcher/directory_watcher_service.h"
#include "presentation/platform/dialog_folder_chooser.h"
#include "presentation/platform/dialog_image_file_chooser.h"
#include "presentation/platform/dialog_model_file_chooser.h"
#include "presentation/widgets/image_loader.h"
#include "startup/embedding_model_loader.h"
#include "startup/model_activator.h"
#include "startup/startup_progress.h"
#include "startup/startup_sequence.h"

#include <QCoreApplication>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("DI");

// The steps a start-up window counts: three while wiring, the recovery's stages, then watching.
constexpr int kStartupSteps = 3 + StartupReconciler::kStages + 1;

// The search takes the user's choice about verified originals below the threshold now and on every change.
void followSearchSettings(PhotoSearchController& search, SettingsController& settings)
{
    search.setShowVerifiedBelowThreshold(settings.showVerifiedBelowThreshold());
    QObject::connect(&settings, &SettingsController::changed, &search,
                     [&search, &settings] { search.setShowVerifiedBelowThreshold(settings.showVerifiedBelowThreshold()); });
}

// The real desktop and dialogs, unless the options bring their own.
void registerDesktop(ServiceLocator& registry, const WiringOptions& options)
{
    registry.registerLazySingleton<IDesktopLauncher>([desktop = options.desktop]() -> std::shared_ptr<IDesktopLauncher> {
        return desktop ? desktop : std::make_shared<DesktopLauncher>();
    });
    registry.registerLazySingleton<IFolderChooser>([chooser = options.folderChooser]() -> std::shared_ptr<IFolderChooser> {
        return chooser ? chooser : std::make_shared<DialogFolderChooser>();
    });
    registry.registerLazySingleton<IModelFileChooser>(
        [chooser = options.modelFileChooser]() -> std::shared_ptr<IModelFileChooser> {
            return chooser ? chooser : std::make_shared<DialogModelFileChooser>();
        });
    registry.registerLazySingleton<IImageFileChooser>(
        [chooser = options.imageFileChooser]() -> std::shared_ptr<IImageFileChooser> {
            return chooser ? chooser : std::make_shared<DialogImageFileChooser>();
        });
    registry.registerLazySingleton<IModelInstaller>([] { return std::make_shared<ModelInstaller>(); });
    registry.registerLazySingleton<IModelActivator>([&registry] { return std::make_shared<ModelActivator>(registry); });
}

// The window's model download, when the manifest names a model to fetch.
void registerModelDownload(ServiceLocator& registry, const QString& manifestPath)
{
    std::optional<ModelManifest> manifest;
    try {
        manifest = ModelManifest::load(manifestPath);
    } catch (...) {
        AppLogger::warning(QStringLiteral("No model download: the model manifest %1 cannot be used: %2")
                               .arg(manifestPath, errorText(std::current_exception())),
                           kTag);
        return;
    }
    registry.registerLazySingleton<IModelDownloader>([] { return std::make_shared<ModelDownloader>(); });
    registry.registerLazySingleton<ModelDownloadController>([&registry, entry = manifest->defaultEntry()] {
        return std::make_shared<ModelDownloadController>(
            entry, AppPaths::modelFolder(),
            ModelDownloadController::Collaborators{registry.get<IModelDownloader>(), registry.get<IModelActivator>(),
                                                   registry.get<SettingsController>()});
    });
}

void registerControllers(ServiceLocator& registry)
{
    registry.registerLazySingleton<NavigationController>([] { return std::make_shared<NavigationController>(); });
    registry.registerLazySingleton<LibraryController>([&registry] {
        return std::make_shared<LibraryController>(LibraryController::Collaborators{
            registry.get<ILibraryRepository>(), registry.get<IPhotoRepository>(), registry.get<ILibraryIndexer>(),
            registry.get<IncrementalIndexer>(), registry.get<SettingsController>(),
            registry.get<IDirectoryWatcherService>(), registry.get<IFolderChooser>(), registry.get<IDesktopLauncher>(),
            registry.get<RootAvailabilityMonitor>()});
    });
    registry.registerLazySingleton<HealthController>([&registry] {
        auto health = std::make_shared<HealthController>(
            registry.get<IndexHealthService>(), registry.get<ILibraryIndexer>(), registry.get<IPhotoRepository>(),
            registry.get<ModelSource>(),
            ModelFiles{AppPaths::modelFolder(), &registry.get<IDesktopLauncher>(), &registry.get<IModelFileChooser>(),
                       &registry.get<IModelInstaller>(), &registry.get<IModelActivator>()});
        HealthController* controller = health.get();
        const auto refresh = [controller] { controller->scheduleRefresh(); };
        QObject::connect(&registry.get<IncrementalIndexer>(), &IncrementalIndexer::processedEvents, controller, refresh);
        QObject::connect(&registry.get<RootAvailabilityMonitor>(), &RootAvailabilityMonitor::rootDisconnected,
                         controller, refresh);
        QObject::connect(&registry.get<RootAvailabilityMonitor>(), &RootAvailabilityMonitor::rootReconnected,
                         controller, refresh);
        return health;
    });
    registry.registerLazySingleton<PhotoSearchController>([&registry] {
        auto search = std::make_shared<PhotoSearchController>(
            registry.get<ICameraService>(), registry.get<IImageCropperService>(), registry.get<IEmbeddingService>(),
            registry.get<IPhotoRepository>(), registry.get<IVectorIndexService>(), registry.get<IDesktopLauncher>(),
            QueryMatching{&registry.get<IPrintLocator>(), &registry.get<IMatchVerifier>()});
        followSearchSettings(*search, registry.get<SettingsController>());
        return search;
    });
}

} // namespace

QCoro::Task<> wireServices(ServiceLocator& registry, WiringOptions options, StartupProgress& progress)
{
    progress.begin(QStringLiteral("Opening the database"));
    auto database = std::make_shared<AppDatabase>();
    co_await database->init();
    registry.registerSingleton<AppDatabase>(database);
    registry.registerSingleton<DatabaseLocation>(
        std::make_shared<DatabaseLocation>(DatabaseLocation{database->databasePath()}));

    registry.registerLazySingleton<ISettingsRepository>(
        [&registry] { return std::make_shared<SqliteSettingsRepository>(registry.get<AppDatabase>()); });
    registry.registerLazySingleton<ILibraryRepository>(
        [&registry] { return std::make_shared<SqliteLibraryRepository>(registry.get<AppDatabase>()); });
    registry.registerLazySingleton<IPhotoRepository>(
        [&registry] { return std::make_shared<SqlitePhotoRepository>(registry.get<AppDatabase>()); });

    auto settings = std::make_shared<SettingsController>(registry.get<ISettingsRepository>());
    co_await settings->loadSettings();
    registry.registerSingleton<SettingsController>(settings);

    progress.begin(QStringLiteral("Loading the image model"));
    auto embedding = std::make_shared<OnnxEmbeddingService>();
    const QString executableFolder =
        options.executableFolder.isEmpty() ? QCoreApplication::applicationDirPath() : options.executableFolder;
    ModelSource modelSource = co_await EmbeddingModelLoader::load(
        *embedding, EmbeddingModelLoader::candidatePlaces(executableFolder, options.systemModelFolder, options.buildTreeModelPlaces),
        options.modelAsset);
    registry.registerSingleton<ModelSource>(std::make_shared<ModelSource>(std::move(modelSource)));
    registry.registerSingleton<IEmbeddingService>(embedding);

    progress.begin(QStringLiteral("Loading the search index"));
    auto vectorIndex = std::make_shared<LocalVectorIndexService>();
    co_await vectorIndex->initialize(AppPaths::vectorIndexPath());
    registry.registerSingleton<IVectorIndexService>(vectorIndex);

    // The thumbnails' decode also makes the model's input, so it takes the embedding's own settings.
    auto thumbnails =
        std::make_shared<ThumbnailGenerator>(AppPaths::thumbnailFolder(), embedding->preprocessConfig(), 256, 85);
    thumbnails->setCopyFolder(AppPaths::verificationCopyFolder());
    co_await thumbnails->init();
    registry.registerSingleton<ThumbnailGenerator>(thumbnails);

    registry.registerSingleton<ICameraService>(std::make_shared<QtCameraService>(
        options.cameraFacility ? options.cameraFacility() : std::make_unique<QtMultimediaCaptureFacility>()));
    registry.registerSingleton<IImageCropperService>(std::make_shared<ImageCropperService>());
    registry.registerSingleton<IPrintLocator>(std::make_shared<OpenCvPrintLocator>());
    registry.registerSingleton<IMatchVerifier>(std::make_shared<OpenCvMatchVerifier>());
    registry.registerLazySingleton<ImageLoader>(
        [] { return std::make_shared<ImageLoader>(ImageCodec::allocationLimitMb); });
    registerDesktop(registry, options);
    registerModelDownload(registry, options.modelManifest.isEmpty() ? ModelManifest::defaultPath() : options.modelManifest);

    auto& libraries = registry.get<ILibraryRepository>();
    auto& photos = registry.get<IPhotoRepository>();
    auto indexer =
        std::make_shared<LibraryIndexer>(settings->batchSize(), *embedding, libraries, photos, *thumbnails, *vectorIndex);
    registry.registerSingleton<LibraryIndexer>(indexer);
    registry.registerSingleton<ILibraryIndexer>(std::make_shared<LibraryIndexerAdapter>(*indexer));

    registry.registerSingleton<DatabaseIntegrityService>(std::make_shared<DatabaseIntegrityService>(*database));
    registry.registerSingleton<VectorIndexIntegrityService>(
        std::make_shared<VectorIndexIntegrityService>(*vectorIndex, photos));
    registry.registerSingleton<DiagnosticService>(std::make_shared<DiagnosticService>());

    auto watcher = std::make_shared<DirectoryWatcherService>();
    registry.registerSingleton<IDirectoryWatcherService>(watcher);
    registry.registerSingleton<IncrementalIndexer>(
        std::make_shared<IncrementalIndexer>(*watcher, photos, *indexer, *vectorIndex));

    auto health = std::make_shared<IndexHealthService>(*database, photos, *thumbnails, *watcher, *embedding,
                                                       registry.get<ISettingsRepository>(), libraries);
    registry.registerSingleton<IndexHealthService>(health);
    registry.registerSingleton<StartupReconciler>(std::make_shared<StartupReconciler>(
        *database, registry.get<DatabaseIntegrityService>(), photos, *vectorIndex,
        registry.get<VectorIndexIntegrityService>(), *health));
    registry.registerSingleton<RootAvailabilityMonitor>(
        std::make_shared<RootAvailabilityMonitor>(libraries, photos, *health, *indexer));

    registerControllers(registry);
}

QCoro::Task<> setupServiceLocator(ServiceLocator& registry, WiringOptions options)
{
    AppLogger::info(QStringLiteral("Initializing Service Locator..."), kTag);
    // Both phases are awaited here, so the count they share outlives them.
    StartupProgress progress(options.progress, kStartupSteps);
    const StartupWork work = options.work;
    co_await wireServices(registry, std::move(options), progress);
    co_await runStartupSequence(registry, work, progress);
    AppLogger::info(QStringLiteral("Service Locator initialization complete."), kTag);
}

} // namespace kavren
