#include "presentation/widgets/app_header.h"

#include "core/theme/theme_icon.h"
#include "core/theme/theme_property.h"
#include "presentation/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavren {

AppHeader::AppHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions, QWidget* parent)
    : QFrame(parent)
{
    setProperty("panel", QStringLiteral("bottom"));

    menuButton_ = new QToolButton(this);
    menuButton_->setProperty("iconButton", true);
    menuButton_->setIcon(themeIcon(QStringLiteral("menu")));
    menuButton_->setIconSize(QSize(22, 22));
    menuButton_->setToolTip(QStringLiteral("Open Menu"));
    menuButton_->setAccessibleName(QStringLiteral("Open Menu"));
    menuButton_->hide();
    connect(menuButton_, &QToolButton::clicked, this, [this] {
        if (openMenu_)
            openMenu_();
    });

    title_ = new ElidedLabel(title, 1, this);
    subtitle_ = new ElidedLabel(subtitle, 4, this);
    subtitle_->setProperty("secondaryText", true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(12);
    titleRow_->addWidget(menuButton_, 0, Qt::AlignTop);
    titleRow_->addLayout(texts, 1);

    column_ = new QVBoxLayout(this);
    column_->setSpacing(12);
    column_->addLayout(titleRow_);

    if (!actions.isEmpty()) {
        actionsRow_ = new QWidget(this);
        auto* row = new QHBoxLayout(actionsRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (QWidget* action : actions)
            row->addWidget(action);
        compactActions_ = new QScrollArea(this);
        compactActions_->setAccessibleName(QStringLiteral("Actions"));
        compactActions_->setWidgetResizable(true);
        compactActions_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        compactActions_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        compactActions_->setFrameShape(QFrame::NoFrame);
        compactActions_->setFocusPolicy(Qt::NoFocus); // the actions themselves take the focus
        column_->addWidget(compactActions_);
    }
    arrange(false);
}

QString AppHeader::title() const
{
    return title_->text();
}

QString AppHeader::subtitle() const
{
    return subtitle_->text();
}

void AppHeader::setMenuAction(std::function<void()> openMenu)
{
    openMenu_ = std::move(openMenu);
    menuButton_->setVisible(static_cast<bool>(openMenu_));
}

QSize AppHeader::minimumSizeHint() const
{
    return {0, QFrame::minimumSizeHint().height()};
}

void AppHeader::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    arrange(event->size().width() < kCompactBelow);
}

void AppHeader::arrange(bool compact)
{
    if (arranged_ && compact == compact_)
        return;
    arranged_ = true;
    compact_ = compact;
    column_->setContentsMargins(compact ? QMargins(16, 12, 16, 12) : QMargins(28, 22, 28, 20));
    setThemeProperty(title_, "textStyle", compact ? QStringLiteral("pageTitleCompact") : QStringLiteral("pageTitle"));
    subtitle_->setMaxLines(compact ? 2 : 4);
    if (!actionsRow_)
        return;
    if (compact) {
        titleRow_->removeWidget(actionsRow_);
        compactActions_->setWidget(actionsRow_);
        compactActions_->setFixedHeight(actionsRow_->sizeHint().height() + 12);
        compactActions_->show();
    } else {
        if (compactActions_->widget() == actionsRow_)
            compactActions_->takeWidget();
        actionsRow_->setParent(this);
        titleRow_->addWidget(actionsRow_, 0, Qt::AlignVCenter);
        actionsRow_->show();
        compactActions_->hide();
    }
}

} // namespace kavren
