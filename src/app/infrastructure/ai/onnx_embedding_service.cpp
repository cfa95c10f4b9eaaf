#include "infrastructure/ai/onnx_embedding_service.h"

#include "core/errors/app_failure.h"
#include "core/logging/app_logger.h"
#include "core/utils/file_contents.h"
#include "core/utils/worker.h"
#include "infrastructure/ai/onnx_model.h"
#include "infrastructure/platform/native_library_loader.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace kavren {

namespace {

const QString logTag = QStringLiteral("OnnxService");

QString listText(const QStringList& names) { return u'[' + names.join(QStringLiteral(", ")) + u']'; }

} // namespace

OnnxEmbeddingService::OnnxEmbeddingService(ImagePreprocessor preprocessor, QString modelName,
                                           QString modelVersion, int embeddingDimension, int numThreads)
    : preprocessor_(std::move(preprocessor)),
      modelName_(std::move(modelName)),
      modelVersion_(std::move(modelVersion)),
      embeddingDimension_(embeddingDimension),
      numThreads_(numThreads)
{
    modelThread_.setMaxThreadCount(1);
    modelThread_.setExpiryTimeout(-1);
}

OnnxEmbeddingService::~OnnxEmbeddingService() = default;

int OnnxEmbeddingService::machineThreads() { return std::max(1, QThread::idealThreadCount()); }

void OnnxEmbeddingService::ensureNativeLibraryLoaded()
{
    static const bool done = [] {
        if (const auto loaded = NativeLibraryLoader::preloadFirst(NativeLibraryLoader::onnxRuntimeCandidates()))
            AppLogger::info(QStringLiteral("Preloaded local native library: %1").arg(*loaded), logTag);
        return true;
    }();
    Q_UNUSED(done);
}

QCoro::Task<> OnnxEmbeddingService::initialize(std::optional<QString> modelPath, std::optional<QByteArray> modelBytes)
{
    if (session_)
        co_return;
    std::exception_ptr error;
    try {
        ensureNativeLibraryLoaded();
        auto environment = OnnxModel::sharedEnvironment();
        const bool fromFile = !modelBytes || modelBytes->isEmpty();
        if (fromFile && !modelPath)
            throw ModelFailure(QStringLiteral("Neither modelPath nor modelBytes was provided."));
        if (fromFile && !QFileInfo(*modelPath).isFile())
            throw ModelFailure(QStringLiteral("Model file not found at: %1").arg(*modelPath));
        // Reading a model of some hundred megabytes and building its session take seconds: the
        // model's own thread does both.
        const int threads = numThreads_;
        auto loading = runOnWorker(
            [environment, fromFile, modelPath, modelBytes, threads] {
                const QByteArray bytes = fromFile ? readFileContents(*modelPath) : *modelBytes;
                return std::make_shared<const OnnxModel>(environment, bytes, threads);
            },
            &modelThread_);
        auto model = co_await std::move(loading);
        if (!session_) {
            session_ = std::move(model);
            AppLogger::info(QStringLiteral("ONNX embedding model loaded successfully. Inputs: %1, Outputs: %2")
                                .arg(listText(session_->inputNames()), listText(session_->outputNames())),
                            logTag);
        }
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    AppLogger::severe(QStringLiteral("Failed to initialize ONNX embedding model"), error, stackTraceOf(error), logTag);
    throw ModelFailure(
        QStringLiteral("Could not load ONNX model from %1").arg(modelPath.value_or(QStringLiteral("in-memory buffer"))),
        error, stackTraceOf(error));
}

QCoro::Task<std::vector<double>> OnnxEmbeddingService::generateEmbeddingFromFile(QString filePath)
{
    return embed(filePath, {});
}

QCoro::Task<std::vector<double>> OnnxEmbeddingService::generateEmbeddingFromTensor(std::vector<float> tensor)
{
    return embed(std::nullopt, std::move(tensor));
}

QCoro::Task<std::vector<double>> OnnxEmbeddingService::embed(std::optional<QString> filePath, std::vector<float> tensor)
{
    if (!session_)
        throw ModelFailure(QStringLiteral("OnnxEmbeddingService is not initialized or has been disposed."));
    const QString failure = filePath ? QStringLiteral("Failed to generate embedding for %1").arg(*filePath)
                                     : QStringLiteral("Failed to generate embedding from tensor");
    std::exception_ptr error;
    try {
        if (filePath)
            tensor = co_await preprocessor_.preprocessFile(*filePath);
        co_return co_await runInference(std::move(tensor));
    } catch (...) {
        error = std::current_exception();
    }
    AppLogger::warning(failure, error, stackTraceOf(error), logTag);
    throw ModelFailure(failure, error, stackTraceOf(error));
}

QCoro::Task<std::vector<double>> OnnxEmbeddingService::runInference(std::vector<float> tensor)
{
    // The worker holds its own share of the model, so the session outlives the run.
    auto work = runOnWorker([model = session_, tensor = std::move(tensor)] { return model->run(tensor); },
                            &modelThread_);
    co_return co_await std::move(work);
}

std::optional<QString> OnnxEmbeddingService::modelFingerprint() const
{
    if (!session_)
        return std::nullopt;
    return session_->fingerprint();
}

bool OnnxEmbeddingService::isTestModel() const
{
    return session_ && session_->isTestModel();
}

bool OnnxEmbeddingService::isStale(std::optional<QString> modelName, std::optional<QString> modelVersion) const
{
    return !(modelVersion && modelName && *modelName == modelName_ && *modelVersion == modelVersion_);
}

} // namespace kavren
