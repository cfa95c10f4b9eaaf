#include "presentation/screens/main_shell/screen_factory.h"

#include "presentation/screens/health/index_health_screen.h"
#include "presentation/screens/home/home_screen.h"
#include "presentation/screens/library/library_screen.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/screens/search/search_screen.h"
#include "presentation/screens/settings/settings_screen.h"

namespace kavren {

QWidget* createScreen(AppView view, const ScreenContext& context, QWidget* parent)
{
    switch (view) {
    case AppView::home:
        return new HomeScreen(context, parent);
    case AppView::library:
        return new LibraryScreen(context, parent);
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
