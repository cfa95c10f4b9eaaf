// Stands in for the desktop program in fault trials: wires every service as the program does,
// folder watching included, creates the library controller as the window does at once (it keeps
// the watcher in step with the folders and their drives), prints "ready" once it runs (or "not
// ready"), and runs until it is killed or a line arrives on its standard input, when it quits the
// way the program quits.

#include "application/library/library_controller.h"
#include "core/di/service_locator.h"
#include "core/utils/app_paths.h"
#include "domain/services/i_directory_watcher_service.h"
#include "startup/app_main.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>

using namespace kavren;

namespace {

QCoro::Task<> start()
{
    ServiceLocator& registry = sl();
    const bool wired = static_cast<bool>(co_await appMain(registry));
    if (wired)
        registry.get<LibraryController>();
    const bool watching = wired && registry.get<IDirectoryWatcherService>().isWatching();
    std::puts(watching ? "ready" : "not ready");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    QTimer::singleShot(0, &app, [] { start(); });
    return app.exec();
}
