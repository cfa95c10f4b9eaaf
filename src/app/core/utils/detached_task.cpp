#include "core/utils/detached_task.h"

#include "core/errors/error.h"
#include "core/logging/app_logger.h"

namespace kavren {

namespace {
QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        const auto error = std::current_exception();
        AppLogger::severe(QStringLiteral("Platform Uncaught Error: ") + errorText(error), error,
                          QStringLiteral("Platform"));
    }
}
} // namespace

void startDetached(QCoro::Task<> task)
{
    // A QCoro task keeps running after its handle is dropped and frees itself when done.
    guarded(std::move(task));
}

} // namespace kavren
