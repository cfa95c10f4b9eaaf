#include "presentation/screens/search/crop_view.h"

#include "application/search/search_controller.h"
#include "presentation/screens/search/crop_area.h"
#include "presentation/screens/search/crop_corner_handle.h"
#include "presentation/screens/search/crop_toolbar.h"
#include "presentation/screens/search/interactive_crop_overlay.h"
#include "presentation/screens/search/warning_line.h"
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
        view = std::make_unique<CropView>(search(), env.context().images);
        QObject::connect(&search(), &PhotoSearchController::changed, view.get(), [this] { view->refresh(); });
        view->refresh();
        view->resize(width, 640);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(waitUntil([&] { return overlay()->isVisible(); }, 5s));
    }

    InteractiveCropOverlay* overlay() { return view->area()->overlay(); }

    // A ratio preset that keeps the square rectangle of showCrop: the crop is a rectangle again.
    void selectSquare()
    {
        QTest::mouseClick(view->toolbar()->chip(QStringLiteral("1 : 1 (Square)")), Qt::LeftButton);
        ASSERT_FALSE(overlay()->cornersEditable());
        ASSERT_EQ(overlay()->accessibleName(), QStringLiteral("Crop rectangle"));
        ASSERT_NEAR(search().crop().rect().right, 0.6, 1e-9);
    }

    // Drags a widget (a corner handle) by the given moves, one update each. The handle follows its
    // corner, so the pointer's path is kept in screen coordinates.
    static void dragWidget(QWidget* widget, const std::vector<QPoint>& moves)
    {
        QPoint at = widget->mapToGlobal(widget->rect().center());
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->mapFromGlobal(at));
        for (const QPoint& move : moves) {
            at += move;
            QTest::mouseMove(widget, widget->mapFromGlobal(at));
        }
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->mapFromGlobal(at));
    }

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
    selectSquare();
    const double w = overlay()->width();
    drag(overlay()->box().center(), {{-0.1 * w, 0}, {-0.5 * w, 0}});
    EXPECT_DOUBLE_EQ(search().crop().rect().left, 0.0);
    EXPECT_NEAR(search().crop().rect().width(), 0.4, 1e-9) << "the width is kept";

    drag(overlay()->box().center(), {{0.5 * w, 0}, {0.3 * w, 0}});
    EXPECT_DOUBLE_EQ(search().crop().rect().right, 1.0);
    EXPECT_LT(search().crop().rect().width(), 0.4);
    EXPECT_NEAR(search().crop().rect().top, 0.2, 1e-9);
}

TEST_F(CropViewTest, TheHandleResizesFromTheTopLeftCorner)
{
    showCrop();
    selectSquare();
    const QRectF handle = overlay()->grabArea();
    drag(handle.center(), {{-2000, -2000}});
    EXPECT_NEAR(search().crop().rect().left, 0.2, 1e-9);
    EXPECT_NEAR(search().crop().rect().width(), 0.05, 1e-9);
    EXPECT_NEAR(search().crop().rect().height(), 0.05, 1e-9);

    drag(overlay()->grabArea().center(), {{5000, 5000}});
    EXPECT_DOUBLE_EQ(search().crop().rect().right, 1.0);
    EXPECT_DOUBLE_EQ(search().crop().rect().bottom, 1.0);
}

