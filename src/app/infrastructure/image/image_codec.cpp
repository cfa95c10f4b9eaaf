#include "infrastructure/image/image_codec.h"

#include "core/errors/exceptions.h"
#include "infrastructure/image/image_notes.h"
#include "infrastructure/image/image_resizer.h"
#include "infrastructure/image/pixel_buffer_pool.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

namespace kavren {

namespace {

// The decoder to use, chosen from the leading bytes only; the file name plays no part.
QByteArray sniffFormat(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "webp";
    if (bytes.startsWith(QByteArrayView("II*\0", 4)) || bytes.startsWith(QByteArrayView("MM\0*", 4)))
        return "tiff";
    if (bytes.startsWith("BM"))
        return "bmp";
    return {};
}

// libjpeg pads a cut-off scan with grey and reports success, so a JPEG must show its end marker
// after the first scan begins. Markers inside the scan data are byte-stuffed, so the first
// FF D9 after the start of scan is the real end.
bool jpegLooksComplete(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype pos = 2;
    while (pos + 4 <= size) {
        const uchar marker = data[pos + 1];
        if (data[pos] != 0xFF || marker == 0xFF || marker == 0x00) { // stray or fill bytes, skipped as libjpeg does
            ++pos;
            continue;
        }
        if (marker == 0xD9)
            return false; // end of image before any scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        const qsizetype length = qFromBigEndian<quint16>(data + pos + 2);
        if (length < 2)
            return false;
        pos += 2 + length;
        if (marker == 0xDA)
            return pos <= size && bytes.indexOf(QByteArrayView("\xFF\xD9", 2), pos) >= 0;
    }
    return false;
}

// An uncompressed bitmap whose data ends before its last row is cut short, like a JPEG without
// its end: refused rather than shown with rows missing.
bool bmpLooksComplete(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 26)
        return false;
    const qint64 pixelOffset = qFromLittleEndian<quint32>(data + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(data + 14);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bitsPerPixel = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = qFromLittleEndian<quint16>(data + 18);
        height = qFromLittleEndian<quint16>(data + 20);
        bitsPerPixel = qFromLittleEndian<quint16>(data + 24);
    } else {
        if (bytes.size() < 34)
            return false;
        width = qFromLittleEndian<qint32>(data + 18);
        height = qAbs(qint64(qFromLittleEndian<qint32>(data + 22)));
        bitsPerPixel = qFromLittleEndian<quint16>(data + 28);
        compression = qFromLittleEndian<quint32>(data + 30);
    }
    constexpr quint32 uncompressed = 0, bitFields = 3, alphaBitFields = 6;
    if (compression != uncompressed && compression != bitFields && compression != alphaBitFields)
        return true; // run-length data has no fixed size; the reader judges it
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return width > 0 && rowBytes > 0 && pixelOffset + rowBytes * height <= bytes.size();
}

bool looksComplete(const QByteArray& format, const QByteArray& bytes)
{
    if (format == "jpeg")
        return jpegLooksComplete(bytes);
    if (format == "bmp")
        return bmpLooksComplete(bytes);
    return true; // the other decoders fail on data that ends early
}

// Qt's transformation flags for the EXIF orientations 1 to 8, in that order.
int exifOrientationOf(QImageIOHandler::Transformations transformation)
{
    static constexpr QImageIOHandler::Transformation byExif[] = {
        QImageIOHandler::TransformationNone,        QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,   QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90, QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90, QImageIOHandler::TransformationRotate270,
    };
    for (int i = 0; i < 8; ++i)
        if (transformation == byExif[i])
            return i + 1;
    return 1;
}

// The few pixel layouts the resize and the tensor read: 32-bit (with or without straight alpha),
// 8-bit grey and 8-bit palette. Deeper images are brought to 8 bits per channel.
QImage normalisedPixels(QImage image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8:
        return image;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Indexed8);
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
    }
}

// What the reader decodes into: an image of the picture's size and format, which a reader fills
// in place, over pooled memory when the picture is large. Null when the header gives no size or
// asks for more than the allocation limit; the reader then judges the data itself.
QImage decodeTarget(QImageReader& reader)
{
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    const qint64 bytes = qint64(size.width()) * size.height() * QImage::toPixelFormat(format).bitsPerPixel() / 8;
    if (bytes > qint64(ImageCodec::allocationLimitMb) * 1024 * 1024)
        return {};
    return PixelBufferPool::image(size, format);
}

// A JPEG comes out upright, exactly as Qt's reader turns it, and with the notes Qt's turn keeps:
// the texts and the density always, the colour space only when the picture does not turn
// sideways. Nothing when the turn cannot be allocated.
std::optional<DecodedImage> turnedUpright(QImage stored, int orientation)
{
    if (orientation == 1)
        return DecodedImage{std::move(stored), 1};
    const DecodedImage turning{stored, orientation};
    QImage upright;
    try {
        upright = ImageResizer::upright(turning);
    } catch (const GeneralException&) {
        return std::nullopt;
    }
    copyTurnNotes(stored, upright);
    if (!turning.isSideways())
        upright.setColorSpace(stored.colorSpace());
    return DecodedImage{std::move(upright), 1};
}

void raiseAllocationLimit()
{
    static const bool done = [] {
        QImageReader::setAllocationLimit(ImageCodec::allocationLimitMb);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

std::optional<DecodedImage> ImageCodec::decode(const QByteArray& bytes)
{
    const QByteArray format = sniffFormat(bytes);
    if (format.isEmpty() || !looksComplete(format, bytes))
        return std::nullopt;
    raiseAllocationLimit();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // A JPEG is turned upright below, into pooled memory rather than Qt's fresh full-size copy.
    reader.setAutoTransform(false);
    QImage image = decodeTarget(reader);
    if (format == "bmp") {
        // Qt's bitmap reader stops where run-length data ends and leaves the rest of the picture
        // unset: cleared first, the same file gives the same pixels every time.
        if (image.isNull())
            return std::nullopt;
        image.fill(0);
    }
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    const int orientation = exifOrientationOf(reader.transformation());
    QImage pixels = normalisedPixels(std::move(image));
    if (pixels.isNull())
        return std::nullopt;
    if (format == "jpeg")
        return turnedUpright(std::move(pixels), orientation);
    return DecodedImage{std::move(pixels), orientation};
}

QByteArray ImageCodec::encodeJpeg(const QImage& image, int quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        throw GeneralException(QStringLiteral("JPEG encoding failed: %1").arg(writer.errorString()));
    return data;
}

} // namespace kavren
