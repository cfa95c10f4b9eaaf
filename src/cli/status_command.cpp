#include "cli_commands.h"

#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "core/utils/time_conversion.h"
#include "domain/entities/model_source.h"
#include "domain/repositories/i_photo_repository.h"
#include "infrastructure/health/index_health_service.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kavren::cli {

namespace {

QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonObject toJson(const IndexHealthReport& report, const PhotoStats& stats, const ModelSource& model, bool autoWatch)
{
    return {
        {"totalCount", report.totalCount},
        {"indexedCount", report.indexedCount},
        {"queuedCount", report.queuedCount},
        {"failedCount", report.failedCount},
        {"deletedCount", report.deletedCount},
        {"dbSizeBytes", report.dbSizeBytes},
        {"thumbnailCount", report.thumbnailCount},
        {"thumbnailBytes", report.thumbnailBytes},
        {"lastIndexedAt", report.lastIndexedAt ? QJsonValue(report.lastIndexedAt->toString(Qt::ISODateWithMs))
                                               : QJsonValue(QJsonValue::Null)},
        {"autoWatch", autoWatch},
        {"modelName", optionalText(report.modelName)},
        {"modelVersion", optionalText(report.modelVersion)},
        {"modelPath", optionalText(model.loadedPath)},
        {"embeddingsStale", report.embeddingsStale},
        {"reembedCount", report.reembedCount},
        {"modelSha256", optionalText(model.fingerprint)},
        {"testModel", model.testModel},
        {"healthPercentage", report.healthPercentage()},
        {"discovered", stats.discovered},
        {"processing", stats.processing},
    };
}

void printText(const IndexHealthReport& report, const PhotoStats& stats, const ModelSource& source, bool autoWatch)
{
    // The counts come from one reading, so those of the library add up to its total.
    std::printf("Photos:      %d in the library, %.1f%% indexed and available\n", stats.total,
                report.healthPercentage());
    std::printf("             indexed %d, queued %d, discovered %d, processing %d, failed %d; unavailable %d, "
                "deleted %d\n",
                stats.indexed, stats.queued, stats.discovered, stats.processing, stats.failed, stats.unavailable,
                stats.deleted);
    std::printf("Last index:  %s\n",
                report.lastIndexedAt ? qPrintable(report.lastIndexedAt->toString(Qt::ISODate)) : "never");
    std::printf("Storage:     database %s, %d thumbnails %s, total %s\n", qPrintable(report.formattedDbSize()),
                report.thumbnailCount, qPrintable(report.formattedThumbnailSize()),
                qPrintable(report.formattedTotalStorage()));
    QString model = QStringLiteral("not loaded, clip_vit_b32.onnx not found; looked in\n  ") +
                    source.searchedPaths().join(QStringLiteral("\n  "));
    if (report.modelName) {
        model = *report.modelName + QLatin1Char(' ') + report.modelVersion.value_or(QString());
        if (source.fingerprint)
            model += QStringLiteral(", SHA-256 ") + *source.fingerprint;
        if (source.testModel)
            model += QStringLiteral("\n             ") + QString::fromUtf8(testModelNote);
        if (report.embeddingsStale)
            model += QStringLiteral("\n             embeddings made by another model, %1 to re-embed")
                         .arg(report.reembedCount);
        else if (report.reembedCount > 0)
            model += QStringLiteral("\n             re-embedding: %1 of %2 photos done; searches cover only those")
                         .arg(report.indexedCount - report.reembedCount)
                         .arg(report.indexedCount);
    }
    // This command watches nothing itself, and whether a window is open elsewhere is not known here.
    const QString watching = autoWatch ? QStringLiteral("only while the window is open")
                                       : QStringLiteral("off (automatic folder watching is off in Settings)");
    std::printf("Model:       %s\nWatching:    %s\n", qPrintable(model), qPrintable(watching));
}

} // namespace

QCoro::Task<int> runStatus(ServiceLocator& registry, bool json)
{
    try {
        const IndexHealthReport report = co_await registry.get<IndexHealthService>().getHealthReport();
        const PhotoStats stats = co_await registry.get<IPhotoRepository>().getPhotoStats();
        const ModelSource& model = registry.get<ModelSource>();
        const bool autoWatch = registry.get<SettingsController>().autoWatch();
        if (json)
            std::printf("%s\n",
                        QJsonDocument(toJson(report, stats, model, autoWatch)).toJson(QJsonDocument::Compact).constData());
        else
            printText(report, stats, model, autoWatch);
        co_return success;
    } catch (...) {
        printError(QStringLiteral("status failed: ") + errorText(std::current_exception()));
    }
    co_return failure;
}

} // namespace kavren::cli
