#include "presentation/screens/main_shell/nav_item.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_icon.h"

#include <QPainter>

namespace kavren {

namespace {

constexpr int kHeight = 42;
constexpr int kIconSize = 18;

QColor blend(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

NavItem::NavItem(const QString& iconName, const QString& label, bool isPrimaryAction, QWidget* parent)
    : QAbstractButton(parent),
      icon_(themeIcon(iconName, ColorRole::primary)),
      invertedIcon_(themeIcon(iconName, ColorRole::onPrimary)),
      primaryAction_(isPrimaryAction)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fillAnimation_.setDuration(kFillAnimationMs);
    connect(&fillAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        fill_ = value.toReal();
        update();
    });
}

void NavItem::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    fillAnimation_.stop();
    fillAnimation_.setStartValue(fill_);
    fillAnimation_.setEndValue(selected ? 1.0 : 0.0);
    if (isVisible())
        fillAnimation_.start();
    else
        fill_ = selected ? 1.0 : 0.0;
    update();
}

QSize NavItem::sizeHint() const
{
    return {200, kHeight};
}

QSize NavItem::minimumSizeHint() const
{
    return {kHeight, kHeight};
}

void NavItem::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavItem::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavItem::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor fill;
    QColor ink;
    bool inverted = false;
    qreal radius = 8;
    // Unselected, every item is unfilled but for the hover tint: the selection fill is the one thing
    // that marks the current screen. The primary action keeps its outline and its pill shape.
    QColor idle = colors.faintFill;
    idle.setAlpha(hovered_ ? colors.faintFill.alpha() / 2 : 0);
    if (primaryAction_) {
        radius = box.height() / 2;
        fill = blend(idle, colors.primary, fill_);
        inverted = fill_ > 0.5;
        ink = inverted ? colors.onPrimary : colors.primary;
        painter.setPen(QPen(fill_ > 0.5 ? colors.primary : colors.border, 1));
    } else {
        fill = blend(idle, colors.faintFill, fill_);
        ink = colors.primary;
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    if (hasFocus()) {
        painter.setPen(QPen(colors.accent, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }

    const int padding = primaryAction_ ? 16 : 12;
    const QRect iconRect(padding, (height() - kIconSize) / 2, kIconSize, kIconSize);
    (inverted ? invertedIcon_ : icon_).paint(&painter, iconRect);

    QFont font = this->font();
    if (primaryAction_)
        font.setBold(true);
    else
        font.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(ink);
    const QRect textRect(iconRect.right() + 12, 0, width() - iconRect.right() - 12 - padding, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width()));
}

} // namespace kavren
