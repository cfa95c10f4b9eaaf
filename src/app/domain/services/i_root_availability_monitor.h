#pragma once

#include "domain/entities/library_root.h"

#include <QObject>

namespace kavren {

// Notices library folders that go away (an unplugged drive, an unmounted share) or come back while
// the program runs.
class IRootAvailabilityMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~IRootAvailabilityMonitor() override = default;

    virtual bool isMissing(qint64 rootId) const = 0;

Q_SIGNALS:
    void rootDisconnected(const kavren::LibraryRoot& root, int unavailablePhotos);
    void rootReconnected(const kavren::LibraryRoot& root, int restoredPhotos);
    // After every check, changed or not: a folder that went and came back between two checks has
    // lost its watch all the same.
    void checked();
};

} // namespace kavren
