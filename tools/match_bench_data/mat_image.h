#pragma once

#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

namespace kavren::benchdata {

// Images are 8-bit RGB cv::Mats inside the generator; Qt reads and writes the files.
cv::Mat matFromImage(const QImage& image);
QImage imageFromMat(const cv::Mat& rgb);

// The photo with its orientation applied, scaled down so that its long side is at most longSide.
// Throws std::runtime_error when the file does not decode.
cv::Mat readPhoto(const QString& path, int longSide);
void writeJpeg(const cv::Mat& rgb, const QString& path, int quality);

} // namespace kavren::benchdata
