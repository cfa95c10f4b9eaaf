#pragma once

#include "domain/services/i_image_cropper_service.h"
#include "infrastructure/image/decoded_still.h"

#include <optional>

namespace kavren {

// The two image jobs of the search: proposing where the print lies in a captured frame, and
// cutting the chosen part out as the JPEG query image. The still a detection decoded is kept for
// the cuts that follow, so a search decodes its still once. The decoding and pixel work runs on
// a worker thread; the calls themselves come from one thread.
class ImageCropperService : public IImageCropperService {
public:
    // Never fails: an undecodable file gives decodeFailureCropRect, any other failure
    // defaultCropInset with a warning. Keeps the decoded still in place of the one kept before.
    QCoro::Task<CropRect> detectPhotoBoundary(QString imagePath) override;

    // Turns the image clockwise by rotation degrees (quarter turns only), cuts cropRect (in the
    // turned image's coordinates) and writes it to outputPath, creating its folder. Yields
    // outputPath; fails with FileNotFoundException for a missing image. Cuts from the kept still
    // when the file is unchanged since its detection, else decodes the file.
    QCoro::Task<QString> cropImage(QString imagePath, CropRect cropRect, QString outputPath, int rotation) override;

    // The still upright, as the cut sees it before any turn: the kept one when the file is
    // unchanged since its detection, else the file decoded now. Fails as cropImage does.
    QCoro::Task<QImage> uprightStill(QString imagePath) override;

    // Writes an image already cut from the still at imagePath (a straightened print) as the JPEG
    // query image, as cropImage writes its cut, and logs it the same way. Yields outputPath.
    QCoro::Task<QString> writeQueryImage(QString imagePath, QImage cut, QString outputPath) override;

    // Lets the kept still go, when the search is done with it.
    void forgetStill() override { kept_.reset(); }
    // The pooled buffers no picture uses.
    void releaseUnusedMemory() override;

private:
    std::optional<DecodedStill> kept_;
};

} // namespace kavren
