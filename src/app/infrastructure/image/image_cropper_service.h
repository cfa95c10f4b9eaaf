#pragma once

#include "domain/entities/crop_rect.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kavren {

// The two image jobs of the search: proposing where the print lies in a captured frame, and
// cutting the chosen part out as the JPEG query image. Holds no state; the decoding and pixel
// work runs on a worker thread.
class ImageCropperService {
public:
    // Never fails: an undecodable file gives decodeFailureCropRect, any other failure
    // defaultCropInset with a warning.
    QCoro::Task<CropRect> detectPhotoBoundary(QString imagePath);

    // Turns the image clockwise by rotation degrees (quarter turns only), cuts cropRect (in the
    // turned image's coordinates) and writes it to outputPath, creating its folder. Yields
    // outputPath; fails with FileNotFoundException for a missing image.
    QCoro::Task<QString> cropImage(QString imagePath, CropRect cropRect, QString outputPath, int rotation);
};

} // namespace kavren
