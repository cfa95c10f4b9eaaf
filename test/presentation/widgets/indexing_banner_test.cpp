#include "presentation/widgets/indexing_banner.h"

#include "core/theme/theme_colors.h"
#include "presentation/widgets/progress_line.h"
#include "support/screen_environment.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

class IndexingBannerTest : public ::testing::Test {
protected:
    IndexingBannerTest() : banner(env.context().library)
    {
        banner.resize(900, 120);
        banner.show();
    }

    ScreenEnvironment env;
    IndexingBanner banner;
};

TEST_F(IndexingBannerTest, ReadsTheTruncatedPercentRunningAndPaused)
{
    banner.showState({true, false, 0.427, QStringLiteral("IMG_0042.jpg")});
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.statusText(), QStringLiteral("Scanning photos in background (42%)"));
    EXPECT_EQ(banner.detailText(), QStringLiteral("IMG_0042.jpg"));
    EXPECT_FALSE(banner.showsPausedBadge());
    EXPECT_EQ(banner.progressLine().fill(), ColorRole::accent);
    EXPECT_FALSE(banner.progressLine().isIndeterminate());

    banner.showState({true, true, 0.427, QStringLiteral("IMG_0042.jpg")});
    EXPECT_EQ(banner.statusText(), QStringLiteral("Scanning paused (42%)"));
    EXPECT_TRUE(banner.showsPausedBadge());
    EXPECT_EQ(banner.detailText(), QStringLiteral("Click Resume to continue indexing photos"));
    EXPECT_EQ(banner.progressLine().fill(), ColorRole::secondaryText);

    banner.showState({true, false, 0.0, std::nullopt});
    EXPECT_TRUE(banner.progressLine().isIndeterminate());
    EXPECT_TRUE(banner.detailText().isEmpty());

    banner.showState({false, false, 0.5, std::nullopt});
    EXPECT_FALSE(banner.isVisible());
}

TEST_F(IndexingBannerTest, ControlsMoveUnderTheStatusBelow650)
{
    banner.showState({true, false, 0.3, std::nullopt});
    for (const int width : {649, 650, 420, 1200}) {
        SCOPED_TRACE(width);
        banner.resize(width, 120);
        QCoreApplication::processEvents();
        EXPECT_EQ(banner.controlsBeside(), width >= IndexingBanner::kControlsBesideFrom);
    }
}

} // namespace
} // namespace kavren::test
