#pragma once

#include <QImage>

namespace kavren {

// A decoded picture together with the EXIF orientation its decoder kept instead of applying.
// JPEGs come out upright (orientation 1); other formats may keep one, which the resize applies.
struct DecodedImage {
    QImage pixels;
    int orientation = 1; // EXIF numbering, 1 to 8

    int width() const { return pixels.width(); }
    int height() const { return pixels.height(); }
    // Orientations 5 to 8 are stored sideways.
    bool isSideways() const { return orientation >= 5; }
};

} // namespace kavren
