#include "scene_renderer.h"

#include "application/navigation/navigation_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "presentation/root/kavren_app.h"

#include <QCoro/QCoroTimer>
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>

namespace kavren::screenshots {

namespace {

using namespace std::chrono_literals;

// Longer than the theme cross-fade and the navigation animations, and enough for thumbnails to load.
constexpr auto kSettleTime = 600ms;

constexpr QSize kSizes[] = {{1280, 720}, {420, 860}};

// The window with the dialogs open over it, each where it stands; a dialog is a window of its own and
// is not in the window's grab.
QImage withDialogs(QWidget& window)
{
    QImage shot = window.grab().toImage();
    QPainter painter(&shot);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (!dialog || !dialog->isVisible() || !dialog->parentWidget() || dialog->parentWidget()->window() != &window)
            continue;
        const QPoint at((window.width() - dialog->width()) / 2, (window.height() - dialog->height()) / 2);
        painter.fillRect(shot.rect(), AppTheme::current().scrim);
        painter.drawImage(at, dialog->grab().toImage());
    }
    return shot;
}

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
        if (!withDialogs(window).save(file, "PNG"))
            throw Error(QStringLiteral("cannot write ") + file);
        std::printf("%s\n", qPrintable(file));
        co_return true;
    } catch (...) {
        std::fprintf(stderr, "screenshots: %s: %s\n", qPrintable(file), qPrintable(errorText(std::current_exception())));
        co_return false;
    }
}

} // namespace kavren::screenshots
