#include "presentation/screens/main_shell/main_shell.h"

#include "application/navigation/navigation_controller.h"
#include "presentation/screens/main_shell/navigation_bottom_bar.h"
#include "presentation/screens/main_shell/navigation_drawer.h"
#include "presentation/screens/main_shell/navigation_sidebar.h"
#include "presentation/screens/main_shell/search_entry.h"
#include "presentation/widgets/app_header.h"
#include "presentation/widgets/error_boundary.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kavren {

MainShell::MainShell(const ScreenContext& context, ScreenFactory factory, QWidget* parent)
    : QWidget(parent), context_(context), factory_(std::move(factory))
{
    sidebar_ = new NavigationSidebar(context_.navigation, this);
    bottomBar_ = new NavigationBottomBar(this);
    bottomBar_->hide();

    auto* content = new QWidget(this);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(bottomBar_);

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    row_->addWidget(content, 1);

    // Created last so that it lies above the content.
    drawer_ = new NavigationDrawer(this);

    connect(sidebar_, &NavigationSidebar::entryChosen, this, &MainShell::choose);
    connect(bottomBar_, &NavigationBottomBar::destinationChosen, this, &MainShell::choose);
    connect(&context_.navigation, &NavigationController::changed, this, [this] {
        bottomBar_->setCurrentView(context_.navigation.currentView());
        if (wide_ && context_.navigation.currentView() != shownView_)
            showCurrentScreen();
    });
    bottomBar_->setCurrentView(context_.navigation.currentView());
}

bool MainShell::isDrawerOpen() const
{
    return drawer_->isOpen();
}

void MainShell::openDrawer()
{
    if (!isWide())
        drawer_->openDrawer();
}

void MainShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kWideFrom;
    if (wide_ != wide)
        arrange(wide);
}

void MainShell::arrange(bool wide)
{
    wide_ = wide;
    if (wide) {
        drawer_->takePanel();
        sidebar_->setParent(this);
        sidebar_->setFixedWidth(kSidebarWidth);
        row_->insertWidget(0, sidebar_);
        sidebar_->show();
        bottomBar_->hide();
    } else {
        row_->removeWidget(sidebar_);
        drawer_->setPanel(sidebar_, kDrawerWidth);
        bottomBar_->show();
    }
    showCurrentScreen();
}

void MainShell::showCurrentScreen()
{
    if (screen_) {
        // The old screen may be the one whose click led here, so it is deleted after its handler returns.
        screen_->hide();
        column_->removeWidget(screen_);
        screen_->deleteLater();
    }
    shownView_ = context_.navigation.currentView();
    screen_ = new ErrorBoundary(
        [this](QWidget* parent) { return factory_(shownView_, context_, parent); }, column_->parentWidget());
    column_->insertWidget(0, screen_, 1);
    screen_->show();
    const bool narrow = !isWide();
    for (AppHeader* header : screen_->findChildren<AppHeader*>()) {
        if (narrow)
            header->setMenuAction([this] { openDrawer(); });
    }
    drawer_->raise();
}

void MainShell::choose(AppView view)
{
    if (drawer_->isOpen())
        drawer_->closeDrawer();
    if (view == AppView::search)
        enterSearch(context_.search, context_.navigation);
    else
        context_.navigation.navigateTo(view);
}

} // namespace kavren
