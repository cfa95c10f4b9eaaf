#pragma once

#include <QAbstractButton>

namespace kavren {

// An on/off switch: a rounded track, filled in the accent colour when on, with a round knob.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kavren
