// Cost of one photo in the indexing pipeline, on camera-sized JPEGs: the decode alone, the
// thumbnail and model tensor made from that one decode, and one run of the test model. Prints
// medians per file, how much the thumbnail and tensor add to the decode, and how the decode
// compares with libjpeg-turbo's own decoder reading the same file.

#include "core/utils/file_contents.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_preprocessor.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/platform/process_memory.h"
#include "turbojpeg_decoder.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kavren;

namespace {

constexpr int fileCount = 8;
constexpr int rounds = 3;
constexpr int width = 4000;
constexpr int height = 3000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A 12-megapixel photo-like picture: shapes and gradients under fine grain, so that the JPEG
// carries real detail rather than flat colour.
QByteArray makeJpeg(int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor((seed * 53) % 256, (seed * 91) % 256, (seed * 29) % 256));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        quint32 state = 0x9E3779B9u * quint32(seed + 1);
        const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
        for (int i = 0; i < 40; ++i) {
            QRadialGradient gradient(next() % width, next() % height, 100 + next() % 900);
            gradient.setColorAt(0, QColor(next() % 256, next() % 256, next() % 256, 200));
            gradient.setColorAt(1, QColor(next() % 256, next() % 256, next() % 256, 0));
            painter.setBrush(gradient);
            painter.drawEllipse(QPointF(next() % width, next() % height), 100 + next() % 1200, 100 + next() % 900);
        }
    }
    quint32 grain = quint32(seed) * 2654435761u;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int d = int(grain >> 27) - 16;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + d, 0, 255), std::clamp(qGreen(p) + d, 0, 255),
                           std::clamp(qBlue(p) + d, 0, 255));
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return data;
}

template <typename Work>
double millis(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ProcessMemory::keepLargeBlocks(); // as the program does at start-up

    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < fileCount; ++i) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("photo_%1.jpg").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(makeJpeg(i));
        files << path;
    }

    OnnxEmbeddingService embeddings;
    ThumbnailGenerator thumbnails(QDir(dir.path()).filePath("thumbnails"), embeddings.preprocessConfig());
    QCoro::waitFor(thumbnails.init());
    QCoro::waitFor(embeddings.initialize(QStringLiteral(KAVREN_TEST_MODEL), std::nullopt));

    bench::TurboJpegDecoder reference;
    std::vector<double> decode, referenceDecode, thumbnailAndTensor, inference;
    std::vector<float> tensor;
    for (const QString& path : files) {
        const QString key = QFileInfo(path).baseName();
        // One untimed pass: file cache, plugin loading, first allocations.
        ImageCodec::decode(readFileContents(path));
        reference.decode(readFileContents(path));
        std::vector<double> d, l, t, m;
        for (int r = 0; r < rounds; ++r) {
            d.push_back(millis([&] { ImageCodec::decode(readFileContents(path)); }));
            l.push_back(millis([&] { reference.decode(readFileContents(path)); }));
            QFile::remove(thumbnails.getThumbnailPath(key));
            t.push_back(millis([&] { tensor = *QCoro::waitFor(thumbnails.generateThumbnail(key, true, path)).tensor; }));
            m.push_back(millis([&] { QCoro::waitFor(embeddings.generateEmbeddingFromTensor(tensor)); }));
        }
        decode.push_back(median(d));
        referenceDecode.push_back(median(l));
        thumbnailAndTensor.push_back(median(t));
        inference.push_back(median(m));
    }

    const double decodeMs = median(decode);
    const double referenceMs = median(referenceDecode);
    const double thumbnailMs = median(thumbnailAndTensor);
    std::printf("decode_only_ms: %.2f\n", decodeMs);
    std::printf("turbojpeg_decode_ms: %.2f\n", referenceMs);
    std::printf("decode_over_turbojpeg: %.3f\n", decodeMs / referenceMs);
    std::printf("thumbnail_and_tensor_ms: %.2f\n", thumbnailMs);
    std::printf("inference_ms: %.2f\n", median(inference));
    std::printf("thumb_tensor_over_decode: %.3f\n", thumbnailMs / decodeMs);
    return 0;
}
