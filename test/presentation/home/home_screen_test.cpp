#include "presentation/screens/home/home_screen.h"

#include "application/library/library_controller.h"
#include "application/navigation/navigation_controller.h"
#include "presentation/screens/home/how_it_works_card.h"
#include "presentation/screens/home/maker_banner.h"
#include "presentation/widgets/indexing_banner.h"
#include "presentation/widgets/stat_card.h"
#include "core/di/service_locator.h"
#include "infrastructure/health/root_availability_monitor.h"
#include "support/screen_environment.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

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

// Whether one of the tile's labels reads the text.
bool shows(const StatCard& tile, const QString& text)
{
    const QList<QLabel*> labels = tile.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) { return label->text() == text; });
}

TEST_F(HomeScreenTest, TheIndexStatusTileTellsTheLibrarysTrueState)
{
    QTemporaryDir home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Shoots"));
    QDir().mkpath(folder);
    LibraryController& library = env.context().library;
    struct Step {
        const char* what;
        std::function<void()> act;
        QString value;
        QString subtitle;
        QString icon;
        QString photos;
        QString photosSubtitle;
    };
    const Step steps[] = {
        {"first run", [] {}, "No folders", "Add a photo folder to begin", "folder-plus", "0", "Ready to search"},
        {"an empty folder",
         [&] {
             test::waitFor(library.addFolder(folder));
             EXPECT_TRUE(waitUntil([&] { return !library.isIndexing(); }, 10s));
         },
         "No photos", "No photos found in your folders yet", "image-off", "0", "Ready to search"},
        {"a photo indexed",
         [&] {
             writeFile(folder, QStringLiteral("a.jpg"), encodeImage(patternImage(64, 48, 3), "jpeg"));
             library.startIndexing();
             EXPECT_TRUE(waitUntil([&] { return !library.isIndexing() && library.stats().indexed == 1; }, 10s));
         },
         "Ready", "Photo library indexed", "circle-check", "1", "Ready to search"},
        {"its drive unplugged",
         [&] {
             ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(" away")));
             test::waitFor(env.registry().get<RootAvailabilityMonitor>().check());
             EXPECT_TRUE(waitUntil([&] { return library.stats().unavailable == 1; }, 5s));
         },
         "Disconnected", "1 folder(s) not found", "triangle-alert", "0",
         QStringLiteral("Ready to search \u00b7 1 on a disconnected drive")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        if (!screen)
            showScreen(1200);
        QCoreApplication::processEvents();
        EXPECT_FALSE(screen->banner().isVisibleTo(screen.get()));
        EXPECT_EQ(screen->statusTile().value(), step.value);
        EXPECT_TRUE(shows(screen->statusTile(), step.subtitle));
        EXPECT_EQ(screen->statusTile().iconName(), step.icon);
        EXPECT_EQ(screen->photosTile().value(), step.photos);
        EXPECT_TRUE(shows(screen->photosTile(), step.photosSubtitle));
    }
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
