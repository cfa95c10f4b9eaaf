#include "presentation/widgets/icon_badge.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_icon.h"

#include <QPainter>

namespace kavren {

IconBadge::IconBadge(QString iconName, ThemeColour colour, int size, Shape shape, QWidget* parent)
    : QWidget(parent), iconName_(std::move(iconName)), colour_(std::move(colour)), size_(size), shape_(shape)
{
    setFixedSize(size_, size_);
}

QSize IconBadge::sizeHint() const
{
    return {size_, size_};
}

void IconBadge::setIconName(const QString& iconName)
{
    if (iconName == iconName_)
        return;
    iconName_ = iconName;
    update();
}

void IconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = AppTheme::color(colour_);
    tint.setAlpha(kTintAlpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    if (shape_ == Shape::circle)
        painter.drawEllipse(rect());
    else
        painter.drawRoundedRect(rect(), size_ * 0.25, size_ * 0.25);
    const int iconSize = size_ / 2;
    const QRect iconRect((size_ - iconSize) / 2, (size_ - iconSize) / 2, iconSize, iconSize);
    themeIcon(iconName_, colour_).paint(&painter, iconRect);
}

} // namespace kavren
