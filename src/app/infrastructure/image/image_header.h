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

    // What a header declares, as far as the decoders need memory for it.
    struct Declared {
        // The picture's size, from a JPEG frame header, a bitmap header or a WebP canvas; invalid
        // for other formats and for headers cut short. The decoders refuse some of these headers
        // without telling their size (libjpeg beyond 65,500 pixels a side, Qt's bitmap reader
        // beyond 16,384 x 16,384 pixels, its WebP reader an animation canvas beyond its limit).
        QSize size;
        // What the decoder holds beside the decoded picture: libjpeg keeps every coefficient of
        // a JPEG sent in several scans, Qt's WebP reader a canvas and a frame of an animation.
        qint64 workingBytes = 0;
    };

    static Declared declared(const QByteArray& format, const QByteArray& bytes);
};

} // namespace kavren
