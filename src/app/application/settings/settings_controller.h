#pragma once

#include "domain/repositories/i_settings_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace kavren {

enum class ThemeMode { light, dark, system };

// The user settings, loaded once at start-up and written back on every change.
class SettingsController : public QObject {
    Q_OBJECT
public:
    explicit SettingsController(ISettingsRepository& settingsRepository, QObject* parent = nullptr);

    ThemeMode themeMode() const { return themeMode_; }
    bool autoWatch() const { return autoWatch_; }
    int batchSize() const { return batchSize_; }
    // Whether a photo below the confidence threshold that verification confirms is shown as the match.
    bool showVerifiedBelowThreshold() const { return showVerifiedBelowThreshold_; }

    QCoro::Task<> loadSettings();
    // The setters notify before they write, so listeners react even when the write fails.
    QCoro::Task<> setThemeMode(ThemeMode mode);
    QCoro::Task<> setAutoWatch(bool on);
    QCoro::Task<> setBatchSize(int size);
    QCoro::Task<> setShowVerifiedBelowThreshold(bool show);

Q_SIGNALS:
    void changed();

private:
    ISettingsRepository& settingsRepository_;
    ThemeMode themeMode_ = ThemeMode::dark;
    bool autoWatch_ = true;
    int batchSize_ = 50;
    bool showVerifiedBelowThreshold_ = true;
};

QString themeModeName(ThemeMode mode);

} // namespace kavren
