#include "cli_arguments.h"
#include "cli_commands.h"

#include "core/di/service_locator.h"
#include "startup/app_main.h"
#include "core/utils/app_paths.h"

#include <QCoreApplication>
#include <QTimer>

using namespace kavren;
using namespace kavren::cli;

namespace {

QCoro::Task<int> runCommand(ServiceLocator& registry, CliArguments arguments)
{
    switch (arguments.command) {
    case Command::index: co_return co_await runIndex(registry, arguments.folders);
    case Command::search: co_return co_await runSearch(registry, arguments);
    case Command::status: co_return co_await runStatus(registry, arguments.json);
    case Command::reconcile: co_return co_await runReconcile(registry);
    case Command::purge: co_return co_await runPurge(registry);
    case Command::retry: co_return co_await runRetry(registry);
    case Command::help: break;
    }
    co_return success;
}

QCoro::Task<> run(CliArguments arguments)
{
    ServiceLocator& registry = sl();
    int status = failure;
    try {
        if (co_await appMain(registry)) {
            status = co_await runCommand(registry, std::move(arguments));
            co_await settleIndexer(registry, true);
        } else {
            printError(QStringLiteral("start-up failed; see the log at ") + AppPaths::logFilePath());
        }
    } catch (...) {
        status = failure; // the commands report their own failures; this only makes sure the tool ends
    }
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    const CliArguments arguments = parseArguments(app.arguments().mid(1));
    if (arguments.usageError) {
        printError(*arguments.usageError);
        std::fputs(usageText, stderr);
        return usage;
    }
    if (arguments.command == Command::help) {
        std::printf("%s\nData folder: %s\n", usageText, qPrintable(AppPaths::dataFolder()));
        return success;
    }
    QTimer::singleShot(0, &app, [&arguments] { run(arguments); });
    return app.exec();
}
