#include "infrastructure/matching/opencv_print_locator.h"
#include "support/print_scenes.h"
#include "support/wait_for.h"

#include <QLineF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kavren;

namespace {

// Distance between two points given in fractions of a frame, in pixels of that frame.
double pixelsApart(const QPointF& a, const QPointF& b, QSize frame)
{
    return std::hypot((a.x() - b.x()) * frame.width(), (a.y() - b.y()) * frame.height());
}

} // namespace

TEST(PrintLocator, FindsThePicturesCornersOfPrintsOnATable)
{
    struct Case {
        const char* name;
        test::PrintPose pose;
    };
    const Case cases[] = {
        {"straight", {0.0, 0.0, 0.6}},
        {"turned 5 degrees", {5.0, 0.0, 0.6}},
        {"turned the other way", {-4.0, 0.0, 0.55}},
        {"20 degrees of perspective", {0.0, 0.2, 0.6}},
        {"perspective and turned", {5.0, 0.2, 0.65}},
        {"small in the frame", {3.0, 0.1, 0.4}},
    };
    OpenCvPrintLocator locator;
    const QSize frameSize(1280, 960);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage photo = test::detailedPhoto(600, 450, 11);
        const test::TablePrint print = test::printOnTable(photo, frameSize, c.pose, 5);
        const PrintProposal proposal = test::waitFor(locator.locate(print.frame, defaultCropInset));
        EXPECT_TRUE(proposal.isConvincing()) << proposal.confidence;
        const double diagonal = pixelsApart(print.corners[0], print.corners[2], frameSize);
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(pixelsApart(proposal.quad.corners[i], print.corners[i], frameSize), 0.02 * diagonal)
                << "corner " << i << " at " << proposal.quad.corners[i].x() << "," << proposal.quad.corners[i].y()
                << " instead of " << print.corners[i].x() << "," << print.corners[i].y();
    }
}

TEST(PrintLocator, APhotoWithoutAPrintsOutlineIsNotConvincing)
{
    OpenCvPrintLocator locator;
    // The original itself, and a scan of the print cut to its edge.
    const QImage original = test::detailedPhoto(1200, 900, 21);
    const QImage scan = test::withNoise(original.transformed(QTransform().rotate(0.7), Qt::SmoothTransformation)
                                            .copy(20, 20, 1180, 880),
                                        3, 2);
    for (const QImage& still : {original, scan}) {
        const PrintProposal proposal = test::waitFor(locator.locate(still, defaultCropInset));
        EXPECT_FALSE(proposal.isConvincing()) << proposal.confidence;
    }
}

TEST(PrintLocator, StraightensTheQuadToItsOwnAspectRatio)
{
    OpenCvPrintLocator locator;
    const QImage photo = test::detailedPhoto(600, 400, 3);
    const test::TablePrint print = test::printOnTable(photo, QSize(1200, 900), {4.0, 0.15, 0.6}, 9);
    CropQuad quad;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = print.corners[i];
    const QImage flat = test::waitFor(locator.straighten(print.frame, quad, 0));
    ASSERT_FALSE(flat.isNull());
    // Measured from the sides' lengths: the tilt shortens the top, so the ratio comes out a little
    // off the photo's 1.5, and the width is about the 0.6 × 1200 the print takes up.
    EXPECT_NEAR(double(flat.width()) / flat.height(), 1.5, 0.12);
    EXPECT_NEAR(flat.width(), 0.6 * 1200 * 0.925, 40);

    // Turned a quarter, the quad is in the turned still's fractions and the cut comes out turned.
    CropQuad turned;
    for (int i = 0; i < 4; ++i)
        turned.corners[i] = QPointF(1.0 - quad.corners[i].y(), quad.corners[i].x());
    std::rotate(turned.corners.begin(), turned.corners.begin() + 3, turned.corners.end());
    const QImage upright = test::waitFor(locator.straighten(print.frame, turned, 90));
    EXPECT_NEAR(upright.width(), flat.height(), 2);
    EXPECT_NEAR(upright.height(), flat.width(), 2);
}

TEST(PrintLocator, TellsABlurredStillFromASharpOne)
{
    OpenCvPrintLocator locator;
    const QImage photo = test::detailedPhoto(600, 450, 17);
    const QImage sharp = test::printOnTable(photo, QSize(1000, 750), {2.0, 0.1, 0.6}, 3).frame;
    struct Case {
        double sigma;
        bool blurry;
    };
    for (const Case c : {Case{0.0, false}, Case{0.8, false}, Case{2.0, true}, Case{3.5, true}}) {
        SCOPED_TRACE(c.sigma);
        const QImage still = c.sigma > 0 ? test::withNoise(test::gaussianBlurred(sharp, c.sigma), 4, 8) : sharp;
        EXPECT_EQ(test::waitFor(locator.locate(still, defaultCropInset)).blurry, c.blurry);
    }
}
