#include "infrastructure/matching/opencv_match_verifier.h"
#include "infrastructure/matching/opencv_print_locator.h"
#include "support/print_scenes.h"
#include "support/test_images.h"
#include "support/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;

namespace {

// Five frames of one burst: the second is the one printed; the others are shifted, zoomed, lit
// differently or have something moved.
std::vector<QString> writeBurst(const QString& folder, quint32 seed)
{
    const QImage scene = test::detailedPhoto(1000, 750, seed);
    const QSize size(800, 600);
    const QImage frames[] = {
        test::burstFrame(scene, size, {14, 6}, 1.0, 1.0, false),
        test::burstFrame(scene, size, {0, 0}, 1.0, 1.0, false),
        test::burstFrame(scene, size, {0, 0}, 1.05, 1.0, false),
        test::burstFrame(scene, size, {0, 0}, 1.0, 1.2, false),
        test::burstFrame(scene, size, {0, 0}, 1.0, 1.0, true),
    };
    std::vector<QString> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(test::writeFile(folder, QStringLiteral("burst_%1_%2.jpg").arg(seed).arg(i),
                                        test::encodeImage(frames[i], "jpeg", 92)));
    return paths;
}

constexpr double kMargin = 0.06;

// The printed frame photographed on a table and straightened along its true corners, with what
// lies around them.
VerificationQuery writeQuery(const QString& folder, const QString& original, quint32 seed)
{
    OpenCvPrintLocator locator;
    const test::TablePrint print = test::printOnTable(QImage(original), QSize(1280, 960), {4.0, 0.15, 0.6}, seed);
    CropQuad quad;
    std::copy(print.corners.begin(), print.corners.end(), quad.corners.begin());
    const QImage flat = test::waitFor(locator.straighten(print.frame, quad.widened(kMargin), 0, 0));
    return {test::writeFile(folder, QStringLiteral("query_%1.jpg").arg(seed), test::encodeImage(flat, "jpeg", 90)),
            kMargin};
}

} // namespace

TEST(MatchVerifier, TheExactFrameOfABurstAgreesBestAndAStrangerHasFewMatchingPoints)
{
    QTemporaryDir folder;
    const std::vector<QString> burst = writeBurst(folder.path(), 31);
    const VerificationQuery query = writeQuery(folder.path(), burst[1], 4);
    const QString stranger = test::writeFile(folder.path(), "stranger.jpg",
                                             test::encodeImage(test::detailedPhoto(800, 600, 77), "jpeg", 90));
    std::vector<QString> candidates = burst;
    candidates.push_back(stranger);
    candidates.push_back(folder.filePath("missing.jpg"));

    OpenCvMatchVerifier verifier;
    const MatchEvidence evidence = test::waitFor(verifier.verify({query}, candidates));
    ASSERT_EQ(evidence.candidates.size(), candidates.size());
    ASSERT_EQ(evidence.queryFeatures.size(), 1u);
    EXPECT_GE(evidence.queryFeatures[0], verifier.parameters().enoughFeatures);
    // Every frame of the burst fits the print's mapping; only the printed one agrees all over.
    for (std::size_t frame = 0; frame < 5; ++frame)
        EXPECT_GE(evidence.candidates[frame].matchingPoints, verifier.parameters().confirming) << frame;
    ASSERT_EQ(evidence.distinctions.size(), candidates.size());
    for (const std::size_t sibling : {0u, 2u, 3u, 4u}) {
        EXPECT_LT(evidence.candidates[sibling].agreement, evidence.candidates[1].agreement) << sibling;
        // Where a sibling shows something else, the print looks like the printed frame.
        const FrameDistinction distinction = evidence.distinctions[1][sibling];
        if (distinction.differ) {
            EXPECT_GT(distinction.lead, 0.0) << sibling;
        }
        EXPECT_EQ(evidence.distinctions[sibling][1].lead, -distinction.lead) << sibling;
    }
    // The printed frame's outline runs along the print's edge; the shifted and the zoomed one's
    // do not.
    for (const std::size_t framedApart : {0u, 2u})
        EXPECT_LT(evidence.candidates[framedApart].outline, evidence.candidates[1].outline - 0.2) << framedApart;
    // Its frame lies where the print was cut, inside the margin read around the cut.
    ASSERT_TRUE(evidence.candidates[1].frame);
    const double inner = kMargin / (1.0 + 2.0 * kMargin);
    const CropQuad cut = CropQuad::of(CropRect{inner, inner, 1.0 - inner, 1.0 - inner});
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(evidence.candidates[1].frame->corners[i].x(), cut.corners[i].x(), 0.01) << i;
        EXPECT_NEAR(evidence.candidates[1].frame->corners[i].y(), cut.corners[i].y(), 0.01) << i;
    }
    EXPECT_TRUE(evidence.distinctions[1][4].differ);
    EXPECT_FALSE(evidence.distinctions[1][5].differ);
    EXPECT_LT(evidence.candidates[5].matchingPoints, verifier.parameters().rejecting);
    EXPECT_GE(evidence.candidates[5].features, verifier.parameters().enoughFeatures);
    EXPECT_EQ(evidence.candidates[6].matchingPoints, 0);
    EXPECT_EQ(evidence.candidates[6].features, 0);
}

TEST(MatchVerifier, AnOriginalChangedSinceItWasReadIsReadAgain)
{
    QTemporaryDir folder;
    const std::vector<QString> burst = writeBurst(folder.path(), 32);
    const VerificationQuery query = writeQuery(folder.path(), burst[1], 5);
    const QString candidate = folder.filePath("candidate.jpg");
    OpenCvMatchVerifier verifier;
    const auto pointsOf = [&](const QImage& content) {
        test::writeFile(folder.path(), "candidate.jpg", test::encodeImage(content, "jpeg", 90));
        return test::waitFor(verifier.verify({query}, {candidate})).candidates.front().matchingPoints;
    };
    EXPECT_LT(pointsOf(test::detailedPhoto(800, 600, 78)), verifier.parameters().rejecting);
    EXPECT_GE(pointsOf(QImage(burst[1])), verifier.parameters().confirming);
}
