#include "core/errors/app_failure.h"

namespace kavren {

namespace {
QString failureText(const QString& message, const std::exception_ptr& cause,
                    const std::optional<QString>& code)
{
    const QString causePart = cause ? QStringLiteral("(cause: %1)").arg(errorText(cause)) : QString();
    return QStringLiteral("AppFailure(%1): %2 %3")
        .arg(code.value_or(QStringLiteral("null")), message, causePart);
}
} // namespace

AppFailure::AppFailure(QString message, std::exception_ptr cause,
                       std::optional<QString> stackTrace, std::optional<QString> code)
    : Error(failureText(message, cause, code)),
      message_(std::move(message)),
      code_(std::move(code)),
      cause_(std::move(cause)),
      stackTrace_(std::move(stackTrace))
{
}

std::optional<QString> stackTraceOf(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const AppFailure& failure) {
        return failure.stackTrace();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace kavren
