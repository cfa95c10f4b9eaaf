#include "infrastructure/platform/desktop_color_scheme.h"

#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The freedesktop settings portal's colour-scheme answer: 0 no preference, 1 dark, 2 light.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        const bool known = group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme");
        return QDBusVariant(known ? scheme : 0u);
    }
};

// A message bus of the test's own, with a connection for the portal and one for the application.
class PortalBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address")});
        ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon is missing";
        ASSERT_TRUE(waitUntil([&] { return daemon.canReadLine(); }, 5s));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        application = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("app")));
        ASSERT_TRUE(application->isConnected());
    }

    void TearDown() override
    {
        portalThread.quit();
        portalThread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        daemon.kill();
        daemon.waitForFinished();
    }

    // The portal answers from a thread of its own, as a separate process would, while the
    // application's thread waits for the answer.
    void startPortal()
    {
        portal.moveToThread(&portalThread);
        portalThread.start();
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
        ASSERT_TRUE(bus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void announce(const QString& group, const QString& key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection(QStringLiteral("portal")).send(signal);
    }

    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> application;
    QThread portalThread;
    FakePortal portal;
};

TEST_F(PortalBusTest, FollowsThePortalsColourSchemeAndItsChanges)
{
    portal.scheme = 1;
    startPortal();
    DesktopColorScheme scheme(*application, nullptr);
    EXPECT_TRUE(scheme.prefersDark());
    QSignalSpy changed(&scheme, &SystemColorScheme::changed);

    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    announce(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 2); // another group
    announce(appearance, QStringLiteral("accent-color"), 2);                                     // another key
    announce(appearance, QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }, 5s));
    EXPECT_FALSE(scheme.prefersDark());

    announce(appearance, QStringLiteral("color-scheme"), 2); // the same again: no change
    announce(appearance, QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 2; }, 5s));
    EXPECT_TRUE(scheme.prefersDark());
}

TEST_F(PortalBusTest, WithoutAPortalOrAPreferenceThePlatformPaletteDecides)
{
    const bool paletteDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    {
        DesktopColorScheme noPortal(*application, nullptr);
        EXPECT_EQ(noPortal.prefersDark(), paletteDark);
    }
    portal.scheme = 0;
    startPortal();
    DesktopColorScheme noPreference(*application, nullptr);
    EXPECT_EQ(noPreference.prefersDark(), paletteDark);
}

} // namespace
} // namespace kavren::test

#include "desktop_color_scheme_test.moc"
