#include "presentation/root/kavren_app.h"

#include "application/navigation/navigation_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/system_color_scheme.h"
#include "presentation/screens/main_shell/main_shell.h"
#include "presentation/screens/main_shell/navigation_sidebar.h"
#include "presentation/widgets/error_panel.h"
#include "presentation/widgets/progress_line.h"
#include "presentation/widgets/spinner.h"
#include "support/screen_environment.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

class FakeColorScheme : public SystemColorScheme {
public:
    bool prefersDark() const override { return dark; }
    void set(bool value)
    {
        dark = value;
        Q_EMIT changed();
    }
    bool dark = false;
};

// The colour of the page below the header, in a grab of the whole window.
QColor pageColour(QWidget& window)
{
    const QImage image = window.grab().toImage();
    return image.pixelColor(image.width() - 20, image.height() - 20);
}

TEST(KavrenAppTest, TheWindowFollowsTheThemeModeAndTheDesktopInSystemMode)
{
    ScreenEnvironment env;
    FakeColorScheme desktop;
    KavrenApp app(env.registry(), desktop);
    app.resize(1280, 720);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    ASSERT_NE(app.shell(), nullptr);
    EXPECT_TRUE(app.shell()->isWide());
    SettingsController& settings = env.context().settings;

    const struct {
        ThemeMode mode;
        bool desktopDark;
        QColor page;
    } cases[] = {
        {ThemeMode::dark, false, QColor(0x09, 0x09, 0x0B)},
        {ThemeMode::light, true, QColor(0xFA, 0xFA, 0xFA)},
        {ThemeMode::system, true, QColor(0x09, 0x09, 0x0B)},
        {ThemeMode::system, false, QColor(0xFA, 0xFA, 0xFA)},
        {ThemeMode::dark, false, QColor(0x09, 0x09, 0x0B)},
    };
    for (const auto& c : cases) {
        desktop.set(c.desktopDark);
        const bool changes = pageColour(app) != c.page;
        test::waitFor(settings.setThemeMode(c.mode));
        // A change cross-fades from a picture of the old look, which is gone after the fade.
        EXPECT_EQ(app.findChildren<QGraphicsOpacityEffect*>().size(), changes ? 1 : 0);
        EXPECT_TRUE(waitUntil([&] { return pageColour(app) == c.page; }, 2s))
            << themeModeName(c.mode).toStdString() << " desktop dark " << c.desktopDark << ": got "
            << pageColour(app).name().toStdString();
        EXPECT_TRUE(waitUntil([&] { return app.findChildren<QGraphicsOpacityEffect*>().isEmpty(); }, 2s));
    }
}

// Every control of the window, wide and narrow with the drawer open, as a screen reader sees it; also
// the drawn states a sighted user reads (progress, busy spinners, the current step) must be in words.
QStringList controlsWithoutName(QWidget& window)
{
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const bool drawnState = qobject_cast<ProgressLine*>(widget) || qobject_cast<Spinner*>(widget);
        if (!widget->isVisible() ||
            (!drawnState && !qobject_cast<QAbstractButton*>(widget) && widget->focusPolicy() == Qt::NoFocus))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QString::fromLatin1(widget->metaObject()->className());
        const auto* line = qobject_cast<ProgressLine*>(widget);
        const bool highlighted = widget->property("chip").toString() == QStringLiteral("active");
        if (((line && line->isActive()) || highlighted) && accessible &&
            accessible->text(QAccessible::Description).trimmed().isEmpty())
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" (state)");
    }
    return unnamed;
}

TEST(KavrenAppTest, EveryControlHasAnAccessibleName)
{
    ScreenEnvironment env;
    FakeColorScheme desktop;
    KavrenApp app(env.registry(), desktop);
    for (const AppView view : {AppView::home, AppView::library, AppView::search, AppView::health, AppView::settings}) {
        env.context().navigation.navigateTo(view);
        app.resize(1280, 720);
        app.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
        QCoreApplication::processEvents();
        EXPECT_EQ(controlsWithoutName(app), QStringList()) << "wide, " << toString(view).toStdString();
        app.resize(420, 860);
        QCoreApplication::processEvents();
        app.shell()->openDrawer();
        EXPECT_TRUE(waitUntil([&] { return app.shell()->sidebar()->isVisible(); }, 2s));
        EXPECT_EQ(controlsWithoutName(app), QStringList()) << "narrow, " << toString(view).toStdString();
    }
}

TEST(KavrenAppTest, WithoutControllersTheWindowShowsTheStartupFailure)
{
    ServiceLocator empty;
    FakeColorScheme desktop;
    KavrenApp app(empty, desktop, QStringLiteral("AppFailure(null): Failed to open database "));
    app.resize(800, 600);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    EXPECT_EQ(app.shell(), nullptr);
    auto* page = app.findChild<ErrorPanel*>();
    ASSERT_NE(page, nullptr);
    QStringList texts;
    for (const QLabel* label : page->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Kavren could not start")));
    EXPECT_TRUE(texts.contains(QStringLiteral("AppFailure(null): Failed to open database ")));
    EXPECT_FALSE(texts.filter(QStringLiteral("harrowby.log")).isEmpty());
}

} // namespace
} // namespace kavren::test
