#include "presentation/screens/main_shell/screen_factory.h"

#include "presentation/screens/health/index_health_screen.h"
#include "presentation/screens/main_shell/placeholder_screen.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/screens/search/search_screen.h"
#include "presentation/screens/settings/settings_screen.h"

namespace kavren {

QWidget* createScreen(AppView view, const ScreenContext& context, QWidget* parent)
{
    switch (view) {
    case AppView::home:
        return new PlaceholderScreen(QStringLiteral("Studio Overview"),
                                     QStringLiteral("Search and manage your studio photo collection"), parent);
    case AppView::library:
        return new PlaceholderScreen(QStringLiteral("Photo Library"),
                                     QStringLiteral("Manage your photo folders and view your collection"), parent);
    case AppView::search:
        return new SearchScreen(context, parent);
    case AppView::health:
        return new IndexHealthScreen(context, parent);
    case AppView::settings:
        return new SettingsScreen(context, parent);
    }
    return nullptr;
}

} // namespace kavren
