#include "presentation/widgets/stat_card.h"

#include "presentation/widgets/icon_badge.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

TEST(StatCardTest, ClickableOnlyWithOnTap)
{
    int taps = 0;
    StatCard withTap(QStringLiteral("Indexed"), QStringLiteral("1,204"), QStringLiteral("photos ready"),
                     QStringLiteral("images"), ColorRole::accent, [&] { ++taps; });
    StatCard withoutTap(QStringLiteral("Failed"), QStringLiteral("3"), QStringLiteral("need attention"),
                        QStringLiteral("triangle-alert"), ColorRole::secondaryText);
    for (StatCard* card : {&withTap, &withoutTap}) {
        card->resize(260, 140);
        card->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card));
    }

    EXPECT_TRUE(withTap.isClickable());
    QTest::mouseClick(&withTap, Qt::LeftButton, {}, QPoint(40, 100));
    QTest::keyClick(&withTap, Qt::Key_Return);
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(withTap.cursor().shape(), Qt::PointingHandCursor);

    EXPECT_FALSE(withoutTap.isClickable());
    QTest::mouseClick(&withoutTap, Qt::LeftButton, {}, QPoint(40, 100));
    EXPECT_NE(withoutTap.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(withoutTap.focusPolicy(), Qt::NoFocus);

    withTap.setValue(QStringLiteral("1,205"));
    EXPECT_EQ(withTap.value(), QStringLiteral("1,205"));
    EXPECT_EQ(withTap.accessibleName(), QStringLiteral("Indexed"));
}

TEST(StatCardTest, TheIconSquareIsTheColourAtAlpha25)
{
    const QColor colour(0x20, 0x80, 0xF0);
    IconBadge badge(QStringLiteral("images"), colour, 40);
    QImage image(badge.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    badge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // without a window background
    // A corner of the icon's area inside the rounded square, away from the drawing's strokes.
    const QColor pixel = image.pixelColor(12, 7);
    EXPECT_EQ(pixel.alpha(), IconBadge::kTintAlpha);
    EXPECT_NEAR(pixel.red(), colour.red(), 8);
    EXPECT_NEAR(pixel.green(), colour.green(), 8);
    EXPECT_NEAR(pixel.blue(), colour.blue(), 8);
}

} // namespace
} // namespace kavren::test
