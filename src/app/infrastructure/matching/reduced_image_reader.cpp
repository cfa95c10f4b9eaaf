#include "infrastructure/matching/reduced_image_reader.h"

#include "infrastructure/matching/cv_image.h"

#include <QImageReader>

#include <algorithm>

namespace kavren {

cv::Mat ReducedImageReader::grey(const QString& path, int side)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        int denominator = 1;
        while (denominator < 8 && std::max(stored.width(), stored.height()) / (denominator * 2) >= side)
            denominator *= 2;
        // Exactly libjpeg's scaled size (rounded up), so Qt does not resample it again.
        if (denominator > 1)
            reader.setScaledSize(QSize((stored.width() + denominator - 1) / denominator,
                                       (stored.height() + denominator - 1) / denominator));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return CvImage::grey(image, side);
}

} // namespace kavren
