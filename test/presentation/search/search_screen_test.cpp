#include "presentation/screens/search/search_screen.h"

#include "application/navigation/navigation_controller.h"
#include "application/search/search_controller.h"
#include "core/theme/overlay_colors.h"
#include "domain/services/i_camera_service.h"
#include "presentation/screens/search/camera_control_bar.h"
#include "presentation/screens/search/camera_frame_view.h"
#include "presentation/screens/search/camera_preview_view.h"
#include "presentation/screens/search/crop_view.h"
#include "presentation/screens/search/live_camera_view.h"
#include "presentation/screens/search/search_error_banner.h"
#include "presentation/screens/search/step_breadcrumbs.h"
#include "presentation/widgets/segmented_choice.h"
#include "support/fake_camera_capture_facility.h"
#include "support/fake_image_file_chooser.h"
#include "support/screen_environment.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

class SearchScreenTest : public ::testing::Test {
protected:
    SearchScreen& showScreen(int width = 1100)
    {
        screen = std::make_unique<SearchScreen>(env.context());
        screen->resize(width, 760);
        screen->show();
        screen->activateWindow(); // shortcuts act only in the active window
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        return *screen;
    }

    // The screen shows the crop step (the controller notifies once the boundary is known).
    bool waitForCropStage()
    {
        return waitUntil([&] { return screen->currentStage() == screen->cropStage(); }, 5s);
    }

    bool waitForLiveView()
    {
        return waitUntil([&] { return screen->captureStage()->view() == CameraPreviewView::View::live; }, 5s);
    }

    // Sends a key to the live view and tells whether it kept it.
    bool liveViewKeeps(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(screen->captureStage()->liveView(), &press);
        return press.isAccepted();
    }

    PhotoSearchController& search() { return env.context().search; }

    ScreenEnvironment env;
    QTemporaryDir files;
    std::unique_ptr<SearchScreen> screen;
};

TEST_F(SearchScreenTest, TheCameraStartsAfterTheFirstFrameAndItsPictureIsShown)
{
    showScreen();
    EXPECT_EQ(screen->sourceSwitch()->selectedIndex(), 0);
    EXPECT_TRUE(screen->breadcrumbs()->isActive(QStringLiteral("Capture")));
    EXPECT_FALSE(screen->breadcrumbs()->isActive(QStringLiteral("Crop")));
    ASSERT_TRUE(waitForLiveView());
    LiveCameraView* live = screen->captureStage()->liveView();
    EXPECT_TRUE(live->hasFocus());
    ASSERT_TRUE(waitUntil([&] { return live->frameView()->hasFrame(); }, 5s));
    // The camera's 1280 × 720 picture, letterboxed on the near-black backdrop.
    const QRect picture = live->frameView()->pictureRect();
    EXPECT_NEAR(double(picture.width()) / picture.height(), 1280.0 / 720.0, 0.02);
    const QImage shot = live->frameView()->grab().toImage();
    const QColor drawn = shot.pixelColor(picture.center());
    const QColor generated = patternImage(1280, 720, 3).pixelColor(640, 360);
    EXPECT_NEAR(drawn.red(), generated.red(), 40) << "the generated frame is drawn";
    EXPECT_NEAR(drawn.green(), generated.green(), 40);
    EXPECT_NEAR(drawn.blue(), generated.blue(), 40);
    EXPECT_EQ(shot.pixelColor(2, 2), OverlayColors::backdrop()) << "letterboxed on the backdrop";
    EXPECT_TRUE(live->controlBar()->captureButton()->isVisible());
    EXPECT_EQ(live->controlBar()->captureButton()->text(), QStringLiteral("Capture Photograph"));
}

