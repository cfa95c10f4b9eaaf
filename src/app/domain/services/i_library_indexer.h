#pragma once

#include "domain/entities/indexing_progress.h"
#include "domain/entities/library_root.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace kavren {

// Brings the library's folders into the photo table and the vector index; what the controllers ask of
// it: runs, folders queued and dropped, pause and cancel, retries of failed photos.
class ILibraryIndexer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ILibraryIndexer() override = default;

    // A full run over every enabled folder; joins the folders to the run already under way instead.
    // Completes when the run has finished.
    virtual QCoro::Task<> startScanAndIndex() = 0;
    // Queues one folder for discovery and makes sure a run is active.
    virtual QCoro::Task<> enqueueRoot(LibraryRoot root) = 0;
    // Drops the folder from the discovery queue; a discovery already under way goes on.
    virtual void cancelRoot(qint64 rootId) = 0;

    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void cancel() = 0;

    // Re-queues one FAILED photo and wakes the processing; false when nothing changed.
    virtual QCoro::Task<bool> retrySinglePhoto(qint64 photoId) = 0;
    // Re-queues every FAILED photo and wakes the processing; gives the number re-queued.
    virtual QCoro::Task<int> retryFailedPhotos() = 0;

    virtual bool isRunning() const = 0;
    virtual bool isPaused() const = 0;

Q_SIGNALS:
    // The progress stream: every listener gets every later event, none is replayed.
    void progress(const kavren::IndexingProgress& progress);
};

} // namespace kavren
