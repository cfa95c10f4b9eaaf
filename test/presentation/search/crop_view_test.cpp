#include "presentation/screens/search/crop_view.h"

#include "application/search/search_controller.h"
#include "presentation/screens/search/crop_area.h"
#include "presentation/screens/search/crop_toolbar.h"
#include "presentation/screens/search/interactive_crop_overlay.h"
#include "support/screen_environment.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

class CropViewTest : public ::testing::Test {
protected:
    // A crop view on a 600 × 400 picture with the rectangle at (0.2, 0.2, 0.6, 0.6).
    void showCrop(int width = 1000)
    {
        photo = writeFile(files.path(), QStringLiteral("print.png"), encodeImage(patternImage(600, 400, 4), "png"));
        kavren::test::waitFor(search().selectImageFile(photo));
        search().updateCropRect({0.2, 0.2, 0.6, 0.6});
        view = std::make_unique<CropView>(search());
        QObject::connect(&search(), &PhotoSearchController::changed, view.get(), [this] { view->refresh(); });
        view->refresh();
        view->resize(width, 640);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(waitUntil([&] { return overlay()->isVisible(); }, 5s));
    }

    InteractiveCropOverlay* overlay() { return view->area()->overlay(); }

    // Drags from a point of the overlay through the given moves, one update each.
    void drag(QPointF from, const std::vector<QPointF>& moves)
    {
        QTest::mousePress(overlay(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
        QPoint at = from.toPoint();
        for (const QPointF& move : moves) {
            at += move.toPoint();
            QTest::mouseMove(overlay(), at);
        }
        QTest::mouseRelease(overlay(), Qt::LeftButton, Qt::NoModifier, at);
    }

    PhotoSearchController& search() { return env.context().search; }

    ScreenEnvironment env;
    QTemporaryDir files;
    QString photo;
    std::unique_ptr<CropView> view;
};

TEST_F(CropViewTest, TheOverlayCoversExactlyTheDrawnPicture)
{
    showCrop();
    const QRect drawn = view->area()->imageRect();
    EXPECT_EQ(overlay()->geometry(), drawn);
    EXPECT_NEAR(double(drawn.width()) / drawn.height(), 1.5, 0.01);
    search().rotate();
    EXPECT_NEAR(double(view->area()->imageRect().width()) / view->area()->imageRect().height(), 400.0 / 600.0, 0.01);
    EXPECT_EQ(overlay()->geometry(), view->area()->imageRect());
    EXPECT_DOUBLE_EQ(overlay()->cropRect().left, 0.2) << "the rectangle stays where it was";

    // Shade outside the box, the picture unshaded inside it.
    const QImage shot = view->area()->grab().toImage();
    const QPoint outside = overlay()->pos() + QPoint(3, 3);
    EXPECT_LE(shot.pixelColor(outside).lightness(), 255 - 140 + 2);
}

TEST_F(CropViewTest, MovingPastTheLeftEdgeStopsAtZeroAndPastTheRightEdgeNarrows)
{
    showCrop();
    const double w = overlay()->width();
    drag(overlay()->box().center(), {{-0.1 * w, 0}, {-0.5 * w, 0}});
    EXPECT_DOUBLE_EQ(search().cropRect().left, 0.0);
    EXPECT_NEAR(search().cropRect().width(), 0.4, 1e-9) << "the width is kept";

    drag(overlay()->box().center(), {{0.5 * w, 0}, {0.3 * w, 0}});
    EXPECT_DOUBLE_EQ(search().cropRect().right, 1.0);
    EXPECT_LT(search().cropRect().width(), 0.4);
    EXPECT_NEAR(search().cropRect().top, 0.2, 1e-9);
}

TEST_F(CropViewTest, TheHandleResizesFromTheTopLeftCorner)
{
    showCrop();
    const QRectF handle = overlay()->grabArea();
    drag(handle.center(), {{-2000, -2000}});
    EXPECT_NEAR(search().cropRect().left, 0.2, 1e-9);
    EXPECT_NEAR(search().cropRect().width(), 0.05, 1e-9);
    EXPECT_NEAR(search().cropRect().height(), 0.05, 1e-9);

    drag(overlay()->grabArea().center(), {{5000, 5000}});
    EXPECT_DOUBLE_EQ(search().cropRect().right, 1.0);
    EXPECT_DOUBLE_EQ(search().cropRect().bottom, 1.0);
}

TEST_F(CropViewTest, PresetsRotateAndReset)
{
    showCrop();
    search().updateCropRect(defaultCropInset);
    QTest::mouseClick(view->toolbar()->chip(QStringLiteral("1 : 1 (Square)")), Qt::LeftButton);
    EXPECT_EQ(search().selectedPreset().label, QStringLiteral("1 : 1 (Square)"));
    EXPECT_DOUBLE_EQ(search().cropRect().left, 0.08);
    EXPECT_DOUBLE_EQ(search().cropRect().top, 0.08);
    EXPECT_NEAR(search().cropRect().right, 0.92, 1e-12);
    EXPECT_NEAR(search().cropRect().bottom, 0.92, 1e-12);
    EXPECT_EQ(view->toolbar()->chip(QStringLiteral("1 : 1 (Square)"))->property("presetChip").toString(),
              QStringLiteral("selected"));
    EXPECT_EQ(view->toolbar()->chip(QStringLiteral("Free"))->property("presetChip").toString(),
              QStringLiteral("unselected"));

    QTest::mouseClick(view->toolbar()->rotateButton(), Qt::LeftButton);
    QTest::mouseClick(view->toolbar()->rotateButton(), Qt::LeftButton);
    EXPECT_EQ(search().rotation(), 180);
    QTest::mouseClick(view->toolbar()->resetButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(search().cropRect().left, 0.0);
    EXPECT_DOUBLE_EQ(search().cropRect().right, 1.0);
    EXPECT_EQ(view->toolbar()->resetButton()->accessibleName(), QStringLiteral("Reset Crop to Full Frame"));

    QTest::mouseClick(view->toolbar()->autoBoundaryButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return search().cropRect().left > 0.0; }, 5s)) << "detection on the stored picture";
}

TEST_F(CropViewTest, CompactBelow620)
{
    showCrop(619);
    EXPECT_TRUE(view->isCompact());
    EXPECT_EQ(view->toolbar()->resetButton()->accessibleName(), QStringLiteral("Reset Crop"));
    EXPECT_TRUE(view->backButton()->text().isEmpty());
    EXPECT_EQ(view->searchButton()->text(), QStringLiteral("Search Archives"));
    view->resize(620, 640);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isCompact());
    EXPECT_EQ(view->backButton()->text(), QStringLiteral("Retake / Select Another"));
}

