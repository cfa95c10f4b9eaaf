#include "timed_services.h"

namespace kavren::bench {

QCoro::Task<std::optional<Photo>> TimedPhotoRepository::getPhotoById(qint64 id)
{
    Stopwatch watch(ns);
    co_return co_await SqlitePhotoRepository::getPhotoById(id);
}

QCoro::Task<Photo> TimedPhotoRepository::upsertDiscoveredPhoto(Photo photo)
{
    Stopwatch watch(ns);
    co_return co_await SqlitePhotoRepository::upsertDiscoveredPhoto(std::move(photo));
}

QCoro::Task<std::size_t> TimedPhotoRepository::upsertDiscoveredPhotos(std::vector<Photo> photos,
                                                                      std::function<bool()> stop)
{
    Stopwatch watch(ns);
    co_return co_await SqlitePhotoRepository::upsertDiscoveredPhotos(std::move(photos), std::move(stop));
}

QCoro::Task<std::vector<Photo>> TimedPhotoRepository::getPhotosToProcess(int limit)
{
    Stopwatch watch(ns);
    co_return co_await SqlitePhotoRepository::getPhotosToProcess(limit);
}

QCoro::Task<> TimedPhotoRepository::updatePhotoStatus(qint64 id, PhotoStatus status,
                                                      std::optional<QString> errorMessage)
{
    Stopwatch watch(ns);
    co_await SqlitePhotoRepository::updatePhotoStatus(id, status, std::move(errorMessage));
}

QCoro::Task<> TimedPhotoRepository::updatePhotoMetadataAndThumbnail(qint64 id, int width, int height,
                                                                    QString fileHash, QString thumbnailPath,
                                                                    std::optional<QString> embeddingKey)
{
    Stopwatch watch(ns);
    co_await SqlitePhotoRepository::updatePhotoMetadataAndThumbnail(id, width, height, std::move(fileHash),
                                                                    std::move(thumbnailPath), std::move(embeddingKey));
}

QCoro::Task<int> TimedPhotoRepository::resetProcessingPhotosToQueued()
{
    Stopwatch watch(ns);
    co_return co_await SqlitePhotoRepository::resetProcessingPhotosToQueued();
}

QCoro::Task<PhotoStats> TimedPhotoRepository::getPhotoStats()
{
    Stopwatch watch(ns);
    co_return co_await SqlitePhotoRepository::getPhotoStats();
}

QCoro::Task<std::vector<double>> TimedEmbeddingService::generateEmbeddingFromTensor(std::vector<float> tensor)
{
    Stopwatch watch(ns);
    co_return co_await OnnxEmbeddingService::generateEmbeddingFromTensor(std::move(tensor));
}

QCoro::Task<> TimedVectorIndex::add(qint64 photoId, std::vector<double> vector)
{
    Stopwatch watch(ns);
    co_await LocalVectorIndexService::add(photoId, std::move(vector));
}

QCoro::Task<> TimedVectorIndex::save()
{
    Stopwatch watch(ns);
    co_await LocalVectorIndexService::save();
}

} // namespace kavren::bench
