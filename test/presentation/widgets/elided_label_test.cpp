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

} // namespace
} // namespace kavren::test
