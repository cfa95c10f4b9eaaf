#include "scene_renderer.h"

#include "application/navigation/navigation_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "presentation/root/kavren_app.h"
#include "presentation/root/startup_window.h"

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
// Enough for a screen to show work that has just started, well before that work ends.
constexpr auto kCaughtTime = 150ms;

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

SceneRenderer::SceneRenderer(ServiceLocator& registry, const DemoLibrary& library,
                             test::FakeCameraCaptureFacility& camera, SystemColorScheme& desktop, QDir output)
    : registry_(registry), library_(library), camera_(camera), desktop_(desktop), output_(std::move(output))
{
}

QCoro::Task<int> SceneRenderer::render(Scene scene)
{
    int failed = 0;
    for (const QSize size : kSizes) {
        for (const bool dark : {false, true}) {
            const bool shot = co_await shoot(scene, size, dark);
            if (!shot)
                ++failed;
        }
    }
    co_return failed;
}

QCoro::Task<int> SceneRenderer::renderStartupWindow()
{
    int failed = 0;
    for (const bool dark : {false, true}) {
        co_await applyTheme(dark);
        StartupWindow window;
        window.setProgress(QStringLiteral("Checking library folders"), 2, 5);
        window.show();
        co_await QCoro::sleepFor(kSettleTime);
        if (!save(window.grab().toImage(), output_.filePath(QStringLiteral("startup-%1.png").arg(dark ? "dark" : "light"))))
            ++failed;
    }
    co_return failed;
}

QCoro::Task<> SceneRenderer::applyTheme(bool dark)
{
    co_await registry_.get<SettingsController>().setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
}

bool SceneRenderer::save(const QImage& picture, const QString& file) const
{
    if (!picture.save(file, "PNG")) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

QCoro::Task<bool> SceneRenderer::shoot(const Scene& scene, QSize size, bool dark)
{
    const QString file = output_.filePath(
        QStringLiteral("%1-%2-%3.png").arg(scene.name).arg(size.width()).arg(dark ? "dark" : "light"));
    try {
        co_await applyTheme(dark);
        registry_.get<NavigationController>().navigateTo(scene.view);
        // A start-up that failed left no services to show.
        ServiceLocator failedStart;
        KavrenApp window(scene.startupFailure ? failedStart : registry_, desktop_, scene.startupFailure);
        window.resize(size);
        window.show();
        const SceneContext context{registry_, window, library_, camera_};
        if (scene.prepare)
            co_await scene.prepare(context);
        co_await QCoro::sleepFor(kSettleTime);
        if (!scene.during)
            co_return save(withDialogs(window), file);
        QCoro::Task<> work = scene.during(context);
        co_await QCoro::sleepFor(kCaughtTime);
        const bool saved = save(withDialogs(window), file);
        co_await std::move(work);
        co_return saved;
    } catch (...) {
        std::fprintf(stderr, "screenshots: %s: %s\n", qPrintable(file), qPrintable(errorText(std::current_exception())));
        co_return false;
    }
}

} // namespace kavren::screenshots
