#pragma once

#include <QImage>

#include <opencv2/core.hpp>

namespace kavren {

// The one crossing between Qt's images and OpenCV's matrices. 32-bit Qt pixels are wrapped, not
// copied: in memory they are blue, green, red, alpha, which is OpenCV's BGRA.
class CvImage {
public:
    // Grey, shrunk by area averaging so that its longer side is at most longSide (never enlarged).
    static cv::Mat grey(const QImage& image, int longSide);
    // Blue, green, red, shrunk the same way.
    static cv::Mat colour(const QImage& image, int longSide);
    // The image as BGRA over its own memory where its format allows; the QImage must outlive it.
    static cv::Mat bgra(const QImage& image);
    // A BGRA matrix copied into an RGB32 image.
    static QImage toImage(const cv::Mat& bgra);
};

} // namespace kavren
