/*
 * Decodes JPEG bytes through one TurboJPEG handle, held from constructor to destructor. Each
 * decode reads the header first, because the image size decides how large the pixel buffer must
 * be.
 */
#include "turbojpeg_decoder.h"

#include <QtGlobal>

#include <turbojpeg.h>

namespace kavren::bench {

TurboJpegDecoder::TurboJpegDecoder() : handle_(tjInitDecompress())
{
    if (!handle_)
        qFatal("TurboJPEG: %s", tjGetErrorStr2(nullptr));
}

TurboJpegDecoder::~TurboJpegDecoder()
{
    tjDestroy(handle_);
}

void TurboJpegDecoder::decode(const QByteArray& jpeg)
{
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(handle_, data, static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                            &colourSpace)
        != 0)
        qFatal("TurboJPEG header: %s", tjGetErrorStr2(handle_));
    // Widening width first keeps the product out of int range limits; 4000 x 3000 at 4 bytes takes
    // 48,000,000.
    pixels_.resize(static_cast<size_t>(width) * height * tjPixelSize[TJPF_BGRX]);
    // Pitch 0 means rows without padding, as the buffer's size assumes.
    if (tjDecompress2(handle_, data, static_cast<unsigned long>(jpeg.size()), pixels_.data(), width, 0, height,
                      TJPF_BGRX, 0)
        != 0)
        qFatal("TurboJPEG decode: %s", tjGetErrorStr2(handle_));
}

} // namespace kavren::bench
