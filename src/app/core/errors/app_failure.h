#pragma once

#include "core/errors/error.h"

#include <QString>

#include <exception>
#include <optional>

namespace kavren {

// A failure raised by the stores and services. Only its kinds below are ever raised.
class AppFailure : public Error {
public:
    const QString& message() const noexcept { return message_; }
    const std::optional<QString>& code() const noexcept { return code_; }
    const std::exception_ptr& cause() const noexcept { return cause_; }
    const std::optional<QString>& stackTrace() const noexcept { return stackTrace_; }

protected:
    explicit AppFailure(QString message, std::exception_ptr cause = {},
                        std::optional<QString> stackTrace = {}, std::optional<QString> code = {});

private:
    QString message_;
    std::optional<QString> code_;
    std::exception_ptr cause_;
    std::optional<QString> stackTrace_;
};

#define KAVREN_FAILURE_KIND(Name)                                                                  \
    class Name : public AppFailure {                                                               \
    public:                                                                                        \
        explicit Name(QString message, std::exception_ptr cause = {},                              \
                      std::optional<QString> stackTrace = {}, std::optional<QString> code = {})    \
            : AppFailure(std::move(message), std::move(cause), std::move(stackTrace),              \
                         std::move(code)) {}                                                       \
    };

KAVREN_FAILURE_KIND(DatabaseFailure)
KAVREN_FAILURE_KIND(SettingsFailure)
KAVREN_FAILURE_KIND(ModelFailure)
KAVREN_FAILURE_KIND(StorageFailure)

#undef KAVREN_FAILURE_KIND

// The stack trace that travels with a caught error: our failures keep the one they were given.
std::optional<QString> stackTraceOf(const std::exception_ptr& error);

} // namespace kavren
