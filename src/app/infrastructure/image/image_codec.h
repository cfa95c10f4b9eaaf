#pragma once

#include "infrastructure/image/decoded_image.h"

#include <QByteArray>

#include <optional>

namespace kavren {

// Decoding and encoding of the image files the library holds, over Qt's image readers.
class ImageCodec {
public:
    // Room for a 256-megapixel picture at four bytes a pixel (Qt's default stops at 128 MB).
    static constexpr int allocationLimitMb = 1024;

    // Decodes JPEG, PNG, WebP, TIFF or BMP data, recognised from its bytes. A JPEG comes out turned
    // upright by its EXIF orientation; other formats keep theirs unapplied. Nothing when the data
    // is of another kind, cut short or undecodable.
    static std::optional<DecodedImage> decode(const QByteArray& bytes);

    // JPEG data at quality 0-100; throws GeneralException when the encoder fails.
    static QByteArray encodeJpeg(const QImage& image, int quality);
};

} // namespace kavren
