#include "core/theme/theme_icon.h"

#include "core/logging/app_logger.h"
#include "core/theme/theme_icon_engine.h"

#include <QFile>
#include <QHash>

namespace kavren {

namespace {

QByteArray iconSource(const QString& name)
{
    static QHash<QString, QByteArray> sources;
    if (const auto found = sources.constFind(name); found != sources.constEnd())
        return *found;
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        AppLogger::warning(QStringLiteral("Icon not compiled in: %1 (add it to KAVREN_ICONS)").arg(name),
                           QStringLiteral("Theme"));
        return {};
    }
    return *sources.insert(name, file.readAll());
}

QIcon makeIcon(const QString& name, ThemeColour colour, std::optional<ThemeColour> checked)
{
    QByteArray svg = iconSource(name);
    if (svg.isEmpty())
        return {};
    return QIcon(new ThemeIconEngine(std::move(svg), std::move(colour), std::move(checked))); // QIcon owns it
}

} // namespace

QIcon themeIcon(const QString& name, ColorRole role, std::optional<ColorRole> checkedRole)
{
    std::optional<ThemeColour> checked;
    if (checkedRole)
        checked = *checkedRole;
    return makeIcon(name, role, checked);
}

QIcon themeIcon(const QString& name, const ThemeColour& colour)
{
    return makeIcon(name, colour, std::nullopt);
}

} // namespace kavren
