#pragma once

#include <QFrame>

namespace kavren {

class SegmentedChoice;
class SettingsController;

// The card "Appearance": the Dark / Light / System choice of the window's theme.
class AppearanceCard : public QFrame {
    Q_OBJECT
public:
    explicit AppearanceCard(SettingsController& settings, QWidget* parent = nullptr);

    void refresh();
    SegmentedChoice* themeChoice() const { return choice_; }

private:
    SettingsController& settings_;
    SegmentedChoice* choice_;
};

} // namespace kavren
