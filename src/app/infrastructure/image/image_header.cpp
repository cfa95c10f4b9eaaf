#include "infrastructure/image/image_header.h"

#include "infrastructure/image/jpeg_segments.h"

#include <QtEndian>

#include <algorithm>
#include <limits>
#include <optional>

namespace kavren {

namespace {

const uchar* bytesOf(const QByteArray& bytes) { return reinterpret_cast<const uchar*>(bytes.constData()); }

// libjpeg pads a cut-off scan with grey and reports success, so a JPEG must show its end marker
// after the first scan begins. Markers inside the scan data are byte-stuffed, so any FF D9 after
// the start of scan is a real end. A whole file ends with one: looked for from the end, it is
// found at once instead of after a walk through megabytes of scan data.
bool jpegLooksComplete(const QByteArray& bytes)
{
    const qsizetype scan = JpegSegments::walk(bytes, [](uchar, qsizetype, qsizetype) {});
    return scan >= 0 && bytes.lastIndexOf(QByteArrayView("\xFF\xD9", 2)) >= scan;
}

// The first frame header's size, and when the picture comes in several scans (progressive, or
// sequential with its components in separate scans) the coefficient blocks libjpeg keeps for
// all of them: 64 two-byte values a block, each component's blocks rounded up to whole units of
// its sampling factors. DHT (C4), JPG (C8) and DAC (CC) share the frame markers' range.
ImageHeader::Declared jpegDeclared(const QByteArray& bytes)
{
    const uchar* data = bytesOf(bytes);
    ImageHeader::Declared declared;
    qsizetype frame = -1;
    int frameComponents = 0;
    int firstScanComponents = 0;
    bool progressive = false;
    JpegSegments::walk(bytes, [&](uchar marker, qsizetype payload, qsizetype length) {
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame && frame < 0 && length >= 6 && payload + 6 <= bytes.size()) {
            frame = payload;
            declared.size = QSize(qFromBigEndian<quint16>(data + payload + 3),
                                  qFromBigEndian<quint16>(data + payload + 1));
            frameComponents = std::min<int>(data[payload + 5], int((std::min(length, bytes.size() - payload) - 6) / 3));
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        } else if (marker == 0xDA && frame >= 0 && payload < bytes.size()) {
            firstScanComponents = data[payload];
        }
    });
    if (frame < 0 || frameComponents == 0 || (!progressive && firstScanComponents >= frameComponents))
        return declared;
    int largestH = 1;
    int largestV = 1;
    for (int i = 0; i < frameComponents; ++i) {
        largestH = std::max(largestH, data[frame + 7 + 3 * i] >> 4);
        largestV = std::max(largestV, data[frame + 7 + 3 * i] & 0x0F);
    }
    const auto units = [](qint64 samples, int factor) { return (samples + 8 * factor - 1) / (8 * factor) * factor; };
    for (int i = 0; i < frameComponents; ++i) {
        const int h = std::max(1, data[frame + 7 + 3 * i] >> 4);
        const int v = std::max(1, data[frame + 7 + 3 * i] & 0x0F);
        const qint64 columns = (qint64(declared.size.width()) * h + largestH - 1) / largestH;
        const qint64 rows = (qint64(declared.size.height()) * v + largestV - 1) / largestV;
        declared.workingBytes += units(columns, h) * units(rows, v) * 64 * 2;
    }
    return declared;
}

struct BitmapHeader {
    qint64 pixelOffset = 0;
    qint64 width = 0;
    qint64 height = 0; // rows, whichever way they are stored
    qint64 bitsPerPixel = 0;
    quint32 compression = 0;
};

std::optional<BitmapHeader> bitmapHeader(const QByteArray& bytes)
{
    const uchar* data = bytesOf(bytes);
    if (bytes.size() < 26)
        return std::nullopt;
    BitmapHeader header;
    header.pixelOffset = qFromLittleEndian<quint32>(data + 10);
    if (qFromLittleEndian<quint32>(data + 14) == 12) {
        header.width = qFromLittleEndian<quint16>(data + 18);
        header.height = qFromLittleEndian<quint16>(data + 20);
        header.bitsPerPixel = qFromLittleEndian<quint16>(data + 24);
        return header;
    }
    if (bytes.size() < 34)
        return std::nullopt;
    header.width = qFromLittleEndian<qint32>(data + 18);
    // A negative height marks rows stored from the top down.
    header.height = qAbs(qint64(qFromLittleEndian<qint32>(data + 22)));
    header.bitsPerPixel = qFromLittleEndian<quint16>(data + 28);
    header.compression = qFromLittleEndian<quint32>(data + 30);
    return header;
}

// An uncompressed bitmap whose data ends before its last row is cut short, like a JPEG without
// its end: refused rather than shown with rows missing.
bool bmpLooksComplete(const QByteArray& bytes)
{
    const std::optional<BitmapHeader> header = bitmapHeader(bytes);
    if (!header)
        return false;
    constexpr quint32 uncompressed = 0, bitFields = 3, alphaBitFields = 6;
    if (header->compression != uncompressed && header->compression != bitFields
        && header->compression != alphaBitFields)
        return true; // run-length data has no fixed size; the reader judges it
    const qint64 rowBytes = (header->width * header->bitsPerPixel + 31) / 32 * 4;
    return header->width > 0 && rowBytes > 0 && header->pixelOffset + rowBytes * header->height <= bytes.size();
}

QSize bmpSize(const QByteArray& bytes)
{
    const std::optional<BitmapHeader> header = bitmapHeader(bytes);
    constexpr qint64 largest = std::numeric_limits<int>::max();
    if (!header || header->width <= 0 || header->width > largest || header->height > largest)
        return {};
    return QSize(int(header->width), int(header->height));
}

// The canvas of an extended WebP file (a still picture's own header cannot exceed 16,384 a
// side); an animation is composed on a canvas of that size while each frame is decoded apart.
ImageHeader::Declared webpDeclared(const QByteArray& bytes)
{
    if (bytes.size() < 30 || bytes.mid(12, 4) != "VP8X")
        return {};
    const auto side = [&bytes](qsizetype at) {
        const uchar* data = bytesOf(bytes) + at;
        return 1 + int(data[0] | data[1] << 8 | data[2] << 16);
    };
    const QSize canvas(side(24), side(27));
    constexpr uchar animated = 0x02;
    const qint64 canvasBytes = qint64(canvas.width()) * canvas.height() * 4;
    return {canvas, bytesOf(bytes)[20] & animated ? canvasBytes : 0};
}

} // namespace

bool ImageHeader::looksComplete(const QByteArray& format, const QByteArray& bytes)
{
    if (format == "jpeg")
        return jpegLooksComplete(bytes);
    if (format == "bmp")
        return bmpLooksComplete(bytes);
    return true;
}

ImageHeader::Declared ImageHeader::declared(const QByteArray& format, const QByteArray& bytes)
{
    if (format == "jpeg")
        return jpegDeclared(bytes);
    if (format == "bmp")
        return {bmpSize(bytes)};
    if (format == "webp")
        return webpDeclared(bytes);
    return {};
}

} // namespace kavren
