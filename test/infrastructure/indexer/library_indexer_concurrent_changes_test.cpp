#include "indexer_harness.h"

#include "infrastructure/scanner/file_identity.h"
#include "support/log_capture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

using namespace kavren;
using namespace kavren::test;

namespace {

bool hasVector(IndexerHarness& h, qint64 id)
{
    const std::vector<qint64> ids = h.index.indexedPhotoIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// What the incremental indexer does to a photo can land while the library indexer reads that photo's
// file, or while the photo waits in a batch that was already read: the change must win.
TEST(LibraryIndexerConcurrentChanges, AChangeAppliedWhileAPhotoWaitsOrIsReadOutranksTheRun)
{
    enum class Change { deleted, moved, requeued, nextDeleted };
    struct Case {
        Change change;
        PhotoStatus first;
        PhotoStatus second;
        int firstProcessings;
        int secondProcessings;
    };
    const Case cases[] = {
        {Change::deleted, PhotoStatus::deleted, PhotoStatus::indexed, 1, 1},
        {Change::moved, PhotoStatus::indexed, PhotoStatus::indexed, 2, 1},
        {Change::requeued, PhotoStatus::indexed, PhotoStatus::indexed, 2, 1},
        {Change::nextDeleted, PhotoStatus::indexed, PhotoStatus::deleted, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.change));
        IndexerHarness h(50, Model::test);
        const Photo first = h.discoveredJpeg("first.jpg", 1);
        const Photo second = h.discoveredJpeg("second.jpg", 2);
        const QString movedPath = QFileInfo(first.filePath).absolutePath() + "/moved.jpg";
        std::map<qint64, int> processings;
        h.photos.afterStatus = [&](qint64 id, PhotoStatus status) {
            if (status != PhotoStatus::processing || ++processings[id] != 1 || id != *first.id)
                return;
            switch (c.change) {
            case Change::deleted:
                test::waitFor(h.photos.updatePhotoStatus(*first.id, PhotoStatus::deleted));
                break;
            case Change::moved:
                ASSERT_TRUE(QFile::rename(first.filePath, movedPath));
                test::waitFor(h.photos.updatePhotoPath(*first.id, movedPath, "moved.jpg", ".jpg"));
                break;
            case Change::requeued:
                test::waitFor(h.photos.updatePhotoStatus(*first.id, PhotoStatus::queued));
                break;
            case Change::nextDeleted:
                ASSERT_TRUE(QFile::remove(second.filePath));
                test::waitFor(h.photos.updatePhotoStatus(*second.id, PhotoStatus::deleted));
                break;
            }
        };

        test::waitFor(h.indexer->processPendingQueue());

        const Photo firstNow = *test::waitFor(h.photos.getPhotoById(*first.id));
        const Photo secondNow = *test::waitFor(h.photos.getPhotoById(*second.id));
        EXPECT_EQ(firstNow.status, c.first);
        EXPECT_EQ(secondNow.status, c.second);
        EXPECT_EQ(processings[*first.id], c.firstProcessings);
        EXPECT_EQ(processings[*second.id], c.secondProcessings);
        EXPECT_EQ(hasVector(h, *first.id), c.first == PhotoStatus::indexed);
        EXPECT_EQ(hasVector(h, *second.id), c.second == PhotoStatus::indexed);
        if (c.change == Change::moved) {
            EXPECT_EQ(firstNow.filePath, movedPath);
            EXPECT_EQ(firstNow.fileHash, test::waitFor(FileIdentity::computeFileHash(movedPath)));
        }
    }
}

TEST(LibraryIndexerConcurrentChanges, AWakeDuringTheEndOfARunStartsAnotherRun)
{
    IndexerHarness h;
    h.discoveredJpeg("first.jpg", 1);
    h.index.saveGate.closed = true;
    LogCapture log;
    auto run = h.indexer->processPendingQueue();
    ASSERT_TRUE(waitUntil([&] { return h.index.saveGate.waiting == 1; }, 60s)) << "the run's closing save";

    const Photo late = h.discoveredJpeg("late.jpg", 2);
    test::waitFor(h.indexer->processPendingQueue());
    h.index.saveGate.closed = false;
    test::waitFor(std::move(run));

    ASSERT_TRUE(waitUntil([&] { return log.count("Pending queue processing finished.") == 2; }, 60s));
    EXPECT_EQ(log.count("Waking up Library Indexer for pending queue processing..."), 2);
    EXPECT_EQ(test::waitFor(h.photos.getPhotoById(*late.id))->status, PhotoStatus::indexed);
    EXPECT_FALSE(h.indexer->isRunning());
}
