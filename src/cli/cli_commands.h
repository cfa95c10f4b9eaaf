#pragma once

#include "cli_arguments.h"

#include <QCoro/QCoroTask>

namespace kavren {
class ServiceLocator;
}

namespace kavren::cli {

enum ExitStatus { success = 0, usage = 1, failure = 2 };

// Each command runs against the wired services and prints its result; failures go to standard error.
QCoro::Task<int> runIndex(ServiceLocator& registry, QStringList folders);
QCoro::Task<int> runSearch(ServiceLocator& registry, CliArguments arguments);
QCoro::Task<int> runStatus(ServiceLocator& registry, bool json);
QCoro::Task<int> runReconcile(ServiceLocator& registry);
QCoro::Task<int> runPurge(ServiceLocator& registry);
QCoro::Task<int> runRetry(ServiceLocator& registry);
// These need no library: they work on the model file alone.
QCoro::Task<int> runModelCheck(QString modelFile);
QCoro::Task<int> runModelInstall(QString modelFile);
// `url` empty: the manifest's address.
QCoro::Task<int> runModelDownload(QString url);

// Lets the indexer's current run end: a run the command started is waited for, a run started by the
// wake-up at start-up is cancelled first so that no photo is left half processed.
QCoro::Task<> settleIndexer(ServiceLocator& registry, bool cancel);

void printError(const QString& message);

} // namespace kavren::cli
