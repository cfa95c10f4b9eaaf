#include "domain/entities/index_health_report.h"

#include <algorithm>

namespace kavren {

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
constexpr qint64 kGiB = 1024 * kMiB;

// bytes ÷ unit with the given number of decimals, in integers so that a half rounds up exactly
// (floating point would print 1.25 KB either way depending on the platform's rounding).
QString scaled(qint64 bytes, qint64 unit, int decimals, const char* suffix)
{
    const qint64 scale = decimals == 1 ? 10 : 100;
    qint64 whole = bytes / unit;
    qint64 fraction = ((bytes % unit) * scale + unit / 2) / unit;
    if (fraction == scale) {
        ++whole;
        fraction = 0;
    }
    return QStringLiteral("%1.%2 %3")
        .arg(whole)
        .arg(fraction, decimals, 10, QLatin1Char('0'))
        .arg(QLatin1String(suffix));
}

} // namespace

double IndexHealthReport::healthPercentage() const
{
    // totalCount leaves out the unavailable photos: counted as not healthy, a library whose drive is
    // missing does not read as fully indexed.
    const int counted = totalCount + unavailableCount;
    if (counted == 0)
        return 100.0;
    return std::clamp(double(indexedCount) / double(counted) * 100.0, 0.0, 100.0);
}

QString IndexHealthReport::formatBytes(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("0 B");
    if (bytes < kKiB)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < kMiB)
        return scaled(bytes, kKiB, 1, "KB");
    if (bytes >= kGiB)
        return scaled(bytes, kGiB, 2, "GB");
    return scaled(bytes, kMiB, 1, "MB");
}

} // namespace kavren
