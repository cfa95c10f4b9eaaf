#include "presentation/screens/search/interactive_crop_overlay.h"

#include "core/theme/overlay_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kavren {

namespace {
constexpr double kMinimumSide = 0.05;
constexpr double kFrameWidth = 2.0;
constexpr double kGridWidth = 0.8;
constexpr double kHandleRadius = 4.0;
} // namespace

InteractiveCropOverlay::InteractiveCropOverlay(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Crop rectangle"));
}

void InteractiveCropOverlay::setCropRect(const CropRect& rect)
{
    rect_ = rect;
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

void InteractiveCropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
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

void InteractiveCropOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    if (grabArea().contains(at))
        drag_ = Drag::resize;
    else if (box().contains(at))
        drag_ = Drag::move;
    else
        return QWidget::mousePressEvent(event);
    last_ = at;
    event->accept();
}

void InteractiveCropOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_ == Drag::none) {
        setCursor(grabArea().contains(event->position())  ? Qt::SizeFDiagCursor
                  : box().contains(event->position()) ? Qt::SizeAllCursor
                                                      : Qt::ArrowCursor);
        return;
    }
    const QPointF delta = event->position() - last_;
    last_ = event->position();
    if (width() <= 0 || height() <= 0)
        return;
    Q_EMIT changed(drag_ == Drag::move ? moved(rect_, delta.x(), delta.y(), width(), height())
                                       : resized(rect_, delta.x(), delta.y(), width(), height()));
}

void InteractiveCropOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    drag_ = Drag::none;
    event->accept();
}

} // namespace kavren
