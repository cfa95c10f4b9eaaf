#pragma once

#include "domain/entities/crop_rect.h"

#include <QImage>

namespace kavren {

// Proposes where a print held in front of the camera lies in the frame: the rows and columns
// near the border that carry the most edge energy are taken as the print's sides.
class PhotoBoundaryDetector {
public:
    // The image must not be null.
    static CropRect detect(const QImage& image);
};

} // namespace kavren
