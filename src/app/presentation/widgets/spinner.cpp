#include "presentation/widgets/spinner.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace kavren {

namespace {
constexpr int kFrameMs = 16;
constexpr int kDegreesPerFrame = 6;
} // namespace

Spinner::Spinner(int size, ColorRole role, QWidget* parent) : QWidget(parent), size_(size), role_(role)
{
    setFixedSize(size_, size_);
    setAccessibleName(QStringLiteral("Loading"));
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + kDegreesPerFrame) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(2.0, size_ / 10.0);
    const QRectF circle = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QPen pen(AppTheme::color(role_), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, anticlockwise.
    painter.drawArc(circle, -angle_ * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent* event)
{
    timer_.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

} // namespace kavren
