#include "infrastructure/image/image_resizer.h"

#include "core/errors/exceptions.h"
#include "infrastructure/image/pixel_buffer_pool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kavren {

namespace {

// Byte offset of upright pixel (u, v) in the stored pixels is column(u) + row(v): every EXIF
// orientation maps each upright axis onto one stored axis, possibly reversed.
class UprightAddressing {
public:
    explicit UprightAddressing(const DecodedImage& image)
        : orientation_(image.orientation),
          pixelBytes_(image.pixels.depth() / 8),
          lineBytes_(image.pixels.bytesPerLine()),
          lastColumn_(image.width() - 1),
          lastRow_(image.height() - 1)
    {
    }

    qsizetype column(int u) const
    {
        switch (orientation_) {
        case 2:
        case 3: return (lastColumn_ - u) * pixelBytes_;
        case 5:
        case 8: return u * lineBytes_;
        case 6:
        case 7: return (lastRow_ - u) * lineBytes_;
        default: return u * pixelBytes_;
        }
    }

    qsizetype row(int v) const
    {
        switch (orientation_) {
        case 3:
        case 4: return (lastRow_ - v) * lineBytes_;
        case 5:
        case 6: return v * pixelBytes_;
        case 7:
        case 8: return (lastColumn_ - v) * pixelBytes_;
        default: return v * lineBytes_;
        }
    }

private:
    int orientation_;
    qsizetype pixelBytes_;
    qsizetype lineBytes_;
    qsizetype lastColumn_;
    qsizetype lastRow_;
};

// Where one destination coordinate reads along one axis: the byte offsets of its lower and
// (clamped) upper neighbour and the weight of the upper one.
struct Tap {
    qsizetype lower;
    qsizetype upper;
    double weight;
};

template <typename Offset>
std::vector<Tap> tapsFor(int first, int count, int sourceLength, int destinationLength, Offset offset)
{
    std::vector<Tap> taps;
    taps.reserve(count);
    for (int d = first; d < first + count; ++d) {
        const qint64 scaled = qint64(d) * sourceLength;
        const int lower = int(scaled / destinationLength);
        const int upper = std::min(lower + 1, sourceLength - 1);
        const double weight = double(scaled % destinationLength) / destinationLength;
        taps.push_back({offset(lower), offset(upper), weight});
    }
    return taps;
}

template <int Channels>
void bilinear(const uchar* source, const std::vector<Tap>& xs, const std::vector<Tap>& ys, QImage& out)
{
    for (int r = 0; r < int(ys.size()); ++r) {
        const Tap& ty = ys[r];
        const uchar* upperRow = source + ty.lower;
        const uchar* lowerRow = source + ty.upper;
        const double fy = ty.weight;
        uchar* dst = out.scanLine(r);
        for (const Tap& tx : xs) {
            const uchar* p00 = upperRow + tx.lower;
            const uchar* p10 = upperRow + tx.upper;
            const uchar* p01 = lowerRow + tx.lower;
            const uchar* p11 = lowerRow + tx.upper;
            const double fx = tx.weight;
            for (int c = 0; c < Channels; ++c) {
                const double a = p00[c], b = p10[c], d = p01[c], e = p11[c];
                // Written so that equal neighbours give exactly their own value.
                const double v = a + fx * (b - a) + fy * (d - a) + fx * fy * (a + e - b - d);
                *dst++ = uchar(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
            }
        }
    }
}

// Every destination pixel is one stored pixel, the lower neighbour: nearest neighbour for palette
// pictures, and the exact value at scale 1, where only the orientation moves pixels. Walked in
// square tiles, so that a turn reads each stored line a cache line at a time.
template <typename Pixel>
void pick(const uchar* source, const std::vector<Tap>& xs, const std::vector<Tap>& ys, QImage& out)
{
    constexpr int tile = 64;
    const int rows = int(ys.size());
    const int columns = int(xs.size());
    for (int top = 0; top < rows; top += tile) {
        for (int left = 0; left < columns; left += tile) {
            for (int r = top; r < std::min(top + tile, rows); ++r) {
                const uchar* line = source + ys[r].lower;
                auto* dst = reinterpret_cast<Pixel*>(out.scanLine(r));
                for (int c = left; c < std::min(left + tile, columns); ++c)
                    std::memcpy(dst + c, line + xs[c].lower, sizeof(Pixel));
            }
        }
    }
}

} // namespace

QSize ImageResizer::uprightSize(const DecodedImage& image)
{
    return image.isSideways() ? QSize(image.height(), image.width()) : image.pixels.size();
}

QImage ImageResizer::resize(const DecodedImage& image, QSize size)
{
    return resize(image, size, QRect(QPoint(0, 0), size));
}

QImage ImageResizer::resize(const DecodedImage& image, QSize size, QRect region)
{
    region = region.intersected(QRect(QPoint(0, 0), size));
    const QSize source = uprightSize(image);
    if (size == source && image.orientation == 1)
        return region.size() == size ? image.pixels : image.pixels.copy(region);

    const QImage& pixels = image.pixels;
    QImage out = PixelBufferPool::image(region.size(), pixels.format());
    if (out.isNull())
        throw GeneralException(QStringLiteral("Cannot allocate a %1 x %2 image")
                                   .arg(region.width())
                                   .arg(region.height()));
    out.setColorTable(pixels.colorTable());

    const UprightAddressing at(image);
    const auto xs = tapsFor(region.x(), region.width(), source.width(), size.width(),
                            [&](int u) { return at.column(u); });
    const auto ys = tapsFor(region.y(), region.height(), source.height(), size.height(),
                            [&](int v) { return at.row(v); });
    const uchar* bits = pixels.constBits();
    const bool unscaled = size == source;
    if (pixels.format() == QImage::Format_Indexed8 || (unscaled && pixels.depth() == 8))
        pick<uchar>(bits, xs, ys, out);
    else if (unscaled)
        pick<quint32>(bits, xs, ys, out);
    else if (pixels.depth() == 8)
        bilinear<1>(bits, xs, ys, out);
    else
        bilinear<4>(bits, xs, ys, out);
    return out;
}

QImage ImageResizer::resizeToWidth(const DecodedImage& image, int width)
{
    const QSize source = uprightSize(image);
    const double ratio = double(source.height()) / source.width();
    return resize(image, QSize(width, std::max(1, int(std::round(width * ratio)))));
}

QImage ImageResizer::resizeToHeight(const DecodedImage& image, int height)
{
    const QSize source = uprightSize(image);
    const double ratio = double(source.width()) / source.height();
    return resize(image, QSize(std::max(1, int(std::round(height * ratio))), height));
}

QImage ImageResizer::upright(const DecodedImage& image)
{
    return resize(image, uprightSize(image));
}

} // namespace kavren
