/*
 * Builds a bordered print, warps it onto a background and maps corner points. Corners from
 * printOnPaper are in paper pixels, and passing them through mapped with the homography given to
 * layPrint yields their place in the final image.
 */
#include "print_shot.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace kavren::benchdata {

cv::Mat printOnPaper(const cv::Mat& photo, double border, std::array<cv::Point2f, 4>& photoCorners)
{
    // Truncated to whole pixels: 0.015 of a 1010 pixel short side is 15.15, so 15.
    const int margin = static_cast<int>(border * std::min(photo.cols, photo.rows));
    // Photo paper is a warm white, a little darker than the glare on it.
    cv::Mat paper(photo.rows + 2 * margin, photo.cols + 2 * margin, CV_8UC3, cv::Scalar(244, 242, 235));
    photo.copyTo(paper(cv::Rect(margin, margin, photo.cols, photo.rows)));
    const auto m = static_cast<float>(margin);
    // These are outer edges, so the right side is at m + cols, one past the last pixel column.
    photoCorners = {cv::Point2f(m, m), cv::Point2f(m + photo.cols, m), cv::Point2f(m + photo.cols, m + photo.rows),
                    cv::Point2f(m, m + photo.rows)};
    return paper;
}

void layPrint(const cv::Mat& paper, const cv::Matx33d& homography, cv::Mat& background, double shadow)
{
    cv::Mat paperFloat;
    paper.convertTo(paperFloat, CV_32FC3);
    cv::Mat warped;
    cv::warpPerspective(paperFloat, warped, homography, background.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    cv::Mat mask;
    // Warping a sheet of ones the same way gives the paper's coverage: 1 inside, 0 outside.
    cv::warpPerspective(cv::Mat(paper.size(), CV_32FC1, cv::Scalar(1)), mask, homography, background.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT);

    // Done before the paper is blended in, so that the paper covers the part of the shadow beneath
    // it.
    if (shadow > 0) {
        // Serves as both the shift to the lower right and the blur: a short side of 1080 gives
        // about 6.5 pixels.
        const double reach = std::max(2.0, std::min(background.cols, background.rows) * 0.006);
        cv::Mat cast;
        cv::warpAffine(mask, cast, cv::Matx23d(1, 0, reach, 0, 1, reach), mask.size());
        cv::GaussianBlur(cast, cast, cv::Size(), reach);
        // A shadow of 0.4 leaves 60 % of the background's brightness where coverage is full.
        cv::Mat darkening = 1.0 - shadow * cast;
        cv::Mat darkening3;
        cv::merge(std::vector<cv::Mat>{darkening, darkening, darkening}, darkening3);
        cv::multiply(background, darkening3, background);
    }
    cv::Mat mask3;
    cv::merge(std::vector<cv::Mat>{mask, mask, mask}, mask3);
    background = background.mul(cv::Scalar::all(1.0) - mask3) + warped.mul(mask3); // a bare 1.0 would be (1, 0, 0)
}

std::array<cv::Point2f, 4> mapped(const std::array<cv::Point2f, 4>& corners, const cv::Matx33d& homography)
{
    std::vector<cv::Point2f> in(corners.begin(), corners.end());
    std::vector<cv::Point2f> out;
    // Divides by the projective term and keeps the order of the points, so clockwise corners stay
    // in sequence as long as the view is not mirrored.
    cv::perspectiveTransform(in, out, cv::Mat(homography));
    return {out[0], out[1], out[2], out[3]};
}

} // namespace kavren::benchdata
