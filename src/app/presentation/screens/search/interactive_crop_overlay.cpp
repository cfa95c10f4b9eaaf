#include "presentation/screens/search/interactive_crop_overlay.h"

#include "core/theme/overlay_colors.h"
#include "domain/entities/crop_state.h"
#include "presentation/screens/search/crop_corner_handle.h"
#include "presentation/screens/search/crop_frame_painter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kavren {

namespace {
constexpr double kHandleRadius = 4.0;
// Twice the smallest area, in fractions of the whole, of a triangle of three neighbouring corners.
constexpr double kMinimumTurn = 1e-4;

// Whether every turn from one side to the next is clockwise: the quadrilateral is convex, not folded.
bool isConvex(const CropQuad& quad)
{
    for (std::size_t i = 0; i < 4; ++i) {
        const QPointF a = quad.corners[(i + 1) % 4] - quad.corners[i];
        const QPointF b = quad.corners[(i + 2) % 4] - quad.corners[(i + 1) % 4];
        if (a.x() * b.y() - a.y() * b.x() < kMinimumTurn)
            return false;
    }
    return true;
}

const std::array<QString, 4>& cornerNames()
{
    static const std::array<QString, 4> names = {
        QStringLiteral("Top-left corner"), QStringLiteral("Top-right corner"),
        QStringLiteral("Bottom-right corner"), QStringLiteral("Bottom-left corner")};
    return names;
}
} // namespace

InteractiveCropOverlay::InteractiveCropOverlay(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Crop rectangle"));
    for (std::size_t i = 0; i < handles_.size(); ++i) {
        handles_[i] = new CropCornerHandle(cornerNames()[i], this);
        handles_[i]->hide();
        connect(handles_[i], &CropCornerHandle::dragged, this,
                [this, i](QPointF delta) { proposeCorner(int(i), delta); });
    }
}

void InteractiveCropOverlay::setCropRect(const CropRect& rect)
{
    rect_ = rect;
    update();
}

void InteractiveCropOverlay::setCropQuad(const CropQuad& quad)
{
    quad_ = quad;
    placeHandles();
    update();
}

void InteractiveCropOverlay::setCornersEditable(bool editable)
{
    if (editable == cornersEditable_)
        return;
    cornersEditable_ = editable;
    setAccessibleName(editable ? QStringLiteral("Print corners") : QStringLiteral("Crop rectangle"));
    for (CropCornerHandle* handle : handles_)
        handle->setVisible(editable);
    placeHandles();
    update();
}

QRectF InteractiveCropOverlay::box() const
{
    return QRectF(rect_.left * width(), rect_.top * height(), rect_.width() * width(), rect_.height() * height());
}

QRectF InteractiveCropOverlay::grabArea() const
{
    const QRectF b = box();
    return QRectF(b.right() - kGrabSize, b.bottom() - kGrabSize, kGrabSize, kGrabSize);
}

QPolygonF InteractiveCropOverlay::outline() const
{
    QPolygonF polygon;
    for (const QPointF& corner : quad_.corners)
        polygon << QPointF(corner.x() * width(), corner.y() * height());
    return polygon;
}

CropRect InteractiveCropOverlay::moved(const CropRect& rect, double dx, double dy, double width, double height)
{
    const double x = dx / width;
    const double y = dy / height;
    return CropRect{rect.left + x, rect.top + y, rect.right + x, rect.bottom + y};
}

CropRect InteractiveCropOverlay::resized(const CropRect& rect, double dx, double dy, double width, double height)
{
    const double w = CropState::side(rect.width() + dx / width, rect.left);
    const double h = CropState::side(rect.height() + dy / height, rect.top);
    return CropRect{rect.left, rect.top, rect.left + w, rect.top + h};
}

CropQuad InteractiveCropOverlay::moved(const CropQuad& quad, double dx, double dy, double width, double height)
{
    const CropRect bounds = quad.bounds();
    const QPointF shift(std::clamp(dx / width, -bounds.left, 1.0 - bounds.right),
                        std::clamp(dy / height, -bounds.top, 1.0 - bounds.bottom));
    CropQuad shifted = quad;
    for (QPointF& corner : shifted.corners)
        corner += shift;
    return shifted;
}

