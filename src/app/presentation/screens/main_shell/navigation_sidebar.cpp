#include "presentation/screens/main_shell/navigation_sidebar.h"

#include "application/navigation/navigation_controller.h"
#include "presentation/screens/main_shell/brand_block.h"
#include "presentation/screens/main_shell/nav_item.h"

#include <QVBoxLayout>

namespace kavren {

namespace {

struct EntrySpec {
    AppView view;
    const char* label;
    const char* icon;
    bool primary;
};

constexpr EntrySpec kEntries[] = {
    {AppView::home, "Dashboard", "layout-dashboard", false},
    {AppView::search, "Find Photo", "scan-search", true},
    {AppView::library, "Photo Library", "images", false},
    {AppView::health, "Indexing & Storage", "database", false},
    {AppView::settings, "Settings", "settings", false},
};

} // namespace

NavigationSidebar::NavigationSidebar(NavigationController& navigation, QWidget* parent)
    : QFrame(parent), navigation_(navigation)
{
    setProperty("panel", QStringLiteral("right"));
    setAccessibleName(QStringLiteral("Navigation"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(6);
    column->addWidget(new BrandBlock(this));
    auto* divider = new QFrame(this);
    divider->setProperty("divider", true);
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(10);
    for (const EntrySpec& spec : kEntries) {
        auto* item = new NavItem(QString::fromLatin1(spec.icon), QString::fromLatin1(spec.label), spec.primary, this);
        connect(item, &NavItem::clicked, this, [this, view = spec.view] { Q_EMIT entryChosen(view); });
        entries_[spec.view] = item;
        column->addWidget(item);
        if (spec.primary)
            column->addSpacing(6);
    }
    column->addStretch(1);
    connect(&navigation_, &NavigationController::changed, this, &NavigationSidebar::refresh);
    refresh();
}

void NavigationSidebar::refresh()
{
    for (const auto& [view, item] : entries_)
        item->setSelected(view == navigation_.currentView());
}

} // namespace kavren
