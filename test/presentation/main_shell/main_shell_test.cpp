#include "presentation/screens/main_shell/main_shell.h"

#include "application/navigation/navigation_controller.h"
#include "application/library/library_controller.h"
#include "application/search/search_controller.h"
#include "core/di/service_locator.h"
#include "domain/services/i_vector_index_service.h"
#include "core/errors/exceptions.h"
#include "domain/services/i_camera_service.h"
#include "presentation/screens/main_shell/nav_item.h"
#include "presentation/screens/main_shell/navigation_bottom_bar.h"
#include "presentation/screens/main_shell/navigation_sidebar.h"
#include "presentation/widgets/app_header.h"
#include "presentation/widgets/error_boundary.h"
#include "presentation/widgets/error_panel.h"
#include "support/fake_camera_capture_facility.h"
#include "support/log_capture.h"
#include "support/screen_environment.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

class MainShellTest : public ::testing::Test {
protected:
    // A shown shell of the given width; the factory defaults to the real screens.
    MainShell& showShell(int width, ScreenFactory factory = createScreen)
    {
        shell = std::make_unique<MainShell>(env.context(), std::move(factory));
        shell->resize(width, 700);
        shell->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
        return *shell;
    }

    void resizeTo(int width)
    {
        shell->resize(width, 700);
        QCoreApplication::processEvents();
    }

    QString shownTitle() const
    {
        auto* header = shell->currentScreen()->findChild<AppHeader*>();
        return header ? header->title() : QString();
    }

    NavigationController& navigation() { return env.context().navigation; }
    PhotoSearchController& search() { return env.context().search; }

    ScreenEnvironment env;
    std::unique_ptr<MainShell> shell;
};

TEST_F(MainShellTest, WideFrom800NarrowBelowAndTheScreenIsMadeAnewOnCrossing)
{
    showShell(800);
    EXPECT_TRUE(shell->isWide());
    EXPECT_TRUE(shell->sidebar()->isVisible());
    EXPECT_EQ(shell->sidebar()->width(), MainShell::kSidebarWidth);
    EXPECT_FALSE(shell->bottomBar()->isVisible());
    EXPECT_EQ(shell->currentScreen()->findChild<AppHeader*>()->menuButton()->isVisible(), false);
    QPointer<ErrorBoundary> wideScreen = shell->currentScreen();

    resizeTo(799);
    EXPECT_FALSE(shell->isWide());
    EXPECT_TRUE(shell->bottomBar()->isVisible());
    EXPECT_FALSE(shell->isDrawerOpen());
    EXPECT_FALSE(shell->sidebar()->isVisible()); // waits in the closed drawer
    EXPECT_EQ(shell->sidebar()->width(), MainShell::kDrawerWidth);
    EXPECT_NE(shell->currentScreen(), wideScreen.data());
    EXPECT_TRUE(shell->currentScreen()->findChild<AppHeader*>()->menuButton()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return wideScreen.isNull(); }, 2s));

    // Resizing within one arrangement keeps the screen.
    QPointer<ErrorBoundary> narrowScreen = shell->currentScreen();
    resizeTo(500);
    EXPECT_EQ(shell->currentScreen(), narrowScreen.data());
}

TEST_F(MainShellTest, ADrawerEntryClosesTheDrawerAndThenSwitchesTheScreen)
{
    showShell(420);
    QTest::mouseClick(shell->currentScreen()->findChild<AppHeader*>()->menuButton(), Qt::LeftButton);
    ASSERT_TRUE(shell->isDrawerOpen());
    EXPECT_TRUE(waitUntil([&] { return shell->sidebar()->isVisible() && shell->sidebar()->x() == 0; }, 2s));

    bool drawerClosedBeforeSwitch = false;
    QObject::connect(&navigation(), &NavigationController::changed, shell.get(),
                     [&] { drawerClosedBeforeSwitch = !shell->isDrawerOpen(); });
    QTest::mouseClick(shell->sidebar()->entry(AppView::library), Qt::LeftButton);

    EXPECT_FALSE(shell->isDrawerOpen());
    EXPECT_TRUE(drawerClosedBeforeSwitch);
    EXPECT_EQ(navigation().currentView(), AppView::library);
    EXPECT_EQ(shownTitle(), QStringLiteral("Photo Library"));
    EXPECT_TRUE(waitUntil([&] { return !shell->sidebar()->isVisible(); }, 2s));
}

TEST_F(MainShellTest, EscapeClosesTheDrawer)
{
    showShell(420);
    shell->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    QTest::mouseClick(shell->currentScreen()->findChild<AppHeader*>()->menuButton(), Qt::LeftButton);
    ASSERT_TRUE(shell->isDrawerOpen());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(shell->isDrawerOpen());
    EXPECT_TRUE(waitUntil([&] { return !shell->sidebar()->isVisible(); }, 2s));
}

