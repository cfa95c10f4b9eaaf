#pragma once

#include "core/theme/theme_colors.h"

#include <QFrame>

#include <functional>

namespace kavren {

class ElidedLabel;
class IconBadge;

// A metric tile: caption and icon badge on top, the value large and bold, a small line under it.
// Clickable (pointer cursor, Enter/Space when focused) only when `onTap` is given.
class StatCard : public QFrame {
    Q_OBJECT
public:
    StatCard(const QString& title, const QString& value, const QString& subtitle, const QString& iconName,
             ThemeColour colour, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    // The screens update the figures on each refresh instead of building a new card.
    void setValue(const QString& value);
    void setSubtitle(const QString& subtitle);
    void setIcon(const QString& iconName);
    QString iconName() const;
    QString value() const;
    bool isClickable() const { return static_cast<bool>(onTap_); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ElidedLabel* value_;
    ElidedLabel* subtitle_;
    IconBadge* badge_;
    std::function<void()> onTap_;
};

} // namespace kavren
