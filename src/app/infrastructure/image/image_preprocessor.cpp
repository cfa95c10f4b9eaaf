#include "infrastructure/image/image_preprocessor.h"

#include "core/errors/exceptions.h"
#include "core/utils/file_contents.h"
#include "core/utils/worker.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_resizer.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavren {

namespace {

// Every 8-bit channel value mapped once through (v / 255 - mean) / std in double precision.
using ChannelTable = std::array<float, 256>;

std::array<ChannelTable, 3> normalisationTables(const PreprocessConfig& config)
{
    std::array<ChannelTable, 3> tables{};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            tables[c][v] = float((v / 255.0 - config.mean[c]) / config.std[c]);
    return tables;
}

// The colour of every pixel as QRgb, whatever the 8-bit layout the decoder left.
template <typename Store>
void forEachPixel(const QImage& image, Store store)
{
    const QList<QRgb> palette = image.colorTable();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            QRgb rgb;
            switch (image.format()) {
            case QImage::Format_Grayscale8: rgb = qRgb(line[x], line[x], line[x]); break;
            case QImage::Format_Indexed8: rgb = line[x] < palette.size() ? palette[line[x]] : 0; break;
            default: rgb = reinterpret_cast<const QRgb*>(line)[x]; break;
            }
            store(x, y, rgb);
        }
    }
}

} // namespace

QCoro::Task<std::vector<float>> ImagePreprocessor::preprocessFile(QString filePath) const
{
    const PreprocessConfig config = config_;
    auto work = runOnWorker([config, filePath] { return ImagePreprocessor(config).preprocessFileNow(filePath); });
    co_return co_await std::move(work);
}

std::vector<float> ImagePreprocessor::preprocessFileNow(const QString& filePath) const
{
    if (!QFileInfo(filePath).isFile())
        throw ArgumentError(QStringLiteral("File not found: %1").arg(filePath));
    return preprocessImage(ImageCodec::decodeOr<ArgumentError>(
        readFileContents(filePath), QStringLiteral("Unable to decode image bytes: %1").arg(filePath)));
}

QSize ImagePreprocessor::scaledSizeFor(int width, int height) const
{
    // The longer side scaled; a picture millions of times longer than it is wide would need more
    // than a size can hold, and is scaled to the largest one instead: its centre crop then comes
    // from the same pixel or two as the exact scale would take it from.
    const auto longSide = [](int side, int target, int otherSide) {
        return int(std::min(std::round(double(qint64(side) * target) / otherSide),
                            double(std::numeric_limits<int>::max())));
    };
    if (width < height)
        return {config_.targetWidth, longSide(height, config_.targetWidth, width)};
    return {longSide(width, config_.targetHeight, height), config_.targetHeight};
}

QPoint ImagePreprocessor::cropOriginFor(QSize scaled) const
{
    const auto origin = [](int length, int target) {
        return int(std::round(std::clamp((length - target) / 2.0, 0.0, double(length))));
    };
    return {origin(scaled.width(), config_.targetWidth), origin(scaled.height(), config_.targetHeight)};
}

std::vector<float> ImagePreprocessor::preprocessImage(const DecodedImage& image) const
{
    const QSize scaled = scaledSizeFor(image.width(), image.height());
    const QRect crop(cropOriginFor(scaled), QSize(config_.targetWidth, config_.targetHeight));
    const QImage pixels = ImageResizer::resize(image, scaled, crop);

    const auto tables = normalisationTables(config_);
    const qsizetype plane = qsizetype(config_.targetWidth) * config_.targetHeight;
    std::vector<float> tensor(3 * plane, 0.0f);
    forEachPixel(pixels, [&](int x, int y, QRgb rgb) {
        const qsizetype at = qsizetype(y) * config_.targetWidth + x;
        tensor[at] = tables[0][qRed(rgb)];
        tensor[plane + at] = tables[1][qGreen(rgb)];
        tensor[2 * plane + at] = tables[2][qBlue(rgb)];
    });
    return tensor;
}

} // namespace kavren
