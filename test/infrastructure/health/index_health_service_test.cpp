#include "infrastructure/health/health_fixture.h"
#include "core/utils/time_conversion.h"
#include "support/log_capture.h"

#include <QFile>
#include <QRegularExpression>

#include <array>

#include <gtest/gtest.h>

namespace kavren {
namespace {

using test::HealthFixture;
using test::LogCapture;
using test::Model;

int countStartingWith(const LogCapture& log, const QString& prefix)
{
    const QStringList messages = log.messages();
    return int(std::count_if(messages.begin(), messages.end(), [&](const QString& m) { return m.startsWith(prefix); }));
}

// scanned, missing, unavailable, restored: everything but the time taken.
std::array<int, 4> counts(const ReconciliationResult& r) { return {r.scanned, r.missing, r.unavailable, r.restored}; }

qint64 fileSize(const QString& path) { return QFileInfo(path).exists() ? QFileInfo(path).size() : 0; }

TEST(IndexHealthServiceTest, ReportGathersCountsSizesAndWatcherState)
{
    HealthFixture f;
    const LibraryRoot root = f.addRoot("library");
    f.addPhotos(root, 3, PhotoStatus::indexed, "indexed");
    f.addPhotos(root, 1, PhotoStatus::queued, "queued");
    f.addPhotos(root, 1, PhotoStatus::discovered, "discovered");
    f.addPhotos(root, 2, PhotoStatus::failed, "failed");
    f.addPhotos(root, 1, PhotoStatus::deleted, "deleted");
    f.addPhotos(root, 1, PhotoStatus::temporarilyUnavailable, "away");
    const QString thumbnails = f.harness.thumbnails.thumbnailDir();
    QDir().mkpath(thumbnails + "/nested");
    test::writeFile(thumbnails, "a.jpg", QByteArray(100, 'a'));
    test::writeFile(thumbnails, "b.jpg", QByteArray(50, 'b'));
    test::writeFile(thumbnails + "/nested", "c.jpg", QByteArray(70, 'c'));
    test::waitFor(f.watcher.startWatching({root}));

    const IndexHealthReport report = test::waitFor(f.health.getHealthReport());

    const QString db = *f.database.databasePath();
    EXPECT_EQ(report.dbSizeBytes, fileSize(db) + fileSize(db + "-wal") + fileSize(db + "-shm"));
    EXPECT_GT(report.dbSizeBytes, 0);
    EXPECT_EQ(report.totalCount, 7);
    EXPECT_EQ(report.indexedCount, 3);
    EXPECT_EQ(report.queuedCount, 1);
    EXPECT_EQ(report.failedCount, 2);
    EXPECT_EQ(report.deletedCount, 1);
    EXPECT_EQ(report.unavailableCount, 1);
    EXPECT_EQ(report.disconnectedFolders, QStringList{});
    EXPECT_EQ(report.thumbnailCount, 2);
    EXPECT_EQ(report.thumbnailBytes, 150);
    EXPECT_EQ(report.lastIndexedAt, fromEpochMillis(1002));
    EXPECT_TRUE(report.watcherActive);
    EXPECT_EQ(report.watchedFolders, QStringList{root.path});
    // Without a model nothing is said about embeddings and no setting is written.
    EXPECT_EQ(report.modelName, std::nullopt);
    EXPECT_EQ(report.modelVersion, std::nullopt);
    EXPECT_FALSE(report.embeddingsStale);
    EXPECT_EQ(report.reembedCount, 0);
    EXPECT_EQ(f.settings.writes, 0);
}

TEST(IndexHealthServiceTest, EmptyLibraryWithoutThumbnailFolderIsFullyHealthy)
{
    HealthFixture f;
    ASSERT_FALSE(QDir(f.harness.thumbnails.thumbnailDir()).exists());

    const IndexHealthReport report = test::waitFor(f.health.getHealthReport());

    EXPECT_EQ(report.thumbnailCount, 0);
    EXPECT_EQ(report.formattedThumbnailSize(), "0 B");
    EXPECT_EQ(report.healthPercentage(), 100.0);
    EXPECT_EQ(report.lastIndexedAt, std::nullopt);
    EXPECT_FALSE(report.watcherActive);
}

TEST(IndexHealthServiceTest, ModelSettingsAreWrittenOnceThenComparedWithTheLoadedModel)
{
    HealthFixture f(Model::test);
    const LibraryRoot root = f.addRoot("library");
    const std::vector<qint64> ids = f.addPhotos(root, 3, PhotoStatus::indexed);
    f.database.sql().execute("UPDATE photos SET embedding_key = NULL WHERE id = ?", {ids.front()});

    const IndexHealthReport first = test::waitFor(f.health.getHealthReport());
    EXPECT_EQ(f.settings.writes, 4);
    EXPECT_EQ(test::waitFor(f.settings.getSetting("ai_model_sha256")), f.harness.embedding->modelFingerprint());
    EXPECT_EQ(test::waitFor(f.settings.getSetting("ai_model_name")), "clip-vit-base-patch32");
    EXPECT_EQ(test::waitFor(f.settings.getSetting("ai_model_version")), "1.0.0");
    EXPECT_EQ(test::waitFor(f.settings.getSetting("ai_embedding_dim")), "512");
    EXPECT_EQ(first.modelName, "clip-vit-base-patch32");
    EXPECT_EQ(first.modelVersion, "1.0.0");
    EXPECT_FALSE(first.embeddingsStale);
    EXPECT_EQ(first.reembedCount, 1); // the photo without an embedding key

    const IndexHealthReport second = test::waitFor(f.health.getHealthReport());
    EXPECT_EQ(f.settings.writes, 4);
    EXPECT_FALSE(second.embeddingsStale);

    test::waitFor(f.settings.setSetting("ai_model_version", "0.9"));
    const IndexHealthReport stale = test::waitFor(f.health.getHealthReport());
    EXPECT_TRUE(stale.embeddingsStale);
    EXPECT_EQ(stale.reembedCount, stale.indexedCount);
    EXPECT_EQ(stale.reembedCount, 3);
}

TEST(IndexHealthServiceTest, FailureGivesTheEmptyReport)
{
    HealthFixture f;
    f.addPhotos(f.addRoot("library"), 2, PhotoStatus::indexed);
    f.harness.photos.statsFail = true;
    LogCapture log;

    EXPECT_EQ(test::waitFor(f.health.getHealthReport()), IndexHealthReport{});
    ASSERT_EQ(log.messages(LogLevel::severe), QStringList{"Failed to compute index health report"});
    EXPECT_EQ(log.records().back().tag, "Health");
    EXPECT_EQ(log.records().back().error, "Exception: Failed to get photo stats");
}

TEST(IndexHealthServiceTest, EmptyLibraryReconcilesToNothing)
{
    HealthFixture f;
    LogCapture log;

    const ReconciliationResult result = test::waitFor(f.health.reconcileLibrary());

    EXPECT_EQ(counts(result), (std::array{0, 0, 0, 0}));
    ASSERT_EQ(log.messages().size(), 2);
    EXPECT_EQ(log.messages()[0], "Starting Library Reconciliation check...");
    EXPECT_TRUE(QRegularExpression("^Reconciliation finished in \\d+ms\\. Scanned: 0, Missing/Deleted: 0, "
                                   "Unavailable: 0, Restored: 0$")
                    .match(log.messages()[1])
                    .hasMatch())
        << log.messages()[1].toStdString();
}

TEST(IndexHealthServiceTest, DisconnectedDriveIsSetAsideAndRestoredWhenBack)
{
    HealthFixture f;
    const LibraryRoot root = f.addRoot("drive");
    const std::vector<qint64> ids = f.addPhotos(root, 450, PhotoStatus::indexed);
    for (const qint64 id : {ids[0], ids[1]})
        f.addCopy(id);

    HealthFixture::unplug(root.path);
    LogCapture unpluggedLog;
    const ReconciliationResult unplugged = test::waitFor(f.health.reconcileLibrary());

    // Every page leaves the INDEXED set, yet none is skipped; the second pass sees all of them again
    // but counts none twice.
    EXPECT_EQ(counts(unplugged), (std::array{450, 0, 450, 0}));
    EXPECT_EQ(f.countIn(PhotoStatus::temporarilyUnavailable), 450);
    EXPECT_EQ(countStartingWith(unpluggedLog, "Reconciliation: Drive/folder disconnected for "), 450);
    EXPECT_TRUE(unpluggedLog.contains(QStringLiteral("Reconciliation: Drive/folder disconnected for %1, marked "
                                                     "TEMPORARILY_UNAVAILABLE")
                                          .arg(f.photo(ids.front()).filePath)));
    EXPECT_TRUE(f.hasCopy(ids[0])) << "a copy waits for its drive";

    HealthFixture::plugBack(root.path);
    const std::vector<qint64> gone = {ids[0], ids[200], ids[449]};
    for (const qint64 id : gone)
        ASSERT_TRUE(QFile::remove(f.photo(id).filePath));
    const qint64 before = nowMillis();
    LogCapture backLog;
    const ReconciliationResult back = test::waitFor(f.health.reconcileLibrary());

    EXPECT_EQ(counts(back), (std::array{450, 3, 0, 447}));
    EXPECT_EQ(f.countIn(PhotoStatus::indexed), 447);
    for (const qint64 id : gone) {
        const Photo photo = f.photo(id);
        EXPECT_EQ(photo.status, PhotoStatus::deleted);
        EXPECT_TRUE(backLog.contains("Reconciliation: File missing on reconnected drive, marked DELETED: " + photo.filePath));
    }
    EXPECT_GE(toEpochMillis(*f.photo(ids[1]).indexedAt), before);
    EXPECT_EQ(countStartingWith(backLog, "Reconciliation: Drive reconnected, restored to INDEXED: "), 447);
    EXPECT_FALSE(f.hasCopy(ids[0])) << "gone with its file";
    EXPECT_TRUE(f.hasCopy(ids[1]));
}

TEST(IndexHealthServiceTest, ReconcilingOneFolderLeavesTheOthersAlone)
{
    HealthFixture f;
    const LibraryRoot drive = f.addRoot("drive");
    const LibraryRoot other = f.addRoot("other");
    f.addPhotos(drive, 250, PhotoStatus::indexed, "drive");
    const std::vector<qint64> others = f.addPhotos(other, 5, PhotoStatus::indexed, "other");
    ASSERT_TRUE(QFile::remove(f.photo(others[0]).filePath)); // only a whole reconciliation would see it

    HealthFixture::unplug(drive.path);
    EXPECT_EQ(counts(test::waitFor(f.health.reconcileRoot(*drive.id))), (std::array{250, 0, 250, 0}));
    EXPECT_EQ(f.photo(others[0]).status, PhotoStatus::indexed);
    const IndexHealthReport away = test::waitFor(f.health.getHealthReport());
    EXPECT_EQ(away.unavailableCount, 250);
    EXPECT_EQ(away.indexedCount, 5);
    EXPECT_EQ(away.disconnectedFolders, QStringList{drive.path});
    EXPECT_TRUE(away.lastIndexedAt.has_value());

    HealthFixture::plugBack(drive.path);
    EXPECT_EQ(counts(test::waitFor(f.health.reconcileRoot(*drive.id))), (std::array{250, 0, 0, 250}));
    EXPECT_EQ(f.countIn(PhotoStatus::indexed), 255);
    EXPECT_EQ(test::waitFor(f.health.getHealthReport()).disconnectedFolders, QStringList{});
}

TEST(IndexHealthServiceTest, AWalkOverSeveralPagesSeesEveryPhotoOnceWhileStatusesChange)
{
    HealthFixture f;
    const LibraryRoot root = f.addRoot("library");
    const std::vector<qint64> ids = f.addPhotos(root, 450, PhotoStatus::indexed);
    std::vector<qint64> removed;
    for (std::size_t i = 0; i < ids.size(); i += 3) {
        ASSERT_TRUE(QFile::remove(f.photo(ids[i]).filePath));
        removed.push_back(ids[i]);
    }

    const ReconciliationResult result = test::waitFor(f.health.reconcileLibrary());

    EXPECT_EQ(counts(result), (std::array{450, 150, 0, 0}));
    EXPECT_EQ(f.countIn(PhotoStatus::indexed), 300);
    for (const qint64 id : removed)
        EXPECT_EQ(f.photo(id).status, PhotoStatus::deleted) << id;
}

TEST(IndexHealthServiceTest, EachPhotoFollowsItsRootAndItsFile)
{
    enum class Root { enabled, disabled, none };
    enum class Gone { nothing, file, folder };
    const struct {
        Root root;
        Gone gone;
        PhotoStatus before;
        PhotoStatus after;
    } cases[] = {
        {Root::enabled, Gone::nothing, PhotoStatus::indexed, PhotoStatus::indexed},
        {Root::enabled, Gone::file, PhotoStatus::indexed, PhotoStatus::deleted},
        {Root::enabled, Gone::folder, PhotoStatus::indexed, PhotoStatus::temporarilyUnavailable},
        {Root::disabled, Gone::nothing, PhotoStatus::indexed, PhotoStatus::indexed},
        {Root::disabled, Gone::folder, PhotoStatus::indexed, PhotoStatus::temporarilyUnavailable},
        // Without a root row the photo's own folder decides.
        {Root::none, Gone::file, PhotoStatus::indexed, PhotoStatus::deleted},
        {Root::none, Gone::folder, PhotoStatus::indexed, PhotoStatus::temporarilyUnavailable},
        {Root::enabled, Gone::nothing, PhotoStatus::temporarilyUnavailable, PhotoStatus::indexed},
        {Root::enabled, Gone::file, PhotoStatus::temporarilyUnavailable, PhotoStatus::deleted},
        {Root::enabled, Gone::folder, PhotoStatus::temporarilyUnavailable, PhotoStatus::temporarilyUnavailable},
        {Root::none, Gone::nothing, PhotoStatus::temporarilyUnavailable, PhotoStatus::indexed},
    };
    HealthFixture f;
    std::vector<qint64> ids;
    int missing = 0, unavailable = 0, restored = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QString folder = f.harness.archive.filePath(QStringLiteral("case%1").arg(i));
        qint64 rootId = 9000 + qint64(i);
        if (c.root != Root::none) {
            const LibraryRoot root = f.addRoot(QStringLiteral("case%1").arg(i));
            rootId = *root.id;
            if (c.root == Root::disabled)
                test::waitFor(f.libraries.updateLibraryRoot(root.copyWith(false, QDateTime::currentDateTime())));
        }
        ids.push_back(f.addPhotos(folder, rootId, 1, c.before).front());
        if (c.gone == Gone::file) {
            ASSERT_TRUE(QFile::remove(f.photo(ids.back()).filePath));
        } else if (c.gone == Gone::folder) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        missing += c.after == PhotoStatus::deleted;
        unavailable += c.before == PhotoStatus::indexed && c.after == PhotoStatus::temporarilyUnavailable;
        restored += c.before == PhotoStatus::temporarilyUnavailable && c.after == PhotoStatus::indexed;
    }

