#include "scene.h"

#include "presentation/root/kavren_app.h"
#include "presentation/screens/main_shell/main_shell.h"

namespace kavren::screenshots {

namespace {

// The narrow layout's drawer, open over the dashboard (the wide layout has no drawer).
QCoro::Task<> openDrawer(SceneContext context)
{
    if (MainShell* shell = context.window.shell())
        shell->openDrawer();
    co_return;
}

} // namespace

// A screen adds its states here: one line per scene, with a function that prepares it.
std::vector<Scene> allScenes()
{
    return {
        {QStringLiteral("home"), AppView::home, {}},
        {QStringLiteral("library"), AppView::library, {}},
        {QStringLiteral("search"), AppView::search, {}},
        {QStringLiteral("health"), AppView::health, {}},
        {QStringLiteral("settings"), AppView::settings, {}},
        {QStringLiteral("drawer"), AppView::home, openDrawer},
    };
}

} // namespace kavren::screenshots
