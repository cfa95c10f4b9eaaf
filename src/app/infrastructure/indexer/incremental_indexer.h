#pragma once

#include "domain/entities/file_watch_event.h"
#include "infrastructure/indexer/watch_event_applier.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace kavren {

class IDirectoryWatcherService;

// Applies the watcher's settled file events to the library while the program runs and
// republishes each event it applied. Every event is handled as it arrives, not queued behind the
// others, so handlings interleave at their waits. The index file is written for many changes at
// once, by its saver.
class IncrementalIndexer : public QObject {
    Q_OBJECT

public:
    IncrementalIndexer(IDirectoryWatcherService& watcher, IPhotoRepository& photoRepository,
                       LibraryIndexer& libraryIndexer, IVectorIndexService& vectorIndex, QObject* parent = nullptr);

    // Listens to the watcher's events; later calls do nothing.
    void start();

Q_SIGNALS:
    // The processed-events stream: every event applied without failure, in the order its handling
    // finished. Listeners get every later event, none is replayed.
    void processedEvents(const kavren::FileWatchEvent& event);

private:
    QCoro::Task<> _handleWatchEvent(FileWatchEvent event);

    IDirectoryWatcherService& _watcher;
    CoalescingIndexSaver _saver;
    // The photo store, the library indexer and the vector index, which the handlings work on.
    WatchEventApplier _applier;
    bool _isStarted = false;
};

} // namespace kavren
