#pragma once

#include "application/navigation/app_view.h"

#include <QFrame>

#include <map>

namespace kavren {

class NavItem;
class NavigationController;

// The navigation panel: brand block, a divider and the five entries, the current view's entry
// selected. It only reports which entry was chosen; the shell decides what that does.
class NavigationSidebar : public QFrame {
    Q_OBJECT
public:
    explicit NavigationSidebar(NavigationController& navigation, QWidget* parent = nullptr);

    NavItem* entry(AppView view) const { return entries_.at(view); }

Q_SIGNALS:
    void entryChosen(AppView view);

private:
    void refresh();

    NavigationController& navigation_;
    std::map<AppView, NavItem*> entries_;
};

} // namespace kavren
