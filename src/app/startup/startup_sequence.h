#pragma once

#include "startup/setup_service_locator.h"

#include <QCoro/QCoroTask>

namespace kavren {

class ServiceLocator;
class StartupProgress;

// What start-up sets going over the wired services, in this order: the watched changes applied,
// recovery of the stored state and, as `work` asks, re-embedding after a model change, folder
// watching and the indexer woken for queued photos; then the checks for folders that come and go.
QCoro::Task<> runStartupSequence(ServiceLocator& registry, StartupWork work, StartupProgress& progress);

// What start-up would have set going for a model loaded while the program runs: the switch to its
// vectors and the indexer woken for the photos that waited for a model.
QCoro::Task<> startIndexingWithNewModel(ServiceLocator& registry);

} // namespace kavren
