#include "scene_renderer.h"

#include "application/navigation/navigation_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "presentation/root/kavren_app.h"

#include <QCoro/QCoroTimer>
#include <QImage>

#include <chrono>
#include <cstdio>

namespace kavren::screenshots {

namespace {

using namespace std::chrono_literals;

// Longer than the theme cross-fade and the navigation animations, and enough for thumbnails to load.
constexpr auto kSettleTime = 600ms;

constexpr QSize kSizes[] = {{1280, 720}, {420, 860}};

} // namespace

SceneRenderer::SceneRenderer(ServiceLocator& registry, const DemoLibrary& library, SystemColorScheme& desktop,
                             QDir output)
    : registry_(registry), library_(library), desktop_(desktop), output_(std::move(output))
{
}

QCoro::Task<int> SceneRenderer::render(Scene scene)
{
    int failed = 0;
    for (const QSize size : kSizes) {
        for (const bool dark : {false, true}) {
            if (!co_await shoot(scene, size, dark))
                ++failed;
        }
    }
    co_return failed;
}

QCoro::Task<bool> SceneRenderer::shoot(const Scene& scene, QSize size, bool dark)
{
    const QString file = output_.filePath(
        QStringLiteral("%1-%2-%3.png").arg(scene.name).arg(size.width()).arg(dark ? "dark" : "light"));
    try {
        co_await registry_.get<SettingsController>().setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        registry_.get<NavigationController>().navigateTo(scene.view);
        KavrenApp window(registry_, desktop_);
        window.resize(size);
        window.show();
        if (scene.prepare)
            co_await scene.prepare(SceneContext{registry_, window, library_});
        co_await QCoro::sleepFor(kSettleTime);
        if (!window.grab().toImage().save(file, "PNG"))
            throw Error(QStringLiteral("cannot write ") + file);
        std::printf("%s\n", qPrintable(file));
        co_return true;
    } catch (...) {
        std::fprintf(stderr, "screenshots: %s: %s\n", qPrintable(file), qPrintable(errorText(std::current_exception())));
        co_return false;
    }
}

} // namespace kavren::screenshots
