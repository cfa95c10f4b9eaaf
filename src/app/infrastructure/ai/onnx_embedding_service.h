#pragma once

#include "domain/services/i_embedding_service.h"
#include "infrastructure/image/image_preprocessor.h"

#include <QThreadPool>

#include <memory>

namespace kavren {

class OnnxModel;

// The image-embedding model run through ONNX Runtime. The model runs on one dedicated worker
// thread, one inference at a time, awaited by the caller, so the window keeps responding while
// it works and the session is never used from two threads. Each run spreads over every core:
// the photos being decoded meanwhile take whatever the model leaves.
class OnnxEmbeddingService : public IEmbeddingService {
public:
    explicit OnnxEmbeddingService(ImagePreprocessor preprocessor = ImagePreprocessor(),
                                  QString modelName = QStringLiteral("clip-vit-base-patch32"),
                                  QString modelVersion = QStringLiteral("1.0.0"), int embeddingDimension = 512,
                                  int numThreads = machineThreads());
    ~OnnxEmbeddingService() override;

    // One intra-operation thread per core of the machine.
    static int machineThreads();

    // Loads the runtime's native library from where the program ships it, once per process.
    static void ensureNativeLibraryLoaded();

    QCoro::Task<> initialize(std::optional<QString> modelPath, std::optional<QByteArray> modelBytes) override;
    bool isModelLoaded() const override { return session_ != nullptr; }
    QCoro::Task<std::vector<double>> generateEmbeddingFromFile(QString filePath) override;
    QCoro::Task<std::vector<double>> generateEmbeddingFromTensor(std::vector<float> tensor) override;
    bool isStale(std::optional<QString> modelName, std::optional<QString> modelVersion) const override;

    std::optional<QString> modelFingerprint() const override;
    bool isTestModel() const override;

    QString modelName() const override { return modelName_; }
    QString modelVersion() const override { return modelVersion_; }
    int embeddingDimension() const override { return embeddingDimension_; }
    int numThreads() const { return numThreads_; }
    // How an image becomes the model's input.
    const PreprocessConfig& preprocessConfig() const { return preprocessor_.config(); }

private:
    // The embedding of the file at filePath when one is given, otherwise of tensor.
    QCoro::Task<std::vector<double>> embed(std::optional<QString> filePath, std::vector<float> tensor);
    QCoro::Task<std::vector<double>> runInference(std::vector<float> tensor);

    std::shared_ptr<const OnnxModel> session_;
    ImagePreprocessor preprocessor_;
    QString modelName_;
    QString modelVersion_;
    int embeddingDimension_;
    int numThreads_;
    // Last, so it is torn down first: its destructor waits for a running inference.
    QThreadPool modelThread_;
};

} // namespace kavren
