#pragma once

#include "core/theme/theme_colors.h"

#include <QWidget>

namespace kavren {

// An icon on a tinted square (or circle): the icon in `colour`, the shape the same colour at alpha 25.
// The colour may be a theme role, so the badge follows theme changes.
class IconBadge : public QWidget {
    Q_OBJECT
public:
    enum class Shape { roundedSquare, circle };

    IconBadge(QString iconName, ThemeColour colour, int size = 36, Shape shape = Shape::roundedSquare,
              QWidget* parent = nullptr);

    static constexpr int kTintAlpha = 25;

    QSize sizeHint() const override;
    void setIconName(const QString& iconName);
    const QString& iconName() const { return iconName_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString iconName_;
    ThemeColour colour_;
    int size_;
    Shape shape_;
};

} // namespace kavren
