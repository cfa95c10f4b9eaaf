#include "scene.h"

#include "application/library/library_controller.h"
#include "core/di/service_locator.h"
#include "infrastructure/indexer/library_indexer.h"
#include "presentation/root/kavren_app.h"
#include "presentation/screens/library/library_screen.h"
#include "support/test_images.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QTabBar>
#include <QTemporaryDir>

#include <chrono>

namespace kavren::screenshots {

namespace {

using namespace std::chrono_literals;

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

} // namespace

// A screen adds its states here: one line per scene, with a function that prepares it.
std::vector<Scene> allScenes()
{
    return {
        {QStringLiteral("home"), AppView::home, {}},
        {QStringLiteral("library"), AppView::library, {}},
        {QStringLiteral("library-photos"), AppView::library, showPhotosTab},
        {QStringLiteral("search"), AppView::search, {}},
        {QStringLiteral("health"), AppView::health, {}},
        {QStringLiteral("settings"), AppView::settings, {}},
        {QStringLiteral("home-scanning"), AppView::home, scanLateArrivals},
        {QStringLiteral("library-scanning"), AppView::library, showPhotosTab},
    };
}

} // namespace kavren::screenshots
