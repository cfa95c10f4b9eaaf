#include "startup/setup_service_locator.h"

#include "application/health/health_controller.h"
#include "application/library/library_controller.h"
#include "application/navigation/navigation_controller.h"
#include "application/search/search_controller.h"
#include "application/settings/settings_controller.h"
#include "startup/embedding_model_loader.h"
#include "core/di/service_locator.h"
#include "startup/app_main.h"
#include "core/utils/app_paths.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/repositories/i_settings_repository.h"
#include "domain/services/i_directory_watcher_service.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_vector_index_service.h"
#include "domain/entities/model_source.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/indexer/library_indexer.h"
#include "infrastructure/recovery/startup_reconciler.h"
#include "support/log_capture.h"
#include "support/temp_data_home.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

const QString kTestModel = QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx");

// A fresh data folder, an executable folder and a working folder of the test's own, and the wiring run
// over them with a registry of its own.
class WiringTest : public ::testing::Test {
protected:
    WiringTest() : previousWorkingFolder_(QDir::currentPath())
    {
        QDir().mkpath(executableFolder());
        QDir::setCurrent(working_.path());
    }
    ~WiringTest() override
    {
        settle();
        QDir::setCurrent(previousWorkingFolder_);
    }

    QString executableFolder() const { return folders_.filePath(QStringLiteral("bin")); }
    QString systemModelFolder() const { return folders_.filePath(QStringLiteral("share/kavren/models")); }
    QString workingFolder() const { return working_.path(); }

    static void placeModel(const QString& path, bool loadable = true)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        const bool placed = loadable ? QFile::copy(kTestModel, path)
                                     : !writeFile(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(),
                                                  QByteArray("not a model"))
                                            .isEmpty();
        ASSERT_TRUE(placed);
    }

    // Runs the wiring on a new registry; the previous one is dropped first, as in a new process.
    void wire() { wireWith(options()); }
    void wireWith(WiringOptions wiring)
    {
        settle();
        registry.reset();
        registry = std::make_unique<ServiceLocator>();
        test::waitFor(setupServiceLocator(*registry, std::move(wiring)));
    }

    WiringOptions options() const
    {
        WiringOptions wiring;
        wiring.executableFolder = executableFolder();
        wiring.modelAsset = QStringLiteral(":/none");
        wiring.systemModelFolder = systemModelFolder();
        return wiring;
    }

    // Lets a run woken at start-up end before its services go.
    void settle()
    {
        if (registry && registry->isRegistered<LibraryIndexer>()) {
            EXPECT_TRUE(waitUntil([this] { return !registry->get<LibraryIndexer>().isRunning(); }, 30s));
        }
    }

    QStringList diWarnings() const
    {
        QStringList found;
        for (const LogRecord& record : logs.records())
            if (record.tag == QLatin1String("DI") && record.level == LogLevel::warning)
                found << record.message;
        return found;
    }

    TempDataHome dataHome;
    LogCapture logs;
    std::unique_ptr<ServiceLocator> registry;

private:
    QTemporaryDir folders_;
    QTemporaryDir working_;
    QString previousWorkingFolder_;
};

TEST_F(WiringTest, WithoutAnyModelStartUpWarnsOnceAndRegistersEverything)
{
    wire();

    EXPECT_EQ(diWarnings().size(), 1);
    EXPECT_TRUE(diWarnings().value(0).startsWith(QStringLiteral("Could not load ONNX model from application assets")));
    EXPECT_FALSE(registry->get<IEmbeddingService>().isModelLoaded());
    // Where it looked is kept for the storage screen: every candidate as an absolute path, then the asset.
    const ModelSource& source = registry->get<ModelSource>();
    EXPECT_FALSE(source.loadedPath.has_value());
    std::vector<ModelPlace> looked = EmbeddingModelLoader::candidatePlaces(executableFolder(), systemModelFolder());
    looked.push_back({QStringLiteral("The program's own model"), QStringLiteral(":/none")});
    EXPECT_EQ(source.searchedPlaces, looked);
    EXPECT_TRUE(registry->get<IVectorIndexService>().isInitialized());
    EXPECT_TRUE(logs.contains(QStringLiteral("Service Locator initialization complete.")));
    // The controllers are made on first use and find everything they need.
    registry->get<NavigationController>();
    registry->get<LibraryController>();
    registry->get<HealthController>();
    registry->get<PhotoSearchController>();
}

