#pragma once

#include <opencv2/core.hpp>

#include <array>

namespace kavren::benchdata {

// A query image of a print with where the print lies in it, in pixels, clockwise from the top left:
// the photo's corners and the paper's (the same when the print has no white border).
struct PrintShot {
    cv::Mat image;
    std::array<cv::Point2f, 4> corners;
    std::array<cv::Point2f, 4> paperCorners;
    int jpegQuality = 90;
};

// A print of the photo: the photo on paper with a white border of the given fraction of its short
// side. photoCorners receives the photo's corners on the paper.
cv::Mat printOnPaper(const cv::Mat& photo, double border, std::array<cv::Point2f, 4>& photoCorners);

// The paper laid onto the float background through the homography, with anti-aliased edges and a
// soft shadow of the given darkness.
void layPrint(const cv::Mat& paper, const cv::Matx33d& homography, cv::Mat& background, double shadow);

// The corners mapped through the homography.
std::array<cv::Point2f, 4> mapped(const std::array<cv::Point2f, 4>& corners, const cv::Matx33d& homography);

} // namespace kavren::benchdata
