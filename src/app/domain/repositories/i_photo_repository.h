#pragma once

#include "domain/entities/photo.h"
#include "domain/entities/photo_listing.h"
#include "domain/entities/photo_location.h"
#include "domain/entities/photo_stats.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kavren {

// The photos table. Paths are matched absolute, normalised and ignoring ASCII letter case.
class IPhotoRepository {
public:
    virtual ~IPhotoRepository() = default;

    virtual QCoro::Task<std::optional<Photo>> getPhotoById(qint64 id) = 0;
    virtual QCoro::Task<std::optional<Photo>> getPhotoByPath(QString path) = 0;
    // Inserts a new file as QUEUED, re-queues a known one, keeps an unchanged INDEXED one.
    virtual QCoro::Task<Photo> upsertDiscoveredPhoto(Photo photo) = 0;
    // Merges the files of one stretch of discovery as upsertDiscoveredPhoto does each, in order and
    // committed together, until all are merged or stop says so between two files; gives how many
    // were merged. Those merged before a failure stay merged.
    virtual QCoro::Task<std::size_t> upsertDiscoveredPhotos(std::vector<Photo> photos,
                                                            std::function<bool()> stop) = 0;
    virtual QCoro::Task<std::vector<Photo>> getPhotosToProcess(int limit) = 0;
    virtual QCoro::Task<> updatePhotoStatus(qint64 id, PhotoStatus status,
                                            std::optional<QString> errorMessage = std::nullopt) = 0;
    virtual QCoro::Task<> updatePhotoMetadataAndThumbnail(qint64 id, int width, int height, QString fileHash,
                                                          QString thumbnailPath,
                                                          std::optional<QString> embeddingKey = std::nullopt) = 0;
    virtual QCoro::Task<> updatePhotoPath(qint64 id, QString filePath, QString fileName, QString extension) = 0;
    virtual QCoro::Task<int> resetProcessingPhotosToQueued() = 0;
    virtual QCoro::Task<int> retryPhoto(qint64 id) = 0;
    virtual QCoro::Task<int> retryFailedPhotos() = 0;
    // The FAILED photos of one folder back to QUEUED, for instance once its drive is back.
    virtual QCoro::Task<int> retryFailedPhotosOfRoot(qint64 rootId) = 0;
    virtual QCoro::Task<int> purgeDeletedPhotos() = 0;
    // One page of the photos of that status that the listing keeps, in its order.
    virtual QCoro::Task<std::vector<Photo>> getPhotosPaginated(int limit, int offset, PhotoStatus status,
                                                               PhotoListing listing) = 0;
    // How many photos of that status have a name that contains the text (ASCII letters in any case).
    virtual QCoro::Task<int> countPhotosNamed(PhotoStatus status, QString nameContains) = 0;
    // Up to limit photos of that status, highest id first, with ids below belowId when one is given,
    // of one folder when rootId is given. A walk that goes on below the last id of each page sees
    // every photo once, whatever changes meanwhile, and costs the same per page however deep it is.
    virtual QCoro::Task<std::vector<PhotoLocation>> getPhotoLocations(PhotoStatus status,
                                                                      std::optional<qint64> belowId, int limit,
                                                                      std::optional<qint64> rootId) = 0;
    virtual QCoro::Task<PhotoStats> getPhotoStats() = 0;
    virtual QCoro::Task<std::vector<Photo>> getFailedPhotos(int limit = 50) = 0;
    virtual QCoro::Task<int> getQueuedPhotoCount() = 0;
    virtual QCoro::Task<std::vector<qint64>> getIndexedPhotoIds() = 0;
    virtual QCoro::Task<int> getPhotosWithoutEmbeddingCount() = 0;
    virtual QCoro::Task<std::optional<QDateTime>> getLastIndexedAt() = 0;
};

} // namespace kavren
