#pragma once

#include <QFrame>

class QBoxLayout;
class QComboBox;

namespace kavren {

class SettingsController;
class ToggleSwitch;

// The card "Photo Scanning Preferences": automatic folder watching and the processing batch size.
// A stored size that is none of the offered ones is shown as an extra "(Custom)" entry and kept.
class ScanningPreferencesCard : public QFrame {
    Q_OBJECT
public:
    explicit ScanningPreferencesCard(SettingsController& settings, QWidget* parent = nullptr);

    void refresh();
    // Compact: title, note and a full-width drop-down stacked.
    void setCompact(bool compact);

    ToggleSwitch* watchSwitch() const { return watch_; }
    QComboBox* batchSizeBox() const { return batchSize_; }

private:
    // Shows the controller's batch size, adding or dropping the custom entry as needed.
    void showBatchSize();

    SettingsController& settings_;
    ToggleSwitch* watch_;
    QComboBox* batchSize_;
    QBoxLayout* speedRow_;
};

} // namespace kavren
