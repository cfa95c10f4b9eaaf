#include "presentation/screens/search/match_texts.h"

#include <cmath>

namespace kavren::matchtexts {

QString percent(double confidence)
{
    return QString::number(100.0 * confidence, 'f', 1);
}

QString foundIn(double milliseconds)
{
    if (milliseconds >= 1000.0)
        return QStringLiteral("Found in %1s").arg(QString::number(milliseconds / 1000.0, 'f', 1));
    return QStringLiteral("Found in %1 ms").arg(static_cast<qint64>(std::trunc(milliseconds)));
}

QString cardBadge(double confidence)
{
    if (confidence >= kCardBestFrom)
        return QStringLiteral("Best Match (%1%)").arg(percent(confidence));
    return percent(confidence) + QLatin1Char('%');
}

QString dialogBadge(double confidence)
{
    const QString kind = confidence >= kDialogBestFrom ? QStringLiteral("Best Match") : QStringLiteral("Strong Match");
    return QStringLiteral("%1 (%2%)").arg(kind, percent(confidence));
}

QString matchingPoints(int points)
{
    return points == 1 ? QStringLiteral("1 matching point") : QStringLiteral("%1 matching points").arg(points);
}

QString exactOriginal(int points)
{
    return QStringLiteral("Exact original \u00B7 ") + matchingPoints(points);
}

QString chosenByPoints(int points)
{
    return QStringLiteral("Exact original \u00B7 chosen by matching points (%1)").arg(points);
}

QString notAMatch(int points)
{
    return points == 0 ? QStringLiteral("Not a match: no matching points")
                       : QStringLiteral("Not a match: only ") + matchingPoints(points);
}

QString dimensions(int width, int height)
{
    return QStringLiteral("%1 \u00D7 %2 px").arg(width).arg(height);
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}

} // namespace kavren::matchtexts
