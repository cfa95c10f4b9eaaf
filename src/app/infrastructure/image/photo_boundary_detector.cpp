#include "infrastructure/image/photo_boundary_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kavren {

namespace {

// Detection always works on this many pixels a side, whatever the camera delivers.
constexpr int side = 160;
// Edge magnitudes at or below this are sensor noise and texture, not a print's border.
constexpr int edgeThreshold = 40;
// The outermost rows and columns are never taken: frame borders and lens vignetting live there.
constexpr int bandMargin = 5;
// Where a band with no edge at all puts the print's side.
constexpr int bandFallback = 8;

using Plane = std::vector<std::uint8_t>;
using Sums = std::array<int, side>;

// Nearest-neighbour sample to side × side, then 0.299 r + 0.587 g + 0.114 b, truncated.
Plane greySample(const QImage& decoded)
{
    const bool direct = decoded.format() == QImage::Format_RGB32 || decoded.format() == QImage::Format_ARGB32;
    const QImage image = direct ? decoded : decoded.convertToFormat(QImage::Format_ARGB32);
    const qint64 width = image.width();
    const qint64 height = image.height();
    Plane grey(side * side);
    for (int y = 0; y < side; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(int(y * height / side)));
        for (int x = 0; x < side; ++x) {
            const QRgb pixel = row[x * width / side];
            const double luminance = 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
            grey[y * side + x] = std::uint8_t(std::clamp(luminance, 0.0, 255.0));
        }
    }
    return grey;
}

// Sobel magnitude per pixel, neighbours outside the plane replaced by the nearest border pixel,
// summed per row and column where it exceeds the threshold.
void edgeSums(const Plane& grey, Sums& rowSums, Sums& columnSums)
{
    rowSums.fill(0);
    columnSums.fill(0);
    const auto at = [&grey](int x, int y) {
        return grey[std::clamp(y, 0, side - 1) * side + std::clamp(x, 0, side - 1)] / 255.0;
    };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double tl = at(x - 1, y - 1), t = at(x, y - 1), tr = at(x + 1, y - 1);
            const double l = at(x - 1, y), r = at(x + 1, y);
            const double bl = at(x - 1, y + 1), b = at(x, y + 1), br = at(x + 1, y + 1);
            const double gx = (tr + 2 * r + br) - (tl + 2 * l + bl);
            const double gy = (bl + 2 * b + br) - (tl + 2 * t + tr);
            const int edge = int(std::clamp(255.0 * std::sqrt(gx * gx + gy * gy), 0.0, 255.0));
            if (edge > edgeThreshold) {
                rowSums[y] += edge;
                columnSums[x] += edge;
            }
        }
    }
}

// Walks from first to last (inclusive) in steps of step; only a strictly greater sum moves the
// answer, so among equal sums the one nearer the border wins.
int strongestLine(const Sums& sums, int first, int last, int step, int fallback)
{
    int best = fallback;
    int maximum = 0;
    for (int i = first; i != last + step; i += step) {
        if (sums[i] > maximum) {
            maximum = sums[i];
            best = i;
        }
    }
    return best;
}

} // namespace

CropRect PhotoBoundaryDetector::detect(const QImage& image)
{
    Sums rowSums;
    Sums columnSums;
    edgeSums(greySample(image), rowSums, columnSums);

    // Each side is looked for in the third of the frame nearest to it.
    constexpr int n = side;
    const int bestTop = strongestLine(rowSums, bandMargin, n / 3 - 1, 1, bandFallback);
    const int bestBottom = strongestLine(rowSums, n - 1 - bandMargin, 2 * n / 3 + 1, -1, n - bandFallback);
    const int bestLeft = strongestLine(columnSums, bandMargin, n / 3 - 1, 1, bandFallback);
    const int bestRight = strongestLine(columnSums, n - 1 - bandMargin, 2 * n / 3 + 1, -1, n - bandFallback);

    const CropRect found{
        std::clamp(double(bestLeft) / side, 0.02, 0.35),
        std::clamp(double(bestTop) / side, 0.02, 0.35),
        std::clamp(double(bestRight) / side, 0.65, 0.98),
        std::clamp(double(bestBottom) / side, 0.65, 0.98),
    };
    // A proposal narrower than this is no print; the clamps above already keep both sides at
    // least this wide, so this only guards future changes to them.
    if (found.width() >= 0.3 && found.height() >= 0.3)
        return found;
    return defaultCropInset;
}

} // namespace kavren
