#include "infrastructure/image/image_codec.h"

#include "core/errors/exceptions.h"
#include "infrastructure/image/image_header.h"
#include "infrastructure/image/image_notes.h"
#include "infrastructure/image/image_resizer.h"
#include "infrastructure/image/jpeg_notes.h"
#include "infrastructure/image/pixel_buffer_pool.h"
#include "infrastructure/image/turbo_jpeg_decoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

namespace kavren {

namespace {

// Enough of a file to hold its header, a JPEG's metadata segments included.
constexpr qint64 headerBytes = qint64(256) << 10;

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

// The room the limit leaves for the decoded pixels beside the decoder's own working memory.
qint64 pixelRoom(const ImageHeader::Declared& declared)
{
    return qint64(ImageCodec::allocationLimitMb) * 1024 * 1024 - declared.workingBytes;
}

// A decompression bomb is a small file whose header claims an enormous picture. The memory the
// decoder needs for what the header declares is worked out before the reader allocates anything,
// and anything over the limit is refused; decoded pixels take at least four bytes each. Returns
// the declared size.
QSize declaredSizeWithinLimit(const QByteArray& format, const QByteArray& bytes, QImageReader& reader)
{
    const ImageHeader::Declared declared = ImageHeader::declared(format, bytes);
    const QSize size = declared.size.isValid() ? declared.size : reader.size();
    if (size.isEmpty())
        return size;
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 room = pixelRoom(declared);
    // Some readers work their pixel format out by allocating, so they are asked only when the
    // size alone passes, and only once they have read the header: Qt's JPEG reader reports an
    // unset value for a header it refused.
    const auto bytesPerPixel = [&reader] {
        if (!reader.size().isValid())
            return 0;
        const QImage::Format pixelFormat = reader.imageFormat();
        const bool known = pixelFormat > QImage::Format_Invalid && pixelFormat < QImage::NImageFormats;
        return known ? QImage::toPixelFormat(pixelFormat).bitsPerPixel() / 8 : 0;
    };
    if (room < 0 || pixels > room / 4 || pixels * bytesPerPixel() > room)
        throw ImageTooLargeError(size, ImageCodec::allocationLimitMb);
    return size;
}

// What the reader decodes into: an image of the declared size (which passed the limit) and the
// reader's format, which a reader fills in place, over pooled memory when the picture is large.
// Null when the header gives no size; the reader then judges the data itself.
QImage decodeTarget(QImageReader& reader, QSize declared)
{
    const QImage::Format format = reader.imageFormat();
    if (declared.isEmpty() || format == QImage::Format_Invalid)
        return {};
    return PixelBufferPool::image(declared, format);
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

// A JPEG of grey, YCbCr or RGB pixels, decoded by libjpeg-turbo straight into the 32-bit layout
// with the same pixels and notes as Qt's reader gives, and turned upright.
std::optional<DecodedImage> decodeTurboJpeg(const QByteArray& bytes, const TurboJpegDecoder::Header& header)
{
    const ImageHeader::Declared declared{header.size, ImageHeader::declared("jpeg", bytes).workingBytes};
    const qint64 room = pixelRoom(declared);
    if (room < 0 || qint64(header.size.width()) * header.size.height() > room / 4)
        throw ImageTooLargeError(header.size, ImageCodec::allocationLimitMb);
    if (!ImageHeader::looksComplete("jpeg", bytes))
        return std::nullopt;
    QImage image = PixelBufferPool::image(header.size, header.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull() || !TurboJpegDecoder::decodeInto(bytes, image))
        return std::nullopt;
    const JpegNotes notes = JpegNotes::of(bytes);
    notes.applyTo(image);
    return turnedUpright(std::move(image), notes.orientation);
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
    if (format.isEmpty())
        return std::nullopt;
    if (format == "jpeg")
        if (const std::optional<TurboJpegDecoder::Header> header = TurboJpegDecoder::header(bytes))
            return decodeTurboJpeg(bytes, *header);
    raiseAllocationLimit();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = declaredSizeWithinLimit(format, bytes, reader);
    if (!ImageHeader::looksComplete(format, bytes))
        return std::nullopt;
    // A JPEG is turned upright below, into pooled memory rather than Qt's fresh full-size copy.
    reader.setAutoTransform(false);
    // Memory is taken in advance only for a size the reader agrees with, not for a picture it
    // refuses; Qt's bitmap reader gives one stored top down a negative height.
    const bool sizeAgreed = reader.size() == size || format == "bmp";
    QImage image = sizeAgreed ? decodeTarget(reader, size) : QImage();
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

qint64 ImageCodec::decodingBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 fileBytes = file.size();
    const QByteArray head = file.read(headerBytes);
    file.close();
    const QByteArray format = sniffFormat(head);
    if (format.isEmpty())
        return fileBytes;
    const ImageHeader::Declared declared = ImageHeader::declared(format, head);
    QSize size = declared.size;
    if (!size.isValid()) {
        QImageReader reader(path, format);
        reader.setDecideFormatFromContent(false);
        size = reader.size();
    }
    const bool turns = format == "jpeg" && JpegNotes::of(head).orientation != 1;
    const qint64 pixelBytes = size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
    return fileBytes + declared.workingBytes + pixelBytes * (turns ? 2 : 1);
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
