#include "infrastructure/image/turbo_jpeg_decoder.h"

#include <turbojpeg.h>

#include <memory>

namespace kavren {

namespace {

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

const unsigned char* dataOf(const QByteArray& jpeg) { return reinterpret_cast<const unsigned char*>(jpeg.constData()); }

struct Read {
    int width = 0;
    int height = 0;
    int colourSpace = -1;
};

std::optional<Read> readHeader(void* handle, const QByteArray& jpeg)
{
    Read read;
    int subsampling = 0;
    if (tjDecompressHeader3(handle, dataOf(jpeg), static_cast<unsigned long>(jpeg.size()), &read.width, &read.height,
                            &subsampling, &read.colourSpace)
        != 0)
        return std::nullopt;
    return read;
}

// A warning (extraneous bytes, a premature end) leaves a whole picture, as in Qt's reader.
bool decoded(void* handle, int result)
{
    return result == 0 || tjGetErrorCode(handle) == TJERR_WARNING;
}

} // namespace

std::optional<TurboJpegDecoder::Header> TurboJpegDecoder::header(const QByteArray& jpeg)
{
    const Handle handle(tjInitDecompress());
    if (!handle)
        return std::nullopt;
    const std::optional<Read> read = readHeader(handle.get(), jpeg);
    if (!read || (read->colourSpace != TJCS_GRAY && read->colourSpace != TJCS_YCbCr && read->colourSpace != TJCS_RGB))
        return std::nullopt;
    return Header{QSize(read->width, read->height), read->colourSpace == TJCS_GRAY};
}

bool TurboJpegDecoder::decodeInto(const QByteArray& jpeg, QImage& target)
{
    const Handle handle(tjInitDecompress());
    if (!handle)
        return false;
    // Qt's 32-bit pixels are blue, green, red, pad in memory; the library sets the pad to 255.
    const int pixelFormat = target.format() == QImage::Format_Grayscale8 ? TJPF_GRAY : TJPF_BGRX;
    return decoded(handle.get(), tjDecompress2(handle.get(), dataOf(jpeg), static_cast<unsigned long>(jpeg.size()),
                                               target.bits(), target.width(), int(target.bytesPerLine()),
                                               target.height(), pixelFormat, 0));
}

QImage TurboJpegDecoder::decodeGreyReduced(const QByteArray& jpeg, int longSide)
{
    const Handle handle(tjInitDecompress());
    if (!handle)
        return {};
    const std::optional<Read> read = readHeader(handle.get(), jpeg);
    if (!read)
        return {};
    int denominator = 1;
    while (denominator < 8 && std::max(read->width, read->height) / (denominator * 2) >= longSide)
        denominator *= 2;
    const tjscalingfactor factor{1, denominator};
    QImage grey(TJSCALED(read->width, factor), TJSCALED(read->height, factor), QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    const int result = tjDecompress2(handle.get(), dataOf(jpeg), static_cast<unsigned long>(jpeg.size()), grey.bits(),
                                     grey.width(), int(grey.bytesPerLine()), grey.height(), TJPF_GRAY, 0);
    return decoded(handle.get(), result) ? grey : QImage();
}

} // namespace kavren
