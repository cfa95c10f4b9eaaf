#pragma once

#include <opencv2/core.hpp>

namespace kavren {

// Whether a still is defocused or shaken: how much of its fine detail (the Laplacian's energy)
// survives a further slight blur. A sharp picture loses most of it, a blurred one little, whatever
// it shows.
class StillSharpness {
public:
    // grey: the still at the locating side (the threshold was calibrated at 1000 pixels).
    static bool isBlurry(const cv::Mat& grey);
    // The share of fine detail that survives; above the threshold the still is blurry.
    static double survivingDetail(const cv::Mat& grey);
};

} // namespace kavren
