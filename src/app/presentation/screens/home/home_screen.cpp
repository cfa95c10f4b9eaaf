#include "presentation/screens/home/home_screen.h"

#include "application/library/library_controller.h"
#include "application/navigation/navigation_controller.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/home/how_it_works_card.h"
#include "presentation/screens/home/welcome_card.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/screens/main_shell/search_entry.h"
#include "presentation/widgets/app_header.h"
#include "presentation/widgets/error_boundary.h"
#include "presentation/widgets/first_show.h"
#include "presentation/widgets/indexing_banner.h"
#include "presentation/widgets/model_state_panel.h"
#include "presentation/widgets/scrolling_page.h"
#include "presentation/widgets/stat_card.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kavren {

HomeScreen::HomeScreen(const ScreenContext& context, QWidget* parent) : QFrame(parent), library_(context.library)
{
    setProperty("page", true);
    NavigationController& navigation = context.navigation;
    const auto show = [&navigation](AppView view) { return [&navigation, view] { navigation.navigateTo(view); }; };
    auto* header = new AppHeader(QStringLiteral("Studio Overview"),
                                 QStringLiteral("Search and manage your studio photo collection"), {}, this);

    auto* content = new QWidget(this);
    banner_ = new IndexingBanner(library_, content);
    modelState_ = new ModelStatePanel(context.health, context.modelDownload, content);
    welcome_ = new WelcomeCard(content);
    connect(welcome_, &WelcomeCard::findPhotoClicked, this,
            [&search = context.search, &navigation] { enterSearch(search, navigation); });
    connect(welcome_, &WelcomeCard::photoFoldersClicked, this, show(AppView::library));
    folders_ = new StatCard(QStringLiteral("Photo Folders"), QStringLiteral("0"), QStringLiteral("Folders added"),
                            QStringLiteral("folder"), ColorRole::accent, show(AppView::library), content);
    photos_ = new StatCard(QStringLiteral("Photos Ready"), QStringLiteral("0"), QStringLiteral("Ready to search"),
                           QStringLiteral("images"), ColorRole::primary, show(AppView::library), content);
    status_ = new StatCard(QStringLiteral("Index Status"), QString(), QString(), QStringLiteral("circle-check"),
                           ColorRole::secondaryText, show(AppView::health), content);
    tiles_ = new QGridLayout;
    tiles_->setSpacing(14);
    howItWorks_ = new HowItWorksCard(content);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 24);
    column->setSpacing(16);
    column->addWidget(modelState_);
    column->addWidget(banner_);
    column->addWidget(welcome_);
    column->addLayout(tiles_);
    column->addWidget(howItWorks_);
    column->addStretch(1);
    setScrollingPage(*this, *header, *content);
    arrange(false);

    connect(&library_, &LibraryController::changed, this, [this] { ErrorBoundary::guard(this, [this] { refresh(); }); });
    refresh();
    // After the first frame: the dashboard appears at once and the counts follow.
    runAfterFirstShow(*this, [this] { startDetached(library_.loadLibraryData()); });
}

namespace {

// The index status tile's value, subtitle and icon: the library's true state, not "indexed" for an
// empty library or one whose drive is missing.
struct IndexStatus {
    QString value;
    QString subtitle;
    QString icon;
};

IndexStatus indexStatus(const LibraryController& library)
{
    if (library.isIndexing())
        return {QStringLiteral("Indexing..."), QStringLiteral("Scanning new photos"), QStringLiteral("refresh-cw")};
    if (library.roots().empty())
        return {QStringLiteral("No folders"), QStringLiteral("Add a photo folder to begin"), QStringLiteral("folder-plus")};
    if (const int missing = library.disconnectedFolderCount(); missing > 0)
        return {QStringLiteral("Disconnected"), QStringLiteral("%1 folder(s) not found").arg(missing),
                QStringLiteral("triangle-alert")};
    if (library.stats().total == 0)
        return {QStringLiteral("No photos"), QStringLiteral("No photos found in your folders yet"),
                QStringLiteral("image-off")};
    return {QStringLiteral("Ready"), QStringLiteral("Photo library indexed"), QStringLiteral("circle-check")};
}

} // namespace

void HomeScreen::refresh()
{
    folders_->setValue(QString::number(library_.roots().size()));
    const PhotoStats& stats = library_.stats();
    photos_->setValue(QString::number(stats.indexed));
    photos_->setSubtitle(stats.unavailable > 0
                             ? QStringLiteral("Ready to search \u00b7 %1 on a disconnected drive").arg(stats.unavailable)
                             : QStringLiteral("Ready to search"));
    const IndexStatus status = indexStatus(library_);
    status_->setValue(status.value);
    status_->setSubtitle(status.subtitle);
    status_->setIcon(status.icon);
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const bool compact = event->size().width() < kCompactBelow;
    if (compact != compact_)
        arrange(compact);
}

void HomeScreen::arrange(bool compact)
{
    compact_ = compact;
    welcome_->setCompact(compact);
    banner_->setControlsBeside(!compact);
    StatCard* const tiles[] = {folders_, photos_, status_};
    for (int i = 0; i < 3; ++i) {
        tiles_->removeWidget(tiles[i]);
        tiles_->addWidget(tiles[i], compact ? i : 0, compact ? 0 : i);
    }
    for (int i = 0; i < 3; ++i)
        tiles_->setColumnStretch(i, compact && i > 0 ? 0 : 1);
}

} // namespace kavren
