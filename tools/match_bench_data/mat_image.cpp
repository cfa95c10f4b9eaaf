/*
 * Carries pixels between Qt images and OpenCV matrices, always as 8-bit RGB, and reads and writes
 * photo files on top of that. Both conversions return deep copies, so results do not depend on the
 * lifetime of their input.
 */
#include "mat_image.h"

#include <QImageReader>
#include <QImageWriter>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <stdexcept>

namespace kavren::benchdata {

cv::Mat matFromImage(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // The Mat merely wraps memory owned by the local rgb, hence the clone. The stride is passed
    // because QImage pads rows to 4 bytes: 101 pixels take 303 bytes but occupy 304.
    return cv::Mat(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                   static_cast<size_t>(rgb.bytesPerLine()))
        .clone();
}

QImage imageFromMat(const cv::Mat& rgb)
{
    return QImage(rgb.data, rgb.cols, rgb.rows, static_cast<qsizetype>(rgb.step), QImage::Format_RGB888).copy();
}

cv::Mat readPhoto(const QString& path, int longSide)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The limit is in megabytes and applies to the whole process, not just this reader.
    QImageReader::setAllocationLimit(1024);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + reader.errorString().toStdString());
    cv::Mat photo = matFromImage(image);
    // Measured after the orientation is applied; a photo already small enough is returned at its
    // own size.
    const double scale = static_cast<double>(longSide) / std::max(photo.cols, photo.rows);
    if (scale < 1.0)
        cv::resize(photo, photo, cv::Size(), scale, scale, cv::INTER_AREA);
    return photo;
}

void writeJpeg(const cv::Mat& rgb, const QString& path, int quality)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(imageFromMat(rgb)))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + writer.errorString().toStdString());
}

} // namespace kavren::benchdata
