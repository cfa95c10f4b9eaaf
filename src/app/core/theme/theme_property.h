#pragma once

#include <QVariant>

class QWidget;

namespace kavren {

// Sets a style property of the theme's vocabulary (see app_theme.h) and re-polishes the widget when
// the value changed, since style sheets evaluate property selectors only when polishing.
void setThemeProperty(QWidget* widget, const char* name, const QVariant& value);

} // namespace kavren
