#include "presentation/screens/settings/settings_screen.h"

#include "application/settings/settings_controller.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/screens/settings/appearance_card.h"
#include "presentation/screens/settings/image_model_card.h"
#include "presentation/screens/settings/maker_card.h"
#include "presentation/screens/settings/scanning_preferences_card.h"
#include "presentation/screens/settings/search_preferences_card.h"
#include "presentation/screens/settings/storage_info_card.h"
#include "presentation/widgets/app_header.h"
#include "presentation/widgets/error_boundary.h"
#include "presentation/widgets/scrolling_page.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace kavren {

SettingsScreen::SettingsScreen(const ScreenContext& context, QWidget* parent)
    : QFrame(parent), settings_(context.settings)
{
    setProperty("page", true);
    auto* header = new AppHeader(QStringLiteral("Settings"),
                                 QStringLiteral("Application configuration and local storage info"), {}, this);
    content_ = new QWidget(this);
    appearance_ = new AppearanceCard(settings_, content_);
    scanning_ = new ScanningPreferencesCard(settings_, content_);
    search_ = new SearchPreferencesCard(settings_, content_);
    imageModel_ = new ImageModelCard(settings_, context.health, context.modelDownload, content_);
    storage_ = new StorageInfoCard(context.databasePath, content_);
    maker_ = new MakerCard(content_);
    auto* column = new QVBoxLayout(content_);
    column->setSpacing(16);
    for (QWidget* card : std::initializer_list<QWidget*>{appearance_, scanning_, search_, imageModel_, storage_, maker_})
        column->addWidget(card);
    column->addStretch(1);
    setScrollingPage(*this, *header, *content_);

    connect(&settings_, &SettingsController::changed, this, [this] { ErrorBoundary::guard(this, [this] { refresh(); }); });
    arrange(false);
}

void SettingsScreen::refresh()
{
    appearance_->refresh();
    scanning_->refresh();
    search_->refresh();
    imageModel_->refresh();
}

void SettingsScreen::arrange(bool compact)
{
    compact_ = compact;
    content_->layout()->setContentsMargins(compact ? QMargins(12, 12, 12, 16) : QMargins(24, 20, 24, 24));
    scanning_->setCompact(compact);
    storage_->setCompact(compact);
    maker_->setCompact(compact);
}

void SettingsScreen::resizeEvent(QResizeEvent* event)
{
    const bool compact = event->size().width() < kCompactBelow;
    if (compact != compact_)
        arrange(compact);
    QFrame::resizeEvent(event);
}

} // namespace kavren
