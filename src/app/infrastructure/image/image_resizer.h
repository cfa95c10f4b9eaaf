#pragma once

#include "infrastructure/image/decoded_image.h"

#include <QRect>
#include <QSize>

namespace kavren {

// Scaling of decoded images. A kept EXIF orientation is applied first, so the result is always
// upright. Bilinear sampling takes destination pixel (x, y) from source position
// (x * Ws / Wd, y * Hs / Hd) without a half-pixel offset, weights the four neighbours by the
// fractional parts, clamps the right and lower neighbours to the last column and row, and rounds
// to the nearest integer. Palette images are scaled by nearest neighbour instead.
class ImageResizer {
public:
    // The image's size once upright: its sides swap when it is stored sideways.
    static QSize uprightSize(const DecodedImage& image);

    // The image scaled to exactly size. Given a region of that scaled picture, only that part is
    // computed and returned, so a crop of a very large scale costs no more than the crop. A large
    // result takes pooled memory (PixelBufferPool). Throws GeneralException when the result
    // cannot be allocated.
    static QImage resize(const DecodedImage& image, QSize size);
    static QImage resize(const DecodedImage& image, QSize size, QRect region);

    // Scaled to the given width (or height); the other side is round(given side * the upright
    // aspect ratio), at least 1.
    static QImage resizeToWidth(const DecodedImage& image, int width);
    static QImage resizeToHeight(const DecodedImage& image, int height);

    // The image turned upright at its own size.
    static QImage upright(const DecodedImage& image);
};

} // namespace kavren
