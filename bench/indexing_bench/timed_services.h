#pragma once

#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"

#include <QElapsedTimer>

namespace kavren::bench {

// Adds the wall time of its own life to a total.
class Stopwatch {
public:
    explicit Stopwatch(qint64& totalNs) : totalNs_(totalNs) { timer_.start(); }
    ~Stopwatch() { totalNs_ += timer_.nsecsElapsed(); }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    qint64& totalNs_;
    QElapsedTimer timer_;
};

// The photo store, timing every operation the indexer uses.
class TimedPhotoRepository : public SqlitePhotoRepository {
public:
    using SqlitePhotoRepository::SqlitePhotoRepository;
    qint64 ns = 0;

    QCoro::Task<std::optional<Photo>> getPhotoById(qint64 id) override;
    QCoro::Task<Photo> upsertDiscoveredPhoto(Photo photo) override;
    QCoro::Task<std::size_t> upsertDiscoveredPhotos(std::vector<Photo> photos, std::function<bool()> stop) override;
    QCoro::Task<std::vector<Photo>> getPhotosToProcess(int limit) override;
    QCoro::Task<> updatePhotoStatus(qint64 id, PhotoStatus status, std::optional<QString> errorMessage) override;
    QCoro::Task<> updatePhotoMetadataAndThumbnail(qint64 id, int width, int height, QString fileHash,
                                                  QString thumbnailPath, std::optional<QString> embeddingKey) override;
    QCoro::Task<int> resetProcessingPhotosToQueued() override;
    QCoro::Task<PhotoStats> getPhotoStats() override;
};

// The model, timing each inference.
class TimedEmbeddingService : public OnnxEmbeddingService {
public:
    qint64 ns = 0;
    QCoro::Task<std::vector<double>> generateEmbeddingFromTensor(std::vector<float> tensor) override;
};

// The vector index, timing additions and saves.
class TimedVectorIndex : public LocalVectorIndexService {
public:
    qint64 ns = 0;
    QCoro::Task<> add(qint64 photoId, std::vector<double> vector) override;
    QCoro::Task<> save() override;
};

} // namespace kavren::bench
