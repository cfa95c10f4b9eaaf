/*
 * Compares the photo ids that the database counts as indexed with the ids held in the vector
 * index, and checks the report and log lines that follow. In the fixture tests a mock supplies the
 * database ids, while the index is a real one in a temporary folder, so each side can be set
 * freely. The last test swaps the mock for SQLite repositories, to show which photo states reach
 * the comparison at all.
 */
#include "core/errors/app_failure.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/vector/vector_index_integrity_service.h"
#include "mock_photo_repository.h"
#include "support/log_capture.h"
#include "support/temp_database.h"
#include "vector_index_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

auto indexedIds(std::vector<qint64> ids)
{
    // The list is captured by copy, because the mock runs this action after the helper has
    // returned. A QCoro task starts running at once, so ids is read from the closure before the
    // call returns; a suspension ahead of co_return would need the closure to live on.
    return [ids]() -> QCoro::Task<std::vector<qint64>> { co_return ids; };
}

} // namespace

// Joins the real index of the base fixture with a strict mock of the photo repository, so a
// repository call that no test announced fails the test.
class VectorIndexIntegrity : public VectorIndexFixture {
protected:
    void SetUp() override
    {
        // The index has to be initialised first; clearing the log afterwards drops what that step
        // wrote, since the tests compare whole lists of log lines.
        VectorIndexFixture::SetUp();
        log.clear();
    }

    VectorIndexIntegrityReport check(std::vector<qint64> databaseIds)
    {
        // The expectation must stand before the check runs, and WillOnce covers a single query, so
        // a service that asked the database twice would fail here.
        EXPECT_CALL(photos, getIndexedPhotoIds()).WillOnce(indexedIds(std::move(databaseIds)));
        return test::waitFor(service.checkIntegrity());
    }

    ::testing::StrictMock<MockPhotoRepository> photos;
    // Built from index and photos, so it is declared after photos; the index is older still, as a
    // member of the base class.
    VectorIndexIntegrityService service{index, photos};
    LogCapture log;
};

TEST_F(VectorIndexIntegrity, ReportsBothDifferencesEachOnceInTheirOwnOrder)
{
    // Id 4 goes in before 2 and 3, so the order of insertion differs from the numeric order.
    fill(4, 1, 30);
    fill(2, 2, 31); // index holds 4, 2, 3
    const auto report = check({3, 1, 2, 1, 7});
    EXPECT_FALSE(report.healthy);
    // The count takes the database list as it came, with id 1 counted twice: 3, 1, 2, 1, 7 gives
    // 5. The list of missing ids below names 1 once.
    EXPECT_EQ(report.sqliteCount, 5);
    EXPECT_EQ(report.vecCount, 3);
    EXPECT_EQ(report.missingVecs, (std::vector<qint64>{1, 7}));
    EXPECT_EQ(report.orphanVecs, (std::vector<qint64>{4}));
    EXPECT_TRUE(report.missingFiles.empty());
    // The numbers in these texts are those of the lists without repeats: ids 1 and 7 make 2
    // missing, although 1 occurs twice in the input.
    const QStringList issues{"Found 2 photos in SQLite missing from vector index.",
                             "Found 1 orphan vectors in vector index not present in SQLite."};
    EXPECT_EQ(report.issues, issues);
    EXPECT_EQ(report.toString(), "VectorIndexIntegrityReport(healthy=false, sqliteCount=5, vecCount=3, "
                                 "missingVecs=2, orphanVecs=1, missingFiles=0)");
    EXPECT_EQ(log.messages(LogLevel::warning),
              QStringList{"Vector index integrity issues detected: [" + issues.join(", ") + "]"});
}

TEST_F(VectorIndexIntegrity, TheExampleOfOneMissingAndOneOrphan)
{
    fill(2, 3, 32); // 2, 3, 4
    const auto report = check({1, 2, 3});
    EXPECT_EQ(report.missingVecs, std::vector<qint64>{1});
    EXPECT_EQ(report.orphanVecs, std::vector<qint64>{4});
    EXPECT_EQ(report.issues.size(), 2);
    EXPECT_FALSE(report.healthy);
    // Both sides count 3, yet the report is unhealthy: health follows from the ids themselves, not
    // from equal totals.
    EXPECT_EQ(report.sqliteCount, 3);
    EXPECT_EQ(report.vecCount, 3);
}

