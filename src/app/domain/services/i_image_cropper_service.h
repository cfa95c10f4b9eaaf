#pragma once

#include "domain/entities/crop_rect.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

namespace kavren {

// The two image jobs of the search: proposing where the print lies in a captured frame, and
// cutting the chosen part out as the JPEG query image.
class IImageCropperService {
public:
    virtual ~IImageCropperService() = default;

    // Never fails: an undecodable file gives decodeFailureCropRect, any other failure
    // defaultCropInset with a warning. Keeps the decoded still for the cuts that follow.
    virtual QCoro::Task<CropRect> detectPhotoBoundary(QString imagePath) = 0;

    // Turns the image clockwise by rotation degrees (quarter turns only), cuts cropRect (in the
    // turned image's coordinates) and writes it to outputPath, creating its folder. Yields
    // outputPath; fails with FileNotFoundException for a missing image.
    virtual QCoro::Task<QString> cropImage(QString imagePath, CropRect cropRect, QString outputPath, int rotation) = 0;

    // The still upright, as the cut sees it before any turn. Fails as cropImage does.
    virtual QCoro::Task<QImage> uprightStill(QString imagePath) = 0;

    // Writes an image already cut from the still at imagePath (a straightened print) as the JPEG
    // query image, as cropImage writes its cut. Yields outputPath.
    virtual QCoro::Task<QString> writeQueryImage(QString imagePath, QImage cut, QString outputPath) = 0;

    // Lets the kept still go, when the search is done with it.
    virtual void forgetStill() = 0;
    // Gives back the pixel memory a burst of image work left unused.
    virtual void releaseUnusedMemory() = 0;
};

} // namespace kavren
