#include "indexer_harness.h"
#include "support/log_capture.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What indexing one archive leaves behind, without what differs between runs anyway (times, folders).
struct Outcome {
    QStringList rows; // one line a photo, in id order
    QMap<QString, QByteArray> thumbnails; // by file name
    QByteArray index; // the saved index file
    std::size_t vectors = 0;
};

Outcome indexArchive(int concurrency, std::optional<qint64> memoryBudget = std::nullopt)
{
    IndexerHarness h(8, Model::test);
    h.indexer->setConcurrency(concurrency);
    if (memoryBudget)
        h.indexer->setMemoryBudget(*memoryBudget);
    const LibraryRoot root = h.addRootWithPhotos("archive", 20);
    // A duplicate, a broken file and a file of another format among the photos.
    writeFile(root.path, "copy.jpg", bytesOf(IndexerHarness::filesOf(root).front()));
    writeFile(root.path, "broken.jpg", "no picture");
    // Ids in name order, whatever order the folder lists its files in. No discovery runs beside
    // the processing: it would queue again a photo it finds PROCESSING, at a moment that varies.
    h.discoverAll(root);
    h.discover(writeFile(root.path, "wide.png", encodeImage(patternImage(300, 90, 3), "png")), *root.id);
    test::waitFor(h.indexer->processPendingQueue());

    Outcome outcome;
    const QDir archive(root.path);
    for (const Photo& photo : h.allPhotos()) {
        outcome.rows << QStringList{archive.relativeFilePath(photo.filePath),
                                    toDbString(photo.status),
                                    QString::number(photo.width.value_or(-1)),
                                    QString::number(photo.height.value_or(-1)),
                                    photo.fileHash.value_or("-"),
                                    photo.embeddingKey.value_or("-"),
                                    photo.errorMessage.value_or("-").replace(root.path, "<archive>"),
                                    QFileInfo(photo.thumbnailPath.value_or("")).fileName()}
                            .join(u'|');
        if (photo.thumbnailPath)
            outcome.thumbnails.insert(QFileInfo(*photo.thumbnailPath).fileName(), bytesOf(*photo.thumbnailPath));
    }
    outcome.index = bytesOf(AppPaths::vectorIndexPath());
    outcome.vectors = h.index.indexedPhotoIds().size();
    return outcome;
}

TEST(LibraryIndexerConcurrency, PhotosWorkedOnTogetherAreRecordedAsOneAtATime)
{
    const Outcome single = indexArchive(1);
    const Outcome together = indexArchive(4);
    // A budget smaller than any photo lets one photo be decoded at a time, and changes nothing else.
    const Outcome withinBudget = indexArchive(4, 1);
    ASSERT_EQ(single.rows.size(), 23);
    EXPECT_EQ(single.thumbnails.size(), 21); // the copy shares its original's
    EXPECT_EQ(single.vectors, 22u); // all but the broken file
    EXPECT_EQ(together.rows.join(u'\n').toStdString(), single.rows.join(u'\n').toStdString());
    EXPECT_TRUE(together.thumbnails == single.thumbnails);
    // The same vectors, added in the same order.
    EXPECT_TRUE(together.index == single.index);
    EXPECT_EQ(withinBudget.rows.join(u'\n').toStdString(), single.rows.join(u'\n').toStdString());
    EXPECT_TRUE(withinBudget.index == single.index);
}

TEST(LibraryIndexerConcurrency, PauseAndCancelLetThePhotosInFlightFinishAndLeaveNoneProcessing)
{
    IndexerHarness h(10, Model::test);
    h.indexer->setConcurrency(4);
    h.addRootWithPhotos("archive", 30);
    LogCapture log;
    h.photos.afterCompleted = [&] {
        if (h.photos.completed == 5)
            h.indexer->pause();
    };

    auto run = h.indexer->startScanAndIndex();
    ASSERT_TRUE(waitUntil([&] { return h.indexer->isPaused(); }, 60s));
    runEventLoopFor(1s);
    const int pausedAt = h.photos.completed;
    EXPECT_GE(pausedAt, 5);
    EXPECT_LE(pausedAt, 8); // at most the photos already in flight
    EXPECT_EQ(h.stats().processing, 0);
    EXPECT_EQ(h.stats().indexed, pausedAt);

    h.photos.afterCompleted = [&] {
        if (h.photos.completed == pausedAt + 5)
            h.indexer->cancel();
    };
    h.indexer->resume();
    test::waitFor(std::move(run));
    const int cancelledAt = h.photos.completed;
    EXPECT_GE(cancelledAt, pausedAt + 5);
    EXPECT_EQ(h.stats().processing, 0);
    EXPECT_EQ(h.stats().indexed, cancelledAt);
    EXPECT_EQ(h.stats().queued, 30 - cancelledAt);
    EXPECT_TRUE(log.contains("Beginning batch processing with concurrency=4, batchSize=10"));

    // Nothing was lost: the next run does the rest, each photo once.
    h.photos.afterCompleted = nullptr;
    h.run();
    EXPECT_EQ(h.stats().indexed, 30);
    EXPECT_EQ(h.photos.completed, 30);
    EXPECT_EQ(h.index.indexedPhotoIds().size(), 30u);
}

TEST(LibraryIndexerConcurrency, APhotoThatCannotBeMarkedEndsTheRunAfterThePhotosInFlightFinish)
{
    IndexerHarness h(50, Model::test);
    h.indexer->setConcurrency(4);
    h.discoverAll(h.addRootWithPhotos("archive", 30));
    LogCapture log;
    // From the third photo on no status can be written. The photos already marked PROCESSING
    // (the fourth to the sixth) are still recorded; the seventh, never marked, ends the run.
    h.photos.afterCompleted = [&] {
        if (h.photos.completed == 3)
            h.photos.statusFails = true;
    };

    test::waitFor(h.indexer->startScanAndIndex());

    EXPECT_EQ(log.messages(LogLevel::severe), QStringList{"Unhandled error during indexing execution"});
    EXPECT_FALSE(h.indexer->isRunning());
    h.photos.statusFails = false;
    EXPECT_EQ(h.stats().processing, 0);
    EXPECT_EQ(h.stats().indexed, 6);
    EXPECT_EQ(h.stats().queued, 24);

    h.photos.afterCompleted = nullptr;
    h.run();
    EXPECT_EQ(h.stats().indexed, 30);
    EXPECT_EQ(h.photos.completed, 30);
}

} // namespace