TEST_F(WiringTest, TheFirstCandidateThatLoadsWins)
{
    const QString second = QDir(systemModelFolder()).filePath(QStringLiteral("clip_vit_b32.onnx"));
    const QString third = QDir(executableFolder()).filePath(QStringLiteral("assets/models/clip_vit_b32.onnx"));
    const QStringList paths =
        ModelSource{std::nullopt, EmbeddingModelLoader::candidatePlaces(executableFolder(), systemModelFolder(), true)}
            .searchedPaths();
    ASSERT_EQ(paths.mid(1, 2), (QStringList{second, third}));

    // An unloadable file at the second place: warned about, and the third is loaded.
    placeModel(second, false);
    placeModel(third);
    wire();
    ASSERT_EQ(diWarnings().size(), 1);
    EXPECT_TRUE(diWarnings().front().startsWith(QStringLiteral("Could not auto-load ONNX model at ") + second));
    EXPECT_TRUE(logs.contains(QStringLiteral("Loaded ONNX model from file: ") + third));
    EXPECT_TRUE(registry->get<IEmbeddingService>().isModelLoaded());
    EXPECT_EQ(registry->get<ModelSource>().loadedPath, third);

    // A loadable second one: the third is never even tried (it would warn now).
    QFile::remove(second);
    QFile::remove(third);
    placeModel(second);
    placeModel(third, false);
    logs.clear();
    wire();
    EXPECT_EQ(diWarnings(), QStringList{});
    EXPECT_TRUE(logs.contains(QStringLiteral("Loaded ONNX model from file: ") + second));
}

// An installed program looks in the per-user folder, then the system one, and nowhere else: a model file
// in the folder it is started in or beside it is not the user's. A build tree looks there afterwards.
TEST_F(WiringTest, AnInstalledProgramLooksOnlyInThePerUserAndSystemFolders)
{
    const QString perUser = QDir(AppPaths::dataFolder()).filePath(QStringLiteral("models/clip_vit_b32.onnx"));
    const QString system = QDir(systemModelFolder()).filePath(QStringLiteral("clip_vit_b32.onnx"));
    const QString beside = QDir(executableFolder()).filePath(QStringLiteral("assets/models/clip_vit_b32.onnx"));
    const QString working = QDir(workingFolder()).filePath(QStringLiteral("assets/models/clip_vit_b32.onnx"));
    const QString checkout = QDir(workingFolder()).filePath(QStringLiteral("test/fixtures/models/clip_vit_b32.onnx"));
    const auto paths = [&](const QString& systemFolder, bool buildTree) {
        return ModelSource{std::nullopt,
                           EmbeddingModelLoader::candidatePlaces(executableFolder(), systemFolder, buildTree)}
            .searchedPaths();
    };
    EXPECT_EQ(paths(systemModelFolder(), false), (QStringList{perUser, system}));
    EXPECT_EQ(paths(QString(), false), QStringList{perUser}); // Windows has no system folder
    EXPECT_EQ(paths(systemModelFolder(), true), (QStringList{perUser, system, beside, working, checkout}));
    // Started in the folder of the program, its places are listed once.
    const ModelSource startedBeside{std::nullopt,
                                    EmbeddingModelLoader::candidatePlaces(workingFolder(), QString(), true)};
    EXPECT_EQ(startedBeside.searchedPaths(), (QStringList{perUser, working, checkout}));

    WiringOptions installed = options();
    installed.modelAsset.clear();
    installed.buildTreeModelPlaces = false;
    for (const QString& ignored : {beside, working, checkout})
        placeModel(ignored);
    wireWith(installed);
    EXPECT_FALSE(registry->get<IEmbeddingService>().isModelLoaded());
    EXPECT_EQ(registry->get<ModelSource>().searchedPaths(), (QStringList{perUser, system}));
    EXPECT_EQ(diWarnings(), QStringList{});

    // Each newly placed model comes earlier in the look-up and wins over the ones placed before.
    for (const QString& placed : {system, perUser}) {
        SCOPED_TRACE(placed.toStdString());
        placeModel(placed);
        logs.clear();
        wireWith(installed);
        EXPECT_EQ(registry->get<ModelSource>().loadedPath, placed);
        EXPECT_TRUE(logs.contains(QStringLiteral("Loaded ONNX model from file: ") + placed));
        EXPECT_EQ(diWarnings(), QStringList{});
    }
}

