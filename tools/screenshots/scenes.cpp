#include "scene.h"

namespace kavren::screenshots {

// A screen adds its states here: one line per scene, with a function that prepares it.
std::vector<Scene> allScenes()
{
    return {
        {QStringLiteral("home"), AppView::home, {}},
        {QStringLiteral("library"), AppView::library, {}},
        {QStringLiteral("search"), AppView::search, {}},
        {QStringLiteral("health"), AppView::health, {}},
        {QStringLiteral("settings"), AppView::settings, {}},
    };
}

} // namespace kavren::screenshots
