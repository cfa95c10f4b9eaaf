#include "infrastructure/matching/local_features.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

namespace kavren {

namespace {

constexpr int kFeatures = 1500;
// A FAST threshold below ORB's default: prints photographed softly still give corners.
constexpr int kCornerThreshold = 12;
// Lowe's test: the best match must be clearly better than the second.
constexpr float kRatio = 0.8f;
// Reprojection tolerance in pixels at the reading size (a longer side of about 500-1000 px).
constexpr double kTolerance = 4.0;
constexpr int kFewestMatches = 8;

} // namespace

LocalFeatures LocalFeatures::of(const cv::Mat& grey)
{
    LocalFeatures features;
    if (grey.empty())
        return features;
    const auto orb = cv::ORB::create(kFeatures, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, kCornerThreshold);
    orb->detectAndCompute(grey, cv::noArray(), features.keypoints, features.descriptors);
    return features;
}

LocalFeatures::Agreement LocalFeatures::agreementWith(const LocalFeatures& other) const
{
    if (descriptors.rows < 2 || other.descriptors.rows < 2)
        return {};
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> pairs;
    matcher.knnMatch(descriptors, other.descriptors, pairs, 2);
    std::vector<cv::Point2f> here;
    std::vector<cv::Point2f> there;
    for (const auto& pair : pairs) {
        if (pair.size() == 2 && pair[0].distance < kRatio * pair[1].distance) {
            here.push_back(keypoints[pair[0].queryIdx].pt);
            there.push_back(other.keypoints[pair[0].trainIdx].pt);
        }
    }
    if (int(here.size()) < kFewestMatches)
        return {};
    std::vector<uchar> inliers;
    const cv::Mat mapping = cv::findHomography(here, there, cv::RANSAC, kTolerance, inliers, 2000, 0.995);
    // A mirror image or a collapse is chance agreement, never a print of the photo.
    if (mapping.empty() || cv::determinant(mapping(cv::Rect(0, 0, 2, 2))) <= 0.0)
        return {};
    return {cv::countNonZero(inliers), mapping};
}

} // namespace kavren
