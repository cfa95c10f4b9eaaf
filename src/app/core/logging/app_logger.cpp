#include "core/logging/app_logger.h"

#include "core/errors/app_failure.h"
#include "core/logging/file_log_writer.h"

#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

namespace kavren {

namespace {

struct LoggerState {
    std::recursive_mutex mutex; // a listener may log again
    std::map<int, AppLogger::Listener> listeners;
    int nextHandle = 1;
    bool initialised = false;
    std::unique_ptr<FileLogWriter> writer;
};

LoggerState& state()
{
    // Lives until the process ends, so records made during static destruction stay safe.
    static auto* instance = new LoggerState;
    return *instance;
}

void log(LogLevel level, const QString& message, const std::exception_ptr& error,
         std::optional<QString> stackTrace, const QString& tag)
{
    LogRecord record{std::chrono::system_clock::now(), level, tag, message, std::nullopt, std::move(stackTrace)};
    if (error) {
        record.error = errorText(error);
        if (!record.stackTrace)
            record.stackTrace = stackTraceOf(error);
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const auto listeners = s.listeners; // a listener may unsubscribe while we deliver
    for (const auto& [handle, listener] : listeners)
        listener(record);
}

} // namespace

QCoro::Task<> AppLogger::init(std::optional<QString> logFilePath)
{
    auto& s = state();
    if (s.initialised)
        co_return;
    s.initialised = true; // a second init while this one awaits must not start over
    if (logFilePath) {
        s.writer = std::make_unique<FileLogWriter>(*logFilePath);
        co_await s.writer->init();
    }
    subscribe([](const LogRecord& record) {
        if (auto* writer = state().writer.get()) {
            for (const QString& line : formatRecordLines(record))
                writer->writeLine(line);
        }
    });
    info(QStringLiteral("AppLogger initialized. Outputting to console and %1")
             .arg(logFilePath.value_or(QStringLiteral("memory"))));
}

void AppLogger::info(const QString& message, const QString& tag)
{
    log(LogLevel::info, message, nullptr, std::nullopt, tag);
}

void AppLogger::warning(const QString& message, const QString& tag)
{
    log(LogLevel::warning, message, nullptr, std::nullopt, tag);
}

void AppLogger::warning(const QString& message, const std::exception_ptr& error, const QString& tag)
{
    log(LogLevel::warning, message, error, std::nullopt, tag);
}

void AppLogger::warning(const QString& message, const std::exception_ptr& error,
                        const std::optional<QString>& stackTrace, const QString& tag)
{
    log(LogLevel::warning, message, error, stackTrace, tag);
}

void AppLogger::severe(const QString& message, const QString& tag)
{
    log(LogLevel::severe, message, nullptr, std::nullopt, tag);
}

void AppLogger::severe(const QString& message, const std::exception_ptr& error, const QString& tag)
{
    log(LogLevel::severe, message, error, std::nullopt, tag);
}

void AppLogger::severe(const QString& message, const std::exception_ptr& error,
                       const std::optional<QString>& stackTrace, const QString& tag)
{
    log(LogLevel::severe, message, error, stackTrace, tag);
}

int AppLogger::subscribe(Listener listener)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const int handle = s.nextHandle++;
    s.listeners.emplace(handle, std::move(listener));
    return handle;
}

void AppLogger::unsubscribe(int handle)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(handle);
}

void AppLogger::flush()
{
    if (auto* writer = state().writer.get())
        writer->flush();
}

} // namespace kavren
