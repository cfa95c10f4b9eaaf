#include "startup/embedding_model_loader.h"

#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "core/utils/app_paths.h"
#include "core/utils/file_contents.h"
#include "domain/services/i_embedding_service.h"
#include "startup/model_load_marker.h"

#include <QDir>
#include <QFileInfo>

namespace kavren::EmbeddingModelLoader {

namespace {
const QString kTag = QStringLiteral("DI");
const QString kModelName = QStringLiteral("clip_vit_b32.onnx");
const QString kModelFile = QStringLiteral("assets/models/") + kModelName;
void describeLoaded(const IEmbeddingService& service, ModelSource& source)
{
    source.fingerprint = service.modelFingerprint();
    source.testModel = service.isTestModel();
}

ModelLoadMarker loadMarker()
{
    return ModelLoadMarker(QDir(AppPaths::dataFolder()).filePath(QStringLiteral("model_load.marker")));
}

} // namespace

QStringList candidatePaths(const QString& executableFolder, const QString& systemModelFolder)
{
    const QDir executable(executableFolder);
    const QDir working = QDir::current();
    const QString assetFolderModel = QStringLiteral("data/%1/").arg(QLatin1String(engineAssetFolder)) + kModelFile;
    QStringList candidates{
        executable.filePath(assetFolderModel),
        executable.filePath(kModelFile),
        working.filePath(kModelFile),
        executable.filePath(QStringLiteral("../../../../") + kModelFile),
        kModelFile,
        assetFolderModel,
        QStringLiteral("test/fixtures/models/clip_vit_b32.onnx"),
    };
    if (!systemModelFolder.isEmpty())
        candidates << QDir(systemModelFolder).filePath(kModelName);
    candidates << QDir(AppPaths::modelFolder()).filePath(kModelName);
    return candidates;
}

QCoro::Task<> loadFile(IEmbeddingService& service, QString path)
{
    ModelLoadMarker marker = loadMarker();
    marker.begin(path);
    try {
        co_await service.initialize(path, std::nullopt);
    } catch (...) {
        marker.end(path);
        throw;
    }
    marker.end(path);
}

QCoro::Task<ModelSource> load(IEmbeddingService& service, QStringList candidates, QString assetPath)
{
    ModelSource source;
    for (const QString& candidate : std::as_const(candidates))
        source.searchedPaths << QFileInfo(candidate).absoluteFilePath();
    source.searchedPaths << assetPath;
    for (const QString& candidate : candidates) {
        if (!QFileInfo(candidate).isFile())
            continue;
        if (loadMarker().endedTheProgram(candidate)) {
            AppLogger::warning(QStringLiteral("Not loading the ONNX model at %1: loading it ended the program before")
                                   .arg(candidate),
                               kTag);
            source.endedProgramPath = QFileInfo(candidate).absoluteFilePath();
            continue;
        }
        try {
            auto loading = loadFile(service, candidate);
            co_await std::move(loading);
            AppLogger::info(QStringLiteral("Loaded ONNX model from file: ") + candidate, kTag);
            source.loadedPath = QFileInfo(candidate).absoluteFilePath();
            describeLoaded(service, source);
            co_return source;
        } catch (...) {
            AppLogger::warning(QStringLiteral("Could not auto-load ONNX model at %1: %2")
                                   .arg(candidate, errorText(std::current_exception())),
                               kTag);
        }
    }
    try {
        const QByteArray bytes = readFileContents(assetPath);
        co_await service.initialize(std::nullopt, bytes);
        AppLogger::info(QStringLiteral("Loaded ONNX model from application asset ") + kModelFile, kTag);
        source.loadedPath = assetPath;
        describeLoaded(service, source);
    } catch (...) {
        AppLogger::warning(QStringLiteral("Could not load ONNX model from application assets: ") +
                               errorText(std::current_exception()),
                           kTag);
    }
    co_return source;
}

} // namespace kavren::EmbeddingModelLoader
