/*
 * Paints an arc that a timer turns step by step while the widget is visible. The widget's own
 * painting and the static frame() share paintArc, so a button's icon looks the same as the spinner
 * at the same size, angle and colour.
 */
#include "presentation/widgets/spinner.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPixmap>

#include <chrono>

#include <algorithm>

namespace kavren {

namespace {
constexpr int kArcDegrees = 270;
} // namespace

Spinner::Spinner(int size, ThemeColour colour, QWidget* parent) : QWidget(parent), size_(size), colour_(colour)
{
    setFixedSize(size, size);
    // Its meaning, for a screen reader; an owner may say more.
    setAccessibleName(QStringLiteral("Working"));
    timer_.setInterval(kStepInterval);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms make a full turn in 0.96 s.
        angle_ = (angle_ + kStepDegrees) % 360;
        update();
    });
}

QPixmap Spinner::frame(int size, int angle, const QColor& colour, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels but painted in logical ones: size 16 at ratio 2 gives
    // 32 x 32 pixels.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintArc(painter, QRectF(0, 0, size, size), angle, colour);
    return pixmap;
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintArc(painter, rect(), angle_, AppTheme::color(colour_));
}

void Spinner::paintArc(QPainter& painter, const QRectF& box, int angle, const QColor& colour)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // A box 32 wide gets a pen of 3.2; below 20 the minimum of 2 applies.
    const qreal pen = std::max<qreal>(2.0, box.width() / 10.0);
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    // The stroke is centred on its path, so the inset keeps it and its round caps inside the box.
    const QRectF arc = box.adjusted(pen, pen, -pen, -pen);
    // Qt counts sixteenths of a degree counterclockwise, so the minus sign makes a growing angle
    // turn clockwise.
    painter.drawArc(arc, -angle * 16, kArcDegrees * 16);
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

} // namespace kavren
