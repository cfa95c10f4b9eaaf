#include "presentation/screens/settings/setting_labels.h"

#include <QLabel>

namespace kavren {

QLabel* settingTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel* settingNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("secondaryText", true);
    return label;
}

} // namespace kavren
