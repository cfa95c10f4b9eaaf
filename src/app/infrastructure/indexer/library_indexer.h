#pragma once

#include "domain/entities/indexing_progress.h"
#include "domain/entities/library_root.h"
#include "infrastructure/indexer/discovery_pass.h"
#include "infrastructure/indexer/photo_pipeline.h"
#include "infrastructure/indexer/run_control.h"
#include "infrastructure/indexer/verification_copy_backfill.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace kavren {

class IEmbeddingService;
class ILibraryRepository;
class IPhotoRepository;
class IVectorIndexService;
class ThumbnailGenerator;

// Brings the library's folders into the photo table and the vector index: runs start, pause,
// resume and cancel, and while a run lasts the discovery pass merges the files of queued folders
// into the table as the processing loop hands the queued photos, batch by batch, to the photo
// pipeline, saving the index every so often. Lives on the event loop; pause and cancel are flags
// the parts read at fixed checkpoints.
class LibraryIndexer : public QObject {
    Q_OBJECT

public:
    LibraryIndexer(int batchSize, IEmbeddingService& embeddingService, ILibraryRepository& libraryRepository,
                   IPhotoRepository& photoRepository, ThumbnailGenerator& thumbnailGenerator,
                   IVectorIndexService& vectorIndex, QObject* parent = nullptr);

    // A full run over every enabled folder; joins the folders to the run already under way instead.
    // Completes when the run has finished.
    QCoro::Task<> startScanAndIndex(bool resumeOnly = false);
    // Queues one folder for discovery and makes sure a run is active.
    QCoro::Task<> enqueueRoot(LibraryRoot root);
    // Drops the folder from the discovery queue; a discovery already under way goes on.
    void cancelRoot(qint64 rootId);

    void pause();
    void resume();
    void cancel();

    // Processes the queued photos alone, when no run is active.
    QCoro::Task<> processPendingQueue();
    // Gives the indexed photos their missing verification copies, as a run of its own with its
    // progress; a run already active does it at its end, as does the first run that reaches its end.
    QCoro::Task<> makeMissingCopies();
    // Puts photos a crash left PROCESSING back in the queue.
    QCoro::Task<> recoverFromCrash();
    // Re-queues one FAILED photo and wakes the processing; false when nothing changed.
    QCoro::Task<bool> retrySinglePhoto(qint64 photoId);
    // Re-queues every FAILED photo and wakes the processing; gives the number re-queued.
    QCoro::Task<int> retryFailedPhotos();

    // How many photos are worked on at once; one more than the machine's cores unless set.
    void setConcurrency(int photos) { pipeline_.setConcurrency(photos); }
    // The memory the photos being decoded at once may hold together; a quarter of the machine's
    // memory unless set.
    void setMemoryBudget(qint64 bytes) { pipeline_.setMemoryBudget(bytes); }

    // The verification copies the photos' changes keep in step; none when none are made.
    std::optional<VerificationCopyStore> copies() const;

    bool isRunning() const { return isRunning_; }
    bool isPaused() const { return control_.paused; }

Q_SIGNALS:
    // The progress stream: every listener gets every later event, none is replayed.
    void progress(const kavren::IndexingProgress& progress);

protected:
    // Sends the counts and flags unless an unforced event went out less than 150 ms ago. Silent on failure.
    QCoro::Task<> emitCurrentProgress(std::optional<QString> currentFileName = std::nullopt, bool force = false);

private:
    QCoro::Task<> runProcessingPhase();
    // The copies missing, once per process; gives how many were made.
    QCoro::Task<int> makeMissingCopiesNow();
    // Folders that join a run making copies alone are discovered meanwhile; their photos are
    // processed once the copies are done.
    void wakeAfterCopies();
    // Saves the index when it is initialised; a failure is logged with failureMessage ("{error}"
    // filled in) when one is given. True when a save succeeded.
    QCoro::Task<bool> persistIndex(std::optional<QString> failureMessage);
    // The common end of both kinds of run.
    QCoro::Task<> finishRun(QString saveFailureMessage, QString finishedMessage);

    IPhotoRepository& photoRepository_;
    ThumbnailGenerator& thumbnailGenerator_;
    IEmbeddingService& embeddingService_;
    IVectorIndexService& vectorIndex_;
    // The progress stream is the progress signal above.
    bool isRunning_ = false;
    // Pause and cancel, read by both parts below.
    RunControl control_;
    DiscoveryPass discovery_;
    PhotoPipeline pipeline_;
    VerificationCopyBackfill copyBackfill_;
    // The first run of the process that reaches its end checks every indexed photo's copy; a
    // copy that goes missing later is made again when a search falls back to the original.
    bool copiesChecked_ = false;
    // The active run only makes copies: it processes no queue.
    bool copiesOnly_ = false;
    int batchSize_;
    QDateTime lastProgressEmit_;
    // processPendingQueue was called during a run after its last fetch may have looked at the
    // queue; the run's end wakes the processing again so that the photos queued meanwhile are not
    // left until the next start.
    bool wakeRequested_ = false;
};

} // namespace kavren
