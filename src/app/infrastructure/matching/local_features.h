#pragma once

#include "domain/entities/matching_parameters.h"

#include <opencv2/core.hpp>

#include <vector>

namespace kavren {

// Corner-like points of a grey image with binary descriptors (ORB), and the number of them that
// agree with another image's on one perspective mapping.
struct LocalFeatures {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;

    static LocalFeatures of(const cv::Mat& grey, const MatchingParameters& parameters);
    struct Agreement {
        int points = 0;
        cv::Mat mapping; // from these features' image to the other's; empty with no points
    };
    // Matches that pass the ratio test and fit a RANSAC homography; none when too few match or the
    // mapping found turns the picture inside out.
    Agreement agreementWith(const LocalFeatures& other, const MatchingParameters& parameters) const;
};

} // namespace kavren
