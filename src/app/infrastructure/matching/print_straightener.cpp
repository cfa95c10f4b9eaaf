#include "infrastructure/matching/print_straightener.h"

#include "infrastructure/matching/cv_image.h"
#include "infrastructure/matching/matching_geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace kavren {

namespace {

// A point of the turned still, in fractions, as a point of the still as it is stored.
QPointF unturned(const QPointF& p, int rotation)
{
    switch (rotation) {
    case 90: return {p.y(), 1.0 - p.x()};
    case 180: return {1.0 - p.x(), 1.0 - p.y()};
    case 270: return {1.0 - p.y(), p.x()};
    default: return p;
    }
}

// The four points of source warped to an upright rectangle of width by height.
QImage warped(const cv::Mat& source, const std::array<cv::Point2f, 4>& from, int width, int height)
{
    const std::array<cv::Point2f, 4> to = MatchingGeometry::outerCorners(cv::Size(width, height));
    const cv::Mat mapping = cv::getPerspectiveTransform(from.data(), to.data());
    cv::Mat flat;
    cv::warpPerspective(source, flat, mapping, cv::Size(width, height), cv::INTER_LINEAR,
                        cv::BORDER_REPLICATE);
    return CvImage::toImage(flat);
}

} // namespace

QImage PrintStraightener::straighten(const QImage& still, const CropQuad& quad, int rotation, int longestSide)
{
    cv::Mat source = CvImage::bgra(still);
    std::array<cv::Point2f, 4> from;
    for (int i = 0; i < 4; ++i) {
        const QPointF p = unturned(quad.corners[i], rotation);
        from[i] = cv::Point2f(float(MatchingGeometry::toPixel(p.x(), source.cols)),
                              float(MatchingGeometry::toPixel(p.y(), source.rows)));
    }
    const auto length = [&from](int a, int b) { return cv::norm(from[a] - from[b]); };
    double width = (length(0, 1) + length(3, 2)) / 2.0;
    double height = (length(0, 3) + length(1, 2)) / 2.0;
    if (longestSide > 0 && std::max(width, height) > longestSide) {
        // Only the part of the still the quad covers is shrunk.
        const cv::Rect covered = (cv::boundingRect(std::vector<cv::Point2f>(from.begin(), from.end())) + cv::Size(2, 2))
                                 & cv::Rect(0, 0, source.cols, source.rows);
        if (covered.empty())
            return {};
        const double shrink = longestSide / std::max(width, height);
        cv::Mat part;
        cv::resize(source(covered), part, cv::Size(), shrink, shrink, cv::INTER_AREA);
        const double scaleX = double(part.cols) / covered.width;
        const double scaleY = double(part.rows) / covered.height;
        for (cv::Point2f& p : from)
            p = cv::Point2f(float(MatchingGeometry::scaled(p.x - covered.x, scaleX)),
                            float(MatchingGeometry::scaled(p.y - covered.y, scaleY)));
        source = part;
        width *= shrink;
        height *= shrink;
    }
    return warped(source, from, std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
}

} // namespace kavren
