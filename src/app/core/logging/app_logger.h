#pragma once

#include "core/logging/log_record.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace kavren {

// The one logging front of the program. Records go synchronously to every listener of the
// record stream; once init was given a path, one of those listeners writes them to the log file.
class AppLogger {
public:
    using Listener = std::function<void(const LogRecord&)>;

    // Effective on the first call only. Without a path the log goes nowhere.
    static QCoro::Task<> init(std::optional<QString> logFilePath);

    static void info(const QString& message, const QString& tag = QStringLiteral("App"));
    static void warning(const QString& message, const QString& tag);
    static void warning(const QString& message, const std::exception_ptr& error, const QString& tag);
    static void warning(const QString& message, const std::exception_ptr& error,
                        const std::optional<QString>& stackTrace, const QString& tag);
    static void severe(const QString& message, const QString& tag);
    static void severe(const QString& message, const std::exception_ptr& error, const QString& tag);
    static void severe(const QString& message, const std::exception_ptr& error,
                       const std::optional<QString>& stackTrace, const QString& tag);

    // The record stream; listeners get every later record. Returns a handle for unsubscribe.
    static int subscribe(Listener listener);
    static void unsubscribe(int handle);

    // Waits until every line logged so far is in the log file (used before the process exits).
    static void flush();
};

} // namespace kavren
