#include "application/library/i_folder_chooser.h"
#include "application/library/library_controller.h"
#include "application/settings/settings_controller.h"
#include "domain/services/i_directory_watcher_service.h"
#include "infrastructure/database/sql_savepoint.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/health/root_availability_monitor.h"
#include "infrastructure/indexer/incremental_indexer.h"
#include "infrastructure/indexer/library_indexer_adapter.h"
#include "infrastructure/repositories/sqlite_settings_repository.h"
#include "infrastructure/indexer/indexer_harness.h"
#include "support/log_capture.h"
#include "support/no_desktop.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

// Records what the controller asks of the watcher and keeps the watching flag and the watched roots
// the way the real one does.
class RecordingWatcher : public IDirectoryWatcherService {
public:
    QStringList calls;
    bool watching = false;

    QCoro::Task<> startWatching(std::vector<LibraryRoot> roots) override
    {
        calls << QStringLiteral("start %1").arg(enabledCount(roots));
        watching = true;
        watch(roots);
        co_return;
    }
    QCoro::Task<> updateRoots(std::vector<LibraryRoot> roots) override
    {
        calls << QStringLiteral("update %1").arg(enabledCount(roots));
        watching = watching || enabledCount(roots) > 0;
        watch(roots);
        co_return;
    }
    QCoro::Task<> stopWatching() override
    {
        calls << QStringLiteral("stop");
        watching = false;
        watched.clear();
        co_return;
    }
    bool isWatching() const override { return watching; }
    QStringList activePaths() const override { return {}; }
    bool watchesRoot(qint64 rootId) const override { return watched.contains(rootId); }
    // A watched folder that goes away loses its watch, as with the platform's facility.
    void forgetMissing()
    {
        watched.removeIf([this](qint64 id) { return !QDir(paths.value(id)).exists(); });
    }

private:
    // The enabled roots whose folder exists, as the real watcher attaches them.
    void watch(const std::vector<LibraryRoot>& roots)
    {
        watched.clear();
        if (!watching)
            return;
        for (const LibraryRoot& root : roots) {
            paths[*root.id] = root.path;
            if (root.enabled && QDir(root.path).exists())
                watched.insert(*root.id);
        }
    }

    static qsizetype enabledCount(const std::vector<LibraryRoot>& roots)
    {
        return std::count_if(roots.begin(), roots.end(), [](const LibraryRoot& root) { return root.enabled; });
    }

    QSet<qint64> watched;
    QHash<qint64, QString> paths;
};

class NoFolderChooser : public IFolderChooser {
public:
    QCoro::Task<std::optional<QString>> chooseFolder() override { co_return std::nullopt; }
};

class LibraryControllerTest : public ::testing::Test {
protected:
    LibraryControllerTest()
    {
        test::waitFor(settings.loadSettings());
        controller = std::make_unique<LibraryController>(LibraryController::Collaborators{
            h.libraries, h.photos, indexer, incremental, settings, watcher, chooser, desktop, availability});
    }

    ~LibraryControllerTest() override
    {
        EXPECT_TRUE(waitUntil([this] { return !h.indexer->isRunning(); }, 30s));
        runEventLoopFor(50ms); // lets silent reloads started by the last events finish
    }

    // Rows that count as indexed, written straight into the table.
    void insertIndexedPhotos(int count, int firstNumber = 0)
    {
        if (!rowsRoot)
            rowsRoot = h.addRootWithPhotos(QStringLiteral("rows"), 0);
        SqlSavepoint batch(h.database.database().sql(), "rows");
        for (int i = firstNumber; i < firstNumber + count; ++i) {
            h.database.database().sql().execute(
                "INSERT INTO photos (root_id, file_path, file_name, extension, file_size, modified_at, status, "
                "created_at, updated_at, indexed_at) VALUES (?, ?, ?, 'jpg', 1, 0, 'INDEXED', 0, 0, 0)",
                {*rowsRoot->id, QStringLiteral("/archive/%1.jpg").arg(i), QStringLiteral("%1.jpg").arg(i)});
        }
        batch.release();
    }

    void setAutoWatch(bool on) { test::waitFor(settings.setAutoWatch(on)); }

