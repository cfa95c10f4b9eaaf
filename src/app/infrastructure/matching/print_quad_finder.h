#pragma once

#include "domain/entities/crop_quad.h"

#include <opencv2/core.hpp>

#include <optional>

namespace kavren {

// A print's outline in a still: quadrilaterals from the outlines of bright regions, of edges and
// from long straight lines, each judged by how much of its four sides runs along a real edge; a
// quad nested inside the winner (the picture inside a print's white border) is preferred when it
// is as convincing. Edges are found in colour: a print can differ from its table in hue alone.
class PrintQuadFinder {
public:
    struct Found {
        CropQuad quad;     // in fractions of the image's sides
        double confidence; // 0 to 1: how much of the weakest sides is backed by edges
    };

    // colour: blue, green, red.
    static std::optional<Found> find(const cv::Mat& colour);
};

} // namespace kavren
