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

void describeLoaded(const IEmbeddingService& service, ModelSource& source)
{
    source.fingerprint = service.modelFingerprint();
    source.testModel = service.isTestModel();
}

void addPlace(std::vector<ModelPlace>& places, const QString& name, const QDir& folder, const QString& file)
{
    const QString path = QFileInfo(folder.filePath(file)).absoluteFilePath();
    for (const ModelPlace& place : places)
        if (place.path == path)
            return;
    places.push_back({name, path});
}

ModelLoadMarker loadMarker()
{
    return ModelLoadMarker(QDir(AppPaths::dataFolder()).filePath(QStringLiteral("model_load.marker")));
}

} // namespace

bool buildTreePlaces()
{
#ifdef KAVREN_BUILD_TREE_MODEL_PLACES
    return true;
#else
    return false;
#endif
}

std::vector<ModelPlace> candidatePlaces(const QString& executableFolder, const QString& systemModelFolder,
                                        bool withBuildTreePlaces)
{
    std::vector<ModelPlace> places;
    addPlace(places, QStringLiteral("Your models folder"), QDir(AppPaths::modelFolder()), kModelName);
    if (!systemModelFolder.isEmpty())
        addPlace(places, QStringLiteral("Models folder for every user of this computer"), QDir(systemModelFolder),
                 kModelName);
    if (!withBuildTreePlaces)
        return places;
    const QString assetModel = QStringLiteral("assets/models/") + kModelName;
    addPlace(places, QStringLiteral("Beside the program (build tree)"), QDir(executableFolder), assetModel);
    addPlace(places, QStringLiteral("The folder it was started in (build tree)"), QDir::current(), assetModel);
    addPlace(places, QStringLiteral("The test model of a source checkout (build tree)"), QDir::current(),
             QStringLiteral("test/fixtures/models/") + kModelName);
    return places;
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

QCoro::Task<ModelSource> load(IEmbeddingService& service, std::vector<ModelPlace> candidates, QString fallbackPath)
{
    ModelSource source;
    source.searchedPlaces = candidates;
    for (const ModelPlace& candidate : candidates) {
        if (!QFileInfo(candidate.path).isFile())
            continue;
        if (loadMarker().endedTheProgram(candidate.path)) {
            AppLogger::warning(QStringLiteral("Not loading the ONNX model at %1: loading it ended the program before")
                                   .arg(candidate.path),
                               kTag);
            source.endedProgramPath = candidate.path;
            continue;
        }
        try {
            auto loading = loadFile(service, candidate.path);
            co_await std::move(loading);
            AppLogger::info(QStringLiteral("Loaded ONNX model from file: ") + candidate.path, kTag);
            source.loadedPath = candidate.path;
            describeLoaded(service, source);
            co_return source;
        } catch (...) {
            AppLogger::warning(QStringLiteral("Could not auto-load ONNX model at %1: %2")
                                   .arg(candidate.path, errorText(std::current_exception())),
                               kTag);
        }
    }
    if (fallbackPath.isEmpty())
        co_return source;
    source.searchedPlaces.push_back({QStringLiteral("The program's own model"), fallbackPath});
    try {
        const QByteArray bytes = readFileContents(fallbackPath);
        co_await service.initialize(std::nullopt, bytes);
        AppLogger::info(QStringLiteral("Loaded ONNX model from application asset ") + fallbackPath, kTag);
        source.loadedPath = fallbackPath;
        describeLoaded(service, source);
    } catch (...) {
        AppLogger::warning(QStringLiteral("Could not load ONNX model from application assets: ") +
                               errorText(std::current_exception()),
                           kTag);
    }
    co_return source;
}

} // namespace kavren::EmbeddingModelLoader
