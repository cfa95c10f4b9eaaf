#pragma once

#include "startup/setup_service_locator.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavren {

class ServiceLocator;

// How start-up ended: true when the wiring completed, else false with what the user is told of the failure.
struct StartupOutcome {
    std::optional<QString> failure;
    explicit operator bool() const { return !failure; }
};

// Brings the process up: error hooks, the log file, the service wiring and the save-on-exit hook.
// Never raises: a wiring failure is logged and start-up goes on.
QCoro::Task<StartupOutcome> appMain(ServiceLocator& registry, WiringOptions options = {});

} // namespace kavren
