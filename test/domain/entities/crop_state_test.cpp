#include "domain/entities/crop_state.h"

#include <gtest/gtest.h>

using namespace kavren;

// A proposal keeps its doubt; whatever the user sets is sure, inside the image and never thinner
// than the shortest side.
TEST(CropState, UserEditsStayInsideTheImageAndAreSure)
{
    const CropState proposed(CropQuad{{QPointF(0.3, 0.2), QPointF(0.7, 0.2), QPointF(0.9, 0.8), QPointF(0.1, 0.8)}}, 0.4);
    EXPECT_EQ(proposed.rect(), (CropRect{0.1, 0.2, 0.9, 0.8}));
    EXPECT_DOUBLE_EQ(proposed.confidence(), 0.4);

    const CropState thin = proposed.withRect({0.99, 0.5, 0.99, 0.5});
    EXPECT_DOUBLE_EQ(thin.rect().left, 1.0 - CropState::kMinimumSide);
    EXPECT_NEAR(thin.rect().width(), CropState::kMinimumSide, 1e-12);
    EXPECT_NEAR(thin.rect().height(), CropState::kMinimumSide, 1e-12);
    EXPECT_TRUE(thin.quad().isRectangle());
    EXPECT_DOUBLE_EQ(thin.confidence(), 1.0);

    const CropState dragged = proposed.withCorners(
        CropQuad{{QPointF(-0.2, 0.1), QPointF(0.8, 0.1), QPointF(1.3, 0.9), QPointF(0.1, 1.2)}});
    EXPECT_EQ(dragged.quad().bottomRight(), QPointF(1.0, 0.9));
    EXPECT_EQ(dragged.rect(), (CropRect{0.0, 0.1, 1.0, 1.0}));
    EXPECT_DOUBLE_EQ(dragged.confidence(), 1.0);

    // A square from near the bottom: as high as the image allows, as wide as that.
    const CropState square = CropState(CropRect{0.1, 0.5, 0.9, 0.9}, 0.0).withRatio(1.0);
    EXPECT_DOUBLE_EQ(square.rect().right, 0.6);
    EXPECT_DOUBLE_EQ(square.rect().bottom, 1.0);
    EXPECT_DOUBLE_EQ(CropState::side(0.0, 0.5), CropState::kMinimumSide);
    EXPECT_DOUBLE_EQ(CropState::side(0.9, 0.5), 0.5);
}