TEST_F(MainShellTest, TheBottomBarFollowsTheViewInItsOwnOrder)
{
    showShell(420);
    const struct {
        AppView view;
        int position;
        const char* title;
    } cases[] = {
        {AppView::library, 2, "Photo Library"}, {AppView::search, 1, "Find Photo"}, {AppView::health, 3, "Indexing & Storage"},
        {AppView::settings, 4, "Settings"},     {AppView::home, 0, "Studio Overview"},
    };
    for (const auto& c : cases) {
        navigation().navigateTo(c.view);
        EXPECT_EQ(shell->bottomBar()->selectedPosition(), c.position) << c.title;
        EXPECT_EQ(shownTitle(), QString::fromUtf8(c.title));
    }
    // Choosing a destination navigates to its view.
    QTest::mouseClick(shell->bottomBar()->destination(2), Qt::LeftButton);
    EXPECT_EQ(navigation().currentView(), AppView::library);
    EXPECT_EQ(shell->bottomBar()->selectedPosition(), 2);
}

TEST_F(MainShellTest, TheSidebarSelectsTheCurrentViewsEntry)
{
    showShell(1000);
    navigation().navigateTo(AppView::health);
    EXPECT_TRUE(shell->sidebar()->entry(AppView::health)->isSelected());
    EXPECT_FALSE(shell->sidebar()->entry(AppView::home)->isSelected());
    QTest::mouseClick(shell->sidebar()->entry(AppView::settings), Qt::LeftButton);
    EXPECT_EQ(navigation().currentView(), AppView::settings);
    EXPECT_TRUE(shell->sidebar()->entry(AppView::settings)->isSelected());
    EXPECT_FALSE(shell->sidebar()->entry(AppView::health)->isSelected());
}

TEST_F(MainShellTest, FindPhotoKeepsTheMatchWhenReturningAndStartsANewCaptureOnTheSearchScreen)
{
    showShell(1000);
    const QTemporaryDir folder;
    const QString photo =
        writeFile(folder.path(), QStringLiteral("print.png"), encodeImage(patternImage(400, 300, 3), "png"));
    test::waitFor(env.context().library.addFolder(folder.path()));
    ASSERT_TRUE(waitUntil([&] { return env.registry().get<IVectorIndexService>().indexedPhotoIds().size() == 1; }, 20s));
    search().setMode(SearchMode::file);
    test::waitFor(search().selectImageFile(photo));
    test::waitFor(search().executeSearch());
    ASSERT_EQ(search().step(), SearchStep::results);
    ASSERT_EQ(search().results().size(), 1u);

    // From another screen: the match is still there.
    QTest::mouseClick(shell->sidebar()->entry(AppView::search), Qt::LeftButton);
    EXPECT_EQ(navigation().currentView(), AppView::search);
    EXPECT_EQ(shownTitle(), QStringLiteral("Find Photo"));
    EXPECT_EQ(search().step(), SearchStep::results);
    EXPECT_EQ(search().results().size(), 1u);
    EXPECT_FALSE(search().camera().service().activeCamera()) << "no camera while the match is shown";

    // On the search screen: a new capture with the camera.
    QTest::mouseClick(shell->sidebar()->entry(AppView::search), Qt::LeftButton);
    EXPECT_EQ(search().step(), SearchStep::capture);
    EXPECT_EQ(search().mode(), SearchMode::camera);
    EXPECT_TRUE(waitUntil([&] { return search().camera().service().isInitialized(); }, 5s));
}

TEST_F(MainShellTest, FindPhotoWhileTheCameraIsStartingStartsItOnlyOnce)
{
    showShell(420);
    QToolButton* findPhoto = shell->bottomBar()->destination(1);
    QTest::mouseClick(findPhoto, Qt::LeftButton);
    ASSERT_TRUE(search().camera().isInitializing());
    shell->openDrawer();
    QTest::mouseClick(shell->sidebar()->entry(AppView::search), Qt::LeftButton); // the drawer's entry
    QTest::mouseClick(findPhoto, Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return !search().camera().isInitializing(); }, 5s));
    EXPECT_TRUE(search().camera().service().isInitialized());
    EXPECT_EQ(env.camera().openedCameras, QStringList{QStringLiteral("Test Camera")});
    // Once it runs, choosing Find Photo again leaves it alone.
    QTest::mouseClick(findPhoto, Qt::LeftButton);
    EXPECT_FALSE(search().camera().isInitializing());
    EXPECT_EQ(env.camera().openedCameras.size(), 1);
}

TEST_F(MainShellTest, AScreenThatThrowsWhileBuildingShowsTheErrorPanelAndTheSidebarStillWorks)
{
    LogCapture logs;
    showShell(1000, [](AppView view, const ScreenContext& context, QWidget* parent) -> QWidget* {
        if (view == AppView::library)
            throw StateError(QStringLiteral("library screen broke"));
        return createScreen(view, context, parent);
    });
    QTest::mouseClick(shell->sidebar()->entry(AppView::library), Qt::LeftButton);
    ASSERT_TRUE(shell->currentScreen()->hasFailed());
    auto* panel = shell->currentScreen()->findChild<ErrorPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->message().contains(QStringLiteral("library screen broke")));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(logs.messages(LogLevel::severe).filter(QStringLiteral("Qt error: ")).size(), 1);

    QTest::mouseClick(shell->sidebar()->entry(AppView::settings), Qt::LeftButton);
    EXPECT_EQ(navigation().currentView(), AppView::settings);
    EXPECT_FALSE(shell->currentScreen()->hasFailed());
    EXPECT_EQ(shownTitle(), QStringLiteral("Settings"));
}

} // namespace
} // namespace kavren::test
