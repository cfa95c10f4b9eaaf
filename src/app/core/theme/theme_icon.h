#pragma once

#include "core/theme/theme_colors.h"

#include <QIcon>
#include <QString>

#include <optional>

namespace kavren {

// A lucide icon by its file name without ".svg" (e.g. "camera"), drawn in a role colour of the applied
// theme (primary text unless said otherwise) and redrawn in the new colour when the theme changes.
// The icon must be listed in KAVREN_ICONS (src/app/icons.cmake); an unlisted name gives a null icon
// and a warning in the log.
// `checkedRole` colours the icon of a checked button, e.g. ColorRole::onPrimary on a filled segment.
QIcon themeIcon(const QString& name, ColorRole role = ColorRole::primary,
                std::optional<ColorRole> checkedRole = std::nullopt);
// The same icon in any theme colour: a role or a fixed colour (e.g. a StatCard's colour).
QIcon themeIcon(const QString& name, const ThemeColour& colour);

} // namespace kavren
