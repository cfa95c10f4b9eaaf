#include "core/theme/app_theme.h"
#include "core/theme/theme_icon.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

// The most opaque pixel of the icon, i.e. a point on its stroke.
QColor strokeColour(const QIcon& icon, QIcon::State state = QIcon::Off)
{
    const QImage image = icon.pixmap(QSize(48, 48), 1.0, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha())
                best = image.pixelColor(x, y);
    return best;
}

TEST(AppThemeTest, TheColourRolesAreTheTablesExactValues)
{
    const ThemeColors& light = AppTheme::colors(false);
    const ThemeColors& dark = AppTheme::colors(true);
    const struct {
        QColor actual;
        QColor expected;
    } cases[] = {
        {light.pageBackground, QColor(0xFA, 0xFA, 0xFA)}, {dark.pageBackground, QColor(0x09, 0x09, 0x0B)},
        {light.panel, QColor(0xFF, 0xFF, 0xFF)},          {dark.panel, QColor(0x0C, 0x0C, 0x0E)},
        {light.card, QColor(0xFF, 0xFF, 0xFF)},           {dark.card, QColor(0x14, 0x14, 0x16)},
        {light.border, QColor(0xE4, 0xE4, 0xE7)},         {dark.border, QColor(0x27, 0x27, 0x2A)},
        {light.primary, QColor(0x09, 0x09, 0x0B)},        {dark.primary, QColor(0xFF, 0xFF, 0xFF)},
        {light.onPrimary, QColor(0xFF, 0xFF, 0xFF)},      {dark.onPrimary, QColor(0, 0, 0)},
        {light.secondaryText, QColor(0x71, 0x71, 0x7A)},  {dark.secondaryText, QColor(0xA1, 0xA1, 0xAA)},
        {light.accent, QColor(0xFF, 0x7A, 0x00)},         {dark.accent, QColor(0xFF, 0x7A, 0x00)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.actual.name().toStdString();

    EXPECT_EQ(AppTheme::darkTheme().palette.color(QPalette::Window), dark.pageBackground);
    EXPECT_EQ(AppTheme::lightTheme().palette.color(QPalette::WindowText), light.primary);
    // The style sheet carries the theme's values and radii, with every placeholder filled in.
    for (const auto& theme : {AppTheme::lightTheme(), AppTheme::darkTheme()}) {
        EXPECT_FALSE(theme.styleSheet.contains(QLatin1Char('@')));
        EXPECT_TRUE(theme.styleSheet.contains(theme.colors.border.name()));
        EXPECT_TRUE(theme.styleSheet.contains(theme.dark ? QStringLiteral("10px") : QStringLiteral("8px")));
    }
}

TEST(AppThemeTest, ThemeIconsAreDrawnInTheAppliedThemesColours)
{
    const QIcon icon = themeIcon(QStringLiteral("x"), ColorRole::primary, ColorRole::onPrimary);
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(themeIcon(QStringLiteral("not-an-icon")).isNull());

    AppTheme::apply(AppTheme::darkTheme());
    EXPECT_TRUE(AppTheme::isDark());
    EXPECT_EQ(strokeColour(icon).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(strokeColour(icon, QIcon::On).rgb(), QColor(Qt::black).rgb());

    AppTheme::apply(AppTheme::lightTheme());
    EXPECT_FALSE(AppTheme::isDark());
    EXPECT_EQ(strokeColour(icon).rgb(), QColor(0x09, 0x09, 0x0B).rgb());
    EXPECT_EQ(strokeColour(themeIcon(QStringLiteral("x"), QColor(0x20, 0x80, 0xF0))).rgb(), QColor(0x20, 0x80, 0xF0).rgb());
    AppTheme::apply(AppTheme::darkTheme());
}

} // namespace
} // namespace kavren::test
