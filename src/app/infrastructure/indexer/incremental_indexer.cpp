#include "infrastructure/indexer/incremental_indexer.h"

#include "core/errors/app_failure.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "domain/services/i_directory_watcher_service.h"

#include <QPointer>

namespace kavren {

namespace {
const QString tag = QStringLiteral("Incremental");
} // namespace

IncrementalIndexer::IncrementalIndexer(IDirectoryWatcherService& watcher, IPhotoRepository& photoRepository,
                                       LibraryIndexer& libraryIndexer, IVectorIndexService& vectorIndex,
                                       QObject* parent)
    : IIncrementalIndexer(parent), watcher_(watcher), saver_(vectorIndex),
      applier_(photoRepository, libraryIndexer, vectorIndex, saver_)
{
}

void IncrementalIndexer::start()
{
    if (isStarted_)
        return;
    isStarted_ = true;
    connect(&watcher_, &IDirectoryWatcherService::events, this,
            [this](const FileWatchEvent& event) { startDetached(handleWatchEvent(event)); });
    AppLogger::info(QStringLiteral("IncrementalIndexer listening to filesystem changes."), tag);
}

QCoro::Task<> IncrementalIndexer::handleWatchEvent(FileWatchEvent event)
{
    AppLogger::info(QStringLiteral("Incremental event received: %1 -> %2").arg(toString(event.type), event.path), tag);
    // A handling can wait for a whole indexing run and outlast this indexer: it works on its own
    // copy of the applier and republishes only while the indexer still exists.
    const QPointer<IncrementalIndexer> self(this);
    const WatchEventApplier applier = applier_;
    std::exception_ptr failure;
    try {
        co_await applier.apply(event);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::severe(QStringLiteral("Failed to process incremental event for %1").arg(event.path), failure,
                          stackTraceOf(failure), tag);
        co_return;
    }
    if (self)
        Q_EMIT self->processedEvents(event);
}

} // namespace kavren