    IndexerHarness h;
    SqliteSettingsRepository settingsStore{h.database.database()};
    SettingsController settings{settingsStore};
    RecordingWatcher watcher;
    LibraryIndexerAdapter indexer{*h.indexer};
    IncrementalIndexer incremental{watcher, h.photos, *h.indexer, h.index};
    NoFolderChooser chooser;
    NoDesktop desktop;
    IndexHealthService health{h.database.database(), h.photos,  h.thumbnails, watcher,
                              *h.embedding,          settingsStore, h.libraries};
    RootAvailabilityMonitor availability{h.libraries, h.photos, health, *h.indexer};
    std::unique_ptr<LibraryController> controller;
    std::optional<LibraryRoot> rowsRoot;
};

TEST_F(LibraryControllerTest, PagesHold36IndexedPhotosEach)
{
    struct Case {
        int photos;
        int pages;
        size_t onLastPage;
    };
    for (const Case c : {Case{0, 1, 0}, Case{36, 1, 36}, Case{37, 2, 1}}) {
        SCOPED_TRACE(c.photos);
        h.database.database().sql().execute("DELETE FROM photos");
        insertIndexedPhotos(c.photos);
        test::waitFor(controller->loadLibraryData());
        EXPECT_EQ(controller->totalPages(), c.pages);
        test::waitFor(controller->goToPage(c.pages));
        EXPECT_EQ(controller->photos().size(), c.onLastPage);
        EXPECT_FALSE(controller->canNextPage());
        test::waitFor(controller->goToPage(1));
    }
}

