#pragma once

#include "core/theme/theme_colors.h"

#include <QTimer>
#include <QWidget>

namespace kavren {

// A circular busy indicator: an arc turning in a theme colour. It animates only while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 32, ColorRole role = ColorRole::primary, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {size_, size_}; }
    bool isSpinning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int size_;
    ColorRole role_;
    int angle_ = 0;
    QTimer timer_;
};

} // namespace kavren
