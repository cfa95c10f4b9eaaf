#pragma once

#include <QWidget>

namespace kavren {

class ToggleSwitch;

// A setting that is on or off: its name and note on the left, the switch on the right. The switch
// carries the name for screen readers.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& title, const QString& note, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return toggle_; }

private:
    ToggleSwitch* toggle_;
};

} // namespace kavren
