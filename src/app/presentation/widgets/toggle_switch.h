#pragma once

#include <QAbstractButton>

namespace kavren {

// An on/off switch: a rounded track with a round knob, the track in the accent colour when on and in
// the border colour when off. Checkable; toggles on click and on Space.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kavren
