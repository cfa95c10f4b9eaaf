#pragma once

#include "infrastructure/image/decoded_image.h"
#include "infrastructure/image/image_too_large_error.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kavren {

// Decoding and encoding of the image files the library holds: JPEG through libjpeg-turbo where it
// gives exactly the pixels of Qt's reader, everything else over Qt's image readers.
class ImageCodec {
public:
    // Room for a 256-megapixel picture at four bytes a pixel (Qt's default stops at 128 MB).
    static constexpr int allocationLimitMb = 1024;

    // Decodes JPEG, PNG, WebP, TIFF or BMP data, recognised from its bytes. A JPEG comes out turned
    // upright by its EXIF orientation; other formats keep theirs unapplied. Nothing when the data
    // is of another kind, cut short or undecodable. Throws ImageTooLargeError, before any pixel
    // is allocated, when the header declares more pixel data than allocationLimitMb.
    static std::optional<DecodedImage> decode(const QByteArray& bytes);

    // The decoded image, or Failure(message) when the data yields none; for an image refused as
    // too large the message goes on with the reason in brackets.
    template <typename Failure>
    static DecodedImage decodeOr(const QByteArray& bytes, const QString& message);

    // The memory a decode of the file at path holds at its height, worked out from the header
    // alone: the file's bytes, the decoder's working memory and the decoded pixels (twice over for
    // a JPEG that is turned upright). Only the file's size when the header tells nothing.
    static qint64 decodingBytes(const QString& path);

    // JPEG data at quality 0-100; throws GeneralException when the encoder fails.
    static QByteArray encodeJpeg(const QImage& image, int quality);
};

template <typename Failure>
DecodedImage ImageCodec::decodeOr(const QByteArray& bytes, const QString& message)
{
    std::optional<DecodedImage> decoded;
    try {
        decoded = decode(bytes);
    } catch (const ImageTooLargeError& tooLarge) {
        throw Failure(QStringLiteral("%1 (%2)").arg(message, tooLarge.toString()));
    }
    if (!decoded)
        throw Failure(message);
    return std::move(*decoded);
}

} // namespace kavren
