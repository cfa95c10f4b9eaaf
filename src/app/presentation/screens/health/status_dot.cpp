#include "presentation/screens/health/status_dot.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace kavren {

namespace {

constexpr int kDiameter = 10;

QColor mix(const QColor& from, const QColor& to, double share)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}

} // namespace

StatusDot::StatusDot(int shade, QWidget* parent) : QWidget(parent), shade_(shade)
{
    setFixedSize(sizeHint());
}

QColor StatusDot::shadeColour(int shade)
{
    const ThemeColors& colours = AppTheme::current();
    // Half-way between secondary text and the border: grey in both themes, still visible on a card.
    const QColor neutralGrey = mix(colours.secondaryText, colours.border, 0.5);
    return mix(colours.primary, neutralGrey, double(shade) / (kShades - 1));
}

QSize StatusDot::sizeHint() const
{
    return {kDiameter, kDiameter};
}

void StatusDot::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadeColour(shade_));
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace kavren
