#include "infrastructure/matching/local_features.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

namespace kavren {

LocalFeatures LocalFeatures::of(const cv::Mat& grey, const MatchingParameters& parameters)
{
    LocalFeatures features;
    if (grey.empty())
        return features;
    // ORB's own defaults but for the number kept and the corner threshold.
    const auto orb = cv::ORB::create(parameters.features, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31,
                                     parameters.cornerThreshold);
    orb->detectAndCompute(grey, cv::noArray(), features.keypoints, features.descriptors);
    return features;
}

LocalFeatures::Agreement LocalFeatures::agreementWith(const LocalFeatures& other,
                                                      const MatchingParameters& parameters) const
{
    if (descriptors.rows < 2 || other.descriptors.rows < 2)
        return {};
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> pairs;
    matcher.knnMatch(descriptors, other.descriptors, pairs, 2);
    std::vector<cv::Point2f> here;
    std::vector<cv::Point2f> there;
    for (const auto& pair : pairs) {
        if (pair.size() == 2 && pair[0].distance < parameters.ratio * pair[1].distance) {
            here.push_back(keypoints[pair[0].queryIdx].pt);
            there.push_back(other.keypoints[pair[0].trainIdx].pt);
        }
    }
    if (int(here.size()) < parameters.fewestMatches)
        return {};
    std::vector<uchar> inliers;
    const cv::Mat mapping = cv::findHomography(here, there, cv::RANSAC, parameters.ransacTolerance, inliers,
                                             parameters.ransacIterations, parameters.ransacConfidence);
    // A mirror image or a collapse is chance agreement, never a print of the photo.
    if (mapping.empty() || cv::determinant(mapping(cv::Rect(0, 0, 2, 2))) <= 0.0)
        return {};
    return {cv::countNonZero(inliers), mapping};
}

} // namespace kavren
