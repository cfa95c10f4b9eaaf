#include "domain/entities/index_health_report.h"

#include <gtest/gtest.h>

namespace kavren {
namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr qint64 GiB = 1024 * MiB;

TEST(IndexHealthReportTest, FormatsBytesByRange)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {-5, "0 B"},
        {0, "0 B"},
        {1, "1 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {KiB, "1.0 KB"},
        {1280, "1.3 KB"}, // 1.25: a half rounds up
        {1536, "1.5 KB"},
        {MiB - 1, "1024.0 KB"},
        {MiB, "1.0 MB"},
        {4 * MiB, "4.0 MB"},
        {GiB - 1, "1024.0 MB"},
        {GiB, "1.00 GB"},
        {GiB + GiB / 8, "1.13 GB"}, // 1.125: a half rounds up
        {3 * GiB / 2, "1.50 GB"},
        {2048 * GiB, "2048.00 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndexHealthReport::formatBytes(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(IndexHealthReportTest, DerivesHealthAndStorageFigures)
{
    // Photos on a missing drive are not healthy: 216 of them and none indexed is 0 %, not 100 %.
    const struct {
        int total;
        int indexed;
        int unavailable;
        double percentage;
    } cases[] = {{0, 0, 0, 100.0}, {4, 3, 0, 75.0}, {4, 0, 0, 0.0},  {3, 5, 0, 100.0},
                 {0, 0, 216, 0.0}, {3, 3, 1, 75.0}, {2, 1, 2, 25.0}};
    for (const auto& c : cases) {
        IndexHealthReport report;
        report.totalCount = c.total;
        report.indexedCount = c.indexed;
        report.unavailableCount = c.unavailable;
        EXPECT_DOUBLE_EQ(report.healthPercentage(), c.percentage) << c.total << "/" << c.indexed << "/" << c.unavailable;
    }

    IndexHealthReport report;
    report.dbSizeBytes = 3 * MiB + MiB; // a 3 MiB database with a 1 MiB write-ahead file
    report.thumbnailBytes = 1536;
    EXPECT_EQ(report.formattedDbSize(), "4.0 MB");
    EXPECT_EQ(report.formattedThumbnailSize(), "1.5 KB");
    EXPECT_EQ(report.formattedTotalStorage(), "4.0 MB");
    EXPECT_EQ(IndexHealthReport{}.formattedTotalStorage(), "0 B");
}

} // namespace
} // namespace kavren