// The webcam is on only while its picture can be seen: its light goes off and other programs may use it.
TEST_F(SearchScreenTest, TheCameraIsReleasedWhileItsPictureIsNotShownAndReopenedOnReturn)
{
    showScreen();
    ASSERT_TRUE(waitForLiveView());
    ICameraService& camera = search().camera().service();
    const auto released = [&] { return waitUntil([&] { return !camera.activeCamera(); }, 5s); };
    const auto reopened = [&] { return waitUntil([&] { return camera.isInitialized(); }, 5s) && waitForLiveView(); };

    QTest::mouseClick(screen->sourceSwitch()->segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(screen->captureStage()->view(), CameraPreviewView::View::file);
    EXPECT_TRUE(released()) << "the file view shows no camera";
    QTest::mouseClick(screen->sourceSwitch()->segmentButton(0), Qt::LeftButton);
    EXPECT_TRUE(reopened());

    EXPECT_TRUE(liveViewKeeps(Qt::Key_Space));
    ASSERT_TRUE(waitForCropStage());
    EXPECT_TRUE(released()) << "the crop step";
    search().backToCapture();
    EXPECT_TRUE(reopened());

    screen->showMinimized();
    EXPECT_TRUE(released()) << "a minimised window";
    screen->showNormal();
    EXPECT_TRUE(reopened());

    const int disposals = env.camera().disposals;
    screen.reset();
    EXPECT_FALSE(camera.activeCamera()) << "leaving the screen";
    EXPECT_TRUE(waitUntil([&] { return env.camera().disposals == disposals + 1; }, 5s));
}

// A camera that is listed but cannot be opened (busy in another program) says so, with a Retry.
TEST_F(SearchScreenTest, ABusyCameraSaysSoWithRetryAndAFailedSwitchShowsItsMessage)
{
    env.camera().failOpening = true;
    showScreen();
    CameraPreviewView* capture = screen->captureStage();
    ASSERT_TRUE(waitUntil([&] { return capture->view() == CameraPreviewView::View::cameraFailed; }, 5s));
    EXPECT_TRUE(capture->failureText().contains(QStringLiteral("\"Test Camera\" could not be started")));
    EXPECT_TRUE(capture->failureText().contains(QStringLiteral("could not be opened")));
    EXPECT_FALSE(capture->failureText().contains(QStringLiteral("Exception")));
    EXPECT_TRUE(capture->failedRetryButton()->isVisible());

    env.camera().failOpening = false;
    QTest::mouseClick(capture->failedRetryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForLiveView());

    env.camera().cameraNames << QStringLiteral("Second Camera");
    kavren::test::waitFor(search().initCamera());
    ASSERT_TRUE(waitForLiveView());
    env.camera().failOpening = true;
    screen->captureStage()->liveView()->controlBar()->cameraChooser()->activated(1);
    ASSERT_TRUE(waitUntil([&] { return capture->view() == CameraPreviewView::View::cameraFailed; }, 5s));
    EXPECT_TRUE(capture->failureText().contains(QStringLiteral("\"Second Camera\" could not be started")));
}

TEST_F(SearchScreenTest, TheAccessibleToggleActionSwitchesTheSource)
{
    showScreen();
    QAccessibleInterface* sampleFile = QAccessible::queryAccessibleInterface(screen->sourceSwitch()->segmentButton(1));
    ASSERT_NE(sampleFile, nullptr);
    sampleFile->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(search().mode(), SearchMode::file);
    EXPECT_EQ(screen->captureStage()->view(), CameraPreviewView::View::file);
}

TEST_F(SearchScreenTest, TheCameraChooserShowsOnlyWithTwoCameras)
{
    showScreen();
    ASSERT_TRUE(waitForLiveView());
    QComboBox* chooser = screen->captureStage()->liveView()->controlBar()->cameraChooser();
    EXPECT_FALSE(chooser->isVisible());

    env.camera().cameraNames << QStringLiteral("Second Camera");
    QTest::mouseClick(screen->sourceSwitch()->segmentButton(1), Qt::LeftButton);
    kavren::test::waitFor(search().initCamera());
    QTest::mouseClick(screen->sourceSwitch()->segmentButton(0), Qt::LeftButton);
    ASSERT_TRUE(waitForLiveView());
    ASSERT_TRUE(chooser->isVisible());
    ASSERT_EQ(chooser->count(), 2);
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("Test Camera"));
    EXPECT_EQ(chooser->itemText(1), QStringLiteral("Second Camera"));
    EXPECT_EQ(chooser->currentIndex(), 0);

    chooser->activated(1);
    ASSERT_TRUE(waitUntil([&] { return search().camera().selectedIndex() == 1 && !search().camera().isInitializing(); }, 5s));
    EXPECT_EQ(env.camera().openedCameras.last(), QStringLiteral("Second Camera"));
    EXPECT_TRUE(waitUntil([&] { return chooser->currentIndex() == 1; }, 5s));
}

TEST_F(SearchScreenTest, SpaceAndEnterCaptureOtherKeysPassOn)
{
    showScreen();
    ASSERT_TRUE(waitForLiveView());
    EXPECT_FALSE(liveViewKeeps(Qt::Key_A));
    EXPECT_FALSE(liveViewKeeps(Qt::Key_Escape));
    EXPECT_EQ(search().step(), SearchStep::capture);

    EXPECT_TRUE(liveViewKeeps(Qt::Key_Space));
    ASSERT_TRUE(waitForCropStage());
    EXPECT_EQ(search().step(), SearchStep::crop);
    EXPECT_TRUE(screen->breadcrumbs()->isActive(QStringLiteral("Crop")));

    search().backToCapture();
    ASSERT_TRUE(waitForLiveView());
    EXPECT_TRUE(liveViewKeeps(Qt::Key_Return));
    EXPECT_TRUE(waitForCropStage());
}

