/*
 * Runs the benchmark generator as a separate process on a small fixed-seed setup and checks what
 * it left on disk. The suite set-up fills one temporary folder and parses its manifest once, and
 * both tests only read that shared state. The first test compares the manifest with the files
 * themselves: counts, sizes, scenes and corner ranges. The second goes by the pixels: it warps
 * each query along its corners, shrinks it to a small grey square and correlates it with the
 * originals shrunk in the same way.
 */
#include "bench_manifest.h"
#include "mat_image.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace kavren::test {
namespace {

using benchdata::BenchManifest;
using benchdata::BenchQuery;

// A tiny benchmark written once for all the checks: one burst, two single photos, three queries of each kind.
class MatchBenchDataTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from here at once, so manifest_ may stay null; the delete in
    // TearDownTestSuite does nothing then.
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        QProcess generator;
        generator.start(QStringLiteral(KAVREN_MATCH_BENCH_DATA),
                        {folder_->path(), "--seed", "7", "--bursts", "1", "--singles", "2", "--queries", "3",
                         "--long-side", "320", "--frame-side", "320", "--scan-side", "240"});
        // False when the process never started as well as when two minutes were not enough. The
        // exit code below means something only once the process has finished.
        ASSERT_TRUE(generator.waitForFinished(120000));
        ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().constData();
        manifest_ = new BenchManifest(BenchManifest::read(folder_->path()));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with all generated pictures.
        delete manifest_;
        delete folder_;
    }

    static QString file(const QString& relative) { return QDir(folder_->path()).filePath(relative); }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline BenchManifest* manifest_ = nullptr;
};

// The size is forced without regard to the photo's proportions. Originals and straightened queries
// are squeezed into the same square, so they stay comparable pixel by pixel.
cv::Mat shrunkGrey(const cv::Mat& photo, cv::Size size)
{
    cv::Mat small;
    cv::resize(photo, small, size, 0, 0, cv::INTER_AREA);
    cv::cvtColor(small, small, cv::COLOR_RGB2GRAY);
    return small;
}

// The query cut along its recorded photo corners and shrunk, in grey: what a search with the true
// corners would see.
cv::Mat straightened(const cv::Mat& query, const BenchQuery& entry, cv::Size size)
{
    // The recorded corners are fractions of the picture, so they are scaled back to pixels here.
    // Their order must be top left, top right, bottom right, bottom left to pair up with the
    // targets below.
    std::vector<cv::Point2f> from;
    for (const QPointF& corner : entry.corners)
        from.emplace_back(static_cast<float>(corner.x() * query.cols), static_cast<float>(corner.y() * query.rows));
    // Warped at four times the size and then shrunk by area: a warp straight to the small size aliases.
    const cv::Size large(size.width * 4, size.height * 4);
    const std::vector<cv::Point2f> to{{0, 0}, {static_cast<float>(large.width), 0},
                                      {static_cast<float>(large.width), static_cast<float>(large.height)},
                                      {0, static_cast<float>(large.height)}};
    cv::Mat cut;
    cv::warpPerspective(query, cut, cv::getPerspectiveTransform(from, to), large, cv::INTER_LINEAR);
    return shrunkGrey(cut, size);
}

// Normalised cross-correlation: 1 for the same picture under any gain and offset of its light.
double correlation(const cv::Mat& a, const cv::Mat& b)
{
    // Both pictures have the same size, so the template fits in one position and the result is a
    // single float.
    cv::Mat result;
    cv::matchTemplate(a, b, result, cv::TM_CCOEFF_NORMED);
    return result.at<float>(0, 0);
}