    const ReconciliationResult result = test::waitFor(f.health.reconcileLibrary());

    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(f.photo(ids[i]).status, cases[i].after) << "case " << i;
    EXPECT_EQ(result.missing, missing);
    EXPECT_EQ(result.unavailable, unavailable);
    EXPECT_EQ(result.restored, restored);
}

TEST(IndexHealthServiceTest, UnreadableRootListFallsBackToEachPhotosFolder)
{
    HealthFixture f;
    const LibraryRoot present = f.addRoot("present");
    const LibraryRoot away = f.addRoot("away");
    f.addPhotos(present, 2, PhotoStatus::indexed);
    f.addPhotos(away, 2, PhotoStatus::indexed);
    HealthFixture::unplug(away.path);
    f.libraries.listFails = true;
    LogCapture log;

    const ReconciliationResult result = test::waitFor(f.health.reconcileLibrary());

    ASSERT_EQ(log.messages(LogLevel::warning), QStringList{"Failed to check library roots during reconciliation"});
    const auto warning = std::find_if(log.records().begin(), log.records().end(),
                                      [](const LogRecord& r) { return r.level == LogLevel::warning; });
    EXPECT_EQ(warning->error, "Exception: Roots unreadable");
    EXPECT_EQ(warning->stackTrace, std::nullopt);
    EXPECT_EQ(result.unavailable, 2);
    EXPECT_EQ(f.countIn(PhotoStatus::indexed), 2);
}

TEST(IndexHealthServiceTest, FailureInsideAPassKeepsTheCountsReached)
{
    HealthFixture f;
    const LibraryRoot root = f.addRoot("library");
    for (const qint64 id : f.addPhotos(root, 2, PhotoStatus::indexed))
        ASSERT_TRUE(QFile::remove(f.photo(id).filePath));
    f.harness.photos.statusFails = true;
    LogCapture log;

    const ReconciliationResult result = test::waitFor(f.health.reconcileLibrary());

    EXPECT_EQ(counts(result), (std::array{1, 0, 0, 0}));
    EXPECT_EQ(log.messages(LogLevel::severe), QStringList{"Error during library reconciliation"});
    EXPECT_TRUE(log.messages().last().startsWith("Reconciliation finished in "));
    EXPECT_EQ(f.countIn(PhotoStatus::indexed), 2);
}

TEST(IndexHealthServiceTest, PurgeRemovesOnlyDeletedRows)
{
    HealthFixture f;
    const LibraryRoot root = f.addRoot("library");
    const std::vector<qint64> deleted = f.addPhotos(root, 2, PhotoStatus::deleted, "deleted");
    const std::vector<qint64> kept = f.addPhotos(root, 1, PhotoStatus::indexed, "kept");
    for (const qint64 id : {deleted[0], deleted[1], kept[0]})
        f.addCopy(id);
    const QString deletedCopy = f.harness.copies.copyPath(f.photo(deleted[0]).filePath);

    EXPECT_EQ(test::waitFor(f.health.purgeDeletedRecords()), 2);
    EXPECT_EQ(f.countIn(PhotoStatus::deleted), 0);
    EXPECT_EQ(f.countIn(PhotoStatus::indexed), 1);
    EXPECT_FALSE(QFile::exists(deletedCopy));
    EXPECT_TRUE(f.hasCopy(kept[0]));
}

} // namespace
} // namespace kavren
