#pragma once

#include "domain/entities/crop_quad.h"

namespace kavren {

// Where a captured still most likely shows the print, how sure that is, and whether the still is
// too blurred for a reliable search.
struct PrintProposal {
    CropQuad quad;
    // 0 when nothing print-like was found, up to 1 when all four sides run along clear edges.
    double confidence = 0.0;
    bool blurry = false;

    // Below this the outline may be something in the picture, or no print is there at all (a
    // scan, a screen copy, the original itself): the whole frame is searched as well.
    static constexpr double kConvincing = 0.6;
    bool isConvincing() const { return confidence >= kConvincing; }
};

} // namespace kavren
