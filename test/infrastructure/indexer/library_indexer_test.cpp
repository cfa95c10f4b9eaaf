#include "indexer_harness.h"

#include "core/errors/error.h"
#include "support/log_capture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

const QString runFinished = QStringLiteral("Library Indexer run finished.");

QStringList indexerLines(const LogCapture& log)
{
    QStringList lines;
    for (const LogRecord& record : log.records())
        if (record.tag == QLatin1String("Indexer"))
            lines << record.message;
    return lines;
}

} // namespace

TEST(LibraryIndexer, FetchesBatchesOfTheBatchSizeAndSavesEvery250PhotosAndAtTheEnd)
{
    struct Case {
        int photos;
        std::vector<int> batches;
        std::vector<int> savesAt;
    };
    const Case cases[] = {
        {120, {50, 50, 20}, {120}},
        {600, std::vector<int>(12, 50), {250, 500, 600}},
    };
    for (const Case& c : cases) {
        IndexerHarness h(50);
        h.discoverAll(h.addRootWithPhotos("archive", c.photos));
        LogCapture log;

        test::waitFor(h.indexer->processPendingQueue());

        EXPECT_EQ(h.photos.batchSizes, c.batches) << c.photos;
        EXPECT_EQ(h.index.savesAt, c.savesAt) << c.photos;
        EXPECT_EQ(h.stats().indexed, c.photos);
        EXPECT_TRUE(log.contains("Beginning batch processing with concurrency=1, batchSize=50"));
        EXPECT_TRUE(log.contains("No more queued photos to process and all folders discovered. Indexing complete."));
        EXPECT_EQ(log.count("Pending queue processing finished."), 1);
        EXPECT_FALSE(h.indexer->isRunning());
    }
}

