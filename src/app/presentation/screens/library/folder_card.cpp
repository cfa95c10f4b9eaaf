#include "presentation/screens/library/folder_card.h"

#include "core/theme/theme_icon.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/icon_badge.h"
#include "presentation/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavren {

FolderCard::FolderCard(QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    path_ = new ElidedLabel(QString(), 2, this);
    info_ = new ElidedLabel(QString(), 2, this);
    info_->setProperty("secondaryText", true);
    info_->setProperty("textStyle", QStringLiteral("caption"));
    switch_ = new ToggleSwitch(QStringLiteral("Enabled"), this);
    remove_ = new QToolButton(this);
    const QString removeLabel = QStringLiteral("Remove from library");
    remove_->setIcon(themeIcon(QStringLiteral("trash-2"), ColorRole::destructive));
    remove_->setToolTip(removeLabel);
    remove_->setAccessibleName(removeLabel);
    remove_->setProperty("iconButton", true);
    connect(switch_, &ToggleSwitch::clicked, this, [this] {
        // The switch shows the stored flag; the controller's notification sets it once the change is stored.
        switch_->setChecked(root_.enabled);
        Q_EMIT toggleRequested(root_);
    });
    connect(remove_, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(root_); });

    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(path_);
    lines->addWidget(info_);
    row_ = new QHBoxLayout(this);
    row_->setSpacing(14);
    row_->addWidget(new IconBadge(QStringLiteral("folder"), ColorRole::accent, 40, IconBadge::Shape::roundedSquare, this));
    row_->addLayout(lines, 1);
    row_->addWidget(switch_);
    row_->addWidget(remove_);
    setCompact(false);
}

void FolderCard::setRoot(const LibraryRoot& root, FolderState state)
{
    root_ = root;
    state_ = state;
    path_->setText(root.path);
    path_->setToolTip(root.path);
    info_->setText(infoText());
    switch_->setChecked(root.enabled);
    switch_->setAccessibleName(QStringLiteral("Monitor ") + root.path);
}

QString FolderCard::infoText() const
{
    return QStringLiteral("Added: ") + root_.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
           QStringLiteral(" \u2022 Status: ") + statusText(state_);
}

QString FolderCard::statusText(FolderState state)
{
    switch (state) {
    case FolderState::active:
        return QStringLiteral("Active");
    case FolderState::notWatched:
        return QStringLiteral("Not watched");
    case FolderState::paused:
        return QStringLiteral("Paused");
    case FolderState::disconnected:
        break;
    }
    return QStringLiteral("Disconnected \u2014 drive or folder not found");
}

void FolderCard::setCompact(bool compact)
{
    const int margin = compact ? 12 : 18;
    row_->setContentsMargins(margin, compact ? 10 : 14, margin, compact ? 10 : 14);
}

} // namespace kavren
