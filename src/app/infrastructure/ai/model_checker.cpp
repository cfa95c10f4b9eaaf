#include "infrastructure/ai/model_checker.h"

#include "core/errors/error.h"
#include "core/utils/file_contents.h"
#include "core/utils/vector_math.h"
#include "core/utils/worker.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/ai/onnx_model.h"
#include "infrastructure/image/image_preprocessor.h"

#include <QCryptographicHash>
#include <QFileInfo>


namespace kavren {

namespace {

constexpr int64_t kSide = 224;
constexpr int64_t kDimension = 512;
constexpr int kIntraOpThreads = 2;
// Two different pictures closer than this come from a model that ignores its input.
constexpr double kMostSimilar = 0.999;

QString shapeText(const std::vector<int64_t>& shape)
{
    QStringList dims;
    for (int64_t d : shape)
        dims << (d < 0 ? QStringLiteral("?") : QString::number(d));
    return u'[' + dims.join(QStringLiteral(", ")) + u']';
}

QString describe(const OnnxModel::TensorSignature& signature)
{
    return QStringLiteral("\"%1\" %2 %3")
        .arg(signature.name, signature.isFloatTensor ? QStringLiteral("float") : QStringLiteral("non-float"),
             shapeText(signature.shape));
}

// An open dimension (-1) accepts the wanted size.
bool fits(int64_t declared, int64_t wanted) { return declared < 0 || declared == wanted; }

ModelCheckReport::Finding inputFinding(const std::optional<OnnxModel::TensorSignature>& input)
{
    const QString wanted = QStringLiteral("needs a float tensor [1, 3, 224, 224]");
    if (!input)
        return {QStringLiteral("Input"), wanted + QStringLiteral("; the model declares no input"), false};
    const std::vector<int64_t>& shape = input->shape;
    const bool ok = input->isFloatTensor && shape.size() == 4 && fits(shape[0], 1) && fits(shape[1], 3) &&
                    fits(shape[2], kSide) && fits(shape[3], kSide);
    return {QStringLiteral("Input"), ok ? describe(*input) : wanted + QStringLiteral("; the model takes ") + describe(*input),
            ok};
}

ModelCheckReport::Finding outputFinding(const std::optional<OnnxModel::TensorSignature>& output)
{
    const QString wanted = QStringLiteral("needs float rows of 512 values, [B, 512] or [B, N, 512]");
    if (!output)
        return {QStringLiteral("Output"), wanted + QStringLiteral("; the model declares no output"), false};
    const std::vector<int64_t>& shape = output->shape;
    const bool ok = output->isFloatTensor && (shape.size() == 2 || shape.size() == 3) && fits(shape.back(), kDimension);
    return {QStringLiteral("Output"),
            ok ? describe(*output) : wanted + QStringLiteral("; the model gives ") + describe(*output), ok};
}

// A picture with structure in both directions; `variant` changes its layout and colours.
DecodedImage fixturePicture(int variant)
{
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const bool inSquare = x > 100 && x < 220 && y > 60 && y < 180;
            const int red = variant == 0 ? x * 255 / 320 : (x / 40 + y / 40) % 2 * 255;
            const int green = variant == 0 ? (inSquare ? 240 : 40) : y * 255 / 240;
            const int blue = variant == 0 ? y * 255 / 240 : (inSquare ? 30 : 200);
            line[x] = qRgb(red, green, blue);
        }
    }
    return DecodedImage{image, 1};
}

ModelCheckReport::Finding runFinding(const OnnxModel& model)
{
    const QString subject = QStringLiteral("Test run");
    try {
        const ImagePreprocessor preprocessor;
        const std::vector<double> first = model.run(preprocessor.preprocessImage(fixturePicture(0)));
        const std::vector<double> second = model.run(preprocessor.preprocessImage(fixturePicture(1)));
        if (qint64(first.size()) != kDimension)
            return {subject, QStringLiteral("gave %1 values instead of 512").arg(first.size()), false};
        for (const std::vector<double>* vector : {&first, &second}) {
            if (!std::all_of(vector->begin(), vector->end(), [](double v) { return std::isfinite(v); }))
                return {subject, QStringLiteral("gave values that are not finite numbers"), false};
            if (std::all_of(vector->begin(), vector->end(), [](double v) { return v == 0.0; }))
                return {subject, QStringLiteral("gave a vector of zeros"), false};
        }
        const double similarity = cosineSimilarity(first, second);
        if (similarity > kMostSimilar)
            return {subject,
                    QStringLiteral("two different pictures gave the same vector (cosine %1): the model ignores its input")
                        .arg(similarity, 0, 'f', 4),
                    false};
        return {subject,
                QStringLiteral("512 values per picture; two different pictures give different vectors (cosine %1)")
                    .arg(similarity, 0, 'f', 4),
                true};
    } catch (...) {
        return {subject, QStringLiteral("failed: ") + errorText(std::current_exception()), false};
    }
}

} // namespace

QCoro::Task<ModelCheckReport> ModelChecker::check(QString path)
{
    auto work = runOnWorker([path] { return checkNow(path); });
    co_return co_await std::move(work);
}

ModelCheckReport ModelChecker::checkNow(const QString& path)
{
    ModelCheckReport report;
    report.path = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        report.findings.push_back({QStringLiteral("File"), QStringLiteral("not found"), false});
        return report;
    }
    QByteArray bytes;
    try {
        bytes = readFileContents(path);
    } catch (...) {
        report.findings.push_back({QStringLiteral("File"), QStringLiteral("cannot be read: ") +
                                                               errorText(std::current_exception()),
                                   false});
        return report;
    }
    report.fingerprint = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    std::unique_ptr<OnnxModel> model;
    try {
        OnnxEmbeddingService::ensureNativeLibraryLoaded();
        model = std::make_unique<OnnxModel>(OnnxModel::sharedEnvironment(), bytes, kIntraOpThreads);
    } catch (...) {
        report.findings.push_back({QStringLiteral("File"),
                                   QStringLiteral("is not a model ONNX Runtime can load: ") +
                                       errorText(std::current_exception()),
                                   false});
        return report;
    }
    report.findings.push_back(
        {QStringLiteral("File"), QStringLiteral("an ONNX model of %1 bytes").arg(bytes.size()), true});
    report.testModel = model->isTestModel();
    report.findings.push_back(inputFinding(model->firstInput()));
    report.findings.push_back(outputFinding(model->firstOutput()));
    if (report.passed())
        report.findings.push_back(runFinding(*model));
    return report;
}

} // namespace kavren
