#include "presentation/screens/search/warning_line.h"

#include "core/theme/theme_icon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kavren {

WarningLine::WarningLine(const QString& text, QWidget* parent) : QFrame(parent), text_(new QLabel(text, this))
{
    setProperty("banner", true);
    setAccessibleName(text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(themeIcon(QStringLiteral("triangle-alert")).pixmap(18, 18));
    row->addWidget(icon, 0, Qt::AlignTop);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
}

QString WarningLine::text() const
{
    return text_->text();
}

void WarningLine::setText(const QString& text)
{
    text_->setText(text);
    setAccessibleName(text);
}

} // namespace kavren