TEST_F(VectorIndexIntegrity, EmptyDatabaseAndEmptyIndexAreHealthy)
{
    const auto report = check({});
    EXPECT_TRUE(report.healthy);
    EXPECT_EQ(report.sqliteCount, 0);
    EXPECT_EQ(report.vecCount, 0);
    EXPECT_TRUE(report.issues.isEmpty());
    EXPECT_EQ(report.toString(), "VectorIndexIntegrityReport(healthy=true, sqliteCount=0, vecCount=0, "
                                 "missingVecs=0, orphanVecs=0, missingFiles=0)");
    EXPECT_EQ(log.messages(LogLevel::info), QStringList{"Vector index integrity check passed: HEALTHY (0 vectors)"});
}

TEST_F(VectorIndexIntegrity, AFailingDatabaseGivesAnUnhealthyReportThatRepairsNothing)
{
    fill(1, 2, 33);
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception is therefore stored in the task and surfaces when the task is awaited, as with a
    // real failing query.
    EXPECT_CALL(photos, getIndexedPhotoIds()).WillOnce([]() -> QCoro::Task<std::vector<qint64>> {
        throw DatabaseFailure("Failed to get indexed photo IDs");
        co_return {};
    });
    const auto report = test::waitFor(service.checkIntegrity());
    EXPECT_FALSE(report.healthy);
    EXPECT_EQ(report.sqliteCount, 0);
    EXPECT_EQ(report.vecCount, 2);
    // Both lists stay empty although the index holds 2 vectors. Taking the failed query for an
    // empty database would turn ids 1 and 2 into orphans, and a repair based on that would delete
    // good vectors.
    EXPECT_TRUE(report.missingVecs.empty());
    EXPECT_TRUE(report.orphanVecs.empty());
    EXPECT_EQ(report.issues,
              QStringList{"Exception during vector index check: AppFailure(null): Failed to get indexed photo IDs "});
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, LogLevel::severe);
    EXPECT_EQ(log.records()[0].message, "Failed to perform vector index integrity check");
}

TEST(VectorIndexIntegrityOnTheDatabase, OnlyIndexedPhotosCountAndAVectorWhosePhotoLeftIndexedIsAnOrphan)
{
    TempDatabase db;
    SqliteLibraryRepository libraries(db.database());
    SqlitePhotoRepository photos(db.database());
    QTemporaryDir folder;
    const qint64 rootId = *test::waitFor(libraries.addLibraryRoot(folder.path())).id;
    // Stores a photo the way discovery does and then moves it to the wanted status; a queued photo
    // gets no second step and keeps the state in which the upsert left it.
    const auto photoIn = [&](const QString& name, PhotoStatus status) {
        Photo photo;
        photo.rootId = rootId;
        photo.filePath = folder.filePath(name);
        photo.fileName = name;
        photo.extension = QStringLiteral(".jpg");
        photo.fileSize = 1000;
        photo.modifiedAt = photo.createdAt = photo.updatedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        const qint64 id = *test::waitFor(photos.upsertDiscoveredPhoto(photo)).id;
        if (status != PhotoStatus::queued)
            test::waitFor(photos.updatePhotoStatus(id, status));
        return id;
    };
    const qint64 indexed = photoIn("a.jpg", PhotoStatus::indexed);
    const qint64 indexedWithoutVector = photoIn("b.jpg", PhotoStatus::indexed);
    photoIn("c.jpg", PhotoStatus::queued);
    photoIn("d.jpg", PhotoStatus::failed);
    const qint64 requeued = photoIn("e.jpg", PhotoStatus::queued);

    QTemporaryDir indexFolder;
    LocalVectorIndexService index;
    test::waitFor(index.initialize(indexFolder.filePath("vector_index.pvi")));
    RandomVectors random(34);
    test::waitFor(index.add(indexed, random.next()));
    // This photo is queued but has a vector, as when an indexed photo is sent back to the queue.
    test::waitFor(index.add(requeued, random.next()));

    VectorIndexIntegrityService service(index, photos);
    const auto report = test::waitFor(service.checkIntegrity());
    EXPECT_EQ(report.missingVecs, std::vector<qint64>{indexedWithoutVector});
    EXPECT_EQ(report.orphanVecs, std::vector<qint64>{requeued});
    // The database side counts a.jpg and b.jpg, the index side a.jpg and e.jpg: again equal totals
    // with one id missing and one orphan.
    EXPECT_EQ(report.sqliteCount, 2);
    EXPECT_EQ(report.vecCount, 2);
    EXPECT_FALSE(report.healthy);
}
