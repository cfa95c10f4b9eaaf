#pragma once

#include "core/errors/exceptions.h"
#include "core/utils/app_paths.h"
#include "domain/entities/image_file_types.h"
#include "domain/services/i_embedding_service.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/indexer/library_indexer.h"
#include "infrastructure/indexer/run_control.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "support/temp_database.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kavren {

// Statuses by name in test failures.
inline void PrintTo(PhotoStatus status, std::ostream* os) { *os << toDbString(status).toStdString(); }

} // namespace kavren

namespace kavren::test {

using namespace std::chrono_literals;

// Holds the coroutines that reach it while it is closed.
class Gate {
public:
    bool closed = false;
    int waiting = 0;

    QCoro::Task<> pass()
    {
        ++waiting;
        while (closed)
            co_await QCoro::sleepFor(5ms);
        --waiting;
    }
};

// The photo store, counting what the indexer asks of it and letting a test act at given points.
class RecordingPhotoRepository : public SqlitePhotoRepository {
public:
    using SqlitePhotoRepository::SqlitePhotoRepository;

    std::vector<int> batchSizes; // every batch handed out that was not empty
    int upserts = 0;
    int completed = 0; // photos given their metadata (marked INDEXED)
    std::function<void()> afterUpsert;
    std::function<void()> afterCompleted;
    std::function<void(qint64, PhotoStatus)> afterStatus;
    Gate upsertGate;
    Gate statusGate;
    std::function<bool(const Photo&)> upsertFails = [](const Photo&) { return false; };
    bool statsFail = false;
    bool statusFails = false;

    QCoro::Task<Photo> upsertDiscoveredPhoto(Photo photo) override
    {
        co_await upsertGate.pass();
        if (upsertFails(photo))
            throw GeneralException(QStringLiteral("Failed to upsert photo"));
        Photo stored = co_await SqlitePhotoRepository::upsertDiscoveredPhoto(std::move(photo));
        ++upserts;
        if (afterUpsert)
            afterUpsert();
        co_return stored;
    }

    // Hands the store one file at a time, so that the hooks above see every file of a discovery.
    QCoro::Task<std::size_t> upsertDiscoveredPhotos(std::vector<Photo> photos, std::function<bool()> stop) override
    {
        std::size_t merged = 0;
        for (Photo& photo : photos) {
            if (merged > 0 && stop())
                break;
            co_await upsertGate.pass();
            if (upsertFails(photo))
                throw GeneralException(QStringLiteral("Failed to upsert photo"));
            std::vector<Photo> one;
            one.push_back(std::move(photo));
            merged += co_await SqlitePhotoRepository::upsertDiscoveredPhotos(std::move(one), stop);
            ++upserts;
            if (afterUpsert)
                afterUpsert();
        }
        co_return merged;
    }

    QCoro::Task<> updatePhotoStatus(qint64 id, PhotoStatus status,
                                    std::optional<QString> errorMessage = std::nullopt) override
    {
        co_await statusGate.pass();
        if (statusFails)
            throw GeneralException(QStringLiteral("Failed to update photo status"));
        co_await SqlitePhotoRepository::updatePhotoStatus(id, status, std::move(errorMessage));
        if (afterStatus)
            afterStatus(id, status);
    }

    QCoro::Task<std::vector<Photo>> getPhotosToProcess(int limit) override
    {
        std::vector<Photo> batch = co_await SqlitePhotoRepository::getPhotosToProcess(limit);
        if (!batch.empty())
            batchSizes.push_back(static_cast<int>(batch.size()));
        co_return batch;
    }

    QCoro::Task<> updatePhotoMetadataAndThumbnail(qint64 id, int width, int height, QString fileHash,
                                                  QString thumbnailPath,
                                                  std::optional<QString> embeddingKey) override
    {
        co_await SqlitePhotoRepository::updatePhotoMetadataAndThumbnail(id, width, height, std::move(fileHash),
                                                                        std::move(thumbnailPath),
                                                                        std::move(embeddingKey));
        ++completed;
        if (afterCompleted)
            afterCompleted();
    }

    QCoro::Task<PhotoStats> getPhotoStats() override
    {
        if (statsFail)
            throw GeneralException(QStringLiteral("Failed to get photo stats"));
        co_return co_await SqlitePhotoRepository::getPhotoStats();
    }
};

// The vector index, noting how many photos were complete at each save.
class RecordingVectorIndex : public LocalVectorIndexService {
public:
    std::function<int()> completedPhotos = [] { return 0; };
    std::vector<int> savesAt;
    bool saveFails = false;
    Gate saveGate;

