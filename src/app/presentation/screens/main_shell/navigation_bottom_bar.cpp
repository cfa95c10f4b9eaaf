#include "presentation/screens/main_shell/navigation_bottom_bar.h"

#include "core/theme/theme_icon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

#include <array>

namespace kavren {

namespace {

struct Destination {
    AppView view;
    const char* label;
    const char* icon;
};

constexpr std::array<Destination, 5> kDestinations = {{
    {AppView::home, "Home", "layout-dashboard"},
    {AppView::search, "Find Photo", "scan-search"},
    {AppView::library, "Library", "images"},
    {AppView::health, "Storage", "database"},
    {AppView::settings, "Settings", "settings"},
}};

} // namespace

NavigationBottomBar::NavigationBottomBar(QWidget* parent) : QFrame(parent), group_(new QButtonGroup(this))
{
    setProperty("panel", QStringLiteral("top"));
    setAccessibleName(QStringLiteral("Navigation bar"));
    group_->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(4);
    for (int position = 0; position < int(kDestinations.size()); ++position) {
        const Destination& destination = kDestinations[position];
        auto* button = new QToolButton(this);
        const QString label = QString::fromLatin1(destination.label);
        button->setText(label);
        button->setAccessibleName(label);
        button->setIcon(themeIcon(QString::fromLatin1(destination.icon), ColorRole::secondaryText, ColorRole::primary));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setProperty("bottomNav", true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        group_->addButton(button, position);
        row->addWidget(button);
    }
    connect(group_, &QButtonGroup::idClicked, this,
            [this](int position) { Q_EMIT destinationChosen(kDestinations[position].view); });
}

int NavigationBottomBar::positionOf(AppView view)
{
    for (int position = 0; position < int(kDestinations.size()); ++position) {
        if (kDestinations[position].view == view)
            return position;
    }
    return 0;
}

void NavigationBottomBar::setCurrentView(AppView view)
{
    group_->button(positionOf(view))->setChecked(true);
}

int NavigationBottomBar::selectedPosition() const
{
    return group_->checkedId();
}

QToolButton* NavigationBottomBar::destination(int position) const
{
    return qobject_cast<QToolButton*>(group_->button(position));
}

} // namespace kavren
