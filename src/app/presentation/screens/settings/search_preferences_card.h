#pragma once

#include <QFrame>

namespace kavren {

class SettingsController;
class ToggleSwitch;

// The card "Photo Search": whether a photo that the print's details confirm as its original is shown
// as the match although its visual score is below the 90 % threshold.
class SearchPreferencesCard : public QFrame {
    Q_OBJECT
public:
    explicit SearchPreferencesCard(SettingsController& settings, QWidget* parent = nullptr);

    void refresh();

    ToggleSwitch* verifiedSwitch() const { return verified_; }

private:
    SettingsController& settings_;
    ToggleSwitch* verified_;
};

} // namespace kavren
