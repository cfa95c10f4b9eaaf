#pragma once

#include "core/theme/theme_colors.h"

#include <QTimer>
#include <QWidget>

#include <chrono>

namespace kavren {

// A turning arc that says "busy"; it turns only while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 32, ThemeColour colour = ColorRole::primary, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {size_, size_}; }
    // The arc turned by `angle` degrees as a picture, for a button's icon.
    static QPixmap frame(int size, int angle, const QColor& colour, qreal devicePixelRatio);

    static constexpr int kStepDegrees = 30;
    static constexpr std::chrono::milliseconds kStepInterval{80};

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static void paintArc(QPainter& painter, const QRectF& box, int angle, const QColor& colour);

    int size_;
    ThemeColour colour_;
    int angle_ = 0;
    QTimer timer_;
};

} // namespace kavren
