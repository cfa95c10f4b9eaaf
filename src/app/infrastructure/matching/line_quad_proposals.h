#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace kavren {

// Quadrilaterals whose sides lie on long straight edges. A print without a white border on a
// textured table has no region of its own: its outline merges with the texture's edges, yet its
// four sides are still among the longest straight lines in the still, and the longest with the
// table on one side only.
class LineQuadProposals {
public:
    // edges: a thin edge map of the still (Canny); colour: the still itself, blue, green, red.
    // Corners in no particular order.
    static std::vector<std::array<cv::Point2f, 4>> of(const cv::Mat& edges, const cv::Mat& colour);
};

} // namespace kavren
