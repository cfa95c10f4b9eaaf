#include "startup/application_entry.h"

#include "core/di/service_locator.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "infrastructure/platform/desktop_color_scheme.h"
#include "presentation/root/kavren_app.h"
#include "startup/app_main.h"

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace kavren {

namespace {

QCoro::Task<> run(QPointer<QWidget> window, std::function<void()> firstFrameReady)
{
    // Read before the first theme replaces the platform palette.
    auto* systemColorScheme = new DesktopColorScheme(window.data()); // owned by the window
    const StartupOutcome outcome = co_await appMain(sl());
    if (!window)
        co_return;
    auto* root = new KavrenApp(sl(), *systemColorScheme, outcome.failure, window.data());
    auto* layout = new QVBoxLayout(window.data());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    layout->activate();
    firstFrameReady();
}

} // namespace

void startApplication(QWidget& window, QStringList arguments, std::function<void()> firstFrameReady)
{
    Q_UNUSED(arguments);
    AppPaths::applyApplicationIdentity();
    startDetached(run(QPointer<QWidget>(&window), std::move(firstFrameReady)));
}

} // namespace kavren
