#include "presentation/widgets/elided_label.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

TEST(ElidedLabelTest, CutsTheLastAllowedLineWithAnEllipsis)
{
    const QString text = QStringLiteral("Monitor library database footprint, thumbnail cache, and file reconciliation");
    ElidedLabel label(text, 2);
    const int lineHeight = QFontMetrics(label.font()).lineSpacing();

    label.resize(2000, 100);
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.heightForWidth(2000), lineHeight);

    label.resize(120, 100);
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.heightForWidth(120), 2 * lineHeight);

    label.setMaxLines(40);
    EXPECT_FALSE(label.isElided());
    EXPECT_GT(label.heightForWidth(120), 2 * lineHeight);
}

// Frames of a burst differ at the end of their names, folders at both ends of their paths.
TEST(ElidedLabelTest, CutInTheMiddleBothEndsStay)
{
    ElidedLabel label(QStringLiteral("explore_monuments_of_the_old_town_f4.jpg"), 1);
    label.setElideMode(Qt::ElideMiddle);
    label.resize(130, 40);
    ASSERT_TRUE(label.isElided());
    EXPECT_TRUE(label.shownText().startsWith(QStringLiteral("explore"))) << label.shownText().toStdString();
    EXPECT_TRUE(label.shownText().endsWith(QStringLiteral("f4.jpg"))) << label.shownText().toStdString();
    EXPECT_TRUE(label.shownText().contains(QChar(0x2026)));
}

} // namespace
} // namespace kavren::test
