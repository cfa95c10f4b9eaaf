#include "presentation/widgets/toggle_switch.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace kavren {

namespace {

constexpr int kTrackWidth = 44;
constexpr int kTrackHeight = 24;
constexpr int kKnobMargin = 3;

} // namespace

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return {kTrackWidth, kTrackHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent* /*event*/)
{
    const ThemeColors& colours = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(0, 0, kTrackWidth, kTrackHeight).translated(0, (height() - kTrackHeight) / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? colours.accent : colours.border);
    painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);

    const qreal knob = kTrackHeight - 2 * kKnobMargin;
    const qreal left = isChecked() ? track.right() - kKnobMargin - knob : track.left() + kKnobMargin;
    painter.setBrush(colours.card);
    painter.drawEllipse(QRectF(left, track.top() + kKnobMargin, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colours.primary, 1));
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), kTrackHeight / 2.0, kTrackHeight / 2.0);
    }
}

} // namespace kavren
