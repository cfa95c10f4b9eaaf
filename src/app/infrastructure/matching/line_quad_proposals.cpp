#include "infrastructure/matching/line_quad_proposals.h"

#include "infrastructure/matching/matching_geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace kavren {

namespace {

// Pieces of one edge: within this angle and this distance of each other.
constexpr double kSameAngle = 2.0 * CV_PI / 180.0;
constexpr double kSameOffset = 5.0;
// Opposite sides of a print seen at up to about 30 degrees stay this close to parallel, and
// neighbouring sides this close to square.
constexpr double kOppositeAngle = 30.0 * CV_PI / 180.0;
constexpr double kSquarest = 45.0 * CV_PI / 180.0;
// Only the longest lines are combined, those with another hue on either side first: the print's
// sides are among them, and on a streaked table they are outnumbered by the streaks.
constexpr std::size_t kLines = 20;
// Where the colour either side of a line is read: pixels across it, at points along it.
constexpr std::array<float, 3> kDepthsAcross{5.0f, 10.0f, 15.0f};
constexpr int kSamplesAcross = 32;
// Chromaticity apart, two sides of another hue.
constexpr double kOtherHue = 0.03;
// Edge pixels on a line that make a segment of it, and the gap a segment may jump.
constexpr int kSegmentVotes = 40;
constexpr double kSegmentGap = 4.0;

struct Line {
    cv::Point2f point;
    cv::Point2f direction; // unit
    double angle = 0.0;    // of the direction, 0 to pi
    double length = 0.0;   // of all the pieces found along it
    // Where its pieces begin and end, along the direction from point.
    float first = 0.0f;
    float last = 0.0f;
    bool twoHued = false;

    double offsetOf(const cv::Point2f& p) const { return direction.x * (p.y - point.y) - direction.y * (p.x - point.x); }
    float along(const cv::Point2f& p) const { return direction.dot(p - point); }
};

// Angle between two undirected lines, 0 to pi/2.
double between(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), CV_PI);
    return std::min(d, CV_PI - d);
}

// How far apart in chromaticity what lies on either side of the line is, along its pieces. A
// table's grain and streaks change its brightness, not its hue; a print's side has the table on
// one side only.
double hueAcross(const cv::Mat& colour, const Line& line)
{
    const cv::Point2f normal(-line.direction.y, line.direction.x);
    std::array<cv::Vec3d, 2> sums{};
    std::array<int, 2> seen{};
    for (int k = 0; k < kSamplesAcross; ++k) {
        const float t = line.first + (line.last - line.first) * (float(k) + 0.5f) / kSamplesAcross;
        const cv::Point2f at = line.point + line.direction * t;
        for (int side = 0; side < 2; ++side)
            for (const float depth : kDepthsAcross) {
                const cv::Point2f p = at + normal * (side == 0 ? depth : -depth);
                const int x = cvRound(p.x);
                const int y = cvRound(p.y);
                if (x < 0 || y < 0 || x >= colour.cols || y >= colour.rows)
                    continue;
                sums[side] += cv::Vec3d(colour.at<cv::Vec3b>(y, x));
                ++seen[side];
            }
    }
    const std::optional<cv::Point2d> one = MatchingGeometry::chromaticity(sums[0]);
    const std::optional<cv::Point2d> other = MatchingGeometry::chromaticity(sums[1]);
    return one && other ? cv::norm(*one - *other) : 0.0;
}

std::vector<Line> linesOf(const cv::Mat& edges, const cv::Mat& colour)
{
    const double shortestSide = MatchingGeometry::shortestSide(edges.size());
    std::vector<cv::Vec4i> segments;
    cv::HoughLinesP(edges, segments, 1, CV_PI / 180, kSegmentVotes, shortestSide / 2, kSegmentGap);
    std::vector<Line> pieces;
    for (const cv::Vec4i& segment : segments) {
        const cv::Point2f a{float(segment[0]), float(segment[1])};
        const cv::Point2f d = cv::Point2f{float(segment[2]), float(segment[3])} - a;
        const double length = cv::norm(d);
        const double angle = std::fmod(std::atan2(d.y, d.x) + CV_PI, CV_PI);
        pieces.push_back({a, d * float(1.0 / length), angle, length, 0.0f, float(length), false});
    }
    std::sort(pieces.begin(), pieces.end(), [](const Line& a, const Line& b) { return a.length > b.length; });
    // Each piece joins the longest line it lies on.
    std::vector<Line> lines;
    for (const Line& piece : pieces) {
        const auto same = std::find_if(lines.begin(), lines.end(), [&piece](const Line& line) {
            return between(line.angle, piece.angle) < kSameAngle && std::abs(line.offsetOf(piece.point)) < kSameOffset;
        });
        if (same == lines.end()) {
            lines.push_back(piece);
        } else {
            same->length += piece.length;
            const float a = same->along(piece.point);
            const float b = same->along(piece.point + piece.direction * piece.last);
            same->first = std::min({same->first, a, b});
            same->last = std::max({same->last, a, b});
        }
    }
    std::erase_if(lines, [shortestSide](const Line& line) { return line.length < shortestSide; });
    for (Line& line : lines)
        line.twoHued = hueAcross(colour, line) >= kOtherHue;
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.twoHued != b.twoHued ? a.twoHued : a.length > b.length;
    });
    if (lines.size() > kLines)
        lines.resize(kLines);
    return lines;
}

std::optional<cv::Point2f> crossing(const Line& a, const Line& b)
{
    return MatchingGeometry::crossing(a.point, a.direction, b.point, b.direction);
}

} // namespace

std::vector<std::array<cv::Point2f, 4>> LineQuadProposals::of(const cv::Mat& edges, const cv::Mat& colour)
{
    const std::vector<Line> lines = linesOf(edges, colour);
    const double shortestSide = MatchingGeometry::shortestSide(edges.size());
    std::vector<std::pair<std::size_t, std::size_t>> opposite;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            if (between(lines[i].angle, lines[j].angle) < kOppositeAngle &&
                std::abs(lines[i].offsetOf(lines[j].point)) > shortestSide)
                opposite.emplace_back(i, j);

    std::vector<std::array<cv::Point2f, 4>> quads;
    for (std::size_t p = 0; p < opposite.size(); ++p) {
        const Line& a1 = lines[opposite[p].first];
        const Line& a2 = lines[opposite[p].second];
        for (std::size_t q = p + 1; q < opposite.size(); ++q) {
            const Line& b1 = lines[opposite[q].first];
            const Line& b2 = lines[opposite[q].second];
            if (between(a1.angle, b1.angle) < kSquarest)
                continue;
            const auto c0 = crossing(a1, b1);
            const auto c1 = crossing(a1, b2);
            const auto c2 = crossing(a2, b2);
            const auto c3 = crossing(a2, b1);
            if (c0 && c1 && c2 && c3)
                quads.push_back({*c0, *c1, *c2, *c3});
        }
    }
    return quads;
}

} // namespace kavren
