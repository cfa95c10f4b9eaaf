#include "core/theme/theme_colors.h"

namespace kavren {

QColor roleColor(const ThemeColors& colors, ColorRole role)
{
    switch (role) {
    case ColorRole::pageBackground: return colors.pageBackground;
    case ColorRole::panel: return colors.panel;
    case ColorRole::card: return colors.card;
    case ColorRole::border: return colors.border;
    case ColorRole::primary: return colors.primary;
    case ColorRole::onPrimary: return colors.onPrimary;
    case ColorRole::secondaryText: return colors.secondaryText;
    case ColorRole::accent: return colors.accent;
    case ColorRole::error: return colors.error;
    case ColorRole::destructive: return colors.destructive;
    }
    return colors.primary;
}

} // namespace kavren
