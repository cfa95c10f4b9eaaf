#pragma once

#include "domain/entities/indexing_progress.h"
#include "domain/entities/library_root.h"
#include "domain/entities/photo.h"
#include "infrastructure/indexer/decode_memory_budget.h"
#include "infrastructure/indexer/photo_work.h"
#include "infrastructure/scanner/directory_scanner.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace kavren {

class IEmbeddingService;
class ILibraryRepository;
class IPhotoRepository;
class IVectorIndexService;
class ThumbnailGenerator;

// Brings the library's folders into the photo table and the vector index: a discovery worker merges
// the files of queued folders into the table while a processing loop hashes, thumbnails, embeds and
// records the queued photos batch by batch. Several photos of a batch are read and decoded at once,
// as many as the cores and as the memory budget allow (the model runs one at a time on its own
// thread, over every core), and their results are recorded in batch order.
// Lives on the event loop; pause and cancel are flags read at fixed checkpoints.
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
    // Puts photos a crash left PROCESSING back in the queue.
    QCoro::Task<> recoverFromCrash();
    // Re-queues one FAILED photo and wakes the processing; false when nothing changed.
    QCoro::Task<bool> retrySinglePhoto(qint64 photoId);
    // Re-queues every FAILED photo and wakes the processing; gives the number re-queued.
    QCoro::Task<int> retryFailedPhotos();

    // How many photos are worked on at once. Unless set, one more than the machine's cores: the
    // decoding threads are as many as the cores, and the extra photo keeps them all busy while the
    // oldest photo waits for the model or its turn to be recorded.
    void setConcurrency(int photos);
    // The memory the photos being decoded at once may hold together; a quarter of the machine's
    // memory unless set.
    void setMemoryBudget(qint64 bytes) { _decodeBudget.setBytes(bytes); }

    bool isRunning() const { return _isRunning; }
    bool isPaused() const { return _isPaused; }

Q_SIGNALS:
    // The progress stream: every listener gets every later event, none is replayed.
    void progress(const kavren::IndexingProgress& progress);

protected:
    // Sends the counts and flags unless an unforced event went out less than 150 ms ago. Silent on failure.
    QCoro::Task<> _emitCurrentProgress(std::optional<QString> currentFileName = std::nullopt, bool force = false);

private:
    QCoro::Task<> _enqueueEnabledRoots();
    bool _isQueued(const std::optional<qint64>& rootId) const;
    void _startDiscoveryWorker();
    QCoro::Task<> _runDiscoveryLoop();
    QCoro::Task<> _discoverRoot(LibraryRoot root);
    // Merges discovered files into the table, pausing and stopping between files as asked.
    QCoro::Task<> _mergeDiscovered(std::vector<Photo> photos);
    QCoro::Task<> _runProcessingPhase();
    QCoro::Task<> _processBatch(std::vector<Photo> batch);
    // Records the oldest count photos in flight once their work is done, in the order they started.
    QCoro::Task<> _recordOldest(std::deque<QCoro::Task<PhotoWork>>& inFlight, std::size_t count);
    // Marks the photo PROCESSING and hashes, thumbnails and embeds it; a failure is kept in the result.
    QCoro::Task<PhotoWork> _workOn(Photo photo);
    // Writes what the work gave to the table and the index, or marks the photo FAILED; raises only
    // when not even that status could be written.
    QCoro::Task<> _record(PhotoWork work);
    QCoro::Task<> _store(PhotoWork& work);
    // Whether the photo is still PROCESSING, that is, no watched change reached it meanwhile.
    QCoro::Task<bool> _isStillProcessing(qint64 photoId);
    // Marks a photo whose processing failed FAILED, unless (once it was PROCESSING) a watched
    // change reached it meanwhile.
    QCoro::Task<> _recordFailure(qint64 photoId, QString path, QString message, bool started);
    // Logs the error being handled.
    static void _logEmbeddingFailure(const QString& path);
    // Saves the index when it is initialised; a failure is logged with failureMessage ("{error}"
    // filled in) when one is given. True when a save succeeded.
    QCoro::Task<bool> _persistIndex(std::optional<QString> failureMessage);
    // The common end of both kinds of run.
    QCoro::Task<> _finishRun(QString saveFailureMessage, QString finishedMessage);

    ILibraryRepository& _libraryRepository;
    IPhotoRepository& _photoRepository;
    ThumbnailGenerator& _thumbnailGenerator;
    DirectoryScanner _scanner;
    IEmbeddingService& _embeddingService;
    IVectorIndexService& _vectorIndex;
    // The progress stream is the progress signal above.
    bool _isRunning = false;
    bool _isPaused = false;
    // Cleared only when a new run starts.
    bool _isCancelled = false;
    bool _isDiscovering = false;
    // A root id occurs at most once.
    std::deque<LibraryRoot> _discoveryQueue;
    // Kept so that the end of a full run can wait for the discovery it started.
    std::optional<QCoro::Task<>> _discoveryTask;
    int _concurrency;
    DecodeMemoryBudget _decodeBudget;
    int _batchSize;
    QDateTime _lastProgressEmit;
    // Photos whose processing has started and not finished; a photo is never processed twice at once.
    QSet<qint64> _inFlightIds;
    // processPendingQueue was called during a run after its last fetch may have looked at the
    // queue; the run's end wakes the processing again so that the photos queued meanwhile are not
    // left until the next start.
    bool _wakeRequested = false;
};

} // namespace kavren
