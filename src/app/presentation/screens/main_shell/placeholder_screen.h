#pragma once

#include <QFrame>

namespace kavren {

// A screen whose content is not built yet: its header on the page background.
class PlaceholderScreen : public QFrame {
    Q_OBJECT
public:
    PlaceholderScreen(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
};

} // namespace kavren
