#pragma once

#include "core/theme/theme_colors.h"

#include <QTimer>
#include <QWidget>

#include <optional>

namespace kavren {

// A flat progress bar of a fixed height on a track in the border colour: a share filled in a theme
// colour, or, with no share, a segment sliding across (indeterminate). Cleared, it keeps its height and
// draws nothing, so the layout around it does not jump.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit ProgressLine(int height, ColorRole fill = ColorRole::primary, QWidget* parent = nullptr);

    // A share from 0 to 1, or none for indeterminate.
    void setShare(std::optional<double> share);
    void setFill(ColorRole fill);
    // Whether anything is drawn.
    void setActive(bool active);

    std::optional<double> share() const { return share_; }
    bool isIndeterminate() const { return active_ && !share_; }
    ColorRole fill() const { return fill_; }
    bool isActive() const { return active_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateAnimation();
    void describe();

    std::optional<double> share_ = 0.0;
    ColorRole fill_;
    bool active_ = true;
    int phase_ = 0; // position of the sliding segment, in thousandths of the cycle
    QTimer timer_;
};

} // namespace kavren
