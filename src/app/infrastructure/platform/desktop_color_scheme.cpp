#include "infrastructure/platform/desktop_color_scheme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace kavren {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
// A portal that does not answer quickly must not hold up start-up.
constexpr int kPortalTimeoutMs = 300;

// The portal's value: 1 prefers dark, 2 prefers light, 0 no preference.
std::optional<bool> fromPortalValue(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

// Read and ReadOne wrap the value in one or two variants depending on the portal's version.
uint unwrapPortalValue(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent) : DesktopColorScheme(QDBusConnection::sessionBus(), parent) {}

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent)
    : SystemColorScheme(parent), platformPaletteDark_(QGuiApplication::palette().color(QPalette::Window).lightness() < 128)
{
#ifdef _WIN32
    Q_UNUSED(bus);
    dark_ = readWindowsSetting().value_or(platformPaletteDark_);
    QCoreApplication::instance()->installEventFilter(this);
#else
    dark_ = readPortal(bus).value_or(platformPaletteDark_);
    bus.connect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString,QString,QDBusVariant)));
#endif
}

bool DesktopColorScheme::eventFilter(QObject* watched, QEvent* event)
{
    // Windows announces a changed app mode as a theme change of the application.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ThemeChange) {
        if (const auto dark = readWindowsSetting())
            update(*dark);
    }
    return SystemColorScheme::eventFilter(watched, event);
}

void DesktopColorScheme::onPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == kAppearance && key == kColorScheme)
        update(fromPortalValue(unwrapPortalValue(value.variant())).value_or(platformPaletteDark_));
}

void DesktopColorScheme::update(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    Q_EMIT changed();
}

std::optional<bool> DesktopColorScheme::readPortal(QDBusConnection& bus) const
{
    if (!bus.isConnected())
        return std::nullopt;
    for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, method);
        call << kAppearance << kColorScheme;
        const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return fromPortalValue(unwrapPortalValue(reply.arguments().constFirst()));
    }
    return std::nullopt;
}

std::optional<bool> DesktopColorScheme::readWindowsSetting() const
{
#ifdef _WIN32
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant value = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (!value.isValid())
        return std::nullopt;
    return value.toInt() == 0;
#else
    return std::nullopt;
#endif
}

} // namespace kavren
