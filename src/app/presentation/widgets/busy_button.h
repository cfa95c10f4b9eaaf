#pragma once

#include "core/theme/theme_colors.h"

#include <QPushButton>
#include <QTimer>

namespace kavren {

// A push button with a theme icon that, while busy, shows a small turning spinner in the icon's place
// and is disabled, so a running action cannot be started twice from it.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    // `role` colours the icon and the spinner (onPrimary on a filled button).
    BusyButton(const QString& text, const QString& iconName, ColorRole role = ColorRole::primary,
               QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return spinner_.isActive(); }

private:
    void drawSpinner();

    QString iconName_;
    ColorRole role_;
    QTimer spinner_;
    int angle_ = 0;
};

} // namespace kavren
