#pragma once

#include "application/navigation/app_view.h"

#include <QObject>

namespace kavren {

// Which top-level screen is shown.
class NavigationController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    AppView currentView() const { return currentView_; }
    // Notifies only when the view actually changes.
    void navigateTo(AppView view);

Q_SIGNALS:
    void changed();

private:
    AppView currentView_ = AppView::home;
};

} // namespace kavren
