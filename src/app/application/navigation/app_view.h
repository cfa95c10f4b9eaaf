#pragma once

#include <QString>

namespace kavren {

// The top-level screens; the order is each value's index.
enum class AppView { home, library, search, health, settings };

inline QString toString(AppView view)
{
    switch (view) {
    case AppView::home: return QStringLiteral("AppView.home");
    case AppView::library: return QStringLiteral("AppView.library");
    case AppView::search: return QStringLiteral("AppView.search");
    case AppView::health: return QStringLiteral("AppView.health");
    case AppView::settings: return QStringLiteral("AppView.settings");
    }
    return QStringLiteral("AppView.home");
}

} // namespace kavren
