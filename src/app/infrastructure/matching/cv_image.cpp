#include "infrastructure/matching/cv_image.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace kavren {

namespace {

cv::Mat wrapped(const QImage& image, int type)
{
    // OpenCV takes a non-const pointer; the matrices made here are only read.
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}

bool isFourByte(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

// Shrunk by area averaging so that its longer side is at most longSide; a copy of its own either way.
cv::Mat shrunk(const cv::Mat& full, const QImage& image, int longSide)
{
    const int longer = std::max(full.cols, full.rows);
    if (longer <= longSide)
        return full.isContinuous() && full.data != image.constBits() ? full : full.clone();
    const double scale = double(longSide) / longer;
    cv::Mat small;
    cv::resize(full, small, cv::Size(std::max(1, int(full.cols * scale + 0.5)), std::max(1, int(full.rows * scale + 0.5))),
               0, 0, cv::INTER_AREA);
    return small;
}

} // namespace

cv::Mat CvImage::bgra(const QImage& image)
{
    if (isFourByte(image))
        return wrapped(image, CV_8UC4);
    return wrapped(image.convertToFormat(QImage::Format_RGB32), CV_8UC4).clone();
}

cv::Mat CvImage::grey(const QImage& image, int longSide)
{
    cv::Mat full;
    if (image.format() == QImage::Format_Grayscale8)
        full = wrapped(image, CV_8UC1);
    else if (isFourByte(image))
        cv::cvtColor(wrapped(image, CV_8UC4), full, cv::COLOR_BGRA2GRAY);
    else
        cv::cvtColor(bgra(image), full, cv::COLOR_BGRA2GRAY);
    return shrunk(full, image, longSide);
}

cv::Mat CvImage::colour(const QImage& image, int longSide)
{
    cv::Mat full;
    cv::cvtColor(bgra(image), full, cv::COLOR_BGRA2BGR);
    return shrunk(full, image, longSide);
}

QImage CvImage::toImage(const cv::Mat& bgra)
{
    QImage image(bgra.cols, bgra.rows, QImage::Format_RGB32);
    for (int y = 0; y < bgra.rows; ++y)
        std::copy_n(bgra.ptr<uchar>(y), size_t(bgra.cols) * 4, image.scanLine(y));
    return image;
}

} // namespace kavren