// A photo is never INDEXED without its vector: without a model the photos are discovered and wait in
// the queue, and once a model is there they are indexed with thumbnail, hash and vector.
TEST(LibraryIndexer, WithoutAModelPhotosWaitQueuedUntilOneIsLoaded)
{
    IndexerHarness h(50, Model::none);
    h.addRootWithPhotos("archive", 5);
    LogCapture log;

    h.run();

    EXPECT_EQ(h.stats(), (PhotoStats{5, 0, 5, 0, 0, 0, 0}));
    EXPECT_TRUE(h.index.indexedPhotoIds().empty());
    EXPECT_TRUE(log.contains("No image model loaded: queued photos wait until one is."));
    EXPECT_FALSE(h.indexer->isRunning());

    test::waitFor(h.embedding->initialize(QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"), std::nullopt));
    test::waitFor(h.indexer->processPendingQueue());

    const auto photos = h.allPhotos();
    ASSERT_EQ(photos.size(), 5u);
    for (const Photo& photo : photos) {
        EXPECT_EQ(photo.status, PhotoStatus::indexed);
        ASSERT_TRUE(photo.fileHash.has_value());
        EXPECT_EQ(photo.fileHash->size(), 64);
        EXPECT_EQ(photo.embeddingKey, "emb_" + photo.fileHash->left(16));
        EXPECT_EQ(photo.thumbnailPath, h.thumbnails.getThumbnailPath(*photo.fileHash));
        EXPECT_GT(QFileInfo(*photo.thumbnailPath).size(), 0);
        EXPECT_EQ(photo.width, 48);
        EXPECT_EQ(photo.height, 36);
    }
    EXPECT_EQ(h.index.indexedPhotoIds().size(), 5u);
}

TEST(LibraryIndexer, AFailedEmbeddingFailsThePhotoInsteadOfIndexingItWithoutAVector)
{
    IndexerHarness h(50, Model::failing);
    h.addRootWithPhotos("archive", 2);
    LogCapture log;

    h.run();

    const QString error = errorText(std::make_exception_ptr(GeneralException("Inference failed")));
    for (const Photo& photo : h.allPhotos()) {
        EXPECT_EQ(photo.status, PhotoStatus::failed);
        EXPECT_EQ(photo.errorMessage, error);
        EXPECT_FALSE(photo.embeddingKey.has_value());
        EXPECT_TRUE(log.contains("Failed to generate embedding for " + photo.filePath + ": " + error));
    }
    EXPECT_TRUE(h.index.indexedPhotoIds().empty());
}

TEST(LibraryIndexer, APhotoRemovedAfterDiscoveryEndsFailed)
{
    IndexerHarness h;
    const Photo discovered = h.discoveredJpeg("gone.jpg", 1);
    const qint64 id = *discovered.id;
    ASSERT_TRUE(QFile::remove(discovered.filePath));
    LogCapture log;

    test::waitFor(h.indexer->processPendingQueue());

    const Photo photo = *test::waitFor(h.photos.getPhotoById(id));
    EXPECT_EQ(photo.status, PhotoStatus::failed);
    EXPECT_EQ(photo.errorMessage, "Source file does not exist or was removed.");
    EXPECT_EQ(indexerLines(log),
              (QStringList{"Waking up Library Indexer for pending queue processing...",
                           "Beginning batch processing with concurrency=1, batchSize=50",
                           "No more queued photos to process and all folders discovered. Indexing complete.",
                           "Pending queue processing finished."}));
}

TEST(LibraryIndexer, APhotoLeftProcessingIsProcessedAgainByTheNextRun)
{
    IndexerHarness h;
    const qint64 id = *h.discoveredJpeg("stuck.jpg", 2).id;
    test::waitFor(h.photos.updatePhotoStatus(id, PhotoStatus::processing));
    LogCapture log;

    h.run();

    EXPECT_TRUE(log.contains("Indexer recovery: 1 stuck photos restored to QUEUED."));
    EXPECT_EQ(test::waitFor(h.photos.getPhotoById(id))->status, PhotoStatus::indexed);
}

TEST(LibraryIndexer, JoiningARunningRunAddsOnlyTheFoldersNotYetQueued)
{
    IndexerHarness h;
    h.addRootWithPhotos("first", 3);
    h.photos.upsertGate.closed = true;
    LogCapture log;

    auto run = h.indexer->startScanAndIndex();
    ASSERT_TRUE(waitUntil([&] { return h.photos.upsertGate.waiting == 1; }, 60s));
    h.addRootWithPhotos("second", 2);
    h.addRootWithPhotos("switched_off", 2, false);
    test::waitFor(h.indexer->startScanAndIndex());
    EXPECT_TRUE(log.contains("Indexer is already running; new folders dynamically joined active run."));
    EXPECT_TRUE(h.indexer->isRunning());
    h.photos.upsertGate.closed = false;
    test::waitFor(std::move(run));

    EXPECT_EQ(h.stats().indexed, 5);
    EXPECT_EQ(log.count(runFinished), 1);
    EXPECT_EQ(log.count("Starting Library Indexer across folders..."), 1);
}

TEST(LibraryIndexer, EnqueueingADisabledOrAlreadyQueuedFolder)
{
    IndexerHarness h;
    const LibraryRoot disabled = h.addRootWithPhotos("off", 1, false);
    LogCapture log;

    test::waitFor(h.indexer->enqueueRoot(disabled));
    EXPECT_FALSE(h.indexer->isRunning());
    EXPECT_TRUE(log.records().empty());

    const LibraryRoot first = h.addRootWithPhotos("first", 2);
    const LibraryRoot second = h.addRootWithPhotos("second", 2);
    h.photos.upsertGate.closed = true;
    test::waitFor(h.indexer->enqueueRoot(first));
    EXPECT_TRUE(h.indexer->isRunning());
    ASSERT_TRUE(waitUntil([&] { return h.photos.upsertGate.waiting == 1; }, 60s));
    test::waitFor(h.indexer->enqueueRoot(second));
    log.clear();
    test::waitFor(h.indexer->enqueueRoot(second));
    EXPECT_FALSE(log.contains("Enqueued folder \"" + second.path + "\" for indexing."));
    EXPECT_TRUE(h.indexer->isRunning());
    h.photos.upsertGate.closed = false;
    ASSERT_TRUE(waitUntil([&] { return !h.indexer->isRunning(); }, 60s));

    EXPECT_EQ(h.stats().indexed, 4);
    EXPECT_TRUE(log.contains(runFinished));
}

TEST(LibraryIndexer, EnqueueingLogsTheFolderAndStartsARun)
{
    IndexerHarness h;
    const LibraryRoot root = h.addRootWithPhotos("new", 2);
    LogCapture log;

    test::waitFor(h.indexer->enqueueRoot(root));
    ASSERT_TRUE(waitUntil([&] { return !h.indexer->isRunning(); }, 60s));

    EXPECT_EQ(indexerLines(log).first(), "Enqueued folder \"" + root.path + "\" for indexing.");
    EXPECT_TRUE(log.contains("Discovering photos in folder: \"" + root.path + "\"..."));
    EXPECT_EQ(h.stats().indexed, 2);
}

TEST(LibraryIndexer, PauseStopsProcessingAtTheNextPhotoAndResumeContinues)
{
    IndexerHarness h(4);
    h.addRootWithPhotos("archive", 10);
    h.photos.afterCompleted = [&] {
        if (h.photos.completed == 3)
            h.indexer->pause();
    };
    ProgressRecorder progress(*h.indexer);
    LogCapture log;

    auto run = h.indexer->startScanAndIndex();
    ASSERT_TRUE(waitUntil([&] { return h.indexer->isPaused(); }, 60s));
    runEventLoopFor(700ms);
    EXPECT_EQ(h.photos.completed, 3);
    EXPECT_EQ(h.stats().processing, 0);
    EXPECT_TRUE(h.indexer->isRunning());
    EXPECT_TRUE(log.contains("Indexer paused by user."));
    ASSERT_FALSE(progress.events.empty());
    EXPECT_TRUE(progress.events.back().isPaused);

    h.indexer->resume();
    test::waitFor(std::move(run));

    EXPECT_TRUE(log.contains("Indexer resumed by user."));
    EXPECT_EQ(h.stats().indexed, 10);
    EXPECT_FALSE(progress.events.back().isRunning);
}

TEST(LibraryIndexer, PauseStopsDiscoveryBeforeItsNextFile)
{
    IndexerHarness h;
    h.addRootWithPhotos("archive", 12);
    h.photos.afterUpsert = [&] {
        if (h.photos.upserts == 5)
            h.indexer->pause();
    };

    auto run = h.indexer->startScanAndIndex();
    ASSERT_TRUE(waitUntil([&] { return h.indexer->isPaused(); }, 60s));
    runEventLoopFor(700ms);
    EXPECT_EQ(h.photos.upserts, 5);

    h.indexer->resume();
    test::waitFor(std::move(run));
    EXPECT_EQ(h.photos.upserts, 12);
    EXPECT_EQ(h.stats().indexed, 12);
}

TEST(LibraryIndexer, CancelEmptiesTheQueueLetsThePhotoInFlightFinishAndEndsTheRun)
{
    IndexerHarness h(2);
    LogCapture log;
    h.indexer->cancel();
    EXPECT_TRUE(log.records().empty());

    h.addRootWithPhotos("first", 3);
    h.addRootWithPhotos("second", 3);
    h.photos.upsertGate.closed = true;
    auto run = h.indexer->startScanAndIndex();
    ASSERT_TRUE(waitUntil([&] { return h.photos.upsertGate.waiting == 1; }, 60s));
    h.indexer->cancel();
    h.photos.upsertGate.closed = false;
    test::waitFor(std::move(run));

    EXPECT_TRUE(log.contains("Indexer cancelled by user."));
    EXPECT_EQ(indexerLines(log).last(), runFinished);
    EXPECT_FALSE(h.indexer->isRunning());
    // The merge under way finished; the scan and the queued folder were dropped.
    EXPECT_EQ(h.stats().queued, 1);
    EXPECT_EQ(h.stats().total, 1);

    // A cancel while a photo is processed lets that photo finish and takes no other.
    h.photos.afterCompleted = [&] {
        if (h.photos.completed == 2)
            h.indexer->cancel();
    };
    h.run();
    EXPECT_EQ(h.photos.completed, 2);
    EXPECT_EQ(h.stats().processing, 0);
    EXPECT_EQ(h.stats().indexed, 2);

    h.photos.afterCompleted = nullptr;
    h.run();
    EXPECT_EQ(h.stats().indexed, 6);
}

TEST(LibraryIndexer, ADiscoveryFailureEndsOnlyThatFolder)
{
    IndexerHarness h;
    const LibraryRoot broken = h.addRootWithPhotos("broken", 2);
    h.addRootWithPhotos("fine", 2);
    h.photos.upsertFails = [&](const Photo& photo) { return photo.rootId == *broken.id; };
    LogCapture log;

    h.run();

    const QString error = errorText(std::make_exception_ptr(GeneralException("Failed to upsert photo")));
    EXPECT_TRUE(log.contains("Error discovering folder \"" + broken.path + "\": " + error));
    EXPECT_EQ(h.stats().indexed, 2);
}

TEST(LibraryIndexer, SaveFailuresAreLoggedAndTheRunGoesOn)
{
    IndexerHarness h;
    h.addRootWithPhotos("archive", 2);
    h.index.saveFails = true;
    LogCapture log;

    h.run();

    const QString error = errorText(std::make_exception_ptr(GeneralException("Disk full")));
    EXPECT_TRUE(log.contains("Failed to persist vector index after scan: " + error));
    EXPECT_EQ(indexerLines(log).last(), runFinished);
    EXPECT_EQ(h.stats().indexed, 2);
}

TEST(LibraryIndexer, APhotoThatCannotEvenBeMarkedFailedEndsTheRunThroughItsFailurePath)
{
    struct Case {
        bool fullRun;
        QString failureLine;
        QString lastLine;
    };
    const Case cases[] = {
        {true, "Unhandled error during indexing execution", runFinished},
        {false, "Error during pending queue processing", "Pending queue processing finished."},
    };
    for (const Case& c : cases) {
        IndexerHarness h;
        h.discoverAll(h.addRootWithPhotos("archive", 2));
        h.photos.statusFails = true;
        LogCapture log;

        test::waitFor(c.fullRun ? h.indexer->startScanAndIndex() : h.indexer->processPendingQueue());

        EXPECT_EQ(log.messages(LogLevel::severe), QStringList{c.failureLine});
        EXPECT_EQ(log.messages(LogLevel::warning).filter("Failed to index photo ").size(), 1);
        EXPECT_EQ(indexerLines(log).last(), c.lastLine);
        EXPECT_FALSE(h.indexer->isRunning());
        EXPECT_EQ(h.stats().queued, 2);
    }
}

TEST(LibraryIndexer, RetriesPutFailedPhotosBackAndProcessThem)
{
    IndexerHarness h;
    const QString broken = h.archive.filePath("broken.jpg");
    const QString alsoBroken = h.archive.filePath("also_broken.jpg");
    writeFile(h.archive.path(), "broken.jpg", "not a picture");
    writeFile(h.archive.path(), "also_broken.jpg", "not a picture");
    test::waitFor(h.libraries.addLibraryRoot(h.archive.path()));
    h.run();
    const qint64 brokenId = h.photoAt(broken).id.value();
    ASSERT_EQ(h.stats().failed, 2);

    IndexerHarness::writeJpeg(broken, 3);
    EXPECT_TRUE(test::waitFor(h.indexer->retrySinglePhoto(brokenId)));
    ASSERT_TRUE(waitUntil([&] { return !h.indexer->isRunning(); }, 60s));
    EXPECT_EQ(h.photoAt(broken).status, PhotoStatus::indexed);
    EXPECT_FALSE(test::waitFor(h.indexer->retrySinglePhoto(brokenId)));

    IndexerHarness::writeJpeg(alsoBroken, 4);
    EXPECT_EQ(test::waitFor(h.indexer->retryFailedPhotos()), 1);
    ASSERT_TRUE(waitUntil([&] { return !h.indexer->isRunning(); }, 60s));
    EXPECT_EQ(h.photoAt(alsoBroken).status, PhotoStatus::indexed);
    EXPECT_EQ(test::waitFor(h.indexer->retryFailedPhotos()), 0);
}

TEST(LibraryIndexer, ProcessPendingQueueDoesNothingWhileARunIsActive)
{
    IndexerHarness h;
    h.addRootWithPhotos("archive", 2);
    h.photos.upsertGate.closed = true;
    auto run = h.indexer->startScanAndIndex();
    ASSERT_TRUE(waitUntil([&] { return h.photos.upsertGate.waiting == 1; }, 60s));
    LogCapture log;

    test::waitFor(h.indexer->processPendingQueue());

    EXPECT_TRUE(log.records().empty());
    h.photos.upsertGate.closed = false;
    test::waitFor(std::move(run));
}

// Exposes the progress event so that its throttle can be driven directly.
class ProgressProbe : public LibraryIndexer {
public:
    using LibraryIndexer::LibraryIndexer;
    using LibraryIndexer::emitCurrentProgress;
};

TEST(LibraryIndexer, UnforcedProgressEventsAreAtLeast150MsApart)
{
    IndexerHarness h;
    h.discoveredJpeg("one.jpg", 5);
    ProgressProbe probe(50, *h.embedding, h.libraries, h.photos, h.thumbnails, h.index);
    ProgressRecorder progress(probe);

    for (int i = 0; i < 20; ++i)
        test::waitFor(probe.emitCurrentProgress(QStringLiteral("one.jpg")));
    ASSERT_EQ(progress.events.size(), 1u);
    EXPECT_EQ(progress.events.front(), (IndexingProgress{1, 0, 1, 0, 0, 0, QStringLiteral("one.jpg"), false, false}));

    for (int i = 0; i < 3; ++i)
        test::waitFor(probe.emitCurrentProgress(std::nullopt, true));
    EXPECT_EQ(progress.events.size(), 4u);
    EXPECT_FALSE(progress.events.back().currentFileName.has_value());

    runEventLoopFor(200ms);
    test::waitFor(probe.emitCurrentProgress());
    EXPECT_EQ(progress.events.size(), 5u);

    // A failed count sends nothing and logs nothing.
    h.photos.statsFail = true;
    LogCapture log;
    test::waitFor(probe.emitCurrentProgress(std::nullopt, true));
    EXPECT_EQ(progress.events.size(), 5u);
    EXPECT_TRUE(log.records().empty());
}
