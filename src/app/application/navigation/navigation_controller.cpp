#include "application/navigation/navigation_controller.h"

namespace kavren {

void NavigationController::navigateTo(AppView view)
{
    if (view == currentView_)
        return;
    currentView_ = view;
    Q_EMIT changed();
}

} // namespace kavren
