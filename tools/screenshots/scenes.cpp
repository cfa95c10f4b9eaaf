#include "scene.h"

#include "application/search/search_controller.h"
#include "core/di/service_locator.h"
#include "demo_library.h"
#include "presentation/root/kavren_app.h"
#include "presentation/screens/search/photo_detail_dialog.h"
#include "presentation/screens/search/search_screen.h"
#include "support/photographed_print.h"
#include "support/test_images.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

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

} // namespace

// A screen adds its states here: one line per scene, with a function that prepares it.
std::vector<Scene> allScenes()
{
    return {
        {QStringLiteral("home"), AppView::home, {}},
        {QStringLiteral("library"), AppView::library, {}},
        {QStringLiteral("search"), AppView::search, prepareCamera},
        {QStringLiteral("search-crop"), AppView::search, prepareCrop},
        {QStringLiteral("search-match"), AppView::search, prepareMatch},
        {QStringLiteral("search-detail"), AppView::search, prepareDetail},
        {QStringLiteral("search-no-match"), AppView::search, prepareNoMatch},
        {QStringLiteral("health"), AppView::health, {}},
        {QStringLiteral("settings"), AppView::settings, {}},
    };
}

} // namespace kavren::screenshots
