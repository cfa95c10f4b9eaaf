#pragma once

#include "domain/entities/photo.h"
#include "infrastructure/indexer/decode_memory_budget.h"
#include "infrastructure/indexer/photo_work.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <deque>
#include <vector>

namespace kavren {

class IEmbeddingService;
class IPhotoRepository;
class IVectorIndexService;
class ThumbnailGenerator;
struct RunControl;

// Hashes, thumbnails and embeds the photos of a batch and records them: the row gets its metadata
// and the index its vector, or the photo ends FAILED. Several photos are read and decoded at once,
// as many as the concurrency and the memory budget allow (the model runs one at a time on its own
// thread, over every core), and their results are recorded in batch order. Lives on the event loop.
class PhotoPipeline {
public:
    PhotoPipeline(IEmbeddingService& embeddingService, IPhotoRepository& photoRepository,
                  ThumbnailGenerator& thumbnailGenerator, IVectorIndexService& vectorIndex, const RunControl& control);

    // Works on the batch until it is done or the run is cancelled; nothing is left PROCESSING
    // while the run is paused.
    QCoro::Task<> processBatch(std::vector<Photo> batch);

    // How many photos are worked on at once (at least one). Unless set, one more than the
    // machine's cores: the decoding threads are as many as the cores, and the extra photo keeps
    // them all busy while the oldest photo waits for the model or its turn to be recorded.
    void setConcurrency(int photos);
    int concurrency() const { return concurrency_; }
    void setMemoryBudget(qint64 bytes) { decodeBudget_.setBytes(bytes); }

private:
    // Records the oldest count photos in flight once their work is done, in the order they started.
    QCoro::Task<> recordOldest(std::deque<QCoro::Task<PhotoWork>>& inFlight, std::size_t count);
    // Marks the photo PROCESSING and hashes, thumbnails and embeds it; a failure is kept in the result.
    QCoro::Task<PhotoWork> workOn(Photo photo);
    // Writes what the work gave to the table and the index, or marks the photo FAILED; raises only
    // when not even that status could be written.
    QCoro::Task<> record(PhotoWork work);
    QCoro::Task<> store(PhotoWork& work);
    // Whether the photo is still PROCESSING, that is, no watched change reached it meanwhile.
    QCoro::Task<bool> isStillProcessing(qint64 photoId);
    // Marks a photo whose processing failed FAILED, unless (once it was PROCESSING) a watched
    // change reached it meanwhile.
    QCoro::Task<> recordFailure(qint64 photoId, QString path, QString message, bool started);
    // Logs the error being handled.
    static void logEmbeddingFailure(const QString& path);

    IEmbeddingService& embeddingService_;
    IPhotoRepository& photoRepository_;
    ThumbnailGenerator& thumbnailGenerator_;
    IVectorIndexService& vectorIndex_;
    const RunControl& control_;
    int concurrency_;
    DecodeMemoryBudget decodeBudget_;
    // Photos whose processing has started and not finished; a photo is never processed twice at once.
    QSet<qint64> inFlightIds_;
};

} // namespace kavren
