#pragma once

#include "domain/entities/file_watch_event.h"
#include "domain/entities/library_root.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <vector>

namespace kavren {

// Watches the enabled library roots and publishes settled changes to their image files.
class IDirectoryWatcherService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~IDirectoryWatcherService() override = default;

    // Switches watching on and watches the enabled roots of the list.
    virtual QCoro::Task<> startWatching(std::vector<LibraryRoot> roots) = 0;
    // Makes the watched folders equal to the enabled roots of the list; with at least one, it
    // also switches watching on.
    virtual QCoro::Task<> updateRoots(std::vector<LibraryRoot> roots) = 0;
    // Switches watching off; events already settling are still published.
    virtual QCoro::Task<> stopWatching() = 0;
    virtual bool isWatching() const = 0;
    // The watched folders, in the order they were added.
    virtual QStringList activePaths() const = 0;
    // Whether the folder of that root is being watched now.
    virtual bool watchesRoot(qint64 rootId) const = 0;

Q_SIGNALS:
    // Settled events; listeners get every later event, nothing is replayed.
    void events(const kavren::FileWatchEvent& event);
};

} // namespace kavren
