#include "application/health/health_controller.h"
#include "infrastructure/health/health_fixture.h"
#include "infrastructure/indexer/library_indexer_adapter.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>

namespace kavren {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;

// What the screen would see at each notification.
struct Seen {
    bool isLoading;
    bool isReconciling;
    std::vector<qint64> failedIds;
};

class HealthControllerFixture : public test::HealthFixture {
public:
    explicit HealthControllerFixture(test::Model model = test::Model::none) : test::HealthFixture(model)
    {
        QObject::connect(&controller, &HealthController::changed, [this] {
            std::vector<qint64> ids;
            for (const Photo& photo : controller.failedPhotos())
                ids.push_back(*photo.id);
            seen.push_back({controller.isLoading(), controller.isReconciling(), ids});
        });
    }

    ~HealthControllerFixture()
    {
        // A retry wakes the indexer; let it finish before the stores go.
        test::waitUntil([this] { return !harness.indexer->isRunning(); }, 10s);
    }

    // A real image whose processing failed.
    qint64 failedPhoto(const QString& name, int seed)
    {
        const qint64 id = *harness.discoveredJpeg(name, seed).id;
        test::waitFor(harness.photos.updatePhotoStatus(id, PhotoStatus::failed, QStringLiteral("Decoder gave up")));
        return id;
    }

    static bool holds(const std::vector<qint64>& ids, qint64 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

    LibraryIndexerAdapter indexer{*harness.indexer};
    HealthController controller{health, indexer, harness.photos};
    std::vector<Seen> seen;
};

TEST(HealthControllerTest, LoadFillsReportAndFailedPhotosWithinOneBusySpell)
{
    HealthControllerFixture f;
    const qint64 a = f.failedPhoto("a.jpg", 1);
    const qint64 b = f.failedPhoto("b.jpg", 2);

    test::waitFor(f.controller.loadHealthReport());

    ASSERT_EQ(f.seen.size(), 2u);
    EXPECT_TRUE(f.seen[0].isLoading);
    EXPECT_FALSE(f.seen[1].isLoading);
    EXPECT_EQ(f.controller.report().failedCount, 2);
    EXPECT_EQ(f.seen[1].failedIds.size(), 2u);
    EXPECT_TRUE(f.holds(f.seen[1].failedIds, a) && f.holds(f.seen[1].failedIds, b));
}

TEST(HealthControllerTest, FailingLoadKeepsThePreviousReport)
{
    HealthControllerFixture f;
    f.failedPhoto("a.jpg", 1);
    test::waitFor(f.controller.loadHealthReport());
    const IndexHealthReport previous = f.controller.report();
    f.failedPhoto("b.jpg", 2);
    f.health.reportFails = true;
    f.seen.clear();
    LogCapture log;

    test::waitFor(f.controller.loadHealthReport());

    EXPECT_EQ(f.controller.report(), previous);
    EXPECT_EQ(f.controller.failedPhotos().size(), 1u);
    ASSERT_EQ(f.seen.size(), 2u);
    EXPECT_FALSE(f.controller.isLoading());
    ASSERT_EQ(log.messages(LogLevel::warning), QStringList{"Failed to load health report"});
    EXPECT_EQ(log.records().back().tag, "HealthController");
}

TEST(HealthControllerTest, RetriedPhotoLeavesTheListAtOnceOnlyWhenTheIndexerTookIt)
{
    const struct {
        const char* name;
        bool requeuedElsewhere;
        bool listedDuringReload;
    } cases[] = {
        {"failed photo", false, false},
        {"already re-queued by another action", true, true},
    };
    for (const auto& c : cases) {
        HealthControllerFixture f;
        const qint64 id = f.failedPhoto("a.jpg", 1);
        f.failedPhoto("b.jpg", 2);
        test::waitFor(f.controller.loadHealthReport());
        if (c.requeuedElsewhere)
            test::waitFor(f.harness.photos.retryPhoto(id));
        f.seen.clear();

        test::waitFor(f.controller.retrySinglePhoto(id));

        // The reload's first notification shows the list as the retry left it.
        ASSERT_EQ(f.seen.size(), 3u) << c.name;
        EXPECT_EQ(f.holds(f.seen[0].failedIds, id), c.listedDuringReload) << c.name;
        EXPECT_FALSE(f.holds(f.seen.back().failedIds, id)) << c.name;
        EXPECT_EQ(f.seen.back().failedIds.size(), 1u) << c.name;
    }
}

TEST(HealthControllerTest, AFollowedScreenSeesARetriedCorruptPhotoFailAgainWithCountsThatAgree)
{
    // With a model, so the indexer takes the retried photo up and fails it again.
    HealthControllerFixture f(test::Model::test);
    const QString folder = f.harness.archive.filePath(QStringLiteral("corrupt"));
    QDir().mkpath(folder);
    const LibraryRoot root = test::waitFor(f.libraries.addLibraryRoot(folder));
    std::vector<qint64> ids;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        const QString path = test::writeFile(folder, QString::fromLatin1(name), QByteArray("not a picture"));
        ids.push_back(*f.harness.discover(path, *root.id).id);
        test::waitFor(f.harness.photos.updatePhotoStatus(ids.back(), PhotoStatus::failed, QStringLiteral("Bad data")));
    }
    test::waitFor(f.controller.loadHealthReport());
    f.controller.beginFollowing();

    test::waitFor(f.controller.retrySinglePhoto(ids[0]));
    ASSERT_TRUE(test::waitUntil([&] { return !f.harness.indexer->isRunning(); }, 10s));

