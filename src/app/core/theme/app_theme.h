#pragma once

#include "core/theme/theme_colors.h"

#include <QPalette>
#include <QString>

namespace kavren {

// The two themes: a palette and one application style sheet each, on the Fusion style, so the window
// looks the same on every platform. Screens never name a colour; they mark widgets with the dynamic
// properties below (set them before the widget is first shown, or change them later with
// setThemeProperty, which re-polishes) and paint custom parts with AppTheme::color().
//
// Containers (QFrame, or a QWidget with Qt::WA_StyledBackground):
//   page=true            page background
//   panel="top"|"right"|"bottom"|"none"   panel background, a 1-px border on that edge
//   card=true            card background, radius 12, 1-px border
//   divider=true         a 1-px horizontal line in the border colour
//   snackBar=true        inverted fill (primary colour) for the snack-bar message
//   tinted=true          a faintly tinted rounded panel (toolbars, result headers)
//   banner=true          a tinted message strip outlined in the text colour (error banners)
//   cameraBar=true       the dark pill of camera controls (also on its QToolButtons)
// Buttons (QPushButton unless said otherwise):
//   (no property)        outlined: primary-text label, 1-px border, radius 8 light / 10 dark
//   primary=true         filled with the primary colour, inverted bold label
//   outlined=true        the outlined look, stated explicitly
//   danger=true          outlined in the error colour
//   segment="first"|"middle"|"last"|"only"   a segment of a segmented choice (checkable); use SegmentedChoice
//   chip="active"|"inactive"   a small badge: active is bold with a light fill and a border in the text colour
//   presetChip="selected"|"unselected"   a rounded choice chip: selected is bold with an inverted fill
//   matchCard="best"|"other"   (QFrame) a result card: 2-px outline in the text colour, or a 1-px border
//   textButton=true      a borderless bold text button
//   captureButton=true   the camera's white capture button with black bold text
//   iconButton=true      (QToolButton) flat icon button with a faint hover fill
//   bottomNav=true       (QToolButton) a destination of the narrow bottom bar (checkable)
// Text (QLabel):
//   textStyle="pageTitle" (22 pt bold) | "pageTitleCompact" (18 pt bold) | "sectionTitle" (bold, larger)
//            | "value" (large bold metric) | "caption" (small)
//   secondaryText=true   secondary text colour
//   accent=true          accent colour (also on QProgressBar: accent chunk instead of primary)
//   badge=true           a small framed word in the accent colour (e.g. "PAUSED")
//   stepNumber=true      a small circled number (26 x 26) of a numbered list
//   monospace=true       monospace text in a framed box on the page background (e.g. a path to confirm)
// Tab bars (QTabBar) are underlined text tabs, the selected one bold in the primary colour.
// Progress bars are primary on a border-coloured track; tooltips, dialogs, inputs, scroll bars and
// check boxes are styled without properties.
class AppTheme {
public:
    struct Theme {
        bool dark = true;
        ThemeColors colors;
        QPalette palette;
        QString styleSheet;
    };

    static Theme lightTheme();
    static Theme darkTheme();
    static const ThemeColors& colors(bool dark);

    // Makes the theme the application's (Fusion style, palette, style sheet); every widget re-polishes
    // and repaints, and theme icons take the new text colour.
    static void apply(const Theme& theme);
    // The applied theme; dark until a theme is applied.
    static bool isDark();
    static const ThemeColors& current();
    static QColor color(ColorRole role);
    static QColor color(const ThemeColour& colour);
    // Corner radius of buttons and other controls in the applied theme.
    static int controlRadius();
};

} // namespace kavren
