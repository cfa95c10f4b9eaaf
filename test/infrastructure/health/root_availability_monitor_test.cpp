#include "infrastructure/health/root_availability_monitor.h"

#include "infrastructure/health/health_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

class RootAvailabilityMonitorTest : public ::testing::Test {
protected:
    ~RootAvailabilityMonitorTest() override
    {
        // A reconnection wakes the indexer for the photos that failed meanwhile.
        waitUntil([this] { return !f.harness.indexer->isRunning(); }, 10s);
    }

    // Each signal of the monitor as root id and photo count.
    struct Seen {
        std::vector<std::pair<qint64, int>> disconnected;
        std::vector<std::pair<qint64, int>> reconnected;
    };

    static void record(RootAvailabilityMonitor& monitor, Seen& seen)
    {
        QObject::connect(&monitor, &RootAvailabilityMonitor::rootDisconnected,
                         [&seen](const LibraryRoot& root, int photos) { seen.disconnected.emplace_back(*root.id, photos); });
        QObject::connect(&monitor, &RootAvailabilityMonitor::rootReconnected,
                         [&seen](const LibraryRoot& root, int photos) { seen.reconnected.emplace_back(*root.id, photos); });
    }

    std::vector<Photo> photosOf(const std::vector<qint64>& ids)
    {
        std::vector<Photo> found;
        for (const qint64 id : ids)
            found.push_back(f.photo(id));
        return found;
    }

    HealthFixture f;
};

TEST_F(RootAvailabilityMonitorTest, AFolderThatGoesAndComesBackIsNoticedSetAsideAndRestoredAsItWas)
{
    const LibraryRoot drive = f.addRoot("drive");
    const LibraryRoot other = f.addRoot("other");
    const std::vector<qint64> ids = f.addPhotos(drive, 30, PhotoStatus::indexed, "drive");
    const qint64 failedOnDrive = f.addPhotos(drive, 1, PhotoStatus::failed, "broken").front();
    const qint64 failedElsewhere = f.addPhotos(other, 1, PhotoStatus::failed, "broken").front();
    const std::vector<Photo> before = photosOf(ids);
    RootAvailabilityMonitor monitor(f.libraries, f.harness.photos, f.health, *f.harness.indexer, 50ms);
    Seen seen;
    record(monitor, seen);
    test::waitFor(monitor.start());
    EXPECT_FALSE(monitor.isMissing(*drive.id));

    HealthFixture::unplug(drive.path);
    ASSERT_TRUE(waitUntil([&] { return !seen.disconnected.empty(); }, 5s));
    EXPECT_TRUE(monitor.isMissing(*drive.id));
    EXPECT_FALSE(monitor.isMissing(*other.id));
    EXPECT_EQ(monitor.missingCount(), 1);
    EXPECT_EQ(seen.disconnected, (std::vector<std::pair<qint64, int>>{{*drive.id, 30}}));
    EXPECT_EQ(f.countIn(PhotoStatus::temporarilyUnavailable), 30);

    LogCapture log;
    HealthFixture::plugBack(drive.path);
    ASSERT_TRUE(waitUntil([&] { return !seen.reconnected.empty(); }, 5s));
    EXPECT_EQ(seen.reconnected, (std::vector<std::pair<qint64, int>>{{*drive.id, 30}}));
    EXPECT_FALSE(monitor.isMissing(*drive.id));
    EXPECT_EQ(seen.disconnected.size(), 1u);
    // Restored as they were: the same rows with their hash, thumbnail and embedding key.
    const std::vector<Photo> after = photosOf(ids);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(after[i].status, PhotoStatus::indexed);
        EXPECT_EQ(after[i].embeddingKey, before[i].embeddingKey);
        EXPECT_EQ(after[i].filePath, before[i].filePath);
    }
    // Only the drive's failed photo is tried again.
    EXPECT_TRUE(log.contains(QStringLiteral("Reset 1 failed photos to QUEUED for retry.")));
    EXPECT_EQ(f.photo(failedElsewhere).status, PhotoStatus::failed);
    EXPECT_NE(f.photo(failedOnDrive).updatedAt, f.photo(failedElsewhere).updatedAt);
}

TEST_F(RootAvailabilityMonitorTest, AFolderMissingAtStartIsKnownWithoutBeingReconciledAgain)
{
    const LibraryRoot drive = f.addRoot("drive");
    f.addPhotos(drive, 3, PhotoStatus::temporarilyUnavailable);
    HealthFixture::unplug(drive.path);
    RootAvailabilityMonitor monitor(f.libraries, f.harness.photos, f.health, *f.harness.indexer);
    Seen seen;
    record(monitor, seen);
    LogCapture log;

    test::waitFor(monitor.start());
    test::waitFor(monitor.check());

    EXPECT_TRUE(monitor.isMissing(*drive.id));
    EXPECT_TRUE(seen.disconnected.empty());
    EXPECT_FALSE(log.contains(QStringLiteral("Starting Library Reconciliation check...")));
}

} // namespace
} // namespace kavren::test
