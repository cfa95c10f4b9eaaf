#pragma once

#include "core/theme/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusVariant>

#include <optional>

namespace kavren {

// Reads the desktop's preference and follows its changes. Windows: "AppsUseLightTheme" in the
// user's Personalize key, re-read when Windows announces a theme change. Linux: the freedesktop
// settings portal's "color-scheme" over D-Bus (and its SettingChanged signal); where the portal is
// absent or has no preference, the lightness of the platform palette seen before the application
// applied its own theme.
class DesktopColorScheme : public SystemColorScheme {
    Q_OBJECT
public:
    // Create it before the first theme is applied, so the platform palette is still the desktop's.
    explicit DesktopColorScheme(QObject* parent = nullptr);
    // Asks the portal on the given bus (tests use a private one).
    DesktopColorScheme(QDBusConnection bus, QObject* parent);

    bool prefersDark() const override { return dark_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void update(bool dark);
    std::optional<bool> readPortal(QDBusConnection& bus) const;
    std::optional<bool> readWindowsSetting() const;

    bool platformPaletteDark_;
    bool dark_;
};

} // namespace kavren
