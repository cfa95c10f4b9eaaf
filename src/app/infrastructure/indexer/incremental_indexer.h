#pragma once

#include "domain/services/i_incremental_indexer.h"
#include "infrastructure/indexer/watch_event_applier.h"

#include <QCoro/QCoroTask>

namespace kavren {

class IDirectoryWatcherService;

// Applies the watcher's settled file events to the library while the program runs and
// republishes each event it applied. Every event is handled as it arrives, not queued behind the
// others, so handlings interleave at their waits. The index file is written for many changes at
// once, by its saver.
class IncrementalIndexer : public IIncrementalIndexer {
    Q_OBJECT

public:
    IncrementalIndexer(IDirectoryWatcherService& watcher, IPhotoRepository& photoRepository,
                       LibraryIndexer& libraryIndexer, IVectorIndexService& vectorIndex, QObject* parent = nullptr);

    void start() override;

private:
    QCoro::Task<> handleWatchEvent(FileWatchEvent event);

    IDirectoryWatcherService& watcher_;
    CoalescingIndexSaver saver_;
    // The photo store, the library indexer and the vector index, which the handlings work on.
    WatchEventApplier applier_;
    bool isStarted_ = false;
};

} // namespace kavren
