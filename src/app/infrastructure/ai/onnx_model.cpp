#include "infrastructure/ai/onnx_model.h"

#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"

#include <QCryptographicHash>
#include <QtGlobal>

#include <array>
#include <cmath>
#include <string_view>

namespace kavren {

namespace {

constexpr std::array<int64_t, 4> inputShape{1, 3, 224, 224};
constexpr int64_t inputSize = 1 * 3 * 224 * 224;

QStringList toStringList(const std::vector<std::string>& names)
{
    QStringList list;
    for (const auto& name : names)
        list << QString::fromStdString(name);
    return list;
}

QString elementTypeName(ONNXTensorElementDataType type)
{
    switch (type) {
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT: return QStringLiteral("float");
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE: return QStringLiteral("double");
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16: return QStringLiteral("float16");
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32: return QStringLiteral("int32");
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64: return QStringLiteral("int64");
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8: return QStringLiteral("uint8");
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL: return QStringLiteral("bool");
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_STRING: return QStringLiteral("string");
    default: return QStringLiteral("type %1").arg(int(type));
    }
}

// How an output value reads in messages, e.g. "tensor(float)[512]" or "sequence".
QString describe(const Ort::Value& value)
{
    switch (value.GetTypeInfo().GetONNXType()) {
    case ONNX_TYPE_TENSOR: {
        const auto info = value.GetTensorTypeAndShapeInfo();
        QStringList dims;
        for (int64_t d : info.GetShape())
            dims << QString::number(d);
        return QStringLiteral("tensor(%1)[%2]").arg(elementTypeName(info.GetElementType()), dims.join(u','));
    }
    case ONNX_TYPE_SEQUENCE: return QStringLiteral("sequence");
    case ONNX_TYPE_MAP: return QStringLiteral("map");
    case ONNX_TYPE_OPTIONAL: return QStringLiteral("optional");
    case ONNX_TYPE_SPARSETENSOR: return QStringLiteral("sparse tensor");
    default: return QStringLiteral("unknown");
    }
}

// The embedding inside the first output: row 0 of a [B, D] output, element [0][0] of a
// [B, N, D] output.
std::vector<double> firstRow(const Ort::Value& output)
{
    const auto unsupported = [&] {
        return ModelFailure(QStringLiteral("Unsupported ONNX output structure: %1").arg(describe(output)));
    };
    if (!output.IsTensor())
        throw unsupported();
    const auto info = output.GetTensorTypeAndShapeInfo();
    const std::vector<int64_t> shape = info.GetShape();
    const bool batchOfRows = shape.size() == 2 && shape[0] > 0 && shape[1] > 0;
    const bool batchOfSequences = shape.size() == 3 && shape[0] > 0 && shape[1] > 0;
    if (!batchOfRows && !batchOfSequences)
        throw unsupported();
    const auto length = size_t(shape.back());
    switch (info.GetElementType()) {
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT: {
        const float* data = output.GetTensorData<float>();
        return std::vector<double>(data, data + length);
    }
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE: {
        const double* data = output.GetTensorData<double>();
        return std::vector<double>(data, data + length);
    }
    default:
        throw unsupported();
    }
}

std::vector<double> l2Normalised(std::vector<double> vector)
{
    double sumOfSquares = 0.0;
    for (double v : vector)
        sumOfSquares += v * v;
    const double norm = std::sqrt(sumOfSquares);
    if (norm == 0.0)
        return vector;
    for (double& v : vector)
        v /= norm;
    return vector;
}

OnnxModel::TensorSignature signatureOf(const QString& name, const Ort::TypeInfo& type)
{
    OnnxModel::TensorSignature signature{name, false, {}};
    if (type.GetONNXType() != ONNX_TYPE_TENSOR)
        return signature;
    const auto info = type.GetTensorTypeAndShapeInfo();
    signature.isFloatTensor = info.GetElementType() == ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT;
    signature.shape = info.GetShape();
    return signature;
}

const char* const testModelKey = "kavren.test_model";

} // namespace

std::shared_ptr<Ort::Env> OnnxModel::sharedEnvironment()
{
    static const std::shared_ptr<Ort::Env> environment = [] {
        // Photos are processed offline: this runtime build otherwise keeps a device id and a queue of
        // usage events under the user's cache folder, and it reads the switch only when its first
        // environment is made.
        qputenv("ORT_DISABLE_TELEMETRY", "1");
        auto made = std::make_shared<Ort::Env>(ORT_LOGGING_LEVEL_WARNING, "Kavren");
        made->DisableTelemetryEvents();
        return made;
    }();
    return environment;
}

OnnxModel::OnnxModel(std::shared_ptr<Ort::Env> environment, const QByteArray& modelBytes, int intraOpThreads)
    : environment_(std::move(environment)),
      fingerprint_(QString::fromLatin1(QCryptographicHash::hash(modelBytes, QCryptographicHash::Sha256).toHex()))
{
    sessionOptions_.SetIntraOpNumThreads(intraOpThreads);
    sessionOptions_.AddConfigEntry("session.intra_op.allow_spinning", "0");
    session_ = std::make_unique<Ort::Session>(*environment_, modelBytes.constData(), size_t(modelBytes.size()),
                                              sessionOptions_);
    Ort::AllocatorWithDefaultOptions allocator;
    for (size_t i = 0; i < session_->GetInputCount(); ++i)
        inputNames_.emplace_back(session_->GetInputNameAllocated(i, allocator).get());
    for (size_t i = 0; i < session_->GetOutputCount(); ++i)
        outputNames_.emplace_back(session_->GetOutputNameAllocated(i, allocator).get());
    const Ort::ModelMetadata metadata = session_->GetModelMetadata();
    const Ort::AllocatedStringPtr mark = metadata.LookupCustomMetadataMapAllocated(testModelKey, allocator);
    testModel_ = mark && std::string_view(mark.get()) == "true";
}

std::optional<OnnxModel::TensorSignature> OnnxModel::firstInput() const
{
    if (inputNames_.empty())
        return std::nullopt;
    return signatureOf(QString::fromStdString(inputNames_.front()), session_->GetInputTypeInfo(0));
}

std::optional<OnnxModel::TensorSignature> OnnxModel::firstOutput() const
{
    if (outputNames_.empty())
        return std::nullopt;
    return signatureOf(QString::fromStdString(outputNames_.front()), session_->GetOutputTypeInfo(0));
}

QStringList OnnxModel::inputNames() const { return toStringList(inputNames_); }

QStringList OnnxModel::outputNames() const { return toStringList(outputNames_); }

std::vector<double> OnnxModel::run(const std::vector<float>& tensor) const
{
    if (qint64(tensor.size()) != inputSize)
        throw ArgumentError(QStringLiteral("The model input must hold %1 values, not %2")
                                .arg(inputSize)
                                .arg(tensor.size()));
    if (inputNames_.empty())
        throw ModelFailure(QStringLiteral("The model declares no input"));

    const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    // The runtime only reads the input; it wants a mutable pointer all the same.
    const Ort::Value input = Ort::Value::CreateTensor<float>(memory, const_cast<float*>(tensor.data()),
                                                             tensor.size(), inputShape.data(), inputShape.size());
    const Ort::RunOptions runOptions;
    const char* inputName = inputNames_.front().c_str();
    std::vector<const char*> outputNames;
    for (const auto& name : outputNames_)
        outputNames.push_back(name.c_str());

    const std::vector<Ort::Value> outputs =
        session_->Run(runOptions, &inputName, &input, 1, outputNames.data(), outputNames.size());
    if (outputs.empty() || !outputs.front())
        throw ModelFailure(QStringLiteral("Inference produced empty or null output"));
    return l2Normalised(firstRow(outputs.front()));
}

} // namespace kavren
