#include "presentation/widgets/error_panel.h"

#include "presentation/widgets/icon_badge.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kavren {

namespace {

QLabel* selectableText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(text);
    return label;
}

} // namespace

ErrorPanel::ErrorPanel(const QString& title, const QString& message, const QString& detail, QWidget* parent)
    : QFrame(parent), message_(message)
{
    setProperty("page", true);
    setAccessibleName(title);
    auto* card = new QFrame(this);
    card->setProperty("card", true);
    card->setMaximumWidth(600);
    auto* heading = new QLabel(title, card);
    heading->setProperty("textStyle", QStringLiteral("sectionTitle"));
    heading->setWordWrap(true);

    auto* content = new QVBoxLayout(card);
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(10);
    content->addWidget(new IconBadge(QStringLiteral("triangle-alert"), ColorRole::error, 44, IconBadge::Shape::circle, card));
    content->addWidget(heading);
    content->addWidget(selectableText(message, card));
    if (!detail.isEmpty()) {
        QLabel* extra = selectableText(detail, card);
        extra->setProperty("secondaryText", true);
        content->addWidget(extra);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    // Not aligned: an aligned card would take the width its wrapped texts ask for at first, a narrow
    // one that cuts them; unaligned it takes the page's width up to its maximum, centred.
    outer->addWidget(card);
    outer->addStretch(2);
}

} // namespace kavren
