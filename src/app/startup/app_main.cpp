#include "startup/app_main.h"

#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "core/errors/user_message.h"
#include "core/logging/app_logger.h"
#include "core/logging/toolkit_error.h"
#include "startup/lifecycle_listener.h"
#include "core/utils/app_paths.h"
#include "infrastructure/platform/local_time_zone.h"
#include "infrastructure/platform/process_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QtDebug>

#include <exception>

namespace kavren {

namespace {

QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminateHandler = nullptr;

// Qt's warnings are how it reports its own errors (painting, layouts, files, plugins).
void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        logToolkitError(message);
        if (type == QtFatalMsg)
            AppLogger::flush();
    }
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

// An exception that escapes an event handler ends the process; it is logged before it does.
void logUncaughtException()
{
    if (const auto error = std::current_exception()) {
        AppLogger::severe(QStringLiteral("Platform Uncaught Error: ") + errorText(error), error,
                          QStringLiteral("Platform"));
        AppLogger::flush();
    }
    if (previousTerminateHandler)
        previousTerminateHandler();
    std::abort();
}

std::optional<QString> prepareLogPath()
{
    const QString folder = AppPaths::logFolder();
    if (!QDir().mkpath(folder)) {
        qDebug().noquote() << QStringLiteral("Could not prepare log file path: cannot create %1").arg(folder);
        return std::nullopt;
    }
    return AppPaths::logFilePath();
}

} // namespace

QCoro::Task<StartupOutcome> appMain(ServiceLocator& registry, WiringOptions options)
{
    static const bool hooksInstalled = [] {
        pinLocalTimeZone();
        ProcessMemory::keepLargeBlocks();
        previousMessageHandler = qInstallMessageHandler(logQtMessage);
        previousTerminateHandler = std::set_terminate(logUncaughtException);
        return true;
    }();
    Q_UNUSED(hooksInstalled);

    co_await AppLogger::init(prepareLogPath());
    AppLogger::info(QStringLiteral("Starting Kavren v1.0.0"), QStringLiteral("Main"));

    StartupOutcome outcome;
    try {
        co_await setupServiceLocator(registry, std::move(options));
    } catch (...) {
        outcome.failure = userMessage(std::current_exception());
        AppLogger::severe(QStringLiteral("Fatal error during service locator setup"), std::current_exception(),
                          QStringLiteral("Main"));
    }
    new LifecycleListener(registry, QCoreApplication::instance()); // owned by the application
    co_return outcome;
}

} // namespace kavren
