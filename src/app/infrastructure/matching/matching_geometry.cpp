#include "infrastructure/matching/matching_geometry.h"

#include <cmath>

namespace kavren {

std::optional<cv::Point2f> MatchingGeometry::crossing(cv::Point2f point, cv::Point2f direction, cv::Point2f otherPoint,
                                                      cv::Point2f otherDirection)
{
    const float det = direction.x * otherDirection.y - direction.y * otherDirection.x;
    if (std::abs(det) < 1e-6f)
        return std::nullopt;
    const cv::Point2f w = otherPoint - point;
    const float t = (w.x * otherDirection.y - w.y * otherDirection.x) / det;
    return point + direction * t;
}

std::optional<cv::Point2d> MatchingGeometry::chromaticity(const cv::Vec3d& bgrSum)
{
    const double total = bgrSum[0] + bgrSum[1] + bgrSum[2];
    if (total <= 0.0)
        return std::nullopt;
    return cv::Point2d(bgrSum[2] / total, bgrSum[1] / total);
}

std::array<cv::Point2f, 4> MatchingGeometry::outerCorners(cv::Size size)
{
    const auto w = float(size.width);
    const auto h = float(size.height);
    return {cv::Point2f(-0.5f, -0.5f), cv::Point2f(w - 0.5f, -0.5f), cv::Point2f(w - 0.5f, h - 0.5f),
            cv::Point2f(-0.5f, h - 0.5f)};
}

} // namespace kavren
