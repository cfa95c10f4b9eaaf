#include "infrastructure/matching/print_straightener.h"

#include "infrastructure/matching/cv_image.h"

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

} // namespace

QImage PrintStraightener::straighten(const QImage& still, const CropQuad& quad, int rotation)
{
    std::array<cv::Point2f, 4> from;
    for (int i = 0; i < 4; ++i) {
        const QPointF p = unturned(quad.corners[i], rotation);
        // Fractions measure pixel edges; OpenCV places pixel centres at whole numbers.
        from[i] = cv::Point2f(float(p.x() * still.width() - 0.5), float(p.y() * still.height() - 0.5));
    }
    const auto length = [&from](int a, int b) { return cv::norm(from[a] - from[b]); };
    const int width = std::max(1, int(std::lround((length(0, 1) + length(3, 2)) / 2.0)));
    const int height = std::max(1, int(std::lround((length(0, 3) + length(1, 2)) / 2.0)));
    const std::array<cv::Point2f, 4> to{cv::Point2f(-0.5f, -0.5f), cv::Point2f(float(width) - 0.5f, -0.5f),
                                        cv::Point2f(float(width) - 0.5f, float(height) - 0.5f),
                                        cv::Point2f(-0.5f, float(height) - 0.5f)};
    const cv::Mat mapping = cv::getPerspectiveTransform(from.data(), to.data());
    cv::Mat flat;
    cv::warpPerspective(CvImage::bgra(still), flat, mapping, cv::Size(width, height), cv::INTER_LINEAR,
                        cv::BORDER_REPLICATE);
    return CvImage::toImage(flat);
}

} // namespace kavren
