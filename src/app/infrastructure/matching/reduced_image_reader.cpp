#include "infrastructure/matching/reduced_image_reader.h"

#include "core/utils/app_paths.h"
#include "core/utils/file_contents.h"
#include "infrastructure/image/verification_copy.h"
#include "infrastructure/image/verification_copy_store.h"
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

cv::Mat ReducedImageReader::original(const QString& path, int side)
{
    const VerificationCopyStore copies(AppPaths::verificationCopyFolder());
    if (const std::optional<QImage> copy = copies.read(path))
        return CvImage::grey(*copy, side);
    QImage copy;
    try {
        const std::optional<VerificationCopyStore::Stamp> stamp = VerificationCopyStore::Stamp::of(path);
        copy = VerificationCopy::ofFile(readFileContents(path));
        if (stamp && !copy.isNull())
            copies.write(path, *stamp, copy);
    } catch (...) {
        // Unreadable, or the copy could not be written: verification goes on with what was read.
    }
    return copy.isNull() ? cv::Mat() : CvImage::grey(copy, side);
}

} // namespace kavren
