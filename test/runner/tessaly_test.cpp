#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

// Without a display the host cannot open its window: it says why in one line, names the headless
// tool and exits with status 1, before Qt would end the process itself.
TEST(TessalyTest, WithoutADisplayItExitsWithOneClearLine)
{
    const struct {
        const char* display; // null: not set
        const char* expected;
    } cases[] = {
        {nullptr, "tessaly: no display to open the window on (DISPLAY is not set); for headless use run kavren-cli\n"},
        {":97", "tessaly: cannot connect to the display :97; for headless use run kavren-cli\n"},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        if (c.display)
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        QProcess host;
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(KAVREN_TESSALY), {});
        ASSERT_TRUE(host.waitForFinished(30000));
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 1) << c.expected;
        EXPECT_EQ(QString::fromUtf8(host.readAllStandardError()), QString::fromLatin1(c.expected));
        EXPECT_TRUE(host.readAllStandardOutput().isEmpty());
    }
}

} // namespace
} // namespace kavren::test
