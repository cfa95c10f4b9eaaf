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
    // The user's address for the image model (a mirror); empty means the manifest's.
    const QString& modelDownloadAddress() const { return modelDownloadAddress_; }

    QCoro::Task<> loadSettings();
    // The setters notify before they write, so listeners react even when the write fails.
    QCoro::Task<> setThemeMode(ThemeMode mode);
    QCoro::Task<> setAutoWatch(bool on);
    QCoro::Task<> setBatchSize(int size);
    QCoro::Task<> setShowVerifiedBelowThreshold(bool show);
    // Takes an http(s) address or an empty text; fails with ArgumentError for anything else.
    QCoro::Task<> setModelDownloadAddress(QString address);

Q_SIGNALS:
    void changed();

private:
    ISettingsRepository& settingsRepository_;
    ThemeMode themeMode_ = ThemeMode::dark;
    bool autoWatch_ = true;
    int batchSize_ = 50;
    bool showVerifiedBelowThreshold_ = true;
    QString modelDownloadAddress_;
};

QString themeModeName(ThemeMode mode);

} // namespace kavren
