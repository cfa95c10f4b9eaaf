#include "application/settings/settings_controller.h"

#include "core/errors/exceptions.h"
#include "core/logging/app_logger.h"

#include <QUrl>

namespace kavren {

namespace {
const QString kTag = QStringLiteral("Settings");
const QString kThemeModeKey = QStringLiteral("theme_mode");
const QString kBatchSizeKey = QStringLiteral("batch_size");
const QString kAutoWatchKey = QStringLiteral("auto_watch");
const QString kShowVerifiedKey = QStringLiteral("show_verified_below_threshold");
const QString kModelAddressKey = QStringLiteral("model_download_address");
constexpr int kDefaultBatchSize = 50;

ThemeMode themeModeFromStored(const QString& text)
{
    if (text == QLatin1String("light"))
        return ThemeMode::light;
    if (text == QLatin1String("system"))
        return ThemeMode::system;
    return ThemeMode::dark;
}

bool isTrue(const QString& text)
{
    return text.toLower() == QLatin1String("true");
}

QString storedFlag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::system: return QStringLiteral("system");
    case ThemeMode::dark: break;
    }
    return QStringLiteral("dark");
}

SettingsController::SettingsController(ISettingsRepository& settingsRepository, QObject* parent)
    : QObject(parent), settingsRepository_(settingsRepository)
{
}

QCoro::Task<> SettingsController::loadSettings()
{
    Q_EMIT changed();
    try {
        const auto theme = co_await settingsRepository_.getSetting(kThemeModeKey);
        if (theme)
            themeMode_ = themeModeFromStored(*theme);
        const auto batch = co_await settingsRepository_.getSetting(kBatchSizeKey);
        if (batch) {
            bool ok = false;
            const int parsed = batch->toInt(&ok);
            batchSize_ = ok ? parsed : kDefaultBatchSize;
        }
        const auto watch = co_await settingsRepository_.getSetting(kAutoWatchKey);
        if (watch)
            autoWatch_ = isTrue(*watch);
        const auto verified = co_await settingsRepository_.getSetting(kShowVerifiedKey);
        if (verified)
            showVerifiedBelowThreshold_ = isTrue(*verified);
        modelDownloadAddress_ = (co_await settingsRepository_.getSetting(kModelAddressKey)).value_or(QString());
        AppLogger::info(QStringLiteral("Settings loaded successfully: theme=") + themeModeName(themeMode_), kTag);
    } catch (...) {
        AppLogger::warning(QStringLiteral("Failed to load settings from database"), std::current_exception(), kTag);
    }
    Q_EMIT changed();
}

QCoro::Task<> SettingsController::setThemeMode(ThemeMode mode)
{
    themeMode_ = mode;
    Q_EMIT changed();
    co_await settingsRepository_.setSetting(kThemeModeKey, themeModeName(mode));
    AppLogger::info(QStringLiteral("Theme mode updated to ") + themeModeName(mode), kTag);
}

QCoro::Task<> SettingsController::setAutoWatch(bool on)
{
    autoWatch_ = on;
    Q_EMIT changed();
    co_await settingsRepository_.setSetting(kAutoWatchKey, storedFlag(on));
}

QCoro::Task<> SettingsController::setShowVerifiedBelowThreshold(bool show)
{
    showVerifiedBelowThreshold_ = show;
    Q_EMIT changed();
    co_await settingsRepository_.setSetting(kShowVerifiedKey, storedFlag(show));
}

QCoro::Task<> SettingsController::setBatchSize(int size)
{
    if (size <= 0)
        co_return;
    batchSize_ = size;
    Q_EMIT changed();
    co_await settingsRepository_.setSetting(kBatchSizeKey, QString::number(size));
}

QCoro::Task<> SettingsController::setModelDownloadAddress(QString address)
{
    address = address.trimmed();
    const QUrl url(address, QUrl::StrictMode);
    if (!address.isEmpty() && (!url.isValid() || url.host().isEmpty() ||
                               (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))))
        throw ArgumentError(QStringLiteral("the model download address must start with https:// or http://"));
    modelDownloadAddress_ = address;
    Q_EMIT changed();
    co_await settingsRepository_.setSetting(kModelAddressKey, address);
}

} // namespace kavren
