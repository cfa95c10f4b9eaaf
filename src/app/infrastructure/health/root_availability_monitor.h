#pragma once

#include "domain/services/i_root_availability_monitor.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>
#include <unordered_map>

namespace kavren {

class ILibraryRepository;
class IndexHealthService;
class IPhotoRepository;
class LibraryIndexer;

// Notices library folders that go away (an unplugged drive, an unmounted share) or come back while
// the program runs, by testing every root's folder every few seconds: a handful of status calls.
// A folder that goes away has its photos set aside as unavailable; one that comes back has them
// restored to INDEXED as they were (no re-embedding), and its photos that failed meanwhile queued
// again.
class RootAvailabilityMonitor : public IRootAvailabilityMonitor {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultInterval{2000};

    RootAvailabilityMonitor(ILibraryRepository& libraries, IPhotoRepository& photos, IndexHealthService& health,
                            LibraryIndexer& indexer, std::chrono::milliseconds interval = defaultInterval,
                            QObject* parent = nullptr);

    // Records which folders are missing now (the start-up recovery has reconciled them already) and
    // starts the periodic checks.
    QCoro::Task<> start();
    // One check; completes when the changes it found have been applied. Does nothing while another
    // check runs.
    QCoro::Task<> check();

    bool isMissing(qint64 rootId) const override;
    int missingCount() const;

private:
    QCoro::Task<> applyChange(LibraryRoot root, bool present);

    ILibraryRepository& libraries_;
    IPhotoRepository& photos_;
    IndexHealthService& health_;
    LibraryIndexer& indexer_;
    QTimer timer_;
    // Whether each root's folder existed at the last check, by root id.
    std::unordered_map<qint64, bool> present_;
    bool checking_ = false;
};

} // namespace kavren
