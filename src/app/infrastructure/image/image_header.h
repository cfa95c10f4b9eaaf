#pragma once

#include <QByteArray>
#include <QSize>

namespace kavren {

// What an image file's header says, read from its bytes before any decoder runs.
class ImageHeader {
public:
    // Whether a JPEG shows its end after its first scan and an uncompressed bitmap holds all its
    // rows; the decoders of the other formats fail by themselves on data that ends early.
    static bool looksComplete(const QByteArray& format, const QByteArray& bytes);

    // The pixel size a JPEG frame header, a bitmap header or a WebP canvas declares; an invalid
    // size for other formats and for headers cut short. The decoders refuse some of these headers
    // without telling their size (libjpeg beyond 65,500 pixels a side, Qt's bitmap reader beyond
    // 16,384 x 16,384 pixels, its WebP reader an animation canvas beyond its allocation limit).
    static QSize declaredSize(const QByteArray& format, const QByteArray& bytes);
};

} // namespace kavren