TEST_F(SearchScreenTest, ANarrowWindowReadsCaptureWithTighterMargins)
{
    showScreen(599);
    ASSERT_TRUE(waitForLiveView());
    EXPECT_TRUE(screen->isCompact());
    LiveCameraView* live = screen->captureStage()->liveView();
    EXPECT_EQ(live->controlBar()->captureButton()->text(), QStringLiteral("Capture"));
    EXPECT_EQ(live->frameView()->guideRect().left(), CameraFrameView::kGuideInsetCompact);

    screen->resize(600, 760);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isCompact());
    EXPECT_EQ(live->controlBar()->captureButton()->text(), QStringLiteral("Capture Photograph"));
    EXPECT_EQ(live->frameView()->guideRect().left(), CameraFrameView::kGuideInset);
}

TEST_F(SearchScreenTest, ACancelledFileDialogChangesNothing)
{
    search().setMode(SearchMode::file);
    showScreen();
    ASSERT_EQ(screen->captureStage()->view(), CameraPreviewView::View::file);
    env.imageFiles().answer.reset();
    QTest::mouseClick(screen->captureStage()->browseButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(env.imageFiles().shown, 1);
    EXPECT_EQ(search().step(), SearchStep::capture);
    EXPECT_FALSE(search().capturedImagePath().has_value());
    EXPECT_EQ(screen->captureStage()->view(), CameraPreviewView::View::file);
    EXPECT_FALSE(screen->errorBanner()->isVisible());
}

TEST_F(SearchScreenTest, CtrlOAndTheFileButtonsOpenTheDialogAndTakeTheChosenFile)
{
    const QString photo = writeFile(files.path(), QStringLiteral("chosen.png"), encodeImage(patternImage(400, 300, 5), "png"));
    showScreen();
    ASSERT_TRUE(waitForLiveView());
    env.imageFiles().answer = photo;
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(waitForCropStage());
    EXPECT_EQ(search().capturedImagePath(), photo);

    search().backToCapture();
    ASSERT_TRUE(waitForLiveView());
    QTest::mouseClick(screen->captureStage()->liveView()->controlBar()->fileButton(), Qt::LeftButton);
    EXPECT_TRUE(waitForCropStage());
    EXPECT_EQ(env.imageFiles().shown, 2);
}

// As in the window: the navigation entry that opened the screen holds the focus, and there is no camera.
TEST_F(SearchScreenTest, WithoutACameraCtrlOWorksAfterTheNavigationHeldTheFocusAndTheMessageIsWhole)
{
    const QString photo = writeFile(files.path(), QStringLiteral("chosen.png"), encodeImage(patternImage(400, 300, 5), "png"));
    env.camera().cameraNames.clear();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* navigation = new QPushButton(QStringLiteral("Find Photo"), &window);
    row->addWidget(navigation);
    window.resize(1280, 720);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    navigation->setFocus();
    auto* shown = new SearchScreen(env.context(), &window);
    row->addWidget(shown, 1);
    ASSERT_TRUE(waitUntil([&] { return shown->isVisible(); }, 5s));
    ASSERT_TRUE(waitUntil([&] { return shown->isAncestorOf(QApplication::focusWidget()) || shown->hasFocus(); }, 5s))
        << "the screen takes the keys";
    ASSERT_TRUE(waitUntil([&] { return shown->captureStage()->view() == CameraPreviewView::View::noCamera; }, 5s));

    for (const QLabel* label : shown->captureStage()->findChildren<QLabel*>()) {
        if (label->isVisible() && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }

    env.imageFiles().answer = photo;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return shown->currentStage() == shown->cropStage(); }, 5s));
    EXPECT_EQ(search().capturedImagePath(), photo);
}

