#include "core/errors/app_failure.h"
#include "core/utils/file_contents.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_preprocessor.h"
#include "support/log_capture.h"
#include "support/task_failure.h"
#include "support/test_images.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace kavren;
using namespace kavren::test;

namespace {

QString model(const QString& name) { return QDir(KAVREN_TEST_FIXTURES).filePath("models/" + name); }

double norm(const std::vector<double>& v) { return std::sqrt(std::inner_product(v.begin(), v.end(), v.begin(), 0.0)); }

double cosine(const std::vector<double>& a, const std::vector<double>& b)
{
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0) / (norm(a) * norm(b));
}

std::unique_ptr<OnnxEmbeddingService> loaded(const QString& name)
{
    auto service = std::make_unique<OnnxEmbeddingService>();
    test::waitFor(service->initialize(model(name), std::nullopt));
    return service;
}

// The cause inside a ModelFailure, as text.
QString causeText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ModelFailure& failure) {
        return errorText(failure.cause());
    } catch (...) {
        return QStringLiteral("not a ModelFailure: ") + errorText(std::current_exception());
    }
}

QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ModelFailure& failure) {
        return failure.message();
    } catch (...) {
        return QStringLiteral("not a ModelFailure: ") + errorText(std::current_exception());
    }
}

std::vector<float> tensorOf(const QImage& image) { return ImagePreprocessor().preprocessImage({image}); }

} // namespace

TEST(OnnxEmbeddingService, LoadsOnceFromAFileOrFromBytes)
{
    LogCapture log;
    OnnxEmbeddingService service;
    EXPECT_FALSE(service.isModelLoaded());
    test::waitFor(service.initialize(model("clip_vit_b32.onnx"), std::nullopt));
    EXPECT_TRUE(service.isModelLoaded());
    test::waitFor(service.initialize(QStringLiteral("/nowhere/model.onnx"), std::nullopt));
    EXPECT_EQ(log.count("ONNX embedding model loaded successfully. Inputs: [pixel_values], Outputs: [image_embeds]"), 1);
    EXPECT_TRUE(log.messages(LogLevel::severe).isEmpty());

    OnnxEmbeddingService fromBytes;
    test::waitFor(fromBytes.initialize(std::nullopt, readFileContents(model("clip_vit_b32.onnx"))));
    EXPECT_TRUE(fromBytes.isModelLoaded());

    EXPECT_EQ(service.modelName(), "clip-vit-base-patch32");
    EXPECT_EQ(service.modelVersion(), "1.0.0");
    EXPECT_EQ(service.embeddingDimension(), 512);
    EXPECT_EQ(service.numThreads(), std::max(1, QThread::idealThreadCount()));
}

