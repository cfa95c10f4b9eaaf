#pragma once

#include "domain/repositories/i_photo_repository.h"
#include "infrastructure/repositories/discovered_photo_writer.h"

namespace kavren {

class AppDatabase;

// The photos table on the app's SQLite connection.
class SqlitePhotoRepository : public IPhotoRepository {
public:
    explicit SqlitePhotoRepository(AppDatabase& database);

    QCoro::Task<std::optional<Photo>> getPhotoById(qint64 id) override;
    QCoro::Task<std::optional<Photo>> getPhotoByPath(QString path) override;
    QCoro::Task<Photo> upsertDiscoveredPhoto(Photo photo) override;
    QCoro::Task<std::size_t> upsertDiscoveredPhotos(std::vector<Photo> photos, std::function<bool()> stop) override;
    QCoro::Task<std::vector<Photo>> getPhotosToProcess(int limit) override;
    QCoro::Task<> updatePhotoStatus(qint64 id, PhotoStatus status, std::optional<QString> errorMessage = std::nullopt) override;
    QCoro::Task<> updatePhotoMetadataAndThumbnail(qint64 id, int width, int height, QString fileHash,
                                                  QString thumbnailPath,
                                                  std::optional<QString> embeddingKey = std::nullopt) override;
    QCoro::Task<> updatePhotoPath(qint64 id, QString filePath, QString fileName, QString extension) override;
    QCoro::Task<int> resetProcessingPhotosToQueued() override;
    QCoro::Task<int> retryPhoto(qint64 id) override;
    QCoro::Task<int> retryFailedPhotos() override;
    QCoro::Task<int> retryFailedPhotosOfRoot(qint64 rootId) override;
    QCoro::Task<int> purgeDeletedPhotos() override;
    QCoro::Task<std::vector<Photo>> getPhotosPaginated(int limit, int offset, PhotoStatus status,
                                                       PhotoListing listing) override;
    QCoro::Task<int> countPhotosNamed(PhotoStatus status, QString nameContains) override;
    QCoro::Task<std::vector<PhotoLocation>> getPhotoLocations(PhotoStatus status, std::optional<qint64> belowId,
                                                              int limit, std::optional<qint64> rootId) override;
    QCoro::Task<PhotoStats> getPhotoStats() override;
    QCoro::Task<std::vector<Photo>> getFailedPhotos(int limit = 50) override;
    QCoro::Task<int> getQueuedPhotoCount() override;
    QCoro::Task<std::vector<qint64>> getIndexedPhotoIds() override;
    QCoro::Task<int> getPhotosWithoutEmbeddingCount() override;
    QCoro::Task<std::optional<QDateTime>> getLastIndexedAt() override;

    // Absolute, with "." and ".." resolved, repeated separators removed and native separators.
    static QString normalisePath(const QString& path);

private:
    // FAILED photos back to QUEUED, of one folder or of all.
    int retryFailed(std::optional<qint64> rootId);
    // getPhotoByPath without the coroutine, so the upsert can run it inside its savepoint.
    std::optional<Photo> findByPath(const QString& path);

    AppDatabase& database_;
    DiscoveredPhotoWriter discoveryWriter_;
};

} // namespace kavren
