#include "presentation/widgets/busy_button.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_icon.h"

#include <QPainter>

namespace kavren {

namespace {

constexpr int kSpinnerStepDegrees = 30;
constexpr int kSpinnerIntervalMs = 80;

} // namespace

BusyButton::BusyButton(const QString& text, const QString& iconName, ColorRole role, QWidget* parent)
    : QPushButton(text, parent), iconName_(iconName), role_(role)
{
    setAccessibleName(text);
    setIcon(themeIcon(iconName_, role_));
    spinner_.setInterval(kSpinnerIntervalMs);
    connect(&spinner_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + kSpinnerStepDegrees) % 360;
        drawSpinner();
    });
}

void BusyButton::setBusy(bool busy)
{
    if (busy == isBusy())
        return;
    setEnabled(!busy);
    if (busy) {
        angle_ = 0;
        drawSpinner();
        spinner_.start();
    } else {
        spinner_.stop();
        setIcon(themeIcon(iconName_, role_));
    }
}

void BusyButton::drawSpinner()
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = iconSize();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled filled button is drawn in the secondary colour, so the spinner follows it.
    QPen pen(AppTheme::color(isEnabled() ? role_ : ColorRole::secondaryText), 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(2, 2, -2, -2);
    painter.drawArc(arc, -angle_ * 16, 270 * 16);
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    setIcon(icon);
}

} // namespace kavren
