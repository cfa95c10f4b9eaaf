#include "infrastructure/matching/opencv_print_locator.h"
#include "support/print_scenes.h"
#include "support/wait_for.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>

using namespace kavren;

namespace {

// Distance between two points given in fractions of a frame, in pixels of that frame.
double pixelsApart(const QPointF& a, const QPointF& b, QSize frame)
{
    return std::hypot((a.x() - b.x()) * frame.width(), (a.y() - b.y()) * frame.height());
}

// Every corner within 2 % of the print's diagonal of where it truly is.
void expectCornersNear(const CropQuad& found, const std::array<QPointF, 4>& truth, QSize frameSize)
{
    const double diagonal = pixelsApart(truth[0], truth[2], frameSize);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(pixelsApart(found.corners[i], truth[i], frameSize), 0.02 * diagonal)
            << "corner " << i << " at " << found.corners[i].x() << "," << found.corners[i].y() << " instead of "
            << truth[i].x() << "," << truth[i].y();
}

// A borderless print turned a few degrees on a grey table of straight stripes, its rim as bright
// as the table and different only in hue; where its corners are, in fractions of the frame.
std::pair<QImage, std::array<QPointF, 4>> huePrintOnStripedTable(QSize frameSize)
{
    QImage frame(frameSize, QImage::Format_RGB32);
    QPainter painter(&frame);
    for (int x = 0; x < frameSize.width(); x += 6) {
        const int shade = 128 + ((x / 6) % 3 - 1) * 24;
        painter.fillRect(x, 0, 6, frameSize.height(), QColor(shade, shade, shade));
    }
    const QImage photo = test::detailedPhoto(420, 300, 5);
    QTransform place;
    place.translate(frameSize.width() * 0.25, frameSize.height() * 0.2).rotate(4.0).scale(1.4, 1.4);
    painter.setTransform(place);
    painter.setRenderHint(QPainter::Antialiasing);
    // A rim of the table's brightness (128 grey) in magenta, the picture inside it.
    painter.fillRect(QRectF(0, 0, 420, 300), QColor(200, 90, 135));
    painter.drawImage(QRectF(60, 45, 300, 210), photo);
    std::array<QPointF, 4> corners;
    const QPointF local[4] = {{0, 0}, {420, 0}, {420, 300}, {0, 300}};
    for (int i = 0; i < 4; ++i) {
        const QPointF p = place.map(local[i]);
        corners[i] = QPointF(p.x() / frameSize.width(), p.y() / frameSize.height());
    }
    return {frame, corners};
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
        expectCornersNear(proposal.quad, print.corners, frameSize);
    }
}

// No brighter paper, no grey edge, and the table's own straight lines beside its sides.
TEST(PrintLocator, FindsABorderlessPrintThatDiffersFromTheTableOnlyInHue)
{
    const QSize frameSize(1280, 960);
    const auto [frame, corners] = huePrintOnStripedTable(frameSize);
    OpenCvPrintLocator locator;
    const PrintProposal proposal = test::waitFor(locator.locate(frame, defaultCropInset));
    EXPECT_TRUE(proposal.isConvincing()) << proposal.confidence;
    expectCornersNear(proposal.quad, corners, frameSize);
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
        EXPECT_FALSE(proposal.isConvincing()) << proposal.confidence << " at " << proposal.quad.corners[0].x() << "," << proposal.quad.corners[0].y() << " " << proposal.quad.corners[1].x() << "," << proposal.quad.corners[1].y() << " " << proposal.quad.corners[2].x() << "," << proposal.quad.corners[2].y() << " " << proposal.quad.corners[3].x() << "," << proposal.quad.corners[3].y();
    }
}

// A pale triangle of card: its outline's furthest points along the two diagonals are three, not
// four, and a quad through them has two corners in one.
TEST(PrintLocator, ATriangleOnATableGivesNoQuadWithTwoCornersInOne)
{
    const QSize frameSize(1280, 960);
    QImage frame(frameSize, QImage::Format_RGB32);
    frame.fill(QColor(90, 80, 70));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 225, 215));
    painter.drawPolygon(QPolygonF({QPointF(300, 200), QPointF(1000, 500), QPointF(300, 800)}));
    painter.end();
    OpenCvPrintLocator locator;
    const PrintProposal proposal = test::waitFor(locator.locate(test::withNoise(frame, 3, 7), defaultCropInset));
    EXPECT_FALSE(proposal.isConvincing()) << proposal.confidence;
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(pixelsApart(proposal.quad.corners[i], proposal.quad.corners[(i + 1) % 4], frameSize), 0.1 * frameSize.height())
            << "corners " << i << " and " << (i + 1) % 4;
}

TEST(PrintLocator, StraightensTheQuadToItsOwnAspectRatio)
{
    OpenCvPrintLocator locator;
    const QImage photo = test::detailedPhoto(600, 400, 3);
    const test::TablePrint print = test::printOnTable(photo, QSize(1200, 900), {4.0, 0.15, 0.6}, 9);
    CropQuad quad;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = print.corners[i];
    const QImage flat = test::waitFor(locator.straighten(print.frame, quad, 0, 0));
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
    const QImage upright = test::waitFor(locator.straighten(print.frame, turned, 90, 0));
    EXPECT_NEAR(upright.width(), flat.height(), 2);
    EXPECT_NEAR(upright.height(), flat.width(), 2);

    // Capped, it keeps its shape.
    const QImage small = test::waitFor(locator.straighten(print.frame, quad, 0, 200));
    EXPECT_EQ(small.width(), 200);
    EXPECT_NEAR(double(small.width()) / small.height(), double(flat.width()) / flat.height(), 0.02);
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
