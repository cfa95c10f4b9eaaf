#include "indexer_harness.h"

#include "infrastructure/indexer/photo_pipeline.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

// The pipeline on the harness's stores, with its thumbnail folder ready.
struct PipelineOnHarness {
    explicit PipelineOnHarness(int concurrency)
    {
        test::waitFor(h.thumbnails.init());
        pipeline.setConcurrency(concurrency);
    }

    IndexerHarness h;
    ManualRunControl control;
    PhotoPipeline pipeline{*h.embedding, h.photos, h.thumbnails, h.index, control};
};

} // namespace

TEST(PhotoPipeline, EachPhotoOfABatchEndsAsItsFileAllowsAndOneAlreadyDoneIsLeftAlone)
{
    PipelineOnHarness p(3);
    IndexerHarness& h = p.h;
    const Photo good = h.discoveredJpeg("good.jpg", 1);
    const Photo gone = h.discoveredJpeg("gone.jpg", 2);
    ASSERT_TRUE(QFile::remove(gone.filePath));
    const Photo broken =
        h.discover(writeFile(QFileInfo(good.filePath).path(), "broken.jpg", "these bytes are no picture"), good.rootId);

    test::waitFor(p.pipeline.processBatch({good, gone, broken}));

    const Photo indexed = h.photoAt(good.filePath);
    EXPECT_EQ(indexed.status, PhotoStatus::indexed);
    ASSERT_TRUE(indexed.fileHash.has_value());
    EXPECT_EQ(indexed.embeddingKey, "emb_" + indexed.fileHash->left(16));
    EXPECT_EQ(h.index.indexedPhotoIds(), std::vector<qint64>{*good.id});
    const Photo missing = h.photoAt(gone.filePath);
    EXPECT_EQ(missing.status, PhotoStatus::failed);
    EXPECT_EQ(missing.errorMessage, "Source file does not exist or was removed.");
    EXPECT_EQ(h.photoAt(broken.filePath).status, PhotoStatus::failed);

    // A batch read before the photo was indexed: nothing is written for it again.
    int statusWrites = 0;
    h.photos.afterStatus = [&](qint64, PhotoStatus) { ++statusWrites; };
    test::waitFor(p.pipeline.processBatch({good}));
    EXPECT_EQ(statusWrites, 0);
    EXPECT_EQ(h.photos.completed, 1);
}

TEST(PhotoPipeline, APauseRecordsThePhotosInFlightFirstAndACancelStartsNoMore)
{
    PipelineOnHarness p(2);
    IndexerHarness& h = p.h;
    std::vector<Photo> batch;
    for (int i = 0; i < 4; ++i)
        batch.push_back(h.discoveredJpeg(QStringLiteral("photo%1.jpg").arg(i), i));
    h.photos.afterStatus = [&](qint64 id, PhotoStatus status) {
        if (id == *batch[1].id && status == PhotoStatus::processing)
            p.control.paused = true;
    };

    auto processing = p.pipeline.processBatch(batch);
    ASSERT_TRUE(waitUntil([&] { return h.stats().indexed == 2; }, 60s));
    runEventLoopFor(300ms);
    EXPECT_EQ(h.stats().processing, 0);
    EXPECT_EQ(h.stats().queued, 2);

    p.control.cancelled = true;
    test::waitFor(std::move(processing));
    EXPECT_EQ(h.stats().indexed, 2);
    EXPECT_EQ(h.stats().queued, 2);
}
