#include "table_shot_maker.h"

#include "camera_effects.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace kavren::benchdata {

namespace {

// Wood, laminate or cloth: a base colour with streaks along one direction and fine grain.
cv::Mat tableTop(cv::Size frame, RandomDraws& random)
{
    static const cv::Scalar surfaces[] = {{120, 80, 50}, {172, 132, 92}, {128, 128, 124},
                                          {52, 50, 56},  {42, 82, 62},   {64, 72, 112}};
    const cv::Scalar base = surfaces[random.integer(0, 5)] + cv::Scalar::all(random.uniform(-15, 15));
    cv::Mat table(frame, CV_32FC3, base);
    cv::RNG rng(random.fork());
    // Noise with many rows and few columns, stretched to the frame, runs along x; or the other way.
    const bool alongX = random.chance(0.5);
    cv::Mat streaks(alongX ? std::max(2, frame.height / 6) : std::max(2, frame.height / 120),
                    alongX ? std::max(2, frame.width / 120) : std::max(2, frame.width / 6), CV_32FC1);
    rng.fill(streaks, cv::RNG::NORMAL, 0, random.uniform(6, 22));
    cv::resize(streaks, streaks, frame, 0, 0, cv::INTER_CUBIC);
    cv::Mat streaks3;
    cv::merge(std::vector<cv::Mat>{streaks, streaks, streaks}, streaks3);
    table += streaks3;
    camera_effects::sensorNoise(table, random.uniform(3, 8), random);
    // Something else on the table (a pen, a phone) with edges of its own.
    if (random.chance(0.5)) {
        const cv::RotatedRect thing(cv::Point2f(static_cast<float>(random.uniform(0, frame.width)),
                                                static_cast<float>(random.uniform(0, frame.height))),
                                    cv::Size2f(static_cast<float>(frame.width * random.uniform(0.05, 0.3)),
                                               static_cast<float>(frame.height * random.uniform(0.02, 0.12))),
                                    static_cast<float>(random.uniform(0, 180)));
        cv::Point2f points[4];
        thing.points(points);
        std::vector<cv::Point> polygon(points, points + 4);
        cv::fillConvexPoly(table, polygon, cv::Scalar::all(random.uniform(10, 230)), cv::LINE_AA);
    }
    return table;
}

// The paper's corners as the camera sees them: a unit-long rectangle turned in its plane, tilted
// by up to 20 degrees in a random direction and projected from a short distance, so its far edge
// is shorter than its near edge.
std::array<cv::Point2f, 4> projectedPaper(cv::Size paper, RandomDraws& random)
{
    const double longSide = std::max(paper.width, paper.height);
    const double w = paper.width / longSide / 2;
    const double h = paper.height / longSide / 2;
    const double turn = random.uniform(-10, 10) * CV_PI / 180;
    const double tilt = random.uniform(0, 20) * CV_PI / 180;
    const double direction = random.uniform(0, 2 * CV_PI);
    const cv::Matx33d turnMatrix(std::cos(turn), -std::sin(turn), 0, std::sin(turn), std::cos(turn), 0, 0, 0, 1);
    // Rodrigues' rotation about the in-plane axis (ax, ay, 0) perpendicular to the tilt direction.
    const double ax = -std::sin(direction);
    const double ay = std::cos(direction);
    const double c = std::cos(tilt);
    const double s = std::sin(tilt);
    const cv::Matx33d tiltMatrix(c + ax * ax * (1 - c), ax * ay * (1 - c), ay * s,
                                 ax * ay * (1 - c), c + ay * ay * (1 - c), -ax * s,
                                 -ay * s, ax * s, c);
    const double distance = 1.8;
    std::array<cv::Point2f, 4> corners;
    const cv::Vec3d paperCorners[4] = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = tiltMatrix * (turnMatrix * paperCorners[i]);
        corners[i] = cv::Point2f(static_cast<float>(p[0] / (p[2] + distance)), static_cast<float>(p[1] / (p[2] + distance)));
    }
    return corners;
}

} // namespace

