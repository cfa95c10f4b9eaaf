#include "cli_commands.h"

#include "core/di/service_locator.h"
#include "infrastructure/indexer/library_indexer.h"

#include <QCoro/QCoroTimer>

#include <cstdio>

namespace kavren::cli {

using namespace std::chrono_literals;

void printError(const QString& message)
{
    std::fprintf(stderr, "kavren-cli: %s\n", qPrintable(message));
}

QCoro::Task<> settleIndexer(ServiceLocator& registry, bool cancel)
{
    auto& indexer = registry.get<LibraryIndexer>();
    if (cancel && indexer.isRunning())
        indexer.cancel();
    while (indexer.isRunning())
        co_await QCoro::sleepFor(50ms);
}

} // namespace kavren::cli
