#include "startup/application_entry.h"

#include "core/di/service_locator.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_theme.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "infrastructure/platform/desktop_color_scheme.h"
#include "presentation/root/kavren_app.h"
#include "presentation/root/startup_window.h"
#include "startup/app_main.h"
#include "startup/quit_on_close.h"

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace kavren {

namespace {

QCoro::Task<> run(QPointer<QWidget> window, std::function<void()> firstFrameReady)
{
    // Read before the first theme replaces the platform palette.
    auto* systemColorScheme = new DesktopColorScheme(window.data()); // owned by the window
    // A slow start-up (a large library to check) shows a small window meanwhile, in the default theme
    // until the settings are read.
    AppTheme::apply(AppTheme::darkTheme());
    const std::unique_ptr<StartupWindow> startup = std::make_unique<StartupWindow>();
    // Closed before start-up is over: the program ends at once. Work under way is dropped as by a
    // kill, which the next start's recovery repairs; nothing else is unsaved yet.
    QObject::connect(startup.get(), &StartupWindow::closedEarly, [] {
        AppLogger::info(QStringLiteral("Closed during start-up"), QStringLiteral("Main"));
        AppLogger::flush();
        std::_Exit(0);
    });
    startup->arm();
    WiringOptions options;
    options.progress = [window = QPointer<StartupWindow>(startup.get())](const QString& step, int done, int total) {
        if (window)
            window->setProgress(step, done, total);
    };
    const StartupOutcome outcome = co_await appMain(sl(), std::move(options));
    if (!window)
        co_return;
    auto* root = new KavrenApp(sl(), *systemColorScheme, outcome.failure, window.data());
    auto* layout = new QVBoxLayout(window.data());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    layout->activate();
    firstFrameReady();
    startup->finish();
}

} // namespace

void startApplication(QWidget& window, QStringList arguments, std::function<void()> firstFrameReady)
{
    Q_UNUSED(arguments);
    AppPaths::applyApplicationIdentity();
    new QuitOnClose(window); // owned by the window
    startDetached(run(QPointer<QWidget>(&window), std::move(firstFrameReady)));
}

} // namespace kavren
