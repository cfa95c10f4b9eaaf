#pragma once

#include "application/navigation/app_view.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/screens/main_shell/screen_factory.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace kavren {

class ErrorBoundary;
class NavigationBottomBar;
class NavigationDrawer;
class NavigationSidebar;

// The frame around the current screen, laid out by its own width: from 800 on, the sidebar (250) beside
// the screen; below 800, the screen over a bottom bar, with the sidebar in a 270-wide drawer. The
// screen of the current view is created anew, inside its own ErrorBoundary, whenever the view changes
// and whenever the width crosses 800.
class MainShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 800;
    static constexpr int kSidebarWidth = 250;
    static constexpr int kDrawerWidth = 270;

    explicit MainShell(const ScreenContext& context, ScreenFactory factory = createScreen, QWidget* parent = nullptr);

    bool isWide() const { return wide_.value_or(false); }
    bool isDrawerOpen() const;
    void openDrawer();
    NavigationSidebar* sidebar() const { return sidebar_; }
    NavigationBottomBar* bottomBar() const { return bottomBar_; }
    // The boundary holding the current screen; null until the shell has been laid out once.
    ErrorBoundary* currentScreen() const { return screen_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool wide);
    void showCurrentScreen();
    void choose(AppView view);

    ScreenContext context_;
    ScreenFactory factory_;
    NavigationSidebar* sidebar_;
    NavigationBottomBar* bottomBar_;
    NavigationDrawer* drawer_;
    QHBoxLayout* row_;
    QVBoxLayout* column_;
    ErrorBoundary* screen_ = nullptr;
    AppView shownView_ = AppView::home;
    std::optional<bool> wide_;
};

} // namespace kavren
