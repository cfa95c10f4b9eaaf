#pragma once

#include "domain/entities/crop_quad.h"

#include <opencv2/core.hpp>

#include <optional>

namespace kavren {

// A print's outline in a grey still: quadrilaterals from the outlines of bright regions and of
// edges, each judged by how much of its four sides runs along a real edge; a quad nested inside
// the winner (the picture inside a print's white border) is preferred when it is as convincing.
class PrintQuadFinder {
public:
    struct Found {
        CropQuad quad;     // in fractions of the grey image's sides
        double confidence; // 0 to 1: how much of the weakest sides is backed by edges
    };

    static std::optional<Found> find(const cv::Mat& grey);
};

} // namespace kavren
