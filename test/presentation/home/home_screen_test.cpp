#include "presentation/screens/home/home_screen.h"

#include "application/library/library_controller.h"
#include "application/navigation/navigation_controller.h"
#include "presentation/screens/home/how_it_works_card.h"
#include "presentation/screens/home/maker_banner.h"
#include "presentation/widgets/indexing_banner.h"
#include "presentation/widgets/stat_card.h"
#include "support/screen_environment.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

class HomeScreenTest : public ::testing::Test {
protected:
    HomeScreen& showScreen(int width)
    {
        screen = std::make_unique<HomeScreen>(env.context());
        screen->resize(width, 900);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        EXPECT_TRUE(waitUntil([this] { return !env.context().library.isLoading(); }, 5s));
        return *screen;
    }

    void resizeTo(int width)
    {
        screen->resize(width, 900);
        QCoreApplication::processEvents();
    }

    ScreenEnvironment env;
    std::unique_ptr<HomeScreen> screen;
};

TEST_F(HomeScreenTest, AnIdleIndexerShowsNoBannerAndAReadyLibrary)
{
    QTemporaryDir folder;
    test::waitFor(env.context().library.addFolder(folder.path()));
    EXPECT_TRUE(waitUntil([this] { return !env.context().library.isIndexing(); }, 10s));
    showScreen(1200);
    EXPECT_FALSE(screen->banner().isVisibleTo(screen.get()));
    EXPECT_EQ(screen->statusTile().value(), QStringLiteral("Ready"));
    EXPECT_EQ(screen->statusTile().iconName(), QStringLiteral("circle-check"));
    EXPECT_EQ(screen->folderTile().value(), QStringLiteral("1"));
    EXPECT_EQ(screen->photosTile().value(), QStringLiteral("0"));
    bool subtitleShown = false;
    for (QLabel* label : screen->statusTile().findChildren<QLabel*>())
        subtitleShown = subtitleShown || label->text() == QStringLiteral("Photo library indexed");
    EXPECT_TRUE(subtitleShown);
}

TEST_F(HomeScreenTest, Below650TheTilesStackAndTheBannerControlsGoUnderTheStatus)
{
    showScreen(650);
    const auto tilesInOneRow = [this] { return screen->folderTile().y() == screen->photosTile().y(); };
    EXPECT_FALSE(screen->isCompact());
    EXPECT_TRUE(tilesInOneRow());
    EXPECT_TRUE(screen->banner().controlsBeside());

    resizeTo(649);
    EXPECT_TRUE(screen->isCompact());
    EXPECT_FALSE(tilesInOneRow());
    EXPECT_LT(screen->folderTile().y(), screen->photosTile().y());
    EXPECT_LT(screen->photosTile().y(), screen->statusTile().y());
    EXPECT_FALSE(screen->banner().controlsBeside());

    resizeTo(650);
    EXPECT_TRUE(tilesInOneRow());
    EXPECT_TRUE(screen->banner().controlsBeside());
}

TEST_F(HomeScreenTest, TheTilesAndButtonsLeadToTheirScreens)
{
    showScreen(1200);
    NavigationController& navigation = env.context().navigation;
    struct Case {
        QWidget* target;
        AppView view;
    };
    auto* folders = [&] {
        for (QPushButton* button : screen->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Photo Folders"))
                return button;
        return static_cast<QPushButton*>(nullptr);
    }();
    ASSERT_NE(folders, nullptr);
    for (const Case c : {Case{&screen->statusTile(), AppView::health}, Case{&screen->photosTile(), AppView::library},
                         Case{&screen->statusTile(), AppView::health}, Case{folders, AppView::library}}) {
        QTest::mouseClick(c.target, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(navigation.currentView(), c.view);
    }
}

TEST_F(HomeScreenTest, HowItWorksPutsTheBannerBesideTheStepsFrom760)
{
    showScreen(1200);
    HowItWorksCard& card = screen->howItWorks();
    EXPECT_TRUE(card.isSideBySide());
    const QRect picture = card.banner().pictureRect();
    EXPECT_NEAR(double(picture.width()) / picture.height(), MakerBanner::kAspectRatio, 0.02);
    EXPECT_EQ(card.banner().cursor().shape(), Qt::PointingHandCursor);

    card.resize(759, card.height());
    EXPECT_FALSE(card.isSideBySide());
    card.resize(760, card.height());
    EXPECT_TRUE(card.isSideBySide());
}

} // namespace
} // namespace kavren::test