TEST_F(WiringTest, WatchingAndTheIndexerWakeUpFollowTheStoredState)
{
    const QString watchLine = QStringLiteral("Startup: DirectoryWatcher activated for 1 roots.");
    wire();
    EXPECT_FALSE(logs.contains(watchLine)); // no roots
    EXPECT_FALSE(logs.messages().join('\n').contains(QStringLiteral("Waking up LibraryIndexer")));

    QTemporaryDir archive;
    writeFile(archive.path(), QStringLiteral("a.jpg"), encodeImage(patternImage(40, 30, 1), "jpeg", 90));
    auto& libraries = registry->get<ILibraryRepository>();
    const LibraryRoot kept = test::waitFor(libraries.addLibraryRoot(archive.path()));
    const LibraryRoot disabled = test::waitFor(libraries.addLibraryRoot(archive.filePath(QStringLiteral("off"))));
    test::waitFor(libraries.updateLibraryRoot(disabled.copyWith(false, QDateTime::currentDateTime())));
    Photo queued;
    queued.rootId = *kept.id;
    queued.filePath = archive.filePath(QStringLiteral("a.jpg"));
    queued.fileName = QStringLiteral("a.jpg");
    queued.extension = QStringLiteral("jpg");
    queued.fileSize = 1;
    queued.modifiedAt = queued.createdAt = queued.updatedAt = QDateTime::currentDateTime();
    test::waitFor(registry->get<IPhotoRepository>().upsertDiscoveredPhoto(queued));

    logs.clear();
    wire();
    EXPECT_TRUE(logs.contains(watchLine));
    EXPECT_EQ(registry->get<IDirectoryWatcherService>().activePaths(), QStringList{archive.path()});
    EXPECT_TRUE(logs.contains(QStringLiteral("Waking up LibraryIndexer to process 1 queued photos on startup...")));

    // Automatic watching off, or every root disabled: nothing watched, nothing said about it.
    test::waitFor(registry->get<SettingsController>().setAutoWatch(false));
    logs.clear();
    wire();
    EXPECT_FALSE(registry->get<IDirectoryWatcherService>().isWatching());
    EXPECT_FALSE(logs.messages().join('\n').contains(QStringLiteral("DirectoryWatcher")));

    test::waitFor(registry->get<SettingsController>().setAutoWatch(true));
    test::waitFor(registry->get<ILibraryRepository>().updateLibraryRoot(kept.copyWith(false, QDateTime::currentDateTime())));
    logs.clear();
    wire();
    EXPECT_FALSE(registry->get<IDirectoryWatcherService>().isWatching());
    EXPECT_FALSE(logs.messages().join('\n').contains(QStringLiteral("DirectoryWatcher")));
}

// A start-up window hears of every step once, counted on from the wiring into the start-up sequence;
// only a run that watches folders has the watching step.
TEST_F(WiringTest, StartUpStepsAreCountedAcrossWiringAndTheStartUpSequence)
{
    const int total = 3 + StartupReconciler::kStages + 1;
    for (const StartupWork work : {StartupWork::all, StartupWork::none}) {
        SCOPED_TRACE(int(work));
        QStringList names;
        std::vector<std::pair<int, int>> counts;
        WiringOptions wiring = options();
        wiring.work = work;
        wiring.progress = [&](const QString& step, int done, int all) {
            names << step;
            counts.emplace_back(done, all);
        };
        wireWith(std::move(wiring));

        ASSERT_EQ(names.size(), work == StartupWork::all ? total : total - 1);
        for (int i = 0; i < int(counts.size()); ++i)
            EXPECT_EQ(counts[i], std::pair(i, total));
        EXPECT_EQ(names.mid(0, 3), (QStringList{QStringLiteral("Opening the database"), QStringLiteral("Loading the image model"),
                                                QStringLiteral("Loading the search index")}));
        EXPECT_EQ(names.last() == QStringLiteral("Starting folder watching"), work == StartupWork::all);
    }
}

TEST_F(WiringTest, TheSearchFollowsTheStoredChoiceAboutVerifiedOriginals)
{
    wire();
    EXPECT_TRUE(registry->get<PhotoSearchController>().showVerifiedBelowThreshold()) << "on by default";
    test::waitFor(registry->get<SettingsController>().setShowVerifiedBelowThreshold(false));
    EXPECT_FALSE(registry->get<PhotoSearchController>().showVerifiedBelowThreshold()) << "on change";
    wire();
    EXPECT_FALSE(registry->get<PhotoSearchController>().showVerifiedBelowThreshold()) << "at the next start";
}

TEST_F(WiringTest, ADamagedVectorIndexEndsTheWiringAndStartUpGoesOn)
{
    QDir().mkpath(AppPaths::dataFolder());
    const QByteArray damaged("garbage");
    writeFile(AppPaths::dataFolder(), QFileInfo(AppPaths::vectorIndexPath()).fileName(), damaged);

    registry = std::make_unique<ServiceLocator>();
    EXPECT_FALSE(test::waitFor(appMain(*registry, options())));

    EXPECT_TRUE(logs.contains(QStringLiteral("Fatal error during service locator setup")));
    EXPECT_TRUE(registry->isRegistered<IEmbeddingService>());
    EXPECT_FALSE(registry->isRegistered<ThumbnailGenerator>());
    EXPECT_FALSE(registry->isRegistered<LibraryIndexer>());
    EXPECT_FALSE(registry->isRegistered<PhotoSearchController>());
    QFile file(AppPaths::vectorIndexPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

} // namespace
} // namespace kavren::test
