#pragma once

#include <opencv2/core.hpp>

namespace kavren {

// How well a candidate explains the whole query once aligned: the share of the query it covers
// times the correlation of their pixels. Near-identical frames of a burst fit the same mapping
// with as many features; only the exact frame covers all of the print and agrees pixel by pixel
// (the others are shifted, zoomed, exposed differently or have something moved).
class PhotometricAgreement {
public:
    // queryToCandidate: the homography from query pixels to candidate pixels. 0 to 1.
    static double of(const cv::Mat& queryGrey, const cv::Mat& candidateGrey, const cv::Mat& queryToCandidate);
};

} // namespace kavren
