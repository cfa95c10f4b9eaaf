#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace kavren {

// Turns images into unit-length embedding vectors with the image model.
class IEmbeddingService {
public:
    virtual ~IEmbeddingService() = default;

    // Loads the model from modelBytes or, when they are absent or empty, from the file at
    // modelPath. Does nothing once a model is loaded. Fails with ModelFailure.
    virtual QCoro::Task<> initialize(std::optional<QString> modelPath, std::optional<QByteArray> modelBytes) = 0;
    virtual bool isModelLoaded() const = 0;

    // The embedding of an image file, or of a tensor the image preprocessor already made.
    // Both fail with ModelFailure.
    virtual QCoro::Task<std::vector<double>> generateEmbeddingFromFile(QString filePath) = 0;
    virtual QCoro::Task<std::vector<double>> generateEmbeddingFromTensor(std::vector<float> tensor) = 0;

    // Whether embeddings stored under this model name and version were made by another model.
    virtual bool isStale(std::optional<QString> modelName, std::optional<QString> modelVersion) const = 0;

    // The SHA-256 of the loaded model file in hex, absent without a model: it tells two model files
    // apart where name and version cannot.
    virtual std::optional<QString> modelFingerprint() const { return std::nullopt; }
    // Whether the loaded model is a generated stand-in whose vectors mean nothing.
    virtual bool isTestModel() const { return false; }

    virtual QString modelName() const = 0;
    virtual QString modelVersion() const = 0;
    virtual int embeddingDimension() const = 0;
};

} // namespace kavren
