#include "presentation/screens/search/interactive_crop_overlay.h"

#include "core/theme/overlay_colors.h"
#include "presentation/screens/search/crop_corner_handle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kavren {

namespace {
constexpr double kMinimumSide = 0.05;
constexpr double kFrameWidth = 2.0;
constexpr double kHaloWidth = 4.0;
constexpr double kGridWidth = 0.8;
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

QPointF between(QPointF a, QPointF b, double t)
{
    return a + (b - a) * t;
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
    const double w = std::clamp(rect.width() + dx / width, kMinimumSide, 1.0 - rect.left);
    const double h = std::clamp(rect.height() + dy / height, kMinimumSide, 1.0 - rect.top);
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
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath inside;
    inside.addRect(b);
    painter.fillPath(outside.subtracted(inside), OverlayColors::shade());

    // A light shadow around the frame, then the frame.
    painter.setBrush(Qt::NoBrush);
    for (int spread = 4; spread >= 1; --spread) {
        QColor shadow = OverlayColors::frameShadow();
        shadow.setAlphaF(shadow.alphaF() / spread);
        painter.setPen(QPen(shadow, kFrameWidth + 2 * spread));
        painter.drawRect(b);
    }
    painter.setPen(QPen(OverlayColors::frame(), kFrameWidth));
    painter.drawRect(b.adjusted(1, 1, -1, -1));

    painter.setPen(QPen(OverlayColors::grid(), kGridWidth));
    for (int i = 1; i <= 2; ++i) {
        const double x = b.left() + b.width() * i / 3.0;
        const double y = b.top() + b.height() * i / 3.0;
        painter.drawLine(QPointF(x, b.top()), QPointF(x, b.bottom()));
        painter.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
    }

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
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath inside;
    inside.addPolygon(quad);
    inside.closeSubpath();
    painter.fillPath(outside.subtracted(inside), OverlayColors::shade());

    // The thirds follow the print's perspective: lines between points a third along opposite sides.
    painter.setPen(QPen(OverlayColors::grid(), kGridWidth));
    for (int i = 1; i <= 2; ++i) {
        const double t = i / 3.0;
        painter.drawLine(between(quad[0], quad[1], t), between(quad[3], quad[2], t));
        painter.drawLine(between(quad[0], quad[3], t), between(quad[1], quad[2], t));
    }

    // A dark halo under the white outline: visible on a white print border as on a dark table.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(OverlayColors::halo(), kFrameWidth + kHaloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolygon(quad);
    painter.setPen(QPen(OverlayColors::frame(), kFrameWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolygon(quad);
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