// The fingerprint tells model files apart; the generated models say in their metadata that they are stand-ins.
TEST(OnnxEmbeddingService, KnowsTheLoadedFilesFingerprintAndWhetherItIsATestModel)
{
    OnnxEmbeddingService service;
    EXPECT_EQ(service.modelFingerprint(), std::nullopt);
    EXPECT_FALSE(service.isTestModel());
    test::waitFor(service.initialize(model("clip_vit_b32.onnx"), std::nullopt));
    const QByteArray bytes = readFileContents(model("clip_vit_b32.onnx"));
    EXPECT_EQ(service.modelFingerprint(),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(service.isTestModel());

    OnnxEmbeddingService other;
    test::waitFor(other.initialize(model("clip_vit_b32_reseeded.onnx"), std::nullopt));
    EXPECT_NE(other.modelFingerprint(), service.modelFingerprint());
}

TEST(OnnxEmbeddingService, FailedLoadsAreModelFailuresAndLeaveNoSession)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.onnx");
    const QString garbage = writeFile(dir.path(), "garbage.onnx", "definitely not a model");
    const struct {
        std::optional<QString> path;
        std::optional<QByteArray> bytes;
        QString message;
        QString cause; // empty: the runtime's own words
    } cases[] = {
        {missing, std::nullopt, "Could not load ONNX model from " + missing,
         "AppFailure(null): Model file not found at: " + missing + " "},
        {std::nullopt, std::nullopt, "Could not load ONNX model from in-memory buffer",
         "AppFailure(null): Neither modelPath nor modelBytes was provided. "},
        {std::nullopt, QByteArray(), "Could not load ONNX model from in-memory buffer",
         "AppFailure(null): Neither modelPath nor modelBytes was provided. "},
        {garbage, std::nullopt, "Could not load ONNX model from " + garbage, {}},
        {std::nullopt, QByteArray("junk"), "Could not load ONNX model from in-memory buffer", {}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        OnnxEmbeddingService service;
        const auto error = failureOf(service.initialize(c.path, c.bytes));
        EXPECT_EQ(messageOf(error), c.message);
        if (!c.cause.isEmpty()) {
            EXPECT_EQ(causeText(error), c.cause);
        }
        EXPECT_EQ(log.messages(LogLevel::severe), QStringList{"Failed to initialize ONNX embedding model"});
        EXPECT_FALSE(service.isModelLoaded());
    }

    // A later attempt may still succeed.
    OnnxEmbeddingService service;
    failureOf(service.initialize(missing, std::nullopt));
    test::waitFor(service.initialize(model("clip_vit_b32.onnx"), std::nullopt));
    EXPECT_TRUE(service.isModelLoaded());
}

TEST(OnnxEmbeddingService, WithoutAModelEveryEmbeddingFailsUnlogged)
{
    LogCapture log;
    OnnxEmbeddingService service;
    const QString expected = "OnnxEmbeddingService is not initialized or has been disposed.";
    EXPECT_EQ(messageOf(failureOf(service.generateEmbeddingFromFile("/any.jpg"))), expected);
    EXPECT_EQ(messageOf(failureOf(service.generateEmbeddingFromTensor(std::vector<float>(150528)))), expected);
    EXPECT_TRUE(log.records().empty());
}

TEST(OnnxEmbeddingService, ReadsRowAndSequenceOutputsAsUnitVectors)
{
    const auto tensor = tensorOf(patternImage(300, 200));
    const auto rows = test::waitFor(loaded("clip_vit_b32.onnx")->generateEmbeddingFromTensor(tensor));
    const auto sequences = test::waitFor(loaded("clip_vit_b32_1x1x512.onnx")->generateEmbeddingFromTensor(tensor));
    ASSERT_EQ(rows.size(), 512u);
    EXPECT_NEAR(norm(rows), 1.0, 1e-9);
    EXPECT_EQ(rows, sequences);

    const auto zeros = test::waitFor(loaded("clip_vit_b32_zeros.onnx")->generateEmbeddingFromTensor(tensor));
    EXPECT_EQ(zeros, std::vector<double>(512, 0.0));
}

TEST(OnnxEmbeddingService, UnusableInputsAndOutputsFailWithTheirCause)
{
    const auto tensor = tensorOf(patternImage(300, 200));
    const struct {
        const char* model;
        std::vector<float> tensor;
        QString cause;
    } cases[] = {
        {"clip_vit_b32_flat512.onnx", tensor, "AppFailure(null): Unsupported ONNX output structure: tensor(float)[512] "},
        {"clip_vit_b32.onnx", std::vector<float>(100), "Invalid argument(s): The model input must hold 150528 values, not 100"},
    };
    for (const auto& c : cases) {
        auto service = loaded(c.model);
        LogCapture log;
        const auto error = failureOf(service->generateEmbeddingFromTensor(c.tensor));
        EXPECT_EQ(messageOf(error), "Failed to generate embedding from tensor");
        EXPECT_EQ(causeText(error), c.cause);
        EXPECT_EQ(log.messages(LogLevel::warning), QStringList{"Failed to generate embedding from tensor"});
    }
}

TEST(OnnxEmbeddingService, EmbedsFilesLikeTheirTensors)
{
    QTemporaryDir dir;
    const QString photo = writeFile(dir.path(), "photo.jpg", encodeImage(patternImage(640, 480), "jpeg", 90));
    const QString text = writeFile(dir.path(), "text.jpg", "words");
    auto service = loaded("clip_vit_b32.onnx");

    const auto fromFile = test::waitFor(service->generateEmbeddingFromFile(photo));
    const auto tensor = test::waitFor(ImagePreprocessor().preprocessFile(photo));
    EXPECT_EQ(fromFile, test::waitFor(service->generateEmbeddingFromTensor(tensor)));

    for (const QString& path : {text, dir.filePath("missing.jpg")}) {
        LogCapture log;
        const auto error = failureOf(service->generateEmbeddingFromFile(path));
        EXPECT_EQ(messageOf(error), "Failed to generate embedding for " + path);
        EXPECT_TRUE(causeText(error).startsWith("Invalid argument(s): ")) << causeText(error).toStdString();
        EXPECT_EQ(log.messages(LogLevel::warning), QStringList{"Failed to generate embedding for " + path});
    }
}

TEST(OnnxEmbeddingService, InferencesQueueOnTheModelThread)
{
    auto service = loaded("clip_vit_b32.onnx");
    std::vector<QCoro::Task<std::vector<double>>> tasks;
    for (int seed = 1; seed <= 4; ++seed)
        tasks.push_back(service->generateEmbeddingFromTensor(tensorOf(patternImage(200, 200, seed))));
    for (int seed = 1; seed <= 4; ++seed) {
        const auto alone = test::waitFor(service->generateEmbeddingFromTensor(tensorOf(patternImage(200, 200, seed))));
        EXPECT_EQ(test::waitFor(std::move(tasks[seed - 1])), alone);
    }
}

TEST(OnnxEmbeddingService, StaleUnlessNameAndVersionMatch)
{
    const OnnxEmbeddingService service;
    const struct {
        std::optional<QString> name;
        std::optional<QString> version;
        bool stale;
    } cases[] = {
        {"clip-vit-base-patch32", "1.0.0", false}, {"clip-vit-base-patch32", std::nullopt, true},
        {"other-model", "1.0.0", true},            {std::nullopt, "1.0.0", true},
        {"clip-vit-base-patch32", "1.0.1", true},  {std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(service.isStale(c.name, c.version), c.stale)
            << c.name.value_or("-").toStdString() << " " << c.version.value_or("-").toStdString();
}

// The test model stands in for the real one in search tests: a slightly different shot of the
// same picture must score as a match, a different picture must not.
TEST(OnnxEmbeddingService, TestModelKeepsNearDuplicatesTogetherAndDifferentPicturesApart)
{
    auto service = loaded("clip_vit_b32.onnx");
    const auto embed = [&](const QImage& image) {
        return test::waitFor(service->generateEmbeddingFromTensor(tensorOf(image)));
    };
    const auto viaJpeg = [](const QImage& image, int quality) {
        return ImageCodec::decode(encodeImage(image, "jpeg", quality))->pixels;
    };
    const auto withBorder = [](const QImage& image, int border) {
        QImage framed(image.width() + 2 * border, image.height() + 2 * border, QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter(&framed).drawImage(border, border, image);
        return framed;
    };
    const auto noisy = [](QImage image) {
        quint32 state = 12345;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                const int d = int(state >> 28) - 8;
                const QRgb p = image.pixel(x, y);
                image.setPixel(x, y, qRgb(std::clamp(qRed(p) + d, 0, 255), std::clamp(qGreen(p) + d, 0, 255),
                                          std::clamp(qBlue(p) + d, 0, 255)));
            }
        return image;
    };

    for (int seed = 1; seed <= 5; ++seed) {
        const QImage photo = patternImage(600, 450, seed);
        const auto original = embed(photo);
        const QImage variants[] = {
            viaJpeg(photo, 60),
            withBorder(photo, 12),
            photo.copy(9, 7, 582, 436),
            photo.scaled(450, 338, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            noisy(photo),
        };
        for (const QImage& variant : variants)
            EXPECT_GE(cosine(original, embed(variant)), 0.8) << "seed " << seed;
        for (int other = seed + 1; other <= 5; ++other)
            EXPECT_LT(cosine(original, embed(patternImage(600, 450, other))), 0.8) << seed << " vs " << other;
    }
}