TEST_F(CropViewTest, UnderFreeEachCornerMovesAloneByMouseOrKeys)
{
    showCrop();
    ASSERT_TRUE(overlay()->cornersEditable()) << "Free is the preset at first";
    const CropQuad before = search().crop().quad();
    const QStringList names = {QStringLiteral("Top-left corner"), QStringLiteral("Top-right corner"),
                               QStringLiteral("Bottom-right corner"), QStringLiteral("Bottom-left corner")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(overlay()->cornerHandle(i)->isVisible());
        EXPECT_EQ(overlay()->cornerHandle(i)->accessibleName(), names[i]);
        EXPECT_EQ(overlay()->cornerHandle(i)->focusPolicy(), Qt::StrongFocus) << "reachable with Tab";
    }

    const int w = overlay()->width();
    const int h = overlay()->height();
    dragWidget(overlay()->cornerHandle(1), {QPoint(w / 20, -h / 20), QPoint(w / 20, -h / 20)});
    const CropQuad dragged = search().crop().quad();
    EXPECT_NEAR(dragged.topRight().x(), 0.7, 0.01);
    EXPECT_NEAR(dragged.topRight().y(), 0.1, 0.01);
    for (int other : {0, 2, 3})
        EXPECT_EQ(dragged.corners[std::size_t(other)], before.corners[std::size_t(other)]) << other;
    EXPECT_FALSE(dragged.isRectangle());
    EXPECT_NEAR(search().crop().rect().top, dragged.topRight().y(), 1e-9) << "the rectangle is the corners' bounds";

    overlay()->cornerHandle(3)->setFocus();
    QTest::keyClick(overlay()->cornerHandle(3), Qt::Key_Left);
    EXPECT_NEAR(search().crop().quad().bottomLeft().x(), 0.2 - CropCornerHandle::kKeyStep, 1e-3);
    EXPECT_EQ(search().crop().quad().topRight(), dragged.topRight());

    // A corner dragged across the opposite one would fold the outline: nothing is proposed.
    const CropQuad unfolded = search().crop().quad();
    dragWidget(overlay()->cornerHandle(0), {QPoint(5000, 5000)});
    EXPECT_EQ(search().crop().quad(), unfolded);

    // The whole outline moves from inside and stops at the edge with its shape.
    drag(overlay()->outline().boundingRect().center(), {{-2.0 * w, 0}});
    const CropQuad moved = search().crop().quad();
    EXPECT_NEAR(moved.bounds().left, 0.0, 1e-9);
    EXPECT_NEAR(moved.topRight().x() - moved.topLeft().x(), unfolded.topRight().x() - unfolded.topLeft().x(), 1e-9);

    // The outline is white with a dark halo, so it shows on any picture and in either theme.
    const QImage shot = overlay()->grab().toImage();
    const QPointF edge = (overlay()->outline()[0] + overlay()->outline()[1]) / 2;
    EXPECT_GE(shot.pixelColor(edge.toPoint()).lightness(), 200);
}

TEST_F(CropViewTest, ABlurredStillIsSaidOnTheCropStepWithoutBlockingTheSearch)
{
    showCrop();
    EXPECT_EQ(view->blurWarning()->text(), QStringLiteral("The picture is blurry \u2014 hold the print still and retake"));
    EXPECT_EQ(view->blurWarning()->isVisible(), search().isStillBlurry());

    // The same picture out of focus: shrunk to a tenth and blown up again.
    const QImage sharp = patternImage(600, 400, 4);
    const QImage blurred = sharp.scaled(60, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .scaled(600, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    kavren::test::waitFor(search().selectImageFile(
        writeFile(files.path(), QStringLiteral("shaken.png"), encodeImage(blurred, "png"))));
    EXPECT_EQ(view->blurWarning()->isVisible(), search().isStillBlurry());
    EXPECT_TRUE(waitUntil([&] { return view->searchButton()->isEnabled(); }, 5s));
}

TEST_F(CropViewTest, PresetsRotateAndReset)
{
    showCrop();
    search().updateCropRect(defaultCropInset);
    QTest::mouseClick(view->toolbar()->chip(QStringLiteral("1 : 1 (Square)")), Qt::LeftButton);
    EXPECT_EQ(search().selectedPreset().label, QStringLiteral("1 : 1 (Square)"));
    EXPECT_DOUBLE_EQ(search().crop().rect().left, 0.08);
    EXPECT_DOUBLE_EQ(search().crop().rect().top, 0.08);
    EXPECT_NEAR(search().crop().rect().right, 0.92, 1e-12);
    EXPECT_NEAR(search().crop().rect().bottom, 0.92, 1e-12);
    EXPECT_EQ(view->toolbar()->chip(QStringLiteral("1 : 1 (Square)"))->property("presetChip").toString(),
              QStringLiteral("selected"));
    EXPECT_EQ(view->toolbar()->chip(QStringLiteral("Free"))->property("presetChip").toString(),
              QStringLiteral("unselected"));

    QTest::mouseClick(view->toolbar()->rotateButton(), Qt::LeftButton);
    QTest::mouseClick(view->toolbar()->rotateButton(), Qt::LeftButton);
    EXPECT_EQ(search().rotation(), 180);
    QTest::mouseClick(view->toolbar()->resetButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(search().crop().rect().left, 0.0);
    EXPECT_DOUBLE_EQ(search().crop().rect().right, 1.0);
    EXPECT_EQ(view->toolbar()->resetButton()->accessibleName(), QStringLiteral("Reset Crop to Full Frame"));

    QTest::mouseClick(view->toolbar()->autoBoundaryButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return search().crop().rect().left > 0.0; }, 5s)) << "detection on the stored picture";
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
    view = std::make_unique<CropView>(search(), env.context().images);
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
    EXPECT_NEAR(search().crop().rect().left, 0.2, 1e-9);
}

} // namespace
} // namespace kavren::test
