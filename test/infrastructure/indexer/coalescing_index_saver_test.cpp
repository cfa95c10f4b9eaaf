#include "infrastructure/indexer/coalescing_index_saver.h"

#include "indexer_harness.h"

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

class CoalescingIndexSaverTest : public ::testing::Test {
protected:
    static constexpr auto quiet = 150ms;

    QTemporaryDir dir;
    RecordingVectorIndex index;
    std::unique_ptr<CoalescingIndexSaver> saver = std::make_unique<CoalescingIndexSaver>(index, quiet);
    qint64 nextId = 1;

    void SetUp() override { test::waitFor(index.initialize(dir.filePath("vector_index.pvi"))); }

    // Adds `count` vectors and tells the saver of each.
    void change(int count)
    {
        for (int i = 0; i < count; ++i, ++nextId) {
            test::waitFor(index.add(nextId, std::vector<double>(512, double(nextId))));
            saver->noteChange();
        }
    }

    std::size_t saves() const { return index.savesAt.size(); }
    bool savesSettle(std::size_t count)
    {
        return waitUntil([&] { return saves() == count && !index.hasUnsavedChanges(); }, 10s);
    }
};

} // namespace

TEST_F(CoalescingIndexSaverTest, SavesOncePerTwoHundredFiftyChangesAndOnceTheChangesPause)
{
    struct Case {
        int changes;
        std::size_t savesAtOnce;
        std::size_t savesInAll;
    };
    for (const Case c : {Case{1, 0, 1}, Case{249, 0, 1}, Case{250, 1, 1}, Case{600, 2, 3}}) {
        SCOPED_TRACE(c.changes);
        index.savesAt.clear();
        change(c.changes);
        EXPECT_EQ(saves(), c.savesAtOnce);
        ASSERT_TRUE(savesSettle(c.savesInAll));
        runEventLoopFor(3 * quiet);
        EXPECT_EQ(saves(), c.savesInAll) << "nothing more once the changes are saved";
        LocalVectorIndexService saved;
        test::waitFor(saved.initialize(dir.filePath("vector_index.pvi")));
        EXPECT_EQ(saved.indexedPhotoIds(), index.indexedPhotoIds());
    }
}

TEST_F(CoalescingIndexSaverTest, ChangesAnotherSaveWroteAreNotWrittenAgain)
{
    change(10);
    test::waitFor(index.save());
    runEventLoopFor(3 * quiet);
    EXPECT_EQ(saves(), 1u);
}

TEST_F(CoalescingIndexSaverTest, ChangesOfAFailedSaveWaitForTheNextOne)
{
    index.saveFails = true;
    change(250);
    ASSERT_EQ(saves(), 1u);
    index.saveFails = false;
    runEventLoopFor(3 * quiet);
    EXPECT_EQ(saves(), 1u) << "no retry without a new change";
    change(1);
    EXPECT_EQ(saves(), 2u) << "251 changes wait: saved at once";
    ASSERT_TRUE(savesSettle(2));
}

TEST_F(CoalescingIndexSaverTest, ASaveMayOutlastItsSaver)
{
    index.saveGate.closed = true;
    index.saveFails = true;
    change(250);
    ASSERT_TRUE(waitUntil([&] { return index.saveGate.waiting == 1; }, 10s));
    saver.reset();
    index.saveGate.closed = false;
    ASSERT_TRUE(waitUntil([&] { return saves() == 1; }, 10s));
    runEventLoopFor(3 * quiet);
    EXPECT_TRUE(index.hasUnsavedChanges());
}

TEST_F(CoalescingIndexSaverTest, QuittingLeavesTheWaitingChangesToTheSaveOnTheWayOut)
{
    change(10);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    runEventLoopFor(3 * quiet);
    EXPECT_EQ(saves(), 0u);
}