    QCoro::Task<> save() override
    {
        co_await saveGate.pass();
        savesAt.push_back(completedPhotos());
        if (saveFails)
            throw GeneralException(QStringLiteral("Disk full"));
        co_await LocalVectorIndexService::save();
    }
};

// A model that is loaded but fails every inference.
class FailingEmbeddingService : public IEmbeddingService {
public:
    QCoro::Task<> initialize(std::optional<QString>, std::optional<QByteArray>) override { co_return; }
    bool isModelLoaded() const override { return true; }
    QCoro::Task<std::vector<double>> generateEmbeddingFromFile(QString) override { throw failure(); }
    QCoro::Task<std::vector<double>> generateEmbeddingFromTensor(std::vector<float>) override { throw failure(); }
    bool isStale(std::optional<QString>, std::optional<QString>) const override { return false; }
    QString modelName() const override { return QStringLiteral("failing"); }
    QString modelVersion() const override { return QStringLiteral("0"); }
    int embeddingDimension() const override { return 512; }

private:
    static GeneralException failure() { return GeneralException(QStringLiteral("Inference failed")); }
};

enum class Model { none, test, failing };

// An indexer on real stores in a temporary data folder, with the real thumbnail generator and vector
// index, and an archive folder for the images a test makes.
class IndexerHarness {
public:
    explicit IndexerHarness(int batchSize = 50, Model model = Model::test)
    {
        if (model == Model::failing) {
            embedding = std::make_unique<FailingEmbeddingService>();
        } else {
            auto onnx = std::make_unique<OnnxEmbeddingService>();
            if (model == Model::test)
                test::waitFor(onnx->initialize(QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"),
                                                std::nullopt));
            embedding = std::move(onnx);
        }
        test::waitFor(index.initialize(AppPaths::vectorIndexPath()));
        thumbnails.setCopyFolder(AppPaths::verificationCopyFolder());
        index.completedPhotos = [this] { return photos.completed; };
        indexer = std::make_unique<LibraryIndexer>(batchSize, *embedding, libraries, photos, thumbnails, index);
        // One photo at a time unless a test asks for more, so that checkpoints fall on known photos.
        indexer->setConcurrency(1);
    }

    TempDatabase database;
    SqliteLibraryRepository libraries{database.database()};
    RecordingPhotoRepository photos{database.database()};
    ThumbnailGenerator thumbnails{AppPaths::thumbnailFolder(), PreprocessConfig{}};
    VerificationCopyStore copies{AppPaths::verificationCopyFolder()};
    std::unique_ptr<IEmbeddingService> embedding;
    RecordingVectorIndex index;
    std::unique_ptr<LibraryIndexer> indexer;
    QTemporaryDir archive;

    // A folder of the archive with `count` distinct small JPEGs spread over sub-folders.
    LibraryRoot addRootWithPhotos(const QString& name, int count, bool enabled = true)
    {
        const QString folder = archive.filePath(name);
        for (int i = 0; i < count; ++i)
            writeJpeg(QStringLiteral("%1/part%2/photo%3.jpg").arg(folder).arg(i % 4).arg(i, 4, 10, QLatin1Char('0')), i);
        QDir().mkpath(folder);
        LibraryRoot root = test::waitFor(libraries.addLibraryRoot(folder));
        if (!enabled) {
            root = root.copyWith(false, QDateTime::currentDateTime());
            test::waitFor(libraries.updateLibraryRoot(root));
        }
        return root;
    }

    // The image files below a root, in name order.
    static QStringList filesOf(const LibraryRoot& root)
    {
        QStringList files;
        QDirIterator it(root.path, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

    static void writeJpeg(const QString& path, int seed)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(),
                  encodeImage(patternImage(48, 36, seed + 1), "jpeg", 90));
    }

    // Merges a file into the table the way discovery does, without running the indexer.
    Photo discover(const QString& path, qint64 rootId)
    {
        const QFileInfo info(path);
        Photo photo;
        photo.rootId = rootId;
        photo.filePath = info.absoluteFilePath();
        photo.fileName = info.fileName();
        photo.extension = ImageFileTypes::extensionOf(path);
        photo.fileSize = info.size();
        photo.modifiedAt = info.lastModified();
        photo.createdAt = photo.updatedAt = QDateTime::currentDateTime();
        return test::waitFor(photos.SqlitePhotoRepository::upsertDiscoveredPhoto(photo));
    }

    // Merges every image below the root into the table, as discovery would.
    void discoverAll(const LibraryRoot& root)
    {
        for (const QString& path : filesOf(root))
            discover(path, *root.id);
    }

    // A new JPEG in the folder "loose" (a library root), merged into the table as discovery would.
    Photo discoveredJpeg(const QString& fileName, int seed)
    {
        if (!loose_)
            loose_ = addRootWithPhotos("loose", 0);
        const QString path = loose_->path + QLatin1Char('/') + fileName;
        writeJpeg(path, seed);
        return discover(path, *loose_->id);
    }

    std::vector<Photo> allPhotos()
    {
        std::vector<Photo> photosFound;
        for (const QVariantMap& row : database.database().sql().select("SELECT * FROM photos ORDER BY id"))
            photosFound.push_back(Photo::fromMap(row));
        return photosFound;
    }

    Photo photoAt(const QString& path) { return *test::waitFor(photos.getPhotoByPath(path)); }

    PhotoStats stats() { return test::waitFor(photos.getPhotoStats()); }

    void run() { test::waitFor(indexer->startScanAndIndex()); }

private:
    std::optional<LibraryRoot> loose_;
};

// A run's pause and cancel set by hand, for a part of the indexer driven alone; notes every
// progress report the part makes.
struct ManualRunControl : RunControl {
    struct Report {
        std::optional<QString> currentFileName;
        bool force = false;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> reports;

    ManualRunControl()
    {
        reportProgress = [this](std::optional<QString> currentFileName, bool force) {
            reports.push_back({std::move(currentFileName), force});
            return noted();
        };
    }
    ManualRunControl(const ManualRunControl&) = delete;
    ManualRunControl& operator=(const ManualRunControl&) = delete;

private:
    static QCoro::Task<> noted() { co_return; }
};

// Every progress event an indexer sends while the recorder exists.
class ProgressRecorder {
public:
    explicit ProgressRecorder(LibraryIndexer& indexer)
        : connection_(QObject::connect(&indexer, &LibraryIndexer::progress,
                                       [this](const IndexingProgress& event) { events.push_back(event); }))
    {
    }
    ~ProgressRecorder() { QObject::disconnect(connection_); }
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    std::vector<IndexingProgress> events;

private:
    QMetaObject::Connection connection_;
};

} // namespace kavren::test
