#include "indexer_harness.h"

#include "infrastructure/indexer/discovery_pass.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

TEST(DiscoveryPass, WalksEachQueuedEnabledFolderOnceAndMergesItsFilesQueued)
{
    IndexerHarness h;
    // More files than one merge group holds.
    const LibraryRoot kept = h.addRootWithPhotos("kept", 300);
    const LibraryRoot dropped = h.addRootWithPhotos("dropped", 2);
    h.addRootWithPhotos("disabled", 2, false);
    ManualRunControl control;
    DiscoveryPass pass(h.libraries, h.photos, control);
    LogCapture log;

    test::waitFor(pass.enqueueEnabledRoots());
    test::waitFor(pass.enqueueEnabledRoots());
    pass.enqueue(kept);
    pass.cancelRoot(*dropped.id);
    pass.start();
    test::waitFor(pass.finish());

    EXPECT_TRUE(pass.isDone());
    EXPECT_EQ(h.photos.upserts, 300);
    const std::vector<Photo> photos = h.allPhotos();
    ASSERT_EQ(photos.size(), 300u);
    for (const Photo& photo : photos) {
        EXPECT_EQ(photo.rootId, *kept.id);
        EXPECT_EQ(photo.status, PhotoStatus::queued);
    }
    EXPECT_EQ(log.count("Discovering photos in folder: \"" + kept.path + "\"..."), 1);
    EXPECT_FALSE(log.contains("Enqueued folder \"" + kept.path + "\" for indexing."));
    ASSERT_FALSE(control.reports.empty());
    EXPECT_EQ(control.reports.back(), (ManualRunControl::Report{std::nullopt, true}));
}

TEST(DiscoveryPass, APausedPassMergesNothingUntilResumedAndACancelledOneStopsBetweenFiles)
{
    IndexerHarness h;
    h.addRootWithPhotos("first", 6);
    h.addRootWithPhotos("second", 6);
    ManualRunControl control;
    control.paused = true;
    DiscoveryPass pass(h.libraries, h.photos, control);
    test::waitFor(pass.enqueueEnabledRoots());

    pass.start();
    runEventLoopFor(500ms);
    EXPECT_EQ(h.photos.upserts, 0);
    EXPECT_FALSE(pass.isDone());

    h.photos.afterUpsert = [&] {
        if (h.photos.upserts == 3)
            control.cancelled = true;
    };
    control.paused = false;
    test::waitFor(pass.finish());

    EXPECT_EQ(h.photos.upserts, 3);
    EXPECT_EQ(h.stats().queued, 3);
}