// Ctrl+O works wherever the focus is in the window: on the navigation, or nowhere after the card
// that held it was replaced.
TEST_F(SearchScreenTest, CtrlOWorksWithTheFocusOutsideTheScreen)
{
    const QString photo = writeFile(files.path(), QStringLiteral("chosen.png"), encodeImage(patternImage(400, 300, 5), "png"));
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* navigation = new QPushButton(QStringLiteral("Find Photo"), &window);
    row->addWidget(navigation);
    auto* shown = new SearchScreen(env.context(), &window);
    row->addWidget(shown, 1);
    window.resize(1280, 720);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(waitUntil([&] { return shown->isAncestorOf(QApplication::focusWidget()) || shown->hasFocus(); }, 5s));
    env.imageFiles().answer = photo;
    navigation->setFocus();
    QTest::keyClick(navigation, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shown->currentStage() == shown->cropStage(); }, 5s));

    search().backToCapture();
    navigation->clearFocus();
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return shown->currentStage() == shown->cropStage(); }, 5s));
    EXPECT_EQ(env.imageFiles().shown, 2);
}

TEST_F(SearchScreenTest, ADroppedFileIsSearchedLikeAChosenOneAndAnythingElseOnlyShowsTheBanner)
{
    const QString photo = writeFile(files.path(), QStringLiteral("dropped.jpg"), encodeImage(patternImage(400, 300, 6), "jpeg"));
    const QString notes = writeFile(files.path(), QStringLiteral("notes.txt"), "not a picture");
    showScreen();
    ASSERT_TRUE(waitForLiveView());
    const auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(screen.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(screen.get(), &dropped);
    };

    drop(notes);
    ASSERT_TRUE(waitUntil([&] { return screen->errorBanner()->isVisible(); }, 5s));
    EXPECT_TRUE(screen->errorBanner()->message().contains(QStringLiteral("notes.txt")));
    EXPECT_EQ(search().step(), SearchStep::capture);
    EXPECT_FALSE(search().capturedImagePath().has_value());
    EXPECT_EQ(screen->captureStage()->view(), CameraPreviewView::View::live);

    drop(photo);
    ASSERT_TRUE(waitForCropStage());
    EXPECT_EQ(search().capturedImagePath(), photo);
    EXPECT_FALSE(screen->errorBanner()->isVisible());
}

TEST_F(SearchScreenTest, TheBannerShowsOnEveryStepAndResetReturnsToCapture)
{
    const QString photo = writeFile(files.path(), QStringLiteral("p.png"), encodeImage(patternImage(400, 300, 5), "png"));
    showScreen();
    kavren::test::waitFor(search().selectImageFile(photo));
    kavren::test::waitFor(search().executeSearch()); // nothing indexed: the precondition message
    ASSERT_EQ(search().step(), SearchStep::crop);
    ASSERT_TRUE(screen->errorBanner()->isVisible());
    EXPECT_EQ(screen->errorBanner()->message(), *search().errorMessage());

    QTest::mouseClick(screen->errorBanner()->resetButton(), Qt::LeftButton);
    EXPECT_EQ(search().step(), SearchStep::capture);
    EXPECT_FALSE(screen->errorBanner()->isVisible());
}

// The message of an empty library names the library screen's real button and leads there; dismissing
// a message keeps the search where it is.
TEST_F(SearchScreenTest, TheEmptyLibraryMessageLeadsToTheLibraryAndDismissKeepsTheStep)
{
    const QString photo = writeFile(files.path(), QStringLiteral("p.png"), encodeImage(patternImage(400, 300, 5), "png"));
    showScreen();
    kavren::test::waitFor(search().selectImageFile(photo));
    kavren::test::waitFor(search().executeSearch());
    ASSERT_TRUE(screen->errorBanner()->isVisible());
    EXPECT_TRUE(screen->errorBanner()->message().contains(QStringLiteral("click \"Scan for New Photos\"")));
    ASSERT_TRUE(screen->errorBanner()->libraryButton()->isVisible());
    QTest::mouseClick(screen->errorBanner()->libraryButton(), Qt::LeftButton);
    EXPECT_EQ(env.context().navigation.currentView(), AppView::library);

    QTest::mouseClick(screen->errorBanner()->dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(search().errorMessage().has_value());
    EXPECT_FALSE(screen->errorBanner()->isVisible());
    EXPECT_EQ(search().step(), SearchStep::crop);
    EXPECT_EQ(search().capturedImagePath(), photo);

    // Any other message offers no way to the library.
    search().backToCapture();
    env.camera().captureSource.clear();
    kavren::test::waitFor(search().captureFromCamera());
    ASSERT_TRUE(screen->errorBanner()->isVisible());
    EXPECT_FALSE(screen->errorBanner()->message().contains(QStringLiteral("Exception")));
    EXPECT_FALSE(screen->errorBanner()->libraryButton()->isVisible());
}

} // namespace
} // namespace kavren::test
