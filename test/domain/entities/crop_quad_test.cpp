#include "domain/entities/crop_quad.h"

#include <gtest/gtest.h>

using namespace kavren;

namespace {

void expectNear(const CropQuad& actual, const CropQuad& expected)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual.corners[i].x(), expected.corners[i].x(), 1e-9) << i;
        EXPECT_NEAR(actual.corners[i].y(), expected.corners[i].y(), 1e-9) << i;
    }
}

} // namespace

TEST(CropQuad, WideningKeepsThePrintsPerspective)
{
    expectNear(CropQuad::of(CropRect{0.2, 0.2, 0.6, 0.4}).widened(0.25), CropQuad::of(CropRect{0.1, 0.15, 0.7, 0.45}));

    // Seen in perspective, the middle of the print is where its diagonals cross, not the corners' mean.
    const CropQuad tilted{{QPointF(0.3, 0.2), QPointF(0.7, 0.2), QPointF(0.9, 0.8), QPointF(0.1, 0.8)}};
    const QPointF middle = tilted.at({0.5, 0.5});
    EXPECT_NEAR(middle.x(), 0.5, 1e-9);
    EXPECT_NEAR(middle.y(), 0.2 + 0.6 * 0.4 / 1.2, 1e-9);
    EXPECT_TRUE(tilted.widened(0.06).isConvex());
}

TEST(CropQuad, ConvexMeansEveryCornerTurnsClockwise)
{
    struct Case {
        const char* name;
        CropQuad quad;
        bool convex;
    };
    const CropQuad sliver{{QPointF(0.16, 0.52), QPointF(0.999, 0.50), QPointF(0.999, 0.51), QPointF(0.08, 0.9)}};
    const Case cases[] = {
        {"a rectangle", CropQuad::of(CropRect{0.1, 0.1, 0.9, 0.9}), true},
        {"a sliver", sliver, true},
        {"the sliver widened turns inside out", sliver.widened(0.06), false},
        {"corners counter-clockwise", {{QPointF(0, 0), QPointF(0, 1), QPointF(1, 1), QPointF(1, 0)}}, false},
        {"crossed sides", {{QPointF(0, 0), QPointF(1, 1), QPointF(1, 0), QPointF(0, 1)}}, false},
        {"all in one point", {{QPointF(0.5, 0.5), QPointF(0.5, 0.5), QPointF(0.5, 0.5), QPointF(0.5, 0.5)}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.quad.isConvex(), c.convex) << c.name;
}
