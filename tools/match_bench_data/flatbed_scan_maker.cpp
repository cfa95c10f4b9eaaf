/*
 * Turns a photo into a simulated scan: it puts the photo on paper, shrinks it to scan size, lays
 * it slightly turned on a near-white canvas and then applies tone, colour, blur and noise. One
 * homography places both the pixels and the reported corners, so the two agree. The effects come
 * after the geometry because they leave positions alone, and noise comes last so that neither blur
 * nor tone curve changes it.
 */
#include "flatbed_scan_maker.h"

#include "camera_effects.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace kavren::benchdata {

PrintShot FlatbedScanMaker::scan(const cv::Mat& photo, int longSide, RandomDraws& random)
{
    // Most prints that come in for a scan have no border; some have a thin one.
    const double border = random.chance(0.3) ? random.uniform(0.01, 0.03) : 0.0;
    std::array<cv::Point2f, 4> photoOnPaper;
    cv::Mat paper = printOnPaper(photo, border, photoOnPaper);
    // Only ever shrinks: a paper 4000 pixels long with longSide 2000 gives 0.5, while a smaller
    // one keeps its size. The border counts towards the long side.
    const double shrink = std::min(1.0, static_cast<double>(longSide) / std::max(paper.cols, paper.rows));
    cv::resize(paper, paper, cv::Size(), shrink, shrink, cv::INTER_AREA);
    for (cv::Point2f& corner : photoOnPaper)
        corner *= static_cast<float>(shrink);
    // Read after the resize, which rounds to whole pixels.
    const auto width = static_cast<float>(paper.cols);
    const auto height = static_cast<float>(paper.rows);
    const std::array<cv::Point2f, 4> paperRect{cv::Point2f(0, 0), cv::Point2f(width, 0), cv::Point2f(width, height),
                                               cv::Point2f(0, height)};

    // Turned about its centre, then moved so that its bounding box starts after the left and top margins.
    const double angle = random.uniform(-2, 2);
    const cv::Matx23d r = cv::getRotationMatrix2D(cv::Point2f(width / 2, height / 2), angle, 1.0);
    // The 2x3 rotation gets a third row so that it can be multiplied with the translation below.
    const cv::Matx33d turn(r(0, 0), r(0, 1), r(0, 2), r(1, 0), r(1, 1), r(1, 2), 0, 0, 1);
    const std::array<cv::Point2f, 4> turned = mapped(paperRect, turn);
    float left = turned[0].x, top = turned[0].y, right = turned[0].x, bottom = turned[0].y;
    for (const cv::Point2f& corner : turned) {
        left = std::min(left, corner.x);
        top = std::min(top, corner.y);
        right = std::max(right, corner.x);
        bottom = std::max(bottom, corner.y);
    }
    const double marginLeft = random.uniform(0, 0.03) * width;
    const double marginTop = random.uniform(0, 0.03) * height;
    const double marginRight = random.uniform(0, 0.03) * width;
    const double marginBottom = random.uniform(0, 0.03) * height;
    // The right-hand matrix acts first, so the paper is turned and then moved. For a 2000 x 1500
    // paper at 2 degrees the box is about 2051 wide and left is about -25.6, so the shift is
    // marginLeft + 25.6.
    const cv::Matx33d homography = cv::Matx33d(1, 0, marginLeft - left, 0, 1, marginTop - top, 0, 0, 1) * turn;
    // Rounded up so that the fraction of a pixel at the right and bottom is kept.
    const cv::Size canvas(static_cast<int>(std::ceil(right - left + marginLeft + marginRight)),
                          static_cast<int>(std::ceil(bottom - top + marginTop + marginBottom)));

    cv::Mat image(canvas, CV_32FC3, cv::Scalar::all(random.uniform(245, 253)));
    layPrint(paper, homography, image, 0.0);
    PrintShot shot;
    shot.corners = mapped(photoOnPaper, homography);
    shot.paperCorners = mapped(paperRect, homography);
    camera_effects::exposure(image, random.uniform(0.0, 0.25), random.uniform(1.0, 1.15));
    camera_effects::colourCast(image, random.uniform(0.97, 1.03), random.uniform(0.97, 1.03));
    camera_effects::defocus(image, random.uniform(0.3, 0.8));
    camera_effects::sensorNoise(image, random.uniform(1, 2.5), random);
    image.convertTo(shot.image, CV_8UC3);
    // The quality is only recorded here; the image itself is returned uncompressed.
    shot.jpegQuality = random.integer(85, 95);
    return shot;
}

} // namespace kavren::benchdata
