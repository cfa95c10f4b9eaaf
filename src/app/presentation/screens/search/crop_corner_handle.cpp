#include "presentation/screens/search/crop_corner_handle.h"

#include "core/theme/app_theme.h"
#include "core/theme/overlay_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kavren {

CropCornerHandle::CropCornerHandle(const QString& name, QWidget* parent) : QWidget(parent)
{
    setFixedSize(kGrabSize, kGrabSize);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeAllCursor);
    setAccessibleName(name);
    setAccessibleDescription(QStringLiteral("Drag, or use the arrow keys, to move this corner of the print"));
}

void CropCornerHandle::placeAt(QPointF point)
{
    const QSize area = parentWidget()->size();
    const int x = std::clamp(int(std::lround(point.x())) - kGrabSize / 2, 0, std::max(0, area.width() - kGrabSize));
    const int y = std::clamp(int(std::lround(point.y())) - kGrabSize / 2, 0, std::max(0, area.height() - kGrabSize));
    move(x, y);
}

void CropCornerHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (hasFocus()) {
        painter.setPen(QPen(AppTheme::color(ColorRole::accent), 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, kGrabSize / 2.0 - 2, kGrabSize / 2.0 - 2);
    }
    // A dark rim around the white dot, so it shows on white borders and dark tables alike.
    painter.setPen(QPen(OverlayColors::halo(), 2.0));
    painter.setBrush(OverlayColors::frame());
    painter.drawEllipse(centre, kDotRadius, kDotRadius);
}

void CropCornerHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    last_ = event->globalPosition();
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void CropCornerHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->globalPosition() - last_;
    last_ = event->globalPosition();
    Q_EMIT dragged(delta);
}

void CropCornerHandle::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    event->accept();
}

void CropCornerHandle::keyPressEvent(QKeyEvent* event)
{
    const double step = event->modifiers().testFlag(Qt::ShiftModifier) ? kFineKeyStep : kKeyStep;
    const QSize area = parentWidget()->size();
    const double dx = step * area.width();
    const double dy = step * area.height();
    switch (event->key()) {
    case Qt::Key_Left: Q_EMIT dragged({-dx, 0}); break;
    case Qt::Key_Right: Q_EMIT dragged({dx, 0}); break;
    case Qt::Key_Up: Q_EMIT dragged({0, -dy}); break;
    case Qt::Key_Down: Q_EMIT dragged({0, dy}); break;
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void CropCornerHandle::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CropCornerHandle::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace kavren
