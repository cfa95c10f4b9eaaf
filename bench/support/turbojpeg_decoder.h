#pragma once

#include <QByteArray>

#include <vector>

namespace kavren::bench {

// libjpeg-turbo's own decoder, through its TurboJPEG interface: the floor a decode of the same
// bytes is measured against. It decodes into the 32-bit layout the program keeps (blue, green,
// red, pad), with the library's default accurate DCT and smooth chroma upsampling, into one
// buffer that every call reuses.
class TurboJpegDecoder {
public:
    TurboJpegDecoder();
    ~TurboJpegDecoder();
    TurboJpegDecoder(const TurboJpegDecoder&) = delete;
    TurboJpegDecoder& operator=(const TurboJpegDecoder&) = delete;

    // Ends the program when the data does not decode: a reference that fails measures nothing.
    void decode(const QByteArray& jpeg);

private:
    void* handle_;
    std::vector<unsigned char> pixels_;
};

} // namespace kavren::bench