CropQuad InteractiveCropOverlay::cornerMoved(const CropQuad& quad, int corner, double dx, double dy, double width,
                                             double height)
{
    CropQuad proposed = quad;
    QPointF& point = proposed.corners[std::size_t(corner)];
    point = QPointF(std::clamp(point.x() + dx / width, 0.0, 1.0), std::clamp(point.y() + dy / height, 0.0, 1.0));
    return isConvex(proposed) ? proposed : quad;
}

void InteractiveCropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (cornersEditable_)
        paintQuad(painter);
    else
        paintRectangle(painter);
}

void InteractiveCropOverlay::paintRectangle(QPainter& painter)
{
    const QRectF b = box();
    CropFramePainter crop(painter, rect());
    QPainterPath inside;
    inside.addRect(b);
    crop.shadeOutside(inside);
    crop.drawRectangleFrame(b);
    crop.drawThirds(QPolygonF(b));

    // The handle: only its upper-left corner is rounded.
    const QRectF handle(b.right() - kHandleSize, b.bottom() - kHandleSize, kHandleSize, kHandleSize);
    QPainterPath shape;
    shape.moveTo(handle.left(), handle.bottom());
    shape.lineTo(handle.left(), handle.top() + kHandleRadius);
    shape.quadTo(handle.topLeft(), QPointF(handle.left() + kHandleRadius, handle.top()));
    shape.lineTo(handle.topRight());
    shape.lineTo(handle.bottomRight());
    shape.closeSubpath();
    painter.fillPath(shape, OverlayColors::frame());
}

void InteractiveCropOverlay::paintQuad(QPainter& painter)
{
    const QPolygonF quad = outline();
    CropFramePainter crop(painter, rect());
    QPainterPath inside;
    inside.addPolygon(quad);
    inside.closeSubpath();
    crop.shadeOutside(inside);
    crop.drawThirds(quad);
    crop.drawQuadFrame(quad);
}

void InteractiveCropOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHandles();
}

void InteractiveCropOverlay::placeHandles()
{
    if (!cornersEditable_)
        return;
    const QPolygonF quad = outline();
    for (std::size_t i = 0; i < handles_.size(); ++i)
        handles_[i]->placeAt(quad[int(i)]);
}

void InteractiveCropOverlay::proposeCorner(int corner, QPointF delta)
{
    if (width() <= 0 || height() <= 0)
        return;
    const CropQuad proposed = cornerMoved(quad_, corner, delta.x(), delta.y(), width(), height());
    if (proposed != quad_)
        Q_EMIT quadChanged(proposed);
}

void InteractiveCropOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    if (cornersEditable_ && outline().containsPoint(at, Qt::OddEvenFill))
        drag_ = Drag::move;
    else if (!cornersEditable_ && grabArea().contains(at))
        drag_ = Drag::resize;
    else if (!cornersEditable_ && box().contains(at))
        drag_ = Drag::move;
    else
        return QWidget::mousePressEvent(event);
    last_ = at;
    event->accept();
}

void InteractiveCropOverlay::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (drag_ == Drag::none) {
        if (cornersEditable_)
            setCursor(outline().containsPoint(at, Qt::OddEvenFill) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        else
            setCursor(grabArea().contains(at) ? Qt::SizeFDiagCursor
                      : box().contains(at)    ? Qt::SizeAllCursor
                                              : Qt::ArrowCursor);
        return;
    }
    const QPointF delta = at - last_;
    last_ = at;
    if (width() <= 0 || height() <= 0)
        return;
    if (cornersEditable_)
        Q_EMIT quadChanged(moved(quad_, delta.x(), delta.y(), width(), height()));
    else
        Q_EMIT changed(drag_ == Drag::move ? moved(rect_, delta.x(), delta.y(), width(), height())
                                           : resized(rect_, delta.x(), delta.y(), width(), height()));
}

void InteractiveCropOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    drag_ = Drag::none;
    event->accept();
}

} // namespace kavren
