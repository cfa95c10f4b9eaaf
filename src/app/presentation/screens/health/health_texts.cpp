#include "presentation/screens/health/health_texts.h"

#include "domain/entities/index_health_report.h"
#include "domain/entities/model_source.h"
#include "domain/entities/reconciliation_result.h"
#include "presentation/widgets/model_places_text.h"

#include <QLocale>

#include <cmath>

namespace kavren::HealthTexts {

QString healthValue(const IndexHealthReport& report)
{
    return QString::number(std::lround(report.healthPercentage())) + QLatin1Char('%');
}

QString healthCaption(const IndexHealthReport& report)
{
    const int counted = report.totalCount + report.unavailableCount;
    if (counted == 0)
        return QStringLiteral("No photos in the library yet");
    QString caption = QStringLiteral("%1 of %2 photos indexed and available").arg(report.indexedCount).arg(counted);
    if (report.failedCount > 0)
        caption += QStringLiteral(" \u00b7 %1 failed").arg(report.failedCount);
    if (report.unavailableCount > 0)
        caption += QStringLiteral(" \u00b7 %1 unavailable").arg(report.unavailableCount);
    return caption;
}

QString storageCaption(const IndexHealthReport& report)
{
    return QStringLiteral("DB: ") + report.formattedDbSize() + QStringLiteral(" | Thumbs: ") +
           report.formattedThumbnailSize();
}

QString watcherValue(const IndexHealthReport& report)
{
    // Switched on but watching no folder (every drive missing) is not active.
    return report.watcherActive && !report.watchedFolders.empty() ? QStringLiteral("Active") : QStringLiteral("Idle");
}

QString watcherCaption(const IndexHealthReport& report)
{
    QString caption = QString::number(report.watchedFolders.size()) + QStringLiteral(" folder(s) monitored");
    if (!report.disconnectedFolders.empty())
        caption += QStringLiteral(" \u00b7 %1 disconnected").arg(report.disconnectedFolders.size());
    return caption;
}

QString lastIndexedTime(const std::optional<QDateTime>& at)
{
    return at ? at->toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("Never");
}

QString lastIndexedDate(const std::optional<QDateTime>& at)
{
    if (!at)
        return QStringLiteral("No indexing history");
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(at->date(), QStringLiteral("MMM d, yyyy"));
}

QString lastCheckNote(const ReconciliationResult& result)
{
    QString note = QStringLiteral("Last check: scanned %1 files, updated %2 missing").arg(result.scanned).arg(result.missing);
    if (result.unavailable > 0)
        note += QStringLiteral(", %1 unavailable").arg(result.unavailable);
    if (result.restored > 0)
        note += QStringLiteral(", %1 restored").arg(result.restored);
    return note + QStringLiteral(" in %1ms").arg(result.duration.count());
}

QString modelHeadline(const ModelSource& source, const std::optional<QString>& fingerprint)
{
    if (!source.loadedPath)
        return QStringLiteral("No model loaded — searching and indexing are off");
    QString headline = fingerprint ? QStringLiteral("Loaded · SHA-256 ") + *fingerprint : QStringLiteral("Loaded");
    if (source.testModel)
        headline += QStringLiteral(" · ") + QString::fromUtf8(testModelNote);
    return headline;
}

QString modelPaths(const ModelSource& source)
{
    if (source.loadedPath)
        return *source.loadedPath;
    return QStringLiteral("Looked in:\n") + modelPlacesText(source);
}

} // namespace kavren::HealthTexts