    // The indexer's progress brings the second failure in without a refresh by hand.
    EXPECT_TRUE(test::waitUntil([&] { return f.controller.failedPhotos().size() == 2u; }, 3s));
    EXPECT_EQ(f.controller.report().failedCount, 2);
    f.controller.endFollowing();
}

TEST(HealthControllerTest, ScheduledRefreshesReachOnlyAFollowedScreenAtMostOnceASecond)
{
    HealthControllerFixture f;
    const LibraryRoot root = f.addRoot("library");
    const std::vector<qint64> ids = f.addPhotos(root, 3, PhotoStatus::indexed);
    test::waitFor(f.controller.loadHealthReport());
    test::waitFor(f.harness.photos.updatePhotoStatus(ids[0], PhotoStatus::deleted));

    f.controller.scheduleRefresh();
    test::runEventLoopFor(HealthController::refreshInterval + 300ms);
    EXPECT_EQ(f.controller.report().deletedCount, 0);

    f.controller.beginFollowing();
    f.seen.clear();
    for (const qint64 id : ids) {
        test::waitFor(f.harness.photos.updatePhotoStatus(id, PhotoStatus::deleted));
        f.controller.scheduleRefresh();
    }
    EXPECT_TRUE(test::waitUntil([&] { return f.controller.report().deletedCount == 3; }, 3s));
    EXPECT_EQ(f.seen.size(), 1u);
    EXPECT_FALSE(f.seen.front().isLoading); // quiet: the refresh button does not spin
    f.controller.endFollowing();
}

TEST(HealthControllerTest, RetryAllRequeuesEveryFailedPhoto)
{
    HealthControllerFixture f;
    f.failedPhoto("a.jpg", 1);
    f.failedPhoto("b.jpg", 2);
    test::waitFor(f.controller.loadHealthReport());
    f.seen.clear();

    test::waitFor(f.controller.retryAllFailed());

    ASSERT_EQ(f.seen.size(), 4u);
    EXPECT_EQ(f.seen[0].failedIds.size(), 2u);
    EXPECT_TRUE(f.controller.failedPhotos().empty());
    EXPECT_EQ(f.controller.report().failedCount, 0);
}

TEST(HealthControllerTest, PurgeDropsDeletedRowsAndReloads)
{
    HealthControllerFixture f;
    f.addPhotos(f.addRoot("library"), 2, PhotoStatus::deleted);
    test::waitFor(f.controller.loadHealthReport());
    ASSERT_EQ(f.controller.report().deletedCount, 2);
    f.seen.clear();

    test::waitFor(f.controller.purgeDeleted());

    EXPECT_EQ(f.controller.report().deletedCount, 0);
    EXPECT_EQ(f.seen.size(), 3u);
}

TEST(HealthControllerTest, SecondReconciliationWhileOneRunsDoesNothing)
{
    HealthControllerFixture f;
    const LibraryRoot root = f.addRoot("library");
    f.addPhotos(root, 2, PhotoStatus::indexed);
    f.health.reconcileGate.closed = true;

    QCoro::Task<> first = f.controller.reconcileLibrary();
    ASSERT_TRUE(f.controller.isReconciling());
    ASSERT_EQ(f.seen.size(), 1u);
    QCoro::Task<> second = f.controller.reconcileLibrary();

    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(f.seen.size(), 1u);
    EXPECT_EQ(f.health.reconciliations, 1);

    f.health.reconcileGate.closed = false;
    test::waitFor(std::move(first));
    EXPECT_FALSE(f.controller.isReconciling());
    ASSERT_TRUE(f.controller.lastReconciliation().has_value());
    EXPECT_EQ(f.controller.lastReconciliation()->scanned, 2);
    EXPECT_EQ(f.controller.report().indexedCount, 2); // reloaded after the reconciliation
    EXPECT_FALSE(f.seen.back().isReconciling);
    EXPECT_EQ(f.health.reconciliations, 1);
}

TEST(HealthControllerTest, FailedReconciliationIsLoggedAndClearsTheFlag)
{
    HealthControllerFixture f;
    f.health.reconcileFails = true;
    LogCapture log;

    test::waitFor(f.controller.reconcileLibrary());

    EXPECT_FALSE(f.controller.isReconciling());
    EXPECT_FALSE(f.controller.lastReconciliation().has_value());
    ASSERT_EQ(log.messages(LogLevel::severe), QStringList{"Reconciliation failed"});
    EXPECT_EQ(log.records().back().tag, "HealthController");
    ASSERT_EQ(f.seen.size(), 2u);
    EXPECT_TRUE(f.seen[0].isReconciling);
    EXPECT_FALSE(f.seen[1].isReconciling);
}

TEST(HealthControllerTest, FailingActionsEndQuietlyWithANotification)
{
    const struct {
        const char* name;
        std::function<QCoro::Task<>(HealthController&)> action;
        std::size_t notifications;
    } cases[] = {
        {"retry one", [](HealthController& c) { return c.retrySinglePhoto(1); }, 1},
        {"retry all", [](HealthController& c) { return c.retryAllFailed(); }, 2},
        {"purge", [](HealthController& c) { return c.purgeDeleted(); }, 1},
    };
    for (const auto& c : cases) {
        HealthControllerFixture f;
        f.database.sql().execute("DROP TABLE photos");
        LogCapture log;

        EXPECT_NO_THROW(test::waitFor(c.action(f.controller))) << c.name;

        EXPECT_EQ(f.seen.size(), c.notifications) << c.name;
        EXPECT_FALSE(f.controller.isLoading()) << c.name;
        for (const LogRecord& record : log.records())
            EXPECT_NE(record.tag, "HealthController") << c.name;
    }
}

} // namespace
} // namespace kavren
