#pragma once

#include <QByteArray>
#include <QStringList>

#include <onnxruntime_cxx_api.h>

#include <memory>
#include <string>
#include <vector>

namespace kavren {

// One loaded image model: its ONNX Runtime session and the names of its inputs and outputs.
// It is used from one thread at a time.
class OnnxModel {
public:
    // The one runtime environment of the process. Every model keeps a share of it, so it outlives
    // the sessions made in it.
    static std::shared_ptr<Ort::Env> sharedEnvironment();

    // Builds the session from the model bytes in memory; throws Ort::Exception when the runtime
    // rejects them.
    OnnxModel(std::shared_ptr<Ort::Env> environment, const QByteArray& modelBytes, int intraOpThreads);

    QStringList inputNames() const;
    QStringList outputNames() const;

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
};

} // namespace kavren
