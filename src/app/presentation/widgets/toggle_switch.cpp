#include "presentation/widgets/toggle_switch.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace kavren {

namespace {
constexpr int kWidth = 40;
constexpr int kHeight = 22;
constexpr int kKnobInset = 3;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const
{
    return {kWidth, kHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, 0, kWidth, kHeight);
    painter.setBrush(isChecked() ? colors.accent : colors.border);
    painter.drawRoundedRect(track, kHeight / 2.0, kHeight / 2.0);
    const qreal knob = kHeight - 2 * kKnobInset;
    const qreal x = isChecked() ? kWidth - kKnobInset - knob : kKnobInset;
    // White in both themes: the card colour of the light one, the text colour of the dark one.
    painter.setBrush(AppTheme::isDark() ? colors.primary : colors.card);
    painter.drawEllipse(QRectF(x, kKnobInset, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), kHeight / 2.0, kHeight / 2.0);
    }
}

} // namespace kavren
