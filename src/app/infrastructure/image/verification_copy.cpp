#include "infrastructure/image/verification_copy.h"

#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_resizer.h"
#include "infrastructure/image/jpeg_notes.h"
#include "infrastructure/image/turbo_jpeg_decoder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kavren {

namespace {

// JPEG's luminance weights in 16-bit fixed point, so a copy made from colour pixels and one
// decoded from a JPEG's luminance agree.
constexpr quint64 redWeight = 19595, greenWeight = 38470, blueWeight = 7471;

// The mean of every factor x factor block, grey; the last columns and rows that fill no whole
// block are left out. One pass over the pixels: the channels of a row's block are summed two at a
// time in the 16-bit halves of one word (red and blue, green and pad), then added to the block's
// sums per output column.
QImage blockMeans(const QImage& pixels, int factor)
{
    const int width = std::max(1, pixels.width() / factor);
    const int height = std::max(1, pixels.height() / factor);
    const int across = std::min(factor, pixels.width());
    const int down = std::min(factor, pixels.height());
    QImage out(width, height, QImage::Format_Grayscale8);
    const bool grey = pixels.format() == QImage::Format_Grayscale8;
    std::vector<quint32> red(width), green(width), blue(width);
    const quint64 divisor = quint64(across) * down * 65536;
    for (int y = 0; y < height; ++y) {
        std::fill(red.begin(), red.end(), 0);
        std::fill(green.begin(), green.end(), 0);
        std::fill(blue.begin(), blue.end(), 0);
        for (int row = y * down; row < (y + 1) * down; ++row) {
            if (grey) {
                const uchar* line = pixels.constScanLine(row);
                for (int x = 0; x < width; ++x)
                    for (int i = 0; i < across; ++i)
                        green[x] += line[x * across + i];
                continue;
            }
            const auto* line = reinterpret_cast<const quint32*>(pixels.constScanLine(row));
            for (int x = 0; x < width; ++x) {
                // A half holds the sum of 257 channel values at most.
                for (int from = 0; from < across; from += 257) {
                    quint32 redBlue = 0;
                    quint32 greenPad = 0;
                    for (int i = from; i < std::min(across, from + 257); ++i) {
                        const quint32 pixel = line[x * across + i];
                        redBlue += pixel & 0x00FF00FFu;
                        greenPad += (pixel >> 8) & 0x00FF00FFu;
                    }
                    red[x] += redBlue >> 16;
                    blue[x] += redBlue & 0xFFFFu;
                    green[x] += greenPad & 0xFFFFu;
                }
            }
        }
        uchar* outLine = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const quint64 weighted = grey ? quint64(green[x]) * 65536
                                          : redWeight * red[x] + greenWeight * green[x] + blueWeight * blue[x];
            outLine[x] = uchar((weighted + divisor / 2) / divisor);
        }
    }
    return out;
}

// Each output cell's share of the input cells it covers, for shrinking length cells to size.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Span> spans(int length, int size)
{
    const double scale = double(length) / size;
    std::vector<Span> result(size);
    for (int i = 0; i < size; ++i) {
        const double from = i * scale;
        const double to = std::min<double>(length, (i + 1) * scale);
        Span& span = result[i];
        span.first = int(from);
        for (int cell = span.first; cell < to; ++cell)
            span.weights.push_back(float((std::min<double>(cell + 1, to) - std::max<double>(cell, from)) / scale));
    }
    return result;
}

// A small grey picture shrunk to exactly size by area averaging.
QImage areaShrunk(const QImage& grey, QSize size)
{
    if (grey.size() == size)
        return grey;
    const std::vector<Span> columns = spans(grey.width(), size.width());
    const std::vector<Span> rows = spans(grey.height(), size.height());
    std::vector<float> across(std::size_t(grey.height()) * size.width());
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            float sum = 0;
            for (std::size_t i = 0; i < columns[x].weights.size(); ++i)
                sum += columns[x].weights[i] * line[columns[x].first + int(i)];
            across[std::size_t(y) * size.width() + x] = sum;
        }
    }
    QImage out(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            float sum = 0;
            for (std::size_t i = 0; i < rows[y].weights.size(); ++i)
                sum += rows[y].weights[i] * across[std::size_t(rows[y].first + int(i)) * size.width() + x];
            line[x] = uchar(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
    return out;
}

// Grey and shrunk to at most longSide, then turned upright by the orientation kept.
QImage reduced(const QImage& pixels, int orientation)
{
    const int longer = std::max(pixels.width(), pixels.height());
    const double scale = std::min(1.0, double(VerificationCopy::longSide) / longer);
    const QSize size(std::max(1, int(pixels.width() * scale + 0.5)), std::max(1, int(pixels.height() * scale + 0.5)));
    const bool direct = pixels.format() == QImage::Format_Grayscale8 || pixels.format() == QImage::Format_RGB32
                        || pixels.format() == QImage::Format_ARGB32;
    const QImage source = direct ? pixels : pixels.convertToFormat(QImage::Format_RGB32);
    const QImage grey = areaShrunk(blockMeans(source, std::max(1, longer / VerificationCopy::longSide)), size);
    return ImageResizer::upright(DecodedImage{grey, orientation});
}

} // namespace

QImage VerificationCopy::of(const DecodedImage& decoded)
{
    return reduced(decoded.pixels, decoded.orientation);
}

QImage VerificationCopy::ofFile(const QByteArray& bytes)
{
    if (const QImage luminance = TurboJpegDecoder::decodeGreyReduced(bytes, longSide); !luminance.isNull())
        return reduced(luminance, JpegNotes::of(bytes).orientation);
    const std::optional<DecodedImage> decoded = ImageCodec::decode(bytes);
    return decoded ? of(*decoded) : QImage();
}

} // namespace kavren
