#include "presentation/screens/search/search_error_banner.h"

#include "core/theme/theme_icon.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace kavren {

SearchErrorBanner::SearchErrorBanner(QWidget* parent)
    : QFrame(parent),
      text_(new QLabel(this)),
      library_(new QPushButton(QStringLiteral("Go to Photo Library"), this)),
      reset_(new QPushButton(QStringLiteral("Reset"), this)),
      dismiss_(new QToolButton(this))
{
    setProperty("banner", true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(themeIcon(QStringLiteral("info")).pixmap(18, 18));
    row->addWidget(icon, 0, Qt::AlignTop);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text_, 1);
    library_->setProperty("outlined", true);
    library_->setCursor(Qt::PointingHandCursor);
    library_->hide();
    row->addWidget(library_, 0, Qt::AlignVCenter);
    reset_->setProperty("textButton", true);
    row->addWidget(reset_, 0, Qt::AlignVCenter);
    dismiss_->setProperty("iconButton", true);
    dismiss_->setIcon(themeIcon(QStringLiteral("x")));
    dismiss_->setToolTip(QStringLiteral("Dismiss message"));
    dismiss_->setAccessibleName(dismiss_->toolTip());
    row->addWidget(dismiss_, 0, Qt::AlignVCenter);
    connect(library_, &QPushButton::clicked, this, &SearchErrorBanner::libraryClicked);
    connect(reset_, &QPushButton::clicked, this, &SearchErrorBanner::resetClicked);
    connect(dismiss_, &QToolButton::clicked, this, &SearchErrorBanner::dismissClicked);
}

void SearchErrorBanner::setMessage(const QString& message, bool offersLibrary)
{
    library_->setVisible(offersLibrary);
    if (text_->text() == message)
        return;
    text_->setText(message);
    // A screen reader hears a new message without looking for it.
    setAccessibleDescription(message);
    if (!message.isEmpty() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

QString SearchErrorBanner::message() const
{
    return text_->text();
}

} // namespace kavren