// The grid lists the newest file first; another order or a name filter starts again at page 1, and the
// pages count only the photos the filter keeps.
TEST_F(LibraryControllerTest, TheListingOrdersAndFiltersThePagesFromTheFirst)
{
    insertIndexedPhotos(80);
    h.database.database().sql().execute("UPDATE photos SET modified_at = 1000 * CAST(file_name AS INTEGER)");
    test::waitFor(controller->loadLibraryData());
    const auto firstName = [this] { return controller->photos().front().fileName; };
    EXPECT_EQ(firstName(), QStringLiteral("79.jpg"));
    test::waitFor(controller->goToPage(2));

    const struct {
        PhotoListing listing;
        int listed;
        int pages;
        QString first;
    } cases[] = {
        {{PhotoOrder::oldestFirst, {}}, 80, 3, QStringLiteral("0.jpg")},
        {{PhotoOrder::nameAscending, {}}, 80, 3, QStringLiteral("0.jpg")},
        {{PhotoOrder::nameAscending, QStringLiteral("7")}, 17, 1, QStringLiteral("17.jpg")},
        {{PhotoOrder::newestFirst, QStringLiteral("7")}, 17, 1, QStringLiteral("79.jpg")},
        {{PhotoOrder::newestFirst, QStringLiteral("nothing")}, 0, 1, QString()},
        {{}, 80, 3, QStringLiteral("79.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listing.nameContains.toStdString());
        test::waitFor(controller->setListing(c.listing));
        EXPECT_EQ(controller->currentPage(), 1);
        EXPECT_EQ(controller->listedCount(), c.listed);
        EXPECT_EQ(controller->totalPages(), c.pages);
        EXPECT_EQ(controller->photos().empty() ? QString() : firstName(), c.first);
        EXPECT_FALSE(controller->isLoading());
    }
    // A reload keeps the listing.
    test::waitFor(controller->setListing({PhotoOrder::nameAscending, QStringLiteral("7")}));
    test::waitFor(controller->loadLibraryData());
    EXPECT_EQ(controller->listedCount(), 17);
    EXPECT_EQ(firstName(), QStringLiteral("17.jpg"));
    EXPECT_EQ(controller->stats().indexed, 80);
}

TEST_F(LibraryControllerTest, ReloadMovesToTheLastPageAfterPhotosDisappear)
{
    insertIndexedPhotos(73);
    test::waitFor(controller->loadLibraryData());
    test::waitFor(controller->goToPage(3));
    ASSERT_EQ(controller->currentPage(), 3);

    h.database.database().sql().execute("UPDATE photos SET status = 'DELETED' WHERE id > 60");
    test::waitFor(controller->loadLibraryData());

    EXPECT_EQ(controller->currentPage(), 2);
    EXPECT_EQ(controller->photos().size(), 24u);
    EXPECT_FALSE(controller->isLoading());
}

TEST_F(LibraryControllerTest, GoingToTheShownPageReloadsOnlyWhenItIsEmpty)
{
    insertIndexedPhotos(5);
    QSignalSpy notified(controller.get(), &LibraryController::changed);
    test::waitFor(controller->goToPage(1)); // nothing loaded yet: loads
    EXPECT_EQ(controller->photos().size(), 5u);
    EXPECT_EQ(notified.count(), 2);

    test::waitFor(controller->goToPage(1));
    EXPECT_EQ(notified.count(), 2);
}

TEST_F(LibraryControllerTest, AddingFolders)
{
    const QString folder = h.archive.filePath(QStringLiteral("Shoots"));
    QDir().mkpath(folder);

    EXPECT_FALSE(test::waitFor(controller->addFolder(QStringLiteral("   "))));
    EXPECT_FALSE(controller->errorMessage());

    EXPECT_TRUE(test::waitFor(controller->addFolder(QStringLiteral("  ") + folder)));
    ASSERT_EQ(controller->roots().size(), 1u);
    EXPECT_EQ(controller->roots().front().path, folder);

    EXPECT_FALSE(test::waitFor(controller->addFolder(folder)));
    EXPECT_EQ(controller->errorMessage(), QStringLiteral("Folder is already added to library."));

    // Only the exact text counts as the same folder.
    EXPECT_TRUE(test::waitFor(controller->addFolder(folder.toUpper())));
    EXPECT_TRUE(test::waitFor(controller->addFolder(folder + QLatin1Char('/'))));
    EXPECT_EQ(controller->roots().size(), 3u);
    EXPECT_EQ(controller->roots().front().path, folder + QLatin1Char('/'));
}

TEST_F(LibraryControllerTest, FolderOperationsSyncTheWatcherOnlyWithAutomaticWatchingOn)
{
    const QString first = h.archive.filePath(QStringLiteral("one"));
    const QString second = h.archive.filePath(QStringLiteral("two"));
    QDir().mkpath(first);
    QDir().mkpath(second);

    setAutoWatch(false);
    watcher.calls.clear();
    test::waitFor(controller->addFolder(first));
    test::waitFor(controller->toggleFolder(controller->roots().front()));
    EXPECT_EQ(watcher.calls, QStringList{});
    ASSERT_FALSE(controller->roots().front().enabled);

    setAutoWatch(true); // switching it on starts the watcher on the current roots
    EXPECT_EQ(watcher.calls, QStringList{QStringLiteral("start 0")});
    test::waitFor(controller->addFolder(second));
    test::waitFor(controller->toggleFolder(controller->roots().back()));
    EXPECT_EQ(watcher.calls, (QStringList{"start 0", "update 1", "update 2"}));

    setAutoWatch(false);
    EXPECT_EQ(watcher.calls.last(), QStringLiteral("stop"));
    watcher.calls.clear();
    // Removing a folder does not switch watching back on either.
    test::waitFor(controller->removeFolder(*controller->roots().front().id));
    EXPECT_EQ(watcher.calls, QStringList{});
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_EQ(controller->roots().size(), 1u);
    EXPECT_EQ(controller->folderState(controller->roots().front()), FolderState::notWatched);
}

TEST_F(LibraryControllerTest, ADriveThatComesBackIsShownWatchedAgainAndAnnounced)
{
    const QString folder = h.archive.filePath(QStringLiteral("drive"));
    QDir().mkpath(folder);
    setAutoWatch(true);
    ASSERT_TRUE(test::waitFor(controller->addFolder(folder)));
    ASSERT_TRUE(waitUntil([this] { return !h.indexer->isRunning(); }, 10s));
    const LibraryRoot root = controller->roots().front();
    SqlSavepoint rows(h.database.database().sql(), "rows");
    for (int i = 0; i < 7; ++i)
        h.database.database().sql().execute(
            "INSERT INTO photos (root_id, file_path, file_name, extension, status, created_at, updated_at) "
            "VALUES (?, ?, ?, '.jpg', 'INDEXED', 0, 0)",
            {*root.id, QStringLiteral("%1/%2.jpg").arg(folder).arg(i), QStringLiteral("%1.jpg").arg(i)});
    rows.release();
    for (int i = 0; i < 7; ++i)
        writeFile(folder, QStringLiteral("%1.jpg").arg(i), QByteArray("x"));
    test::waitFor(controller->loadLibraryData());
    EXPECT_EQ(controller->folderState(root), FolderState::active);
    QStringList notices;
    QObject::connect(controller.get(), &LibraryController::notice, [&notices](const QString& text) { notices << text; });

    for (const bool switchOn : {true, false}) {
        SCOPED_TRACE(switchOn);
        setAutoWatch(switchOn);
        ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));
        watcher.forgetMissing();
        test::waitFor(availability.check());
        ASSERT_TRUE(waitUntil([&] { return controller->stats().unavailable == 7; }, 5s));
        EXPECT_EQ(controller->stats().indexed, 0);
        EXPECT_EQ(controller->folderState(root), FolderState::disconnected);
        EXPECT_EQ(controller->disconnectedFolderCount(), 1);
        EXPECT_EQ(notices.last(), QStringLiteral("Drive disconnected: 7 photos unavailable until it is back"));

        watcher.calls.clear();
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder));
        test::waitFor(availability.check());
        ASSERT_TRUE(waitUntil([&] { return controller->stats().indexed == 7; }, 5s));
        EXPECT_EQ(notices.last(), QStringLiteral("Drive reconnected: 7 photos available again"));
        EXPECT_EQ(controller->stats().unavailable, 0);
        // Watched again only with the switch on; the card never claims more than is true.
        EXPECT_EQ(watcher.calls, switchOn ? QStringList{QStringLiteral("update 1")} : QStringList{});
        EXPECT_EQ(watcher.isWatching(), switchOn);
        EXPECT_EQ(controller->folderState(root), switchOn ? FolderState::active : FolderState::notWatched);
    }
}