TEST_F(CropViewTest, AMissingPictureShowsTheNoticeWithReturnToCapture)
{
    showCrop();
    ASSERT_TRUE(QFile::remove(photo));
    search().rotate(); // any notification rebuilds the view
    EXPECT_TRUE(view->showsUnavailable());
    QTest::mouseClick(view->returnButton(), Qt::LeftButton);
    EXPECT_EQ(search().step(), SearchStep::capture);
}

// While the picture decodes a spinner stands in for it; a file that is no picture shows the notice.
// Neither can be searched.
TEST_F(CropViewTest, ALoadingPictureShowsASpinnerAndAnUndecodableOneTheNotice)
{
    photo = writeFile(files.path(), QStringLiteral("slow.png"), encodeImage(patternImage(900, 700, 6), "png"));
    kavren::test::waitFor(search().selectImageFile(photo));
    view = std::make_unique<CropView>(search());
    QObject::connect(&search(), &PhotoSearchController::changed, view.get(), [this] { view->refresh(); });
    view->resize(1000, 640);
    view->refresh();
    view->show();
    EXPECT_EQ(view->area()->state(), CropArea::State::loading);
    EXPECT_FALSE(view->showsUnavailable());
    EXPECT_FALSE(view->searchButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return view->area()->state() == CropArea::State::ready; }, 5s));
    EXPECT_TRUE(view->searchButton()->isEnabled());

    const QString broken = writeFile(files.path(), QStringLiteral("broken.jpg"), "not a picture at all");
    kavren::test::waitFor(search().selectImageFile(broken));
    ASSERT_TRUE(waitUntil([&] { return view->showsUnavailable(); }, 5s));
    EXPECT_EQ(view->area()->state(), CropArea::State::failed);
    EXPECT_FALSE(view->searchButton()->isEnabled());
    QTest::mouseClick(view->returnButton(), Qt::LeftButton);
    EXPECT_EQ(search().step(), SearchStep::capture);
}

TEST_F(CropViewTest, ASearchThatStopsAtAPreconditionLeavesTheCropInPlace)
{
    showCrop();
    QTest::mouseClick(view->searchButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return search().errorMessage().has_value(); }, 5s));
    EXPECT_EQ(search().step(), SearchStep::crop);
    EXPECT_TRUE(view->searchButton()->isEnabled());
    EXPECT_NEAR(search().cropRect().left, 0.2, 1e-9);
}

} // namespace
} // namespace kavren::test
