#include "presentation/screens/main_shell/screen_factory.h"

#include "presentation/screens/home/home_screen.h"
#include "presentation/screens/library/library_screen.h"
#include "presentation/screens/main_shell/placeholder_screen.h"
#include "presentation/screens/main_shell/screen_context.h"

namespace kavren {

QWidget* createScreen(AppView view, const ScreenContext& context, QWidget* parent)
{
    switch (view) {
    case AppView::home:
        return new HomeScreen(context, parent);
    case AppView::library:
        return new LibraryScreen(context, parent);
    case AppView::search:
        return new PlaceholderScreen(QStringLiteral("Find Photo"),
                                     QStringLiteral("Search archives using customer printed photo capture"), parent);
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
