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
    case Command::modelCheck:
    case Command::modelInstall:
    case Command::modelDownload:
    case Command::help: break;
    }
    co_return success;
}

// What start-up sets going for a command: a command that only reports changes nothing, and only the
// commands that index get the indexer woken and the folders watched.
StartupWork startupWorkFor(Command command)
{
    switch (command) {
    case Command::index:
    case Command::retry: return StartupWork::all;
    case Command::status: return StartupWork::none;
    default: return StartupWork::modelSwitchOnly;
    }
}

// The model commands work on a file alone and never open the library.
QCoro::Task<int> runModelCommand(CliArguments arguments)
{
    if (arguments.command == Command::modelCheck)
        co_return co_await runModelCheck(arguments.modelFile);
    if (arguments.command == Command::modelDownload)
        co_return co_await runModelDownload(arguments.downloadUrl);
    co_return co_await runModelInstall(arguments.modelFile);
}

QCoro::Task<> run(CliArguments arguments)
{
    ServiceLocator& registry = sl();
    int status = failure;
    WiringOptions options;
    options.work = startupWorkFor(arguments.command);
    try {
        if (arguments.command == Command::modelCheck || arguments.command == Command::modelInstall ||
            arguments.command == Command::modelDownload) {
            status = co_await runModelCommand(std::move(arguments));
        } else {
            const StartupOutcome outcome = co_await appMain(registry, options);
            if (outcome) {
                status = co_await runCommand(registry, std::move(arguments));
                co_await settleIndexer(registry, true);
            } else {
                printError(QStringLiteral("start-up failed; see the log at ") + AppPaths::logFilePath());
            }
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