TEST_F(MatchBenchDataTest, TheManifestDescribesTheFilesWritten)
{
    const BenchManifest& manifest = *manifest_;
    // One burst of five frames and two singles make seven. The burst length is not passed to the
    // generator, so the five is its default.
    ASSERT_EQ(manifest.originals.size(), 7u);
    QHash<QString, QString> sceneOf;
    for (const auto& original : manifest.originals) {
        const QImageReader reader(file(original.path));
        EXPECT_EQ(reader.size(), QSize(original.width, original.height)) << qPrintable(original.path);
        EXPECT_EQ(reader.format(), "jpeg");
        sceneOf.insert(original.path, original.scene);
    }
    EXPECT_EQ(std::count_if(manifest.originals.begin(), manifest.originals.end(),
                            [](const auto& o) { return o.scene == QStringLiteral("burst_000"); }),
              5);

    QSet<QString> kinds;
    for (const BenchQuery& query : manifest.queries) {
        kinds.insert(query.kind);
        EXPECT_EQ(QImageReader(file(query.path)).size(), QSize(query.width, query.height)) << qPrintable(query.path);
        // Corners are fractions of width and height, so this range means that photo and paper lie
        // wholly inside the query picture.
        for (const auto& corners : {query.corners, query.paperCorners})
            for (const QPointF& corner : corners) {
                EXPECT_GE(corner.x(), 0.0) << qPrintable(query.path);
                EXPECT_LE(corner.x(), 1.0) << qPrintable(query.path);
                EXPECT_GE(corner.y(), 0.0) << qPrintable(query.path);
                EXPECT_LE(corner.y(), 1.0) << qPrintable(query.path);
            }
        // A stranger's photo is not in the archive, so there is no right answer to record.
        if (query.kind == benchdata::strangerKind) {
            EXPECT_FALSE(query.original) << qPrintable(query.path);
            EXPECT_FALSE(query.scene) << qPrintable(query.path);
        } else {
            // Fatal on purpose: the lines below dereference the original and the scene.
            ASSERT_TRUE(query.original && sceneOf.contains(*query.original)) << qPrintable(query.path);
            EXPECT_EQ(query.scene, sceneOf.value(*query.original));
            EXPECT_EQ(query.burstFrame, query.scene->startsWith(QStringLiteral("burst_")));
        }
    }
    EXPECT_EQ(kinds, (QSet<QString>{benchdata::tableKind, benchdata::scanKind, benchdata::reencodedKind,
                                    benchdata::strangerKind}));
    // Four kinds with three queries each.
    EXPECT_EQ(manifest.queries.size(), 12u);
}

// Cut along its recorded corners, every query looks like its own original and more like it than
// like the photo of any other scene: the corners are where the photo lies, in the right order.
TEST_F(MatchBenchDataTest, TheRecordedCornersStraightenEachQueryIntoItsOriginal)
{
    const cv::Size size(64, 64);
    std::vector<std::pair<QString, cv::Mat>> originals;
    for (const auto& original : manifest_->originals)
        originals.emplace_back(original.scene, shrunkGrey(benchdata::readPhoto(file(original.path), 4096), size));
    for (const BenchQuery& query : manifest_->queries) {
        if (!query.original)
            continue;
        const cv::Mat cut = straightened(benchdata::readPhoto(file(query.path), 4096), query, size);
        const auto own = std::find_if(manifest_->originals.begin(), manifest_->originals.end(),
                                      [&](const auto& o) { return o.path == *query.original; });
        // The shrunk originals were added in manifest order, so the position found in the manifest
        // also indexes them.
        const double ownScore = correlation(cut, originals[static_cast<std::size_t>(own - manifest_->originals.begin())].second);
        EXPECT_GT(ownScore, 0.85) << qPrintable(query.path);
        for (const auto& [scene, photo] : originals) {
            // Frames of one burst show nearly the same picture and may score as high as the
            // query's own frame, so only other scenes are compared.
            if (scene != *query.scene) {
                EXPECT_GT(ownScore, correlation(cut, photo)) << qPrintable(query.path) << " vs " << qPrintable(scene);
            }
        }
    }
}

} // namespace
} // namespace kavren::test
