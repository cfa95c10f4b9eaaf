#include "core/theme/app_theme.h"

#include "core/theme/overlay_colors.h"

#include <QApplication>
#include <QStyleFactory>

#include <utility>
#include <vector>

namespace kavren {

namespace {

ThemeColors makeLightColors()
{
    ThemeColors c;
    c.pageBackground = QColor(0xFA, 0xFA, 0xFA);
    c.panel = QColor(Qt::white);
    c.card = QColor(Qt::white);
    c.border = QColor(0xE4, 0xE4, 0xE7);
    c.primary = QColor(0x09, 0x09, 0x0B);
    c.onPrimary = QColor(Qt::white);
    c.secondaryText = QColor(0x71, 0x71, 0x7A);
    c.accent = QColor(0xFF, 0x7A, 0x00);
    c.error = QColor(0x09, 0x09, 0x0B);
    c.destructive = QColor(0xDC, 0x26, 0x26);
    c.faintFill = QColor(0x09, 0x09, 0x0B, 14);
    c.scrim = QColor(0, 0, 0, 110);
    return c;
}

ThemeColors makeDarkColors()
{
    ThemeColors c;
    c.pageBackground = QColor(0x09, 0x09, 0x0B);
    c.panel = QColor(0x0C, 0x0C, 0x0E);
    c.card = QColor(0x14, 0x14, 0x16);
    c.border = QColor(0x27, 0x27, 0x2A);
    c.primary = QColor(Qt::white);
    c.onPrimary = QColor(Qt::black);
    c.secondaryText = QColor(0xA1, 0xA1, 0xAA);
    c.accent = QColor(0xFF, 0x7A, 0x00);
    c.error = QColor(0xE4, 0xE4, 0xE7);
    c.destructive = QColor(0xF8, 0x71, 0x71);
    c.faintFill = QColor(255, 255, 255, 18);
    c.scrim = QColor(0, 0, 0, 150);
    return c;
}

const ThemeColors& lightColors()
{
    static const ThemeColors colors = makeLightColors();
    return colors;
}

const ThemeColors& darkColors()
{
    static const ThemeColors colors = makeDarkColors();
    return colors;
}

QPalette makePalette(const ThemeColors& c)
{
    QPalette p;
    p.setColor(QPalette::Window, c.pageBackground);
    p.setColor(QPalette::WindowText, c.primary);
    p.setColor(QPalette::Base, c.card);
    p.setColor(QPalette::AlternateBase, c.panel);
    p.setColor(QPalette::Text, c.primary);
    p.setColor(QPalette::Button, c.card);
    p.setColor(QPalette::ButtonText, c.primary);
    p.setColor(QPalette::BrightText, c.error);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::PlaceholderText, c.secondaryText);
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::LinkVisited, c.accent);
    p.setColor(QPalette::Light, c.card);
    p.setColor(QPalette::Midlight, c.border);
    p.setColor(QPalette::Mid, c.border);
    p.setColor(QPalette::Dark, c.border);
    p.setColor(QPalette::Shadow, c.border);
    p.setColor(QPalette::ToolTipBase, c.card);
    p.setColor(QPalette::ToolTipText, c.primary);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.secondaryText);
    return p;
}

