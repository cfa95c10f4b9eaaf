#pragma once

#include "domain/entities/crop_quad.h"

#include <QImage>

namespace kavren {

// Cuts a quadrilateral out of a still as a flat rectangle: a perspective warp to the size its
// sides measure, so the print keeps its own aspect ratio.
class PrintStraightener {
public:
    // quad is in fractions of the still turned clockwise by rotation degrees (quarter turns; any
    // other value is no turn); the result is turned the same way. A longestSide above 0 caps the
    // result's longer side, the still being shrunk by area first so that the warp does not alias.
    static QImage straighten(const QImage& still, const CropQuad& quad, int rotation, int longestSide = 0);
};

} // namespace kavren
