#include "infrastructure/matching/print_quad_finder.h"

#include "infrastructure/matching/line_quad_proposals.h"
#include "infrastructure/matching/matching_geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace kavren {

namespace {

using Quad = std::array<cv::Point2f, 4>;

// A print covering less of the frame than this is too small to search with anyway.
constexpr double kSmallestAreaShare = 0.08;
// Sobel magnitude (of the smoothed channel that changes most) that counts as an edge: a step of
// about 10 levels.
constexpr float kEdgeStrength = 40.0f;
// An edge runs along a side when its gradient is within about 30 degrees of the side's normal.
constexpr float kAcross = 0.85f;
constexpr int kSamplesPerSide = 48;
// How far from a side (in pixels of the image) its edge may lie.
constexpr int kReach = 4;
// Corners of a print seen at up to about 30 degrees stay within these angles.
constexpr double kSharpestCorner = 50.0;
constexpr double kBluntestCorner = 130.0;
// A white border is bright; it is at most this share of the print's side wide, and its outer
// edge blurs over a few pixels.
constexpr int kBorderBrightness = 150;
constexpr double kDeepestBorder = 0.15;
constexpr int kPaperEdgeWidth = 5;
// Where the surface around a quad is looked at (pixels outside its sides), and how far apart in
// chromaticity two of its sides may be for it to count as one surface.
constexpr float kOutsideNear = 8.0f;
constexpr float kOutsideFar = 16.0f;
constexpr double kSameHue = 0.04;
// Canny's lower and upper thresholds for the edge maps lines are looked for in.
constexpr std::pair<double, double> kStrongEdge{40.0, 120.0};
constexpr std::pair<double, double> kFaintEdge{20.0, 60.0};
// An outline's polygon approximations tried, in shares of its perimeter: the first with four corners.
constexpr std::array<double, 2> kOutlineTolerances{0.02, 0.04};

// The stretch of a side that is sampled: from this share of its length on, over this share of it.
struct Span {
    float from;
    float length;
};
// Edges backing a side are looked for nearly to its corners: a side that runs on past the print's
// corner, along a line of the table, loses what it overhangs.
constexpr Span kSupportSpan{0.03f, 0.94f};
// The surface around a quad is read along the middle of its sides, clear of what meets its corners.
constexpr Span kSurroundSpan{0.15f, 0.7f};
// A side's line is fitted clear of its corners, where the neighbouring side's edge bends in.
constexpr Span kFitSpan{0.06f, 0.88f};
// The walk across a white border starts clear of the paper's corners, which may be rounded.
constexpr Span kBorderSpan{0.1f, 0.8f};
// Fewer edge points along a side than this fit no line to move it onto.
constexpr std::size_t kFewestFitPoints = 8;
// A refined corner further than this share of the quad's diagonal from where it was has been
// pulled away by texture.
constexpr double kFurthestRefinement = 0.03;
// The picture inside a white border covers between these shares of the paper's area, and is at
// most this much less convincing than the paper.
constexpr double kSmallestPictureShare = 0.5;
constexpr double kLargestPictureShare = 0.97;
constexpr double kPictureConfidenceSlack = 0.15;

struct Gradients {
    cv::Mat dx;
    cv::Mat dy;
};

struct Scored {
    Quad quad;
    double confidence = 0.0;
    double area = 0.0;
};

// Per pixel, the gradient of the colour channel that changes most.
Gradients strongestGradients(const cv::Mat& smoothColour)
{
    cv::Mat dx;
    cv::Mat dy;
    cv::Sobel(smoothColour, dx, CV_32F, 1, 0);
    cv::Sobel(smoothColour, dy, CV_32F, 0, 1);
    Gradients g{cv::Mat(smoothColour.size(), CV_32F), cv::Mat(smoothColour.size(), CV_32F)};
    for (int y = 0; y < dx.rows; ++y) {
        const auto* gx = dx.ptr<cv::Vec3f>(y);
        const auto* gy = dy.ptr<cv::Vec3f>(y);
        auto* outX = g.dx.ptr<float>(y);
        auto* outY = g.dy.ptr<float>(y);
        for (int x = 0; x < dx.cols; ++x) {
            int strongest = 0;
            float most = -1.0f;
            for (int c = 0; c < 3; ++c) {
                const float magnitude = gx[x][c] * gx[x][c] + gy[x][c] * gy[x][c];
                if (magnitude > most) {
                    most = magnitude;
                    strongest = c;
                }
            }
            outX[x] = gx[x][strongest];
            outY[x] = gy[x][strongest];
        }
    }
    return g;
}

// Clockwise from the top left, whatever order the points came in.
Quad ordered(std::array<cv::Point2f, 4> points)
{
    const cv::Point2f centre = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
    std::sort(points.begin(), points.end(), [&centre](const cv::Point2f& a, const cv::Point2f& b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    const auto first = std::min_element(points.begin(), points.end(),
                                        [](const cv::Point2f& a, const cv::Point2f& b) { return a.x + a.y < b.x + b.y; });
    std::rotate(points.begin(), first, points.end());
    return points;
}

double cornerAngle(const cv::Point2f& before, const cv::Point2f& at, const cv::Point2f& after)
{
    const cv::Point2f a = before - at;
    const cv::Point2f b = after - at;
    const double cosine = a.dot(b) / (cv::norm(a) * cv::norm(b) + 1e-9);
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / CV_PI;
}

bool plausible(const Quad& quad, cv::Size frame)
{
    const std::vector<cv::Point2f> polygon(quad.begin(), quad.end());
    if (!cv::isContourConvex(polygon) || cv::contourArea(polygon) < kSmallestAreaShare * frame.area())
        return false;
    const double shortestSide = MatchingGeometry::shortestSide(frame);
    for (int i = 0; i < 4; ++i) {
        if (cv::norm(quad[(i + 1) % 4] - quad[i]) < shortestSide)
            return false;
        const double angle = cornerAngle(quad[(i + 3) % 4], quad[i], quad[(i + 1) % 4]);
        if (angle < kSharpestCorner || angle > kBluntestCorner)
            return false;
    }
    return true;
}

// The strongest edge point across the side at p within kReach, if any runs along the side.
std::optional<cv::Point2f> edgeNear(const Gradients& g, cv::Point2f p, cv::Point2f normal)
{
    float best = kEdgeStrength;
    std::optional<cv::Point2f> found;
    for (int step = -kReach; step <= kReach; ++step) {
        const cv::Point2f q = p + normal * float(step);
        const int x = cvRound(q.x);
        const int y = cvRound(q.y);
        if (x < 1 || y < 1 || x >= g.dx.cols - 1 || y >= g.dx.rows - 1)
            continue;
        const float gx = g.dx.at<float>(y, x);
        const float gy = g.dy.at<float>(y, x);
        const float magnitude = std::sqrt(gx * gx + gy * gy);
        if (magnitude > best && std::abs(gx * normal.x + gy * normal.y) > kAcross * magnitude) {
            best = magnitude;
            found = q;
        }
    }
    return found;
}

struct Side {
    cv::Point2f from;
    cv::Point2f direction; // unit
    cv::Point2f normal;    // unit
    float length;

    // The k-th of samples points spread evenly over the span.
    cv::Point2f at(Span span, int k, int samples) const
    {
        const float t = span.from + span.length * (float(k) + 0.5f) / samples;
        return from + direction * (t * length);
    }
};

Side sideOf(const Quad& quad, int i)
{
    const cv::Point2f from = quad[i];
    const cv::Point2f d = quad[(i + 1) % 4] - from;
    const float length = float(cv::norm(d));
    const cv::Point2f direction = d * (1.0f / std::max(length, 1e-6f));
    return {from, direction, cv::Point2f(-direction.y, direction.x), length};
}

// The share of a side along which an edge runs, only its very ends left out: a side that runs on
// past the print's corner, along a line of the table, loses what it overhangs.
double support(const Gradients& g, const Side& side)
{
    int backed = 0;
    for (int i = 0; i < kSamplesPerSide; ++i)
        backed += edgeNear(g, side.at(kSupportSpan, i, kSamplesPerSide), side.normal).has_value();
    return double(backed) / kSamplesPerSide;
}

double confidenceOf(const Gradients& g, const Quad& quad)
{
    std::array<double, 4> sides{};
    for (int i = 0; i < 4; ++i)
        sides[i] = support(g, sideOf(quad, i));
    const double weakest = *std::min_element(sides.begin(), sides.end());
    const double mean = std::accumulate(sides.begin(), sides.end(), 0.0) / 4.0;
    return 0.5 * (weakest + mean);
}

// The four hull points furthest out along the diagonals: a quad for an outline with rounded or
// clipped corners, where a polygon approximation gives more than four.
Quad diagonalExtremes(const std::vector<cv::Point>& hull)
{
    const auto extreme = [&hull](auto key) {
        return cv::Point2f(*std::max_element(hull.begin(), hull.end(),
                                             [&key](const cv::Point& a, const cv::Point& b) { return key(a) < key(b); }));
    };
    return ordered({extreme([](const cv::Point& p) { return -p.x - p.y; }), extreme([](const cv::Point& p) { return p.x - p.y; }),
                    extreme([](const cv::Point& p) { return p.x + p.y; }), extreme([](const cv::Point& p) { return p.y - p.x; })});
}

void addQuadsOf(const std::vector<cv::Point>& contour, double frameArea, std::vector<Quad>& quads)
{
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    if (cv::contourArea(hull) < kSmallestAreaShare * frameArea)
        return;
    const double perimeter = cv::arcLength(hull, true);
    for (const double share : kOutlineTolerances) {
        std::vector<cv::Point> polygon;
        cv::approxPolyDP(hull, polygon, share * perimeter, true);
        if (polygon.size() == 4) {
            quads.push_back(ordered({cv::Point2f(polygon[0]), cv::Point2f(polygon[1]), cv::Point2f(polygon[2]),
                                     cv::Point2f(polygon[3])}));
            break;
        }
    }
    quads.push_back(diagonalExtremes(hull));
}

// Whether what lies just outside the quad's sides is one surface, of one hue all round: a table
// around a print, and not the rest of a picture around a shape in it. Brightness is left out, as
// a table is lit unevenly; sides that run along the frame's edge say nothing.
bool onOneSurface(const cv::Mat& smoothColour, const Quad& quad)
{
    std::vector<cv::Point2f> hues;
    for (int i = 0; i < 4; ++i) {
        const Side side = sideOf(quad, i);
        cv::Vec3d sum;
        int seen = 0;
        for (int k = 0; k < kSamplesPerSide; ++k) {
            for (const float depth : {kOutsideNear, kOutsideFar}) {
                const cv::Point2f p = side.at(kSurroundSpan, k, kSamplesPerSide) - side.normal * depth;
                const int x = cvRound(p.x);
                const int y = cvRound(p.y);
                if (x < 0 || y < 0 || x >= smoothColour.cols || y >= smoothColour.rows)
                    continue;
                sum += cv::Vec3d(smoothColour.at<cv::Vec3b>(y, x));
                ++seen;
            }
        }
        const std::optional<cv::Point2d> hue = MatchingGeometry::chromaticity(sum);
        if (seen >= kSamplesPerSide / 2 && hue)
            hues.emplace_back(*hue);
    }
    for (std::size_t a = 0; a < hues.size(); ++a)
        for (std::size_t b = a + 1; b < hues.size(); ++b)
            if (cv::norm(hues[a] - hues[b]) > kSameHue)
                return false;
    return true;
}

// Outlines of bright regions (paper against a table), of edges, and quads of long lines.
std::vector<Quad> proposals(const cv::Mat& smooth, const cv::Mat& smoothColour)
{
    const double frameArea = double(smooth.cols) * smooth.rows;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<std::vector<cv::Point>> found;
    std::vector<Quad> quads;

    cv::Mat bright;
    cv::threshold(smooth, bright, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::morphologyEx(bright, bright, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
    cv::findContours(bright, found, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    contours.insert(contours.end(), found.begin(), found.end());

    // Line quads from strong edges, and again from faint ones: a print's side may be soft where
    // the table's streaks are sharp.
    cv::Mat edges;
    cv::Canny(smoothColour, edges, kStrongEdge.first, kStrongEdge.second);
    cv::Mat faintEdges;
    cv::Canny(smoothColour, faintEdges, kFaintEdge.first, kFaintEdge.second);
    for (const cv::Mat& lineEdges : {edges, faintEdges})
        for (const auto& corners : LineQuadProposals::of(lineEdges, smoothColour)) {
            const Quad quad = ordered(corners);
            if (onOneSurface(smoothColour, quad))
                quads.push_back(quad);
        }
    cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    cv::findContours(edges, found, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    contours.insert(contours.end(), found.begin(), found.end());

    for (const auto& contour : contours)
        addQuadsOf(contour, frameArea, quads);
    return quads;
}

// The corners where neighbouring sides' lines cross (fitted lines: direction, then a point); none
// when two of them are parallel.
std::optional<Quad> cornersOf(const std::array<cv::Vec4f, 4>& lines)
{
    Quad corners;
    for (int i = 0; i < 4; ++i) {
        const cv::Vec4f& a = lines[(i + 3) % 4];
        const cv::Vec4f& b = lines[i];
        const auto corner = MatchingGeometry::crossing({a[2], a[3]}, {a[0], a[1]}, {b[2], b[3]}, {b[0], b[1]});
        if (!corner)
            return std::nullopt;
        corners[i] = *corner;
    }
    return corners;
}

// Each side moved onto a line fitted through the edge points along it; corners where they cross.
Quad refined(const Gradients& g, const Quad& quad)
{
    std::array<cv::Vec4f, 4> lines;
    for (int i = 0; i < 4; ++i) {
        const Side side = sideOf(quad, i);
        std::vector<cv::Point2f> points;
        for (int k = 0; k < 2 * kSamplesPerSide; ++k)
            if (const auto edge = edgeNear(g, side.at(kFitSpan, k, 2 * kSamplesPerSide), side.normal))
                points.push_back(*edge);
        if (points.size() < kFewestFitPoints)
            lines[i] = cv::Vec4f(side.direction.x, side.direction.y, side.from.x, side.from.y);
        else
            cv::fitLine(points, lines[i], cv::DIST_HUBER, 0, 0.01, 0.01);
    }
    const std::optional<Quad> corners = cornersOf(lines);
    if (!corners)
        return quad;
    const double diagonal = cv::norm(quad[2] - quad[0]);
    for (int i = 0; i < 4; ++i)
        if (cv::norm((*corners)[i] - quad[i]) > kFurthestRefinement * diagonal)
            return quad;
    return *corners;
}

// The quad refined onto its edges, unless the fit, pulled along a texture, folds it.
Quad settled(const Gradients& g, const Quad& quad, cv::Size frame)
{
    const Quad corners = refined(g, quad);
    return plausible(corners, frame) ? corners : quad;
}

// The first edge met walking inwards from each side across bright paper: the picture's outline
// inside a white border. Nothing when the band is not bright or the edge not found all round.
std::optional<Quad> pictureInside(const Gradients& g, const cv::Mat& smooth, const Quad& paper)
{
    std::array<cv::Vec4f, 4> lines;
    for (int i = 0; i < 4; ++i) {
        const Side side = sideOf(paper, i);
        const int deepest = int(kDeepestBorder * side.length);
        std::vector<cv::Point2f> points;
        for (int k = 0; k < kSamplesPerSide; ++k) {
            const cv::Point2f start = side.at(kBorderSpan, k, kSamplesPerSide);
            // Clear of the paper's own edge, then across the border while it stays bright.
            for (int depth = kPaperEdgeWidth; depth < deepest; ++depth) {
                const cv::Point2f p = start + side.normal * float(depth);
                const int x = cvRound(p.x);
                const int y = cvRound(p.y);
                if (x < 1 || y < 1 || x >= smooth.cols - 1 || y >= smooth.rows - 1)
                    break;
                const float gx = g.dx.at<float>(y, x);
                const float gy = g.dy.at<float>(y, x);
                const float magnitude = std::sqrt(gx * gx + gy * gy);
                // Darker inwards: from the white border into the picture.
                if (magnitude > kEdgeStrength && gx * side.normal.x + gy * side.normal.y < -kAcross * magnitude) {
                    points.push_back(p);
                    break;
                }
                if (smooth.at<uchar>(y, x) < kBorderBrightness)
                    break;
            }
        }
        if (points.size() < kSamplesPerSide / 2)
            return std::nullopt;
        cv::fitLine(points, lines[i], cv::DIST_HUBER, 0, 0.01, 0.01);
    }
    return cornersOf(lines);
}

} // namespace

std::optional<PrintQuadFinder::Found> PrintQuadFinder::find(const cv::Mat& colour)
{
    cv::Mat smoothColour;
    cv::GaussianBlur(colour, smoothColour, {5, 5}, 0);
    cv::Mat smooth;
    cv::cvtColor(smoothColour, smooth, cv::COLOR_BGR2GRAY);
    const Gradients g = strongestGradients(smoothColour);

    std::vector<Scored> scored;
    for (const Quad& quad : proposals(smooth, smoothColour)) {
        if (!plausible(quad, colour.size()))
            continue;
        const std::vector<cv::Point2f> polygon(quad.begin(), quad.end());
        scored.push_back({quad, confidenceOf(g, quad), cv::contourArea(polygon)});
    }
    if (scored.empty())
        return std::nullopt;
    const auto better = [](const Scored& a, const Scored& b) {
        return a.confidence != b.confidence ? a.confidence < b.confidence : a.area < b.area;
    };
    Scored best = *std::max_element(scored.begin(), scored.end(), better);

    // The picture inside a white border, rather than the paper around it. A quad of lines may lie
    // a few pixels outside the paper, where the walk inwards meets the table: then it walks again
    // from the paper's edge.
    std::optional<Quad> picture = pictureInside(g, smooth, best.quad);
    if (!picture)
        picture = pictureInside(g, smooth, settled(g, best.quad, colour.size()));
    if (picture) {
        const std::vector<cv::Point2f> polygon(picture->begin(), picture->end());
        const double share = plausible(*picture, colour.size()) ? cv::contourArea(polygon) / best.area : 0.0;
        const double confidence = confidenceOf(g, *picture);
        if (share > kSmallestPictureShare && share < kLargestPictureShare
            && confidence >= best.confidence - kPictureConfidenceSlack)
            best = Scored{*picture, confidence, share * best.area};
    }

    const Quad corners = settled(g, best.quad, colour.size());
    CropQuad quad;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = QPointF(std::clamp(MatchingGeometry::toFraction(corners[i].x, colour.cols), 0.0, 1.0),
                                  std::clamp(MatchingGeometry::toFraction(corners[i].y, colour.rows), 0.0, 1.0));
    return Found{quad, best.confidence};
}

} // namespace kavren
