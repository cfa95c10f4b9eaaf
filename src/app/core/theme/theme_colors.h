#pragma once

#include <QColor>

#include <variant>

namespace kavren {

// The colour roles every screen relies on; one set per theme.
struct ThemeColors {
    QColor pageBackground;
    QColor panel;          // sidebar, top bar, narrow bottom bar
    QColor card;           // cards and dialogs
    QColor border;         // borders and dividers
    QColor primary;        // primary text and primary fill
    QColor onPrimary;      // text on the primary fill
    QColor secondaryText;
    QColor accent;         // scan progress, active switches, brand hover
    QColor error;
    QColor destructive;    // the red of actions that remove something
    QColor faintFill;      // hover and selected fills: the primary colour, barely visible
    QColor scrim;          // dims the content behind an open drawer
};

// Names a role so that a colour can be looked up in whichever theme is applied at paint time.
enum class ColorRole { pageBackground, panel, card, border, primary, onPrimary, secondaryText, accent, error, destructive };

// A colour that is either a role of whichever theme is applied (so it follows theme changes) or fixed.
using ThemeColour = std::variant<ColorRole, QColor>;

QColor roleColor(const ThemeColors& colors, ColorRole role);

} // namespace kavren
