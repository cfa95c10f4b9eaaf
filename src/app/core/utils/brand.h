#pragma once

#include <QString>

namespace kavren::brand {

// The maker's website, opened from the sidebar's brand block, the home screen and the settings screen.
inline const QString makerWebsite = QStringLiteral("https://orbisk.example.com");
// The maker's studio cloud portal, named on the settings screen.
inline const QString makerCloudPortal = QStringLiteral("https://studio.orbisk.example.com");

// The packaged brand images (Qt resources compiled from assets/brand/).
inline const QString appLogo = QStringLiteral(":/assets/brand/applogo.png");
inline const QString advertiseBanner = QStringLiteral(":/assets/brand/advertisebanner.png");
// The maker's word mark: the light-ink variant for the dark theme and the dark-ink one for the light theme.
inline const QString makerLogoForDarkTheme = QStringLiteral(":/assets/brand/orbisk_logo_dark.png");
inline const QString makerLogoForLightTheme = QStringLiteral(":/assets/brand/orbisk_logo_light.png");

} // namespace kavren::brand
