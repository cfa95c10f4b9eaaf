#include "presentation/screens/main_shell/screen_factory.h"

#include "presentation/screens/main_shell/placeholder_screen.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/screens/search/search_screen.h"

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
        return new PlaceholderScreen(
            QStringLiteral("Indexing & Storage"),
            QStringLiteral("Monitor library database footprint, thumbnail cache, and file reconciliation"), parent);
    case AppView::settings:
        return new PlaceholderScreen(QStringLiteral("Settings"),
                                     QStringLiteral("Application configuration and local storage info"), parent);
    }
    return nullptr;
}

} // namespace kavren
