#include "scene.h"

#include "application/health/health_controller.h"
#include "application/library/library_controller.h"
#include "application/model/model_download_controller.h"
#include "application/navigation/navigation_controller.h"
#include "application/search/search_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "core/utils/detached_task.h"
#include "demo_library.h"
#include "demo_model_downloader.h"
#include "domain/repositories/i_photo_repository.h"
#include "infrastructure/health/root_availability_monitor.h"
#include "infrastructure/indexer/library_indexer.h"
#include "presentation/root/kavren_app.h"
#include "presentation/screens/library/library_screen.h"
#include "presentation/screens/library/photos_tab.h"
#include "presentation/screens/main_shell/main_shell.h"
#include "presentation/screens/search/photo_detail_dialog.h"
#include "presentation/screens/search/search_results_view.h"
#include "presentation/screens/search/search_screen.h"
#include "presentation/widgets/image_loader.h"
#include "support/fake_camera_capture_facility.h"
#include "support/photographed_print.h"
#include "support/test_images.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTransform>

#include <array>
#include <chrono>

namespace kavren::screenshots {

namespace {

using namespace std::chrono_literals;

// A customer's print of one demo photo, or of a picture not in the library.
QString printOf(const SceneContext& c, bool inLibrary)
{
    const QImage photo = inLibrary ? QImage(c.library.photoPaths().at(2)) : test::patternImage(900, 600, 977);
    return test::writeFile(c.library.printFolder(), inLibrary ? QStringLiteral("customer-print.jpg") : QStringLiteral("unknown-print.jpg"),
                           test::photographedPrint(photo, 3));
}

QCoro::Task<> startSearchWith(SceneContext c, QString print)
{
    auto& search = c.registry.get<PhotoSearchController>();
    search.setMode(SearchMode::file);
    co_await search.selectImageFile(print);
}

// The search screen made anew, so that it lists the cameras and opens one again.
QCoro::Task<> reopenSearch(SceneContext c)
{
    auto& navigation = c.registry.get<NavigationController>();
    navigation.navigateTo(AppView::home);
    co_await QCoro::sleepFor(100ms);
    navigation.navigateTo(AppView::search);
    co_await QCoro::sleepFor(300ms); // the camera opens after the first frame
}

QCoro::Task<> useCamera(SceneContext c, QStringList cameras, std::chrono::milliseconds openingTime)
{
    c.camera.cameraNames = std::move(cameras);
    c.camera.openingTime = openingTime;
    auto& search = c.registry.get<PhotoSearchController>();
    search.setMode(SearchMode::camera);
    search.backToCapture();
    co_await reopenSearch(c);
}

const QStringList kWebcam = {QStringLiteral("Studio Webcam")};

QCoro::Task<> prepareCamera(SceneContext c)
{
    co_await useCamera(c, kWebcam, 0ms);
}

QCoro::Task<> prepareNoCamera(SceneContext c)
{
    co_await useCamera(c, {}, 0ms);
}

// A camera that takes its time to open, photographed while it does.
QCoro::Task<> prepareConnecting(SceneContext c)
{
    co_await useCamera(c, kWebcam, 4s);
}

QCoro::Task<> waitForCamera(SceneContext c)
{
    auto& search = c.registry.get<PhotoSearchController>();
    while (search.camera().isInitializing())
        co_await QCoro::sleepFor(100ms);
    c.camera.openingTime = 0ms;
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

// A print lying on a table, photographed at an angle, and its four corners in fractions of the still.
struct TiltedPrint {
    QString path;
    CropQuad corners;
};

TiltedPrint tiltedPrintOf(const SceneContext& c)
{
    const QImage photo(c.library.photoPaths().at(2));
    const QSize size(1200, 900);
    const CropQuad corners{{QPointF(0.2, 0.13), QPointF(0.83, 0.2), QPointF(0.79, 0.87), QPointF(0.13, 0.79)}};
    QPolygonF target;
    for (const QPointF& corner : corners.corners)
        target << QPointF(corner.x() * size.width(), corner.y() * size.height());
    QTransform warp;
    const QRectF source(photo.rect());
    QTransform::quadToQuad(QPolygonF({source.topLeft(), source.topRight(), source.bottomRight(), source.bottomLeft()}),
                           target, warp);
    QImage still(size, QImage::Format_RGB32);
    still.fill(QColor(0x6B, 0x55, 0x44)); // a wooden table
    QPainter painter(&still);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(warp);
    painter.drawImage(0, 0, photo);
    painter.end();
    const QString name = QStringLiteral("print-on-table.jpg");
    return {test::writeFile(c.library.printFolder(), name, test::encodeImage(still, "jpeg", 90)), corners};
}

// The crop step editing the corners of a print photographed at an angle.
QCoro::Task<> prepareCorners(SceneContext c)
{
    const TiltedPrint print = tiltedPrintOf(c);
    co_await startSearchWith(c, print.path);
    auto& search = c.registry.get<PhotoSearchController>();
    search.setPreset(freePreset());
    search.updateCropQuad(print.corners);
}

// A burst of near-identical frames of a photo, as a studio shoots them: each a little zoomed and shifted.
QStringList burstOf(const QString& photoPath, const QString& folder, int frames)
{
    const QImage photo(photoPath);
    const QString base = QFileInfo(photoPath).completeBaseName();
    QStringList paths;
    for (int i = 1; i <= frames; ++i) {
        const QRect zoomed = photo.rect().adjusted(6 * i, 4 * i, -3 * i, -2 * i);
        paths << test::writeFile(folder, QStringLiteral("%1-%2.jpg").arg(base).arg(i + 1),
                                 test::encodeImage(photo.copy(zoomed).scaled(photo.size()), "jpeg", 88));
    }
    return paths;
}

SearchResult resultFor(const QString& path, double confidence, bool verified, int matchingPoints)
{
    const QFileInfo file(path);
    SearchResult result{file.fileName(), path, std::nullopt, confidence, QStringLiteral(".jpg"), 900, 600,
                        file.size()};
    result.verified = verified;
    result.matchingPoints = matchingPoints;
    return result;
}

// Results as verification reports them, given to the results view as data, so that the pictures
// stay the same whichever way the engine decides on the demo library.
QCoro::Task<> showResults(SceneContext c, bool matched, std::vector<SearchResult> results,
                          std::vector<SearchResult> related, bool undecided = false)
{
    co_await startSearchWith(c, printOf(c, matched));
    co_await c.registry.get<PhotoSearchController>().executeSearch();
    if (auto* screen = c.window.findChild<SearchScreen*>())
        screen->resultsStage()->showResults(results, related, undecided);
}

// The verified match with the other frames of its session.
QCoro::Task<> prepareSession(SceneContext c)
{
    const QString photo = c.library.photoPaths().at(2);
    const QStringList frames = burstOf(photo, c.library.printFolder(), 3);
    const std::array<int, 3> points = {164, 121, 87};
    std::vector<SearchResult> others;
    for (int i = 0; i < frames.size(); ++i)
        others.push_back(resultFor(frames[i], 0.972 - 0.011 * i, true, points[std::size_t(i)]));
    // A different photo that came close without verifying: listed apart, as a similar one.
    others.push_back(resultFor(c.library.photoPaths().at(11), 0.934, false, 13));
    std::vector<SearchResult> match;
    match.push_back(resultFor(photo, 0.961, true, 412));
    co_await showResults(c, true, std::move(match), std::move(others));
}

// Frames of a burst that verification could not tell apart: none is named, the likeliest first.
QCoro::Task<> prepareUndecided(SceneContext c)
{
    const QString photo = c.library.photoPaths().at(2);
    const QStringList frames = burstOf(photo, c.library.printFolder(), 2);
    std::vector<SearchResult> shown{resultFor(photo, 0.981, true, 388)};
    const std::array<int, 2> points = {371, 352};
    for (int i = 0; i < frames.size(); ++i)
        shown.push_back(resultFor(frames[i], 0.978 - 0.004 * i, true, points[std::size_t(i)]));
    co_await showResults(c, true, std::vector<SearchResult>(), std::move(shown), true);
}

// No match, and the photos that came closest, which verification did not confirm.
QCoro::Task<> prepareSimilar(SceneContext c)
{
    std::vector<SearchResult> similar;
    const std::array<int, 3> points = {11, 7, 4};
    for (int i = 0; i < 3; ++i)
        similar.push_back(resultFor(c.library.photoPaths().at(10 + i), 0.912 - 0.034 * i, false, points[std::size_t(i)]));
    co_await showResults(c, false, std::vector<SearchResult>(), std::move(similar));
}

QCoro::Task<> prepareDetail(SceneContext c)
{
    co_await prepareMatch(c);
    auto& search = c.registry.get<PhotoSearchController>();
    if (search.results().empty())
        co_return;
    auto* screen = c.window.findChild<SearchScreen*>();
    if (screen)
        PhotoDetailDialog::showOver(screen, search, c.registry.get<ImageLoader>(), search.results().front());
}

QCoro::Task<> runSearch(SceneContext c)
{
    co_await c.registry.get<PhotoSearchController>().executeSearch();
}

// A file that is no picture, dropped on the search screen.
QCoro::Task<> prepareSearchError(SceneContext c)
{
    const QString notes = test::writeFile(c.library.printFolder(), QStringLiteral("order-notes.txt"), "Reprint 2 copies, 13 x 18");
    auto& search = c.registry.get<PhotoSearchController>();
    search.setMode(SearchMode::file);
    search.backToCapture();
    co_await search.selectDroppedFile(notes);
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
    static bool added = false;
    auto& library = c.registry.get<LibraryController>();
    if (!added) {
        added = true;
        const QString shoot = QDir(c.library.rootFolder()).filePath(QStringLiteral("New Arrivals"));
        QDir().mkpath(shoot);
        for (int i = 0; i < kLateArrivals; ++i)
            test::writeFile(shoot, QStringLiteral("DSC_%1.jpg").arg(7000 + i),
                            test::encodeImage(test::patternImage(640, 427, 100 + i), "jpeg", 85));
        co_await library.addFolder(shoot);
    }
    while (library.isIndexing() && library.progress().percent() == 0)
        co_await QCoro::sleepFor(50ms);
}

// The photos tab, newest first and unfiltered whatever a scene before chose.
QCoro::Task<> showPhotosTab(SceneContext c)
{
    co_await c.registry.get<LibraryController>().setListing({});
    co_await QCoro::sleepFor(100ms);
    if (auto* screen = c.window.findChild<LibraryScreen*>())
        screen->tabBar().setCurrentIndex(1);
}

// The photos tab searched for part of a name and listed by name, as the user sets it.
QCoro::Task<> searchPhotosByName(SceneContext c)
{
    co_await showPhotosTab(c);
    if (auto* screen = c.window.findChild<LibraryScreen*>()) {
        PhotosTab& tab = screen->photosTab();
        tab.orderChoice().setCurrentIndex(tab.orderChoice().findText(QStringLiteral("Name (A\u2013Z)")));
        tab.nameFilter().setText(QStringLiteral("IMG_411"));
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(PhotosTab::kFilterDelayMs) + 200ms);
}

QCoro::Task<> pauseScan(SceneContext c)
{
    co_await scanLateArrivals(c);
    c.registry.get<LibraryController>().pauseIndexing();
}

// The question asked before a folder leaves the library, as its card's remove button asks it.
QCoro::Task<> askToRemove(SceneContext c)
{
    co_await QCoro::sleepFor(100ms);
    for (auto* button : c.window.findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("Remove from library") && button->isVisible()) {
            button->click();
            co_return;
        }
    }
    throw Error(QStringLiteral("no folder card to remove"));
}

// The page scrolled to its end.
QCoro::Task<> scrollToEnd(SceneContext c)
{
    co_await QCoro::sleepFor(100ms);
    for (auto* area : c.window.findChildren<QScrollArea*>()) {
        if (area->isVisible())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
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

// A print of a photo of the shoot, whether its drive is plugged in or not.
QString printFromShoot(const SceneContext& c)
{
    const QString folder = shootFolder(c);
    const QString away = folder + QStringLiteral(" (unplugged)");
    for (const QString& path : c.library.photoPaths()) {
        if (!path.startsWith(folder + QLatin1Char('/')))
            continue;
        const QString source = QFileInfo::exists(path) ? path : away + path.mid(folder.size());
        return test::writeFile(c.library.printFolder(), QStringLiteral("shoot-print.jpg"),
                               test::photographedPrint(QImage(source), 4));
    }
    throw Error(QStringLiteral("no photo in the shoot's folder"));
}

// The shoot's drive unplugged: the search warns before it starts.
QCoro::Task<> prepareOffline(SceneContext c)
{
    const QString print = printFromShoot(c);
    co_await setShootConnected(c, false);
    co_await startSearchWith(c, print);
}

// A print of a photo on the unplugged drive: the search says where its best candidates are.
QCoro::Task<> prepareOfflineNoMatch(SceneContext c)
{
    co_await prepareOffline(c);
    co_await c.registry.get<PhotoSearchController>().executeSearch();
}

// The drive goes and comes back while the window is shown, so the reconnection message is in the shot.
QCoro::Task<> replugShoot(SceneContext c)
{
    co_await setShootConnected(c, false);
    co_await setShootConnected(c, true);
}

DemoModelDownloader& demoDownloader(const SceneContext& c)
{
    return dynamic_cast<DemoModelDownloader&>(c.registry.get<IModelDownloader>());
}

// The model's download caught part-way; it stays under way across the shots of the scene.
QCoro::Task<> downloadUnderWay(SceneContext c)
{
    auto& download = c.registry.get<ModelDownloadController>();
    demoDownloader(c).setScript(DemoModelDownloader::Script::underWay);
    if (!download.isBusy())
        startDetached(download.download());
    co_return;
}

// Paused, then tried again against a server that refuses it.
QCoro::Task<> downloadRefused(SceneContext c)
{
    auto& download = c.registry.get<ModelDownloadController>();
    download.pause();
    while (download.isBusy())
        co_await QCoro::sleepFor(20ms);
    demoDownloader(c).setScript(DemoModelDownloader::Script::refused);
    if (download.state() != ModelDownloadController::State::failed)
        co_await download.download();
}

// Downloaded, checked and loaded (or, with a model already in use, waiting for the restart).
QCoro::Task<> downloadDone(SceneContext c)
{
    auto& download = c.registry.get<ModelDownloadController>();
    demoDownloader(c).setScript(DemoModelDownloader::Script::succeeds);
    using State = ModelDownloadController::State;
    if (download.state() != State::loaded && download.state() != State::restartNeeded)
        co_await download.download();
}

} // namespace

// A screen adds its states here: one line per scene, with a function that prepares it.
std::vector<Scene> allScenes()
{
    const QString startupFailure = QStringLiteral("Failed to initialize database: file is not a database");
    return {
        {QStringLiteral("home-empty"), AppView::home, {}, {}, {}, true},
        {QStringLiteral("library-empty"), AppView::library, {}, {}, {}, true},
        {QStringLiteral("library-photos-empty"), AppView::library, showPhotosTab, {}, {}, true},
        {QStringLiteral("start-failure"), AppView::home, {}, {}, startupFailure, true},
        {QStringLiteral("home"), AppView::home, {}},
        {QStringLiteral("library"), AppView::library, {}},
        {QStringLiteral("library-photos"), AppView::library, showPhotosTab},
        {QStringLiteral("library-photos-search"), AppView::library, searchPhotosByName},
        {QStringLiteral("library-remove"), AppView::library, askToRemove},
        {QStringLiteral("search"), AppView::search, prepareCamera},
        {QStringLiteral("search-no-camera"), AppView::search, prepareNoCamera},
        {QStringLiteral("search-connecting"), AppView::search, prepareConnecting, waitForCamera},
        {QStringLiteral("search-crop"), AppView::search, prepareCrop},
        {QStringLiteral("search-searching"), AppView::search, prepareCrop, runSearch},
        {QStringLiteral("search-match"), AppView::search, prepareMatch},
        {QStringLiteral("search-detail"), AppView::search, prepareDetail},
        {QStringLiteral("search-no-match"), AppView::search, prepareNoMatch},
        {QStringLiteral("search-corners"), AppView::search, prepareCorners},
        {QStringLiteral("search-session"), AppView::search, prepareSession},
        {QStringLiteral("search-similar"), AppView::search, prepareSimilar},
        {QStringLiteral("search-undecided"), AppView::search, prepareUndecided},
        {QStringLiteral("search-error"), AppView::search, prepareSearchError},
        {QStringLiteral("health"), AppView::health, {}},
        {QStringLiteral("health-maintenance"), AppView::health, prepareHealthMaintenance},
        {QStringLiteral("settings"), AppView::settings, {}},
        {QStringLiteral("settings-storage"), AppView::settings, scrollToEnd},
        {QStringLiteral("drawer"), AppView::home, openDrawer},
        {QStringLiteral("library-disconnected"), AppView::library, unplugShoot},
        {QStringLiteral("home-disconnected"), AppView::home, unplugShoot},
        {QStringLiteral("health-disconnected"), AppView::health, unplugShoot},
        {QStringLiteral("search-offline"), AppView::search, prepareOffline},
        {QStringLiteral("search-offline-no-match"), AppView::search, prepareOfflineNoMatch},
        {QStringLiteral("library-reconnected"), AppView::library, replugShoot},
        {QStringLiteral("home-scanning"), AppView::home, scanLateArrivals},
        {QStringLiteral("library-scanning"), AppView::library, showPhotosTab},
        {QStringLiteral("home-paused"), AppView::home, pauseScan},
        // Last: a downloaded model is loaded and stays so.
        {QStringLiteral("home-download"), AppView::home, downloadUnderWay},
        {QStringLiteral("home-download-failed"), AppView::home, downloadRefused},
        {QStringLiteral("home-download-done"), AppView::home, downloadDone},
    };
}

} // namespace kavren::screenshots