PrintShot TableShotMaker::shoot(const cv::Mat& photo, cv::Size frame, RandomDraws& random)
{
    const double border = random.chance(0.15) ? 0.0 : random.uniform(0.015, 0.05);
    std::array<cv::Point2f, 4> photoOnPaper;
    cv::Mat paper = printOnPaper(photo, border, photoOnPaper);

    // Fit the projected paper into the frame, covering 50-85 % of it, somewhere inside a small margin.
    std::array<cv::Point2f, 4> quad = projectedPaper(paper.size(), random);
    cv::Point2f low = quad[0];
    cv::Point2f high = quad[0];
    for (const cv::Point2f& corner : quad) {
        low = cv::Point2f(std::min(low.x, corner.x), std::min(low.y, corner.y));
        high = cv::Point2f(std::max(high.x, corner.x), std::max(high.y, corner.y));
    }
    const cv::Rect2f box(low, high);
    const double cover = random.uniform(0.5, 0.85);
    const double scale = cover * std::min(frame.width / box.width, frame.height / box.height);
    const double margin = 0.02 * std::min(frame.width, frame.height);
    const double left = random.uniform(margin, frame.width - margin - box.width * scale);
    const double top = random.uniform(margin, frame.height - margin - box.height * scale);
    for (cv::Point2f& corner : quad)
        corner = cv::Point2f(static_cast<float>((corner.x - box.x) * scale + left),
                             static_cast<float>((corner.y - box.y) * scale + top));

    // Shrink the paper to about its size in the frame first: a warp alone would alias.
    const double edge = std::max(cv::norm(quad[1] - quad[0]), cv::norm(quad[2] - quad[1]));
    const double shrink = std::min(1.0, 1.2 * edge / std::max(paper.cols, paper.rows));
    cv::resize(paper, paper, cv::Size(), shrink, shrink, cv::INTER_AREA);
    for (cv::Point2f& corner : photoOnPaper)
        corner *= static_cast<float>(shrink);
    const std::array<cv::Point2f, 4> paperRect{cv::Point2f(0, 0), cv::Point2f(static_cast<float>(paper.cols), 0),
                                               cv::Point2f(static_cast<float>(paper.cols), static_cast<float>(paper.rows)),
                                               cv::Point2f(0, static_cast<float>(paper.rows))};
    const cv::Matx33d homography = cv::getPerspectiveTransform(paperRect.data(), quad.data());

    cv::Mat image = tableTop(frame, random);
    layPrint(paper, homography, image, random.uniform(0.2, 0.5));

    PrintShot shot;
    shot.corners = mapped(photoOnPaper, homography);
    shot.paperCorners = quad;
    camera_effects::unevenLight(image, random.uniform(0.1, 0.4), random);
    if (random.chance(0.6)) {
        // Somewhere on the photo: a random blend of its corners.
        const double a = random.uniform(0.2, 0.8);
        const double b = random.uniform(0.2, 0.8);
        const cv::Point2f centre = (shot.corners[0] * (1 - a) + shot.corners[1] * a) * (1 - b) +
                                   (shot.corners[3] * (1 - a) + shot.corners[2] * a) * b;
        camera_effects::glare(image, centre, random.uniform(0.04, 0.1) * std::min(frame.width, frame.height),
                              random.uniform(0.3, 0.8));
    }
    camera_effects::colourCast(image, random.uniform(0.88, 1.12), random.uniform(0.88, 1.12));
    camera_effects::defocus(image, random.uniform(0.0, 1.6) * std::min(frame.width, frame.height) / 1200.0);
    camera_effects::sensorNoise(image, random.uniform(2, 7), random);
    image.convertTo(shot.image, CV_8UC3);
    shot.jpegQuality = random.integer(70, 90);
    return shot;
}

} // namespace kavren::benchdata
