#include "presentation/screens/settings/diagnostic_row.h"

#include "core/theme/theme_icon.h"

#include <QBoxLayout>
#include <QDir>
#include "presentation/widgets/monospace_font.h"
#include <QLabel>
#include <QToolButton>

namespace kavren {

namespace {

bool looksLikePath(const QString& value)
{
    return value.contains(QLatin1Char('\\')) || QDir::isAbsolutePath(value);
}

QWidget* plainValue(const QString& value, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(value);
    if (looksLikePath(value))
        label->setFont(monospaceFont());
    return label;
}

QWidget* linkValue(const QString& value, std::function<void()> onTap, QWidget* parent)
{
    auto* link = new QToolButton(parent);
    link->setText(value);
    link->setAccessibleName(value);
    link->setToolTip(value);
    link->setIcon(themeIcon(QStringLiteral("external-link")));
    link->setIconSize(QSize(14, 14));
    link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right to left puts the icon after the text.
    link->setLayoutDirection(Qt::RightToLeft);
    link->setProperty("iconButton", true);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = link->font();
    font.setUnderline(true);
    font.setWeight(QFont::DemiBold);
    link->setFont(font);
    QObject::connect(link, &QToolButton::clicked, link, std::move(onTap));
    return link;
}

} // namespace

DiagnosticRow::DiagnosticRow(const QString& label, const QString& value, std::function<void()> onTap,
                             QWidget* parent)
    : QWidget(parent)
{
    label_ = new QLabel(label, this);
    label_->setProperty("secondaryText", true);
    const bool isLink = static_cast<bool>(onTap);
    value_ = isLink ? linkValue(value, std::move(onTap), this) : plainValue(value, this);
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 4, 0, 4);
    layout_->addWidget(label_, 0, Qt::AlignLeft | Qt::AlignTop);
    if (isLink) {
        // The link keeps its own width at the start of the value column.
        auto* link = new QHBoxLayout;
        link->addWidget(value_);
        link->addStretch(1);
        layout_->addLayout(link, 1);
    } else {
        layout_->addWidget(value_, 1);
    }
    setCompact(false);
}

void DiagnosticRow::setCompact(bool compact)
{
    layout_->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    layout_->setSpacing(compact ? 2 : 12);
    label_->setMinimumWidth(compact ? 0 : kLabelWidth);
    label_->setMaximumWidth(compact ? QWIDGETSIZE_MAX : kLabelWidth);
}

bool DiagnosticRow::isCompact() const
{
    return layout_->direction() == QBoxLayout::TopToBottom;
}

} // namespace kavren
