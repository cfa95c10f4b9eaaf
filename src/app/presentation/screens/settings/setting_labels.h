#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace kavren {

// The bold name of a setting and the grey note under it, as every settings card writes them.
QLabel* settingTitle(const QString& text, QWidget* parent);
QLabel* settingNote(const QString& text, QWidget* parent);

} // namespace kavren
