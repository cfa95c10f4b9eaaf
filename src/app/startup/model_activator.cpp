#include "startup/model_activator.h"

#include "application/health/health_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "domain/entities/model_source.h"
#include "domain/services/i_embedding_service.h"
#include "startup/embedding_model_loader.h"
#include "startup/startup_sequence.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace kavren {

namespace {
const QString kTag = QStringLiteral("DI");
} // namespace

ModelActivator::ModelActivator(ServiceLocator& registry) : registry_(registry) {}

QCoro::Task<IModelActivator::Activation> ModelActivator::activate(QString modelPath)
{
    auto& embedding = registry_.get<IEmbeddingService>();
    if (embedding.isModelLoaded())
        co_return Activation::restartNeeded;
    try {
        auto loading = EmbeddingModelLoader::loadFile(embedding, modelPath);
        co_await std::move(loading);
    } catch (...) {
        AppLogger::warning(QStringLiteral("Could not load the new ONNX model at %1: %2")
                               .arg(modelPath, errorText(std::current_exception())),
                           kTag);
        co_return Activation::restartNeeded;
    }
    AppLogger::info(QStringLiteral("Loaded ONNX model from file: ") + modelPath, kTag);
    auto& source = registry_.get<ModelSource>();
    source.loadedPath = QFileInfo(modelPath).absoluteFilePath();
    source.fingerprint = embedding.modelFingerprint();
    source.testModel = embedding.isTestModel();
    source.endedProgramPath.reset();
    registry_.get<HealthController>().setModelSource(source);
    co_await startIndexingWithNewModel(registry_);
    co_return Activation::loaded;
}

void ModelActivator::restart()
{
    AppLogger::info(QStringLiteral("Restarting to load the new image model"), kTag);
    // The new program starts once this one has left its event loop, with the same arguments.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    });
    QCoreApplication::exit(0);
}

} // namespace kavren
