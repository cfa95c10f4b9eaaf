#include "presentation/screens/health/index_health_screen.h"

#include "application/health/health_controller.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/health/failed_photos_card.h"
#include "presentation/screens/health/health_tiles.h"
#include "presentation/screens/health/maintenance_card.h"
#include "presentation/screens/health/status_breakdown_card.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/widgets/app_header.h"
#include "presentation/widgets/busy_button.h"
#include "presentation/widgets/error_boundary.h"
#include "presentation/widgets/first_show.h"
#include "presentation/widgets/scrolling_page.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace kavren {

IndexHealthScreen::IndexHealthScreen(const ScreenContext& context, QWidget* parent)
    : QFrame(parent), controller_(context.health)
{
    setProperty("page", true);
    refresh_ = new BusyButton(QStringLiteral("Refresh"), QStringLiteral("refresh-cw"), ColorRole::onPrimary);
    refresh_->setProperty("primary", true);
    auto* header = new AppHeader(QStringLiteral("Indexing & Storage"),
                                 QStringLiteral("Monitor library database footprint, thumbnail cache, and file reconciliation"),
                                 {refresh_}, this);

    auto* content = new QWidget(this);
    tiles_ = new HealthTiles(content);
    breakdown_ = new StatusBreakdownCard(content);
    maintenance_ = new MaintenanceCard(controller_, content);
    failed_ = new FailedPhotosCard(controller_, content);
    cards_ = new QBoxLayout(QBoxLayout::LeftToRight);
    cards_->setSpacing(16);
    cards_->addWidget(breakdown_, 3);
    cards_->addWidget(maintenance_, 4);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    column->addWidget(tiles_);
    column->addLayout(cards_);
    column->addWidget(failed_);
    column->addStretch(1);
    setScrollingPage(*this, *header, *content);

    connect(refresh_, &QPushButton::clicked, this, [this] { startDetached(controller_.loadHealthReport()); });
    connect(&controller_, &HealthController::changed, this, [this] { ErrorBoundary::guard(this, [this] { refresh(); }); });
    refresh();
    // Queued behind the first paint, so the page appears at once with the last known figures.
    runAfterFirstShow(*this, [this] { startDetached(controller_.loadHealthReport()); });
}

bool IndexHealthScreen::cardsSideBySide() const
{
    return cards_->direction() == QBoxLayout::LeftToRight;
}

void IndexHealthScreen::refresh()
{
    const IndexHealthReport& report = controller_.report();
    refresh_->setBusy(controller_.isLoading());
    tiles_->showReport(report);
    breakdown_->showReport(report);
    maintenance_->refresh();
    failed_->refresh();
}

void IndexHealthScreen::arrange(int width)
{
    const bool compact = width < kMediumFrom;
    tiles_->arrange(compact             ? HealthTiles::Arrangement::column
                    : width < kWideFrom ? HealthTiles::Arrangement::twoByTwo
                                        : HealthTiles::Arrangement::row);
    const bool sideBySide = width >= kCardsSideBySideFrom;
    cards_->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked cards take their own heights; the 3 : 4 share is for widths only.
    cards_->setStretch(0, sideBySide ? 3 : 0);
    cards_->setStretch(1, sideBySide ? 4 : 0);
    maintenance_->setCompact(compact);
    failed_->setCompact(compact);
}

void IndexHealthScreen::resizeEvent(QResizeEvent* event)
{
    arrange(event->size().width());
    QFrame::resizeEvent(event);
}

void IndexHealthScreen::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    follow(true);
}

void IndexHealthScreen::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    follow(false);
}

IndexHealthScreen::~IndexHealthScreen()
{
    follow(false);
}

void IndexHealthScreen::follow(bool on)
{
    if (on == bool(following_))
        return;
    if (on) {
        following_ = &controller_;
        controller_.beginFollowing();
    } else if (following_) {
        // The controller may be gone already when a screen outlives it (in tests).
        following_->endFollowing();
        following_.clear();
    }
}

} // namespace kavren
