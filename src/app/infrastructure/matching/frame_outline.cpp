#include "infrastructure/matching/frame_outline.h"

#include "infrastructure/matching/matching_geometry.h"
#include "infrastructure/matching/photometric_agreement.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kavren {

namespace {

// How far across the outline the strongest edge is looked for, in fractions of the surround's
// longer side: beyond the few per cent by which a burst's frames are framed apart.
constexpr double kReach = 0.05;
// The outline's ends are left out: a corner's two edges meet there.
constexpr double kEnds = 0.05;
constexpr double kStep = 2.0;
// Gradients fainter than this (grey levels per pixel) are no edge at all: the outline crosses a
// flat part, which tells nothing either way.
constexpr float kFaintest = 4.0f;
// Less of the outline than this share inside the surround and across an edge tells nothing.
constexpr double kFewest = 0.25;

} // namespace

FrameOutline::FrameOutline(const cv::Mat& surround, cv::Point2f cutOrigin) : cutOrigin_(cutOrigin)
{
    if (surround.empty())
        return;
    const cv::Mat soft = AlignedFrame::softened(surround);
    // Sobel's 3x3 kernel weighs a one-level step eight times.
    cv::Sobel(soft, gradientX_, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(soft, gradientY_, CV_32F, 0, 1, 3, 1.0 / 8.0);
}

std::vector<cv::Point2f> FrameOutline::outlineOf(const cv::Mat& cutToCandidate, cv::Size candidateSize) const
{
    const std::array<cv::Point2f, 4> corners = MatchingGeometry::outerCorners(candidateSize);
    const std::vector<cv::Point2f> frame(corners.begin(), corners.end());
    std::vector<cv::Point2f> outline;
    cv::perspectiveTransform(frame, outline, cutToCandidate.inv());
    for (cv::Point2f& corner : outline)
        corner += cutOrigin_;
    return outline;
}

CropQuad FrameOutline::frameIn(const cv::Mat& cutToCandidate, cv::Size candidateSize) const
{
    const std::vector<cv::Point2f> outline = outlineOf(cutToCandidate, candidateSize);
    CropQuad quad;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = QPointF(MatchingGeometry::toFraction(outline[i].x, gradientX_.cols),
                                  MatchingGeometry::toFraction(outline[i].y, gradientX_.rows));
    return quad;
}

double FrameOutline::support(const cv::Mat& cutToCandidate, cv::Size candidateSize) const
{
    if (gradientX_.empty() || cutToCandidate.empty())
        return 0.0;
    const std::vector<cv::Point2f> outline = outlineOf(cutToCandidate, candidateSize);

    const cv::Rect inside(1, 1, gradientX_.cols - 2, gradientX_.rows - 2);
    const int reach = std::max(2, int(std::lround(kReach * std::max(gradientX_.cols, gradientX_.rows))));
    double total = 0.0;
    int counted = 0;
    int positions = 0;
    for (std::size_t side = 0; side < 4; ++side) {
        const cv::Point2f from = outline[side];
        const cv::Point2f to = outline[(side + 1) % 4];
        const double length = cv::norm(to - from);
        if (length < 1.0)
            continue;
        const cv::Point2f along = (to - from) * float(1.0 / length);
        const cv::Point2f across(-along.y, along.x);
        // The edge's strength across the outline at offset pixels from it; negative outside.
        const auto acrossAt = [&](const cv::Point2f& at, int offset) {
            const cv::Point2f p = at + across * float(offset);
            const cv::Point pixel(int(std::lround(p.x)), int(std::lround(p.y)));
            if (!inside.contains(pixel))
                return -1.0f;
            return std::abs(gradientX_.at<float>(pixel) * across.x + gradientY_.at<float>(pixel) * across.y);
        };
        for (double t = kEnds * length; t <= (1.0 - kEnds) * length; t += kStep) {
            ++positions;
            const cv::Point2f at = from + along * float(t);
            const std::array<float, 3> on{acrossAt(at, -1), acrossAt(at, 0), acrossAt(at, 1)};
            if (*std::min_element(on.begin(), on.end()) < 0.0f)
                continue;
            float strongest = 0.0f;
            for (int offset = -reach; offset <= reach; ++offset)
                strongest = std::max(strongest, acrossAt(at, offset));
            if (strongest < kFaintest)
                continue;
            total += *std::max_element(on.begin(), on.end()) / strongest;
            ++counted;
        }
    }
    if (positions == 0 || counted < kFewest * positions)
        return 0.0;
    return total / counted;
}

} // namespace kavren
