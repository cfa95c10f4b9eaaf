#pragma once

#include "domain/entities/library_root.h"
#include "domain/entities/photo.h"
#include "infrastructure/scanner/directory_scanner.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <optional>
#include <vector>

namespace kavren {

class ILibraryRepository;
class IPhotoRepository;
struct RunControl;

// Walks the queued library folders one after another and merges their files into the photo table
// as QUEUED, in groups, handing the event loop back between groups. Lives on the event loop.
class DiscoveryPass {
public:
    DiscoveryPass(ILibraryRepository& libraryRepository, IPhotoRepository& photoRepository, const RunControl& control);

    // Queues every enabled folder that is not queued yet.
    QCoro::Task<> enqueueEnabledRoots();
    // Queues the folder unless it is queued already.
    void enqueue(const LibraryRoot& root);
    // Drops the folder from the queue; a walk already under way goes on.
    void cancelRoot(qint64 rootId);
    void clearQueue() { queue_.clear(); }
    bool hasQueued() const { return !queue_.empty(); }
    // No folder waits and none is being walked.
    bool isDone() const { return !discovering_ && queue_.empty(); }

    // Starts walking the queued folders unless a walk is under way.
    void start();
    // Completes when the walks started so far have ended, and those started meanwhile too.
    QCoro::Task<> finish();

private:
    bool isQueued(const std::optional<qint64>& rootId) const;
    QCoro::Task<> run();
    QCoro::Task<> discoverRoot(LibraryRoot root);
    // Merges discovered files into the table, pausing and stopping between files as asked.
    QCoro::Task<> merge(std::vector<Photo> photos);

    ILibraryRepository& libraryRepository_;
    IPhotoRepository& photoRepository_;
    const RunControl& control_;
    DirectoryScanner scanner_;
    // A root id occurs at most once.
    std::deque<LibraryRoot> queue_;
    bool discovering_ = false;
    // Kept so that the end of a run can wait for the walk it started.
    std::optional<QCoro::Task<>> task_;
};

} // namespace kavren