QString cssColor(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// One template for both themes; the @words are replaced by the theme's values.
const char* const kStyleSheet = R"(
QWidget[page="true"] { background: @page; }
QWidget[panel="none"], QWidget[panel="top"], QWidget[panel="right"], QWidget[panel="bottom"] { background: @panel; border: none; }
QWidget[panel="top"] { border-top: 1px solid @border; }
QWidget[panel="right"] { border-right: 1px solid @border; }
QWidget[panel="bottom"] { border-bottom: 1px solid @border; }
QFrame[card="true"] { background: @card; border: 1px solid @border; border-radius: 12px; }
QFrame[divider="true"] { background: @border; border: none; min-height: 1px; max-height: 1px; }
QFrame[snackBar="true"] { background: @primary; border: none; border-radius: 8px; }
QFrame[snackBar="true"] QLabel { color: @onPrimary; }

QLabel[textStyle="pageTitle"] { font-size: 22pt; font-weight: bold; }
QLabel[textStyle="pageTitleCompact"] { font-size: 18pt; font-weight: bold; }
QLabel[textStyle="sectionTitle"] { font-size: 13pt; font-weight: bold; }
QLabel[textStyle="value"] { font-size: 22pt; font-weight: bold; }
QLabel[textStyle="caption"] { font-size: 8pt; }
QLabel[secondaryText="true"] { color: @secondary; }
QLabel[accent="true"] { color: @accent; }
QLabel[badge="true"] { color: @accent; border: 1px solid @accent; border-radius: 4px; padding: 1px 6px; font-size: 8pt; font-weight: bold; }
QLabel[monospace="true"] { font-family: monospace; background: @page; border: 1px solid @border; border-radius: @radiuspx; padding: 10px; }
QLabel[stepNumber="true"] { background: @faint; color: @primary; border: 1px solid @border; border-radius: 13px; font-weight: bold; }
QTabBar { qproperty-drawBase: 0; }
QTabBar::tab { background: transparent; color: @secondary; border: none; border-bottom: 2px solid transparent; padding: 10px 16px; }
QTabBar::tab:selected { color: @primary; border-bottom: 2px solid @primary; font-weight: bold; }
QTabBar::tab:hover { color: @primary; }

QPushButton { background: transparent; color: @primary; border: 1px solid @border; border-radius: @radiuspx; padding: 7px 14px; }
QPushButton:hover { background: @faint; }
QPushButton:disabled { color: @secondary; }
QPushButton[outlined="true"] { background: transparent; color: @primary; border: 1px solid @border; }
QPushButton[primary="true"] { background: @primary; color: @onPrimary; border: 1px solid @primary; font-weight: bold; }
QPushButton[primary="true"]:hover { background: @primaryHover; border-color: @primaryHover; }
QPushButton[primary="true"]:disabled { background: @border; color: @secondary; border-color: @border; }
QPushButton[danger="true"] { color: @error; border-color: @error; }
QLabel[danger="true"] { color: @error; }
QPushButton[segment="first"], QPushButton[segment="middle"], QPushButton[segment="last"], QPushButton[segment="only"] {
    background: transparent; color: @nearPrimary; border: 1px solid @border; border-radius: 0px; padding: 6px 12px; }
QPushButton[segment="middle"], QPushButton[segment="last"] { border-left: none; }
QPushButton[segment="first"], QPushButton[segment="only"] { border-top-left-radius: @radiuspx; border-bottom-left-radius: @radiuspx; }
QPushButton[segment="last"], QPushButton[segment="only"] { border-top-right-radius: @radiuspx; border-bottom-right-radius: @radiuspx; }
QPushButton[segment="first"]:hover, QPushButton[segment="middle"]:hover, QPushButton[segment="last"]:hover, QPushButton[segment="only"]:hover { background: @faint; }
QPushButton[segment="first"]:checked, QPushButton[segment="middle"]:checked, QPushButton[segment="last"]:checked, QPushButton[segment="only"]:checked {
    background: @primary; color: @onPrimary; border-color: @primary; }
/* Each pill is at least twice its radius high: Qt draws a larger radius square. */
QPushButton[chip="active"], QPushButton[chip="inactive"] { border-radius: 12px; padding: 3px 10px; min-height: 18px; font-size: 8pt; }
QPushButton[chip="active"] { background: @faint; color: @primary; border: 1px solid @primary; font-weight: bold; }
QPushButton[chip="inactive"] { background: transparent; color: @secondary; border: 1px solid transparent; }
QPushButton[chip="active"]:hover, QPushButton[chip="inactive"]:hover { background: @faint; }

QPushButton[presetChip="selected"], QPushButton[presetChip="unselected"] { border-radius: 14px; padding: 4px 10px; min-height: 20px; }
QPushButton[presetChip="selected"] { background: @primary; color: @onPrimary; border: 1px solid @primary; font-weight: bold; }
QPushButton[presetChip="selected"]:hover { background: @primaryHover; }
QFrame[matchCard="best"], QFrame[matchCard="other"] { background: @card; border-radius: 12px; }
QFrame[matchCard="best"] { border: 2px solid @primary; }
QFrame[matchCard="other"] { border: 1px solid @border; }
QPushButton[textButton="true"] { background: transparent; border: none; padding: 4px 6px; font-weight: bold; }
QPushButton[textButton="true"]:hover { background: @faint; }
QFrame[cameraBar="true"] { background: @pill; border: none; border-radius: 26px; }
QPushButton[captureButton="true"] { background: @onPill; color: @pillText; border: none; border-radius: 20px; padding: 9px 18px; min-height: 22px; font-weight: bold; }
QToolButton[cameraBar="true"] { border-radius: 18px; padding: 8px; }
QToolButton[cameraBar="true"]:hover { background: @pillHover; }
QFrame[tinted="true"] { background: @faint; border: 1px solid @border; border-radius: 12px; }
/* On a tinted panel the border colour nearly vanishes: outlined buttons there take the grey of secondary text. */
QFrame[tinted="true"] QPushButton[outlined="true"] { border-color: @secondary; }
QFrame[banner="true"] { background: @faint; border: 1px solid @primary; border-radius: 10px; }

QToolButton { background: transparent; color: @primary; border: none; }
QToolButton[iconButton="true"] { border-radius: @radiuspx; padding: 6px; }
QToolButton[iconButton="true"]:hover { background: @faint; }
QToolButton[bottomNav="true"] { border-radius: 12px; padding: 4px 2px; font-size: 8pt; color: @secondary; }
QToolButton[bottomNav="true"]:checked { background: @faint; color: @primary; font-weight: bold; }

QProgressBar { background: @border; border: none; border-radius: 3px; max-height: 6px; min-height: 6px; text-align: center; color: transparent; }
QProgressBar::chunk { background: @primary; border-radius: 3px; }
QProgressBar[accent="true"]::chunk { background: @accent; }

QDialog { background: @card; border: 1px solid @border; border-radius: 16px; }
QLineEdit, QSpinBox, QComboBox { background: @card; color: @primary; border: 1px solid @border; border-radius: @radiuspx; padding: 5px 8px; }
QLineEdit:focus, QSpinBox:focus, QComboBox:focus { border-color: @primary; }
QComboBox QAbstractItemView { background: @card; color: @primary; border: 1px solid @border; selection-background-color: @faint; selection-color: @primary; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: @border; border-radius: 4px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::handle:hover { background: @secondary; }
QScrollArea[chipStrip="true"] QScrollBar::handle { background: @secondary; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QToolTip { background: @tooltipBg; color: @tooltipText; border: 1px solid @tooltipBg; border-radius: 6px; padding: 4px 8px; @tooltipFont }
)";

QString makeStyleSheet(const ThemeColors& c, bool dark)
{
    const QColor primaryHover = dark ? c.primary.darker(115) : c.primary.lighter(300);
    const QColor nearPrimary = dark ? c.primary.darker(110) : c.primary.lighter(150);
    const std::vector<std::pair<QString, QString>> values = {
        {QStringLiteral("@page"), cssColor(c.pageBackground)},
        {QStringLiteral("@panel"), cssColor(c.panel)},
        {QStringLiteral("@card"), cssColor(c.card)},
        {QStringLiteral("@border"), cssColor(c.border)},
        {QStringLiteral("@primaryHover"), cssColor(primaryHover)},
        {QStringLiteral("@primary"), cssColor(c.primary)},
        {QStringLiteral("@onPrimary"), cssColor(c.onPrimary)},
        {QStringLiteral("@nearPrimary"), cssColor(nearPrimary)},
        {QStringLiteral("@secondary"), cssColor(c.secondaryText)},
        {QStringLiteral("@accent"), cssColor(c.accent)},
        {QStringLiteral("@error"), cssColor(c.error)},
        {QStringLiteral("@faint"), cssColor(c.faintFill)},
        {QStringLiteral("@radius"), QString::number(dark ? 10 : 8)},
        {QStringLiteral("@pillHover"), cssColor(OverlayColors::faintOutline())},
        {QStringLiteral("@pillText"), cssColor(OverlayColors::backdrop())},
        {QStringLiteral("@pill"), cssColor(OverlayColors::pill())},
        {QStringLiteral("@onPill"), cssColor(OverlayColors::frame())},
        // Dark tooltips are the table's; light ones keep the conventional dark grey.
        {QStringLiteral("@tooltipBg"), dark ? QStringLiteral("#27272A") : QStringLiteral("#616161")},
        {QStringLiteral("@tooltipText"), QStringLiteral("white")},
        {QStringLiteral("@tooltipFont"), dark ? QStringLiteral("font-size: 12pt;") : QString()},
    };
    QString sheet = QString::fromUtf8(kStyleSheet);
    // Longer names first, so "@primaryHover" is not read as "@primary" followed by "Hover".
    for (const auto& [name, value] : values)
        sheet.replace(name, value);
    return sheet;
}

AppTheme::Theme makeTheme(bool dark)
{
    const ThemeColors& colors = AppTheme::colors(dark);
    return AppTheme::Theme{dark, colors, makePalette(colors), makeStyleSheet(colors, dark)};
}

bool appliedDark = true;

} // namespace

AppTheme::Theme AppTheme::lightTheme()
{
    return makeTheme(false);
}

AppTheme::Theme AppTheme::darkTheme()
{
    return makeTheme(true);
}

const ThemeColors& AppTheme::colors(bool dark)
{
    return dark ? darkColors() : lightColors();
}

void AppTheme::apply(const Theme& theme)
{
    static const bool fusionSet = [] {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        return true;
    }();
    Q_UNUSED(fusionSet);
    appliedDark = theme.dark;
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}

bool AppTheme::isDark()
{
    return appliedDark;
}

const ThemeColors& AppTheme::current()
{
    return colors(appliedDark);
}

QColor AppTheme::color(ColorRole role)
{
    return roleColor(current(), role);
}

QColor AppTheme::color(const ThemeColour& colour)
{
    if (const auto* role = std::get_if<ColorRole>(&colour))
        return color(*role);
    return std::get<QColor>(colour);
}

int AppTheme::controlRadius()
{
    return appliedDark ? 10 : 8;
}

} // namespace kavren
