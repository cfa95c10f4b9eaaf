#pragma once

#include "application/navigation/app_view.h"

#include <QFrame>

class QButtonGroup;
class QToolButton;

namespace kavren {

// The narrow layout's bar of five destinations, in its own order: Home, Find Photo, Library, Storage,
// Settings. The selected position follows the current view.
class NavigationBottomBar : public QFrame {
    Q_OBJECT
public:
    explicit NavigationBottomBar(QWidget* parent = nullptr);

    void setCurrentView(AppView view);
    int selectedPosition() const;
    QToolButton* destination(int position) const;

    static int positionOf(AppView view);

Q_SIGNALS:
    void destinationChosen(AppView view);

private:
    QButtonGroup* group_;
};

} // namespace kavren
