#include "core/logging/toolkit_error.h"

#include "core/logging/app_logger.h"

namespace kavren {

void logToolkitError(const QString& description, const std::exception_ptr& error)
{
    const QString message = QStringLiteral("Qt error: ") + description;
    if (error)
        AppLogger::severe(message, error, QStringLiteral("Qt"));
    else
        AppLogger::severe(message, QStringLiteral("Qt"));
}

} // namespace kavren
