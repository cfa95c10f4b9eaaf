#pragma once

#include <QByteArray>
#include <QtEndian>

namespace kavren {

// The segments of a JPEG's header, as libjpeg reads them up to the first scan.
class JpegSegments {
public:
    // Hands each marker with the position and length of its payload to visit (the payload may run
    // past the data). Returns the position after the start-of-scan segment, or -1 when the data
    // ends or breaks before it.
    template <typename Visit>
    static qsizetype walk(const QByteArray& bytes, Visit visit);
};

template <typename Visit>
qsizetype JpegSegments::walk(const QByteArray& bytes, Visit visit)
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
            return -1; // end of image before any scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        const qsizetype length = qFromBigEndian<quint16>(data + pos + 2);
        if (length < 2)
            return -1;
        visit(marker, pos + 4, length - 2);
        pos += 2 + length;
        if (marker == 0xDA)
            return pos <= size ? pos : -1;
    }
    return -1;
}

} // namespace kavren
