#include "core/theme/theme_property.h"

#include <QStyle>
#include <QWidget>

namespace kavren {

void setThemeProperty(QWidget* widget, const char* name, const QVariant& value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace kavren
