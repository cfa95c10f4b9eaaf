#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace kavren {

// JPEG decoding through libjpeg-turbo's TurboJPEG interface, for the colour layouts whose pixels it
// gives exactly as Qt's JPEG reader does over the same library (accurate integer DCT, smooth
// chroma upsampling): grey, YCbCr and RGB. It decodes straight into Qt's 32-bit layout instead of
// 24-bit lines widened one by one, and can decode at a DCT scale. Safe on any thread.
class TurboJpegDecoder {
public:
    struct Header {
        QSize size;
        bool grey = false;
    };

    // The picture's size and kind, or nothing for data to leave to Qt's reader (CMYK, YCCK,
    // anything the header does not tell).
    static std::optional<Header> header(const QByteArray& jpeg);

    // Decodes the whole picture into target, which has the header's size and is Format_Grayscale8
    // for a grey picture, Format_RGB32 otherwise. False when the data does not decode; data the
    // library only warns about decodes, as it does in Qt's reader.
    static bool decodeInto(const QByteArray& jpeg, QImage& target);

    // Grey at the smallest DCT scale (1/2 to 1/8) that keeps the longer side at least longSide;
    // only the luminance is decoded. Null when the data does not decode.
    static QImage decodeGreyReduced(const QByteArray& jpeg, int longSide);
};

} // namespace kavren
