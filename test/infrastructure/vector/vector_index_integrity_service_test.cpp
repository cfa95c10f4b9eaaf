#include "core/errors/app_failure.h"
#include "infrastructure/vector/vector_index_integrity_service.h"
#include "mock_photo_repository.h"
#include "support/log_capture.h"
#include "vector_index_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;
using ::testing::Return;

namespace {

auto indexedIds(std::vector<qint64> ids)
{
    return [ids]() -> QCoro::Task<std::vector<qint64>> { co_return ids; };
}

} // namespace

class VectorIndexIntegrity : public VectorIndexFixture {
protected:
    void SetUp() override
    {
        VectorIndexFixture::SetUp();
        log.clear();
    }

    VectorIndexIntegrityReport check(std::vector<qint64> databaseIds)
    {
        EXPECT_CALL(photos, getIndexedPhotoIds()).WillOnce(indexedIds(std::move(databaseIds)));
        return QCoro::waitFor(service.checkIntegrity());
    }

    ::testing::StrictMock<MockPhotoRepository> photos;
    VectorIndexIntegrityService service{index, photos};
    LogCapture log;
};

TEST_F(VectorIndexIntegrity, ReportsBothDifferencesEachOnceInTheirOwnOrder)
{
    fill(4, 1, 30);
    fill(2, 2, 31); // index holds 4, 2, 3
    const auto report = check({3, 1, 2, 1, 7});
    EXPECT_FALSE(report.healthy);
    EXPECT_EQ(report.sqliteCount, 5);
    EXPECT_EQ(report.vecCount, 3);
    EXPECT_EQ(report.missingVecs, (std::vector<qint64>{1, 7}));
    EXPECT_EQ(report.orphanVecs, (std::vector<qint64>{4}));
    EXPECT_TRUE(report.missingFiles.empty());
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
    EXPECT_CALL(photos, getIndexedPhotoIds()).WillOnce([]() -> QCoro::Task<std::vector<qint64>> {
        throw DatabaseFailure("Failed to get indexed photo IDs");
        co_return {};
    });
    const auto report = QCoro::waitFor(service.checkIntegrity());
    EXPECT_FALSE(report.healthy);
    EXPECT_EQ(report.sqliteCount, 0);
    EXPECT_EQ(report.vecCount, 2);
    EXPECT_TRUE(report.missingVecs.empty());
    EXPECT_TRUE(report.orphanVecs.empty());
    EXPECT_EQ(report.issues,
              QStringList{"Exception during vector index check: AppFailure(null): Failed to get indexed photo IDs "});
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, LogLevel::severe);
    EXPECT_EQ(log.records()[0].message, "Failed to perform vector index integrity check");
}
