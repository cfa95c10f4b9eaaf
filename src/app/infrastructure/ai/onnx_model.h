#pragma once

#include <QByteArray>
#include <QStringList>

#include <onnxruntime_cxx_api.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kavren {

// One loaded image model: its ONNX Runtime session, the names of its inputs and outputs, the
// fingerprint of its bytes and what its metadata says of it. It is used from one thread at a time.
class OnnxModel {
public:
    // What the model declares of one of its inputs or outputs; a dimension left open is -1.
    struct TensorSignature {
        QString name;
        bool isFloatTensor = false;
        std::vector<int64_t> shape;
    };

    // The one runtime environment of the process, made with the runtime's telemetry off. Every model
    // keeps a share of it, so it outlives the sessions made in it.
    static std::shared_ptr<Ort::Env> sharedEnvironment();

    // Builds the session from the model bytes in memory; throws Ort::Exception when the runtime
    // rejects them.
    OnnxModel(std::shared_ptr<Ort::Env> environment, const QByteArray& modelBytes, int intraOpThreads);

    QStringList inputNames() const;
    QStringList outputNames() const;
    // Absent when the model declares no input (or output).
    std::optional<TensorSignature> firstInput() const;
    std::optional<TensorSignature> firstOutput() const;
    // The SHA-256 of the model bytes, in hex: two exports of one network still differ.
    const QString& fingerprint() const { return fingerprint_; }
    // The generated stand-in models say so in their metadata (kavren.test_model = true).
    bool isTestModel() const { return testModel_; }

    // Runs the model on one [1, 3, 224, 224] input and yields the first output row as 64-bit reals,
    // scaled to unit length unless it is all zeros. Fails with ModelFailure when the output is
    // missing or not shaped [B, D] or [B, N, D].
    std::vector<double> run(const std::vector<float>& tensor) const;

private:
    std::shared_ptr<Ort::Env> environment_;
    Ort::SessionOptions sessionOptions_;
    std::unique_ptr<Ort::Session> session_;
    std::vector<std::string> inputNames_;
    std::vector<std::string> outputNames_;
    QString fingerprint_;
    bool testModel_ = false;
};

} // namespace kavren
