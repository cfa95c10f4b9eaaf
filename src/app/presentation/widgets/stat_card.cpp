/*
 * Lays out a card with a caption and icon badge on top, then a value and a subtitle, and runs a
 * callback when it is activated. The setters and getters pass straight to the child widgets, which
 * hold the shown text and icon. Mouse and keyboard lead to the same onTap_, both guarded by
 * isClickable().
 */
#include "presentation/widgets/stat_card.h"

#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/icon_badge.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kavren {

StatCard::StatCard(const QString& title, const QString& value, const QString& subtitle, const QString& iconName,
                   ThemeColour colour, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), onTap_(std::move(onTap))
{
    setProperty("card", true);
    setAccessibleName(title);
    auto* caption = new ElidedLabel(title, 1, this);
    caption->setProperty("secondaryText", true);
    value_ = new ElidedLabel(value, 1, this);
    value_->setProperty("textStyle", QStringLiteral("value"));
    subtitle_ = new ElidedLabel(subtitle, 2, this);
    subtitle_->setProperty("secondaryText", true);
    subtitle_->setProperty("textStyle", QStringLiteral("caption"));

    auto* top = new QHBoxLayout;
    // The stretch gives the caption the spare width and keeps the badge at the far edge.
    top->addWidget(caption, 1, Qt::AlignTop);
    badge_ = new IconBadge(iconName, std::move(colour), 36, IconBadge::Shape::roundedSquare, this);
    top->addWidget(badge_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(4);
    column->addLayout(top);
    column->addWidget(value_);
    column->addWidget(subtitle_);
    // Takes up extra height, so the texts stay together at the top when the card is stretched.
    column->addStretch(1);

    // Decided once, here: only a clickable card gets the hand cursor and can take focus by Tab or
    // click, which it needs to receive keys.
    if (isClickable()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void StatCard::setValue(const QString& value)
{
    value_->setText(value);
}

void StatCard::setSubtitle(const QString& subtitle)
{
    subtitle_->setText(subtitle);
}

void StatCard::setIcon(const QString& iconName)
{
    badge_->setIconName(iconName);
}

QString StatCard::iconName() const
{
    return badge_->iconName();
}

QString StatCard::value() const
{
    return value_->text();
}

void StatCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap counts on release and only inside the card, so a user can press, drag off and let go
    // to cancel.
    if (isClickable() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        onTap_();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void StatCard::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad, so both are checked.
    if (isClickable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        onTap_();
        return;
    }
    // The base class ignores keys it has no use for, which lets them travel on to the parent
    // widget.
    QFrame::keyPressEvent(event);
}

} // namespace kavren
