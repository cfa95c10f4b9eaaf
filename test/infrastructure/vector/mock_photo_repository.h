#pragma once

#include "domain/repositories/i_photo_repository.h"

#include <gmock/gmock.h>

namespace kavren::test {

class MockPhotoRepository : public IPhotoRepository {
public:
    MOCK_METHOD(QCoro::Task<std::optional<Photo>>, getPhotoById, (qint64), (override));
    MOCK_METHOD(QCoro::Task<std::optional<Photo>>, getPhotoByPath, (QString), (override));
    MOCK_METHOD(QCoro::Task<Photo>, upsertDiscoveredPhoto, (Photo), (override));
    MOCK_METHOD(QCoro::Task<std::size_t>, upsertDiscoveredPhotos, (std::vector<Photo>, std::function<bool()>),
                (override));
    MOCK_METHOD(QCoro::Task<std::vector<Photo>>, getPhotosToProcess, (int), (override));
    MOCK_METHOD(QCoro::Task<>, updatePhotoStatus, (qint64, PhotoStatus, std::optional<QString>), (override));
    MOCK_METHOD(QCoro::Task<>, updatePhotoMetadataAndThumbnail,
                (qint64, int, int, QString, QString, std::optional<QString>), (override));
    MOCK_METHOD(QCoro::Task<>, updatePhotoPath, (qint64, QString, QString, QString), (override));
    MOCK_METHOD(QCoro::Task<int>, resetProcessingPhotosToQueued, (), (override));
    MOCK_METHOD(QCoro::Task<int>, retryPhoto, (qint64), (override));
    MOCK_METHOD(QCoro::Task<int>, retryFailedPhotos, (), (override));
    MOCK_METHOD(QCoro::Task<int>, retryFailedPhotosOfRoot, (qint64), (override));
    MOCK_METHOD(QCoro::Task<int>, purgeDeletedPhotos, (), (override));
    MOCK_METHOD(QCoro::Task<std::vector<Photo>>, getPhotosPaginated, (int, int, PhotoStatus, PhotoListing), (override));
    MOCK_METHOD(QCoro::Task<int>, countPhotosNamed, (PhotoStatus, QString), (override));
    MOCK_METHOD(QCoro::Task<std::vector<PhotoLocation>>, getPhotoLocations,
                (PhotoStatus, std::optional<qint64>, int, std::optional<qint64>),
                (override));
    MOCK_METHOD(QCoro::Task<PhotoStats>, getPhotoStats, (), (override));
    MOCK_METHOD(QCoro::Task<std::vector<Photo>>, getFailedPhotos, (int), (override));
    MOCK_METHOD(QCoro::Task<int>, getQueuedPhotoCount, (), (override));
    MOCK_METHOD(QCoro::Task<std::vector<qint64>>, getIndexedPhotoIds, (), (override));
    MOCK_METHOD(QCoro::Task<int>, getPhotosWithoutEmbeddingCount, (), (override));
    MOCK_METHOD(QCoro::Task<std::optional<QDateTime>>, getLastIndexedAt, (), (override));
};

} // namespace kavren::test
