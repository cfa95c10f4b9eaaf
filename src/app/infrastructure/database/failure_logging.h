#pragma once

#include "core/errors/app_failure.h"
#include "core/logging/app_logger.h"

#include <exception>

namespace kavren {

// Inside a catch block: logs the error being handled under the component's tag, then raises the
// component's failure with that error as cause and its stack trace.
template <typename Failure>
[[noreturn]] void logAndRaise(LogLevel level, const QString& logMessage, const QString& failureMessage,
                              const QString& tag)
{
    const std::exception_ptr error = std::current_exception();
    const std::optional<QString> stackTrace = stackTraceOf(error);
    if (level == LogLevel::severe)
        AppLogger::severe(logMessage, error, stackTrace, tag);
    else
        AppLogger::warning(logMessage, error, stackTrace, tag);
    throw Failure(failureMessage, error, stackTrace);
}

} // namespace kavren