TEST_F(LibraryControllerTest, AFolderThatWentAndCameBackBetweenTwoChecksIsWatchedAgain)
{
    const QString folder = h.archive.filePath(QStringLiteral("drive"));
    QDir().mkpath(folder);
    setAutoWatch(true);
    ASSERT_TRUE(test::waitFor(controller->addFolder(folder)));
    const LibraryRoot root = controller->roots().front();
    ASSERT_EQ(controller->folderState(root), FolderState::active);

    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));
    watcher.forgetMissing();
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder));
    test::waitFor(availability.check());

    ASSERT_TRUE(waitUntil([&] { return controller->folderState(root) == FolderState::active; }, 5s));
}

TEST_F(LibraryControllerTest, WatchedChangesReloadTheCountsWithinASecondAndNotOncePerFile)
{
    test::waitFor(controller->loadLibraryData());
    insertIndexedPhotos(40);
    int reloads = 0;
    QObject::connect(controller.get(), &LibraryController::changed, [&reloads] { ++reloads; });
    for (int i = 0; i < 40; ++i)
        Q_EMIT incremental.processedEvents(FileWatchEvent{FileWatchEventType::created, QString(), std::nullopt, 1});

    ASSERT_TRUE(waitUntil([&] { return controller->stats().indexed == 40; }, 3s));
    runEventLoopFor(1500ms);
    EXPECT_LE(reloads, 2);
}

TEST_F(LibraryControllerTest, ProgressReloadsOnlyWhenCountsChangeOrARunEnds)
{
    test::waitFor(controller->loadLibraryData());
    struct Step {
        const char* what;
        int rowsAdded; // indexed rows written before the event; only a reload shows them
        int indexed;
        bool running;
        int statsIndexedAfter;
    };
    const Step steps[] = {
        {"run started, same counts", 3, 0, true, 0},
        {"a count changed", 0, 1, true, 3},
        {"run ended", 2, 1, false, 5},
        {"idle, same counts", 1, 1, false, 5},
    };
    int written = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        insertIndexedPhotos(step.rowsAdded, written);
        written += step.rowsAdded;
        IndexingProgress progress;
        progress.indexed = step.indexed;
        progress.isRunning = step.running;
        QSignalSpy notified(controller.get(), &LibraryController::changed);
        Q_EMIT h.indexer->progress(progress);
        ASSERT_TRUE(waitUntil([&] { return notified.count() > 0; }, 5s));
        EXPECT_EQ(controller->progress(), progress);
        // A changed count reloads within the reload interval; an ended run at once.
        EXPECT_TRUE(waitUntil([&] { return controller->stats().indexed == step.statsIndexedAfter; }, 3s));
        runEventLoopFor(LibraryController::reloadInterval + 200ms);
        EXPECT_EQ(controller->stats().indexed, step.statsIndexedAfter);
    }
}

} // namespace
} // namespace kavren::test
