#pragma once

#include "domain/entities/file_watch_event.h"

#include <QObject>

namespace kavren {

// Applies the watcher's settled file events to the library while the program runs.
class IIncrementalIndexer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~IIncrementalIndexer() override = default;

    // Listens to the watcher's events; later calls do nothing.
    virtual void start() = 0;

Q_SIGNALS:
    // The processed-events stream: every event applied without failure, in the order its handling
    // finished. Listeners get every later event, none is replayed.
    void processedEvents(const kavren::FileWatchEvent& event);
};

} // namespace kavren
