#include "scene.h"

#include "application/health/health_controller.h"
#include "application/library/library_controller.h"
#include "application/search/search_controller.h"
#include "core/di/service_locator.h"
#include "demo_library.h"
#include "domain/repositories/i_photo_repository.h"
#include "infrastructure/health/root_availability_monitor.h"
#include "infrastructure/indexer/library_indexer.h"
#include "presentation/root/kavren_app.h"
#include "presentation/screens/library/library_screen.h"
#include "presentation/screens/main_shell/main_shell.h"
#include "presentation/screens/search/photo_detail_dialog.h"
#include "presentation/screens/search/search_screen.h"
#include "support/photographed_print.h"
#include "support/test_images.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTabBar>
#include <QTemporaryDir>

#include <chrono>

namespace kavren::screenshots {

namespace {

using namespace std::chrono_literals;

// A customer's print of one demo photo, or of a picture not in the library.
QString printOf(const SceneContext& c, bool inLibrary)
{
    const QString path = QDir(QDir::tempPath()).filePath(inLibrary ? "kavren-demo-query.jpg" : "kavren-demo-stranger.jpg");
    const QImage photo = inLibrary ? QImage(c.library.photoPaths().at(2)) : test::patternImage(900, 600, 977);
    test::writeFile(QDir::tempPath(), QFileInfo(path).fileName(), test::photographedPrint(photo, 3));
    return path;
}

QCoro::Task<> startSearchWith(SceneContext c, QString print)
{
    auto& search = c.registry.get<PhotoSearchController>();
    search.setMode(SearchMode::file);
    co_await search.selectImageFile(print);
}

QCoro::Task<> prepareCamera(SceneContext c)
{
    auto& search = c.registry.get<PhotoSearchController>();
    search.setMode(SearchMode::camera);
    search.backToCapture();
    co_await QCoro::sleepFor(300ms); // the camera opens after the first frame
}

QCoro::Task<> prepareCrop(SceneContext c)
{
    co_await startSearchWith(c, printOf(c, true));
}

QCoro::Task<> prepareMatch(SceneContext c)
{
    co_await startSearchWith(c, printOf(c, true));
    co_await c.registry.get<PhotoSearchController>().executeSearch();
}

QCoro::Task<> prepareDetail(SceneContext c)
{
    co_await prepareMatch(c);
    auto& search = c.registry.get<PhotoSearchController>();
    if (search.results().empty())
        co_return;
    auto* screen = c.window.findChild<SearchScreen*>();
    if (screen)
        PhotoDetailDialog::showOver(screen, search, search.results().front());
}

QCoro::Task<> prepareNoMatch(SceneContext c)
{
    co_await startSearchWith(c, printOf(c, false));
    co_await c.registry.get<PhotoSearchController>().executeSearch();
}

// The narrow layout's drawer, open over the dashboard (the wide layout has no drawer).
QCoro::Task<> openDrawer(SceneContext context)
{
    if (MainShell* shell = context.window.shell())
        shell->openDrawer();
    co_return;
}

// Two photos failed (one without a message), two deleted from disk, and a reconciliation finished, so
// that every card of the storage screen shows.
QCoro::Task<> prepareHealthMaintenance(SceneContext c)
{
    auto& photos = c.registry.get<IPhotoRepository>();
    const QStringList& paths = c.library.photoPaths();
    const std::vector<std::pair<PhotoStatus, std::optional<QString>>> changes = {
        {PhotoStatus::failed, QStringLiteral("Image data is truncated (unexpected end of JPEG stream)")},
        {PhotoStatus::failed, std::nullopt},
        {PhotoStatus::deleted, std::nullopt},
        {PhotoStatus::deleted, std::nullopt},
    };
    for (std::size_t i = 0; i < changes.size() && i < std::size_t(paths.size()); ++i) {
        const std::optional<Photo> photo = co_await photos.getPhotoByPath(paths[qsizetype(i)]);
        if (photo && photo->id && photo->status != changes[i].first)
            co_await photos.updatePhotoStatus(*photo->id, changes[i].first, changes[i].second);
    }
    auto& health = c.registry.get<HealthController>();
    if (!health.lastReconciliation())
        co_await health.reconcileLibrary();
    co_await health.loadHealthReport();
}

constexpr int kLateArrivals = 400;

// A folder of new photos added while the scenes are taken, so that a scan runs and the banner shows.
QCoro::Task<> scanLateArrivals(SceneContext c)
{
    static QTemporaryDir folder;
    static bool added = false;
    auto& library = c.registry.get<LibraryController>();
    if (!added) {
        added = true;
        const QString shoot = QDir(folder.path()).filePath(QStringLiteral("New Arrivals"));
        QDir().mkpath(shoot);
        for (int i = 0; i < kLateArrivals; ++i)
            test::writeFile(shoot, QStringLiteral("DSC_%1.jpg").arg(7000 + i),
                            test::encodeImage(test::patternImage(640, 427, 100 + i), "jpeg", 85));
        co_await library.addFolder(shoot);
    }
    while (library.isIndexing() && library.progress().percent() == 0)
        co_await QCoro::sleepFor(50ms);
}

QCoro::Task<> showPhotosTab(SceneContext c)
{
    co_await QCoro::sleepFor(100ms);
    if (auto* screen = c.window.findChild<LibraryScreen*>())
        screen->tabBar().setCurrentIndex(1);
}

// One shoot's folder renamed away and back, as a drive unplugged and plugged in again.
QString shootFolder(const SceneContext& c) { return QDir(c.library.rootFolder()).filePath(QStringLiteral("Studio Sessions")); }

QCoro::Task<> setShootConnected(SceneContext c, bool connected)
{
    const QString folder = shootFolder(c);
    const QString away = folder + QStringLiteral(" (unplugged)");
    if (connected ? QFileInfo::exists(away) : QFileInfo::exists(folder))
        QDir().rename(connected ? away : folder, connected ? folder : away);
    co_await c.registry.get<RootAvailabilityMonitor>().check();
}

QCoro::Task<> unplugShoot(SceneContext c)
{
    co_await setShootConnected(c, false);
    co_await QCoro::sleepFor(1200ms); // a shown screen follows the change within a second
}

// The drive goes and comes back while the window is shown, so the reconnection message is in the shot.
QCoro::Task<> replugShoot(SceneContext c)
{
    co_await setShootConnected(c, false);
    co_await setShootConnected(c, true);
}

} // namespace

// A screen adds its states here: one line per scene, with a function that prepares it.
std::vector<Scene> allScenes()
{
    return {
        {QStringLiteral("home"), AppView::home, {}},
        {QStringLiteral("library"), AppView::library, {}},
        {QStringLiteral("library-photos"), AppView::library, showPhotosTab},
        {QStringLiteral("search"), AppView::search, prepareCamera},
        {QStringLiteral("search-crop"), AppView::search, prepareCrop},
        {QStringLiteral("search-match"), AppView::search, prepareMatch},
        {QStringLiteral("search-detail"), AppView::search, prepareDetail},
        {QStringLiteral("search-no-match"), AppView::search, prepareNoMatch},
        {QStringLiteral("health"), AppView::health, {}},
        {QStringLiteral("health-maintenance"), AppView::health, prepareHealthMaintenance},
        {QStringLiteral("settings"), AppView::settings, {}},
        {QStringLiteral("drawer"), AppView::home, openDrawer},
        {QStringLiteral("library-disconnected"), AppView::library, unplugShoot},
        {QStringLiteral("home-disconnected"), AppView::home, unplugShoot},
        {QStringLiteral("health-disconnected"), AppView::health, unplugShoot},
        {QStringLiteral("library-reconnected"), AppView::library, replugShoot},
        {QStringLiteral("home-scanning"), AppView::home, scanLateArrivals},
        {QStringLiteral("library-scanning"), AppView::library, showPhotosTab},
    };
}

} // namespace kavren::screenshots
