#pragma once

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <optional>

namespace kavren {

// Plane geometry the matching code shares: where lines cross, the hue of a patch of colour, how
// short a print's side may be, and how image fractions and OpenCV's pixels meet.
class MatchingGeometry {
public:
    // A print's side shorter than this share of the still's shorter side: two corners run into
    // one, and no print that small is worth searching.
    static constexpr double kShortestSideShare = 0.12;
    static double shortestSide(cv::Size still) { return kShortestSideShare * std::min(still.width, still.height); }

    // Where two lines (a point on each and its direction) cross; none when they are parallel.
    static std::optional<cv::Point2f> crossing(cv::Point2f point, cv::Point2f direction, cv::Point2f otherPoint,
                                               cv::Point2f otherDirection);

    // The red and green shares of a sum of blue, green, red pixels: its hue without its brightness.
    // None for a sum of black.
    static std::optional<cv::Point2d> chromaticity(const cv::Vec3d& bgrSum);

    // Fractions of an image's sides measure from its pixels' edges, while OpenCV places pixel
    // centres at whole numbers: half a pixel lies between the two.
    static double toPixel(double fraction, int pixels) { return fraction * pixels - 0.5; }
    static double toFraction(double pixel, int pixels) { return (pixel + 0.5) / pixels; }
    // A pixel position in an image scaled by scale.
    static double scaled(double pixel, double scale) { return (pixel + 0.5) * scale - 0.5; }
    // The outer corners of an image of this size in OpenCV's pixels, clockwise from the top left.
    static std::array<cv::Point2f, 4> outerCorners(cv::Size size);
};

} // namespace kavren
