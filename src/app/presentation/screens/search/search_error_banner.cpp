#include "presentation/screens/search/search_error_banner.h"

#include "core/theme/theme_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kavren {

SearchErrorBanner::SearchErrorBanner(QWidget* parent)
    : QFrame(parent), text_(new QLabel(this)), reset_(new QPushButton(QStringLiteral("Reset"), this))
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
    reset_->setProperty("textButton", true);
    row->addWidget(reset_, 0, Qt::AlignVCenter);
    connect(reset_, &QPushButton::clicked, this, &SearchErrorBanner::resetClicked);
}

void SearchErrorBanner::setMessage(const QString& message)
{
    text_->setText(message);
}

QString SearchErrorBanner::message() const
{
    return text_->text();
}

} // namespace kavren
