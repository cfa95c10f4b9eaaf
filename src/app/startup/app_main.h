#pragma once

#include "startup/setup_service_locator.h"

#include <QCoro/QCoroTask>

namespace kavren {

class ServiceLocator;

// Brings the process up: error hooks, the log file, the service wiring and the save-on-exit hook.
// Never raises; yields whether the wiring completed (a failure is logged and start-up goes on).
QCoro::Task<bool> appMain(ServiceLocator& registry, WiringOptions options = {});

} // namespace kavren
