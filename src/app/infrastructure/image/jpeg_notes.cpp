#include "infrastructure/image/jpeg_notes.h"

#include "infrastructure/image/jpeg_segments.h"

#include <QColorSpace>
#include <QDataStream>
#include <QIODevice>

#include <cstring>

namespace kavren {

namespace {

constexpr uchar comment = 0xFE;
constexpr uchar app0 = 0xE0;
constexpr uchar app1 = 0xE1;
constexpr uchar app2 = 0xE2;

// A comment "key: value" becomes that text; any other comment is the picture's "Description".
std::pair<QString, QString> commentText(const QByteArray& payload)
{
    const QString text = QString::fromUtf8(payload);
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    if (colon == -1 || text.indexOf(QLatin1Char(' ')) < colon)
        return {QStringLiteral("Description"), text};
    return {text.left(colon), text.mid(colon + 2)};
}

// The Orientation entry of the EXIF blocks (all APP1 segments one after another), searched
// through at most ten IFDs that never point backwards. 0 when there is none, -1 when the data
// breaks the rules, as Qt's reader judges it.
int exifOrientation(const QByteArray& exif)
{
    constexpr qint64 headerSize = 6;
    if (!exif.startsWith(QByteArrayView("Exif\0\0", 6)))
        return -1;
    QDataStream stream(exif);
    stream.skipRawData(int(headerSize));
    quint16 value = 0;
    stream >> value;
    if (value == 0x4949)
        stream.setByteOrder(QDataStream::LittleEndian);
    else if (value != 0x4D4D)
        return -1;
    stream >> value;
    if (value != 0x2A)
        return -1;
    quint32 offset = 0;
    stream >> offset;
    constexpr int mostIfds = 10;
    for (int ifd = 0; ifd < mostIfds; ++ifd) {
        const qint64 skip = qint64(offset) - (stream.device()->pos() - headerSize);
        if (skip < 0 || qint64(offset) + headerSize >= exif.size())
            return -1;
        if (skip != 0 && !stream.device()->seek(offset + headerSize))
            return -1;
        quint16 entries = 0;
        stream >> entries;
        for (; entries > 0 && stream.status() == QDataStream::Ok; --entries) {
            quint16 tag = 0, type = 0, entryValue = 0, padding = 0;
            quint32 count = 0;
            stream >> tag >> type >> count >> entryValue >> padding;
            if (tag != 0x0112)
                continue;
            constexpr quint16 unsignedShort = 3;
            if (count != 1 || type != unsignedShort || entryValue < 1 || entryValue > 8)
                return -1;
            return entryValue;
        }
        stream >> offset;
        if (stream.status() != QDataStream::Ok)
            return -1;
        if (offset == 0)
            return 0;
    }
    return -1;
}

} // namespace

JpegNotes JpegNotes::of(const QByteArray& jpeg)
{
    JpegNotes notes;
    QByteArray exif;
    JpegSegments::walk(jpeg, [&](uchar marker, qsizetype at, qsizetype length) {
        const QByteArray payload = jpeg.mid(at, length);
        if (payload.size() < length)
            return; // cut short: the decoder fails on it anyway
        if (marker == comment) {
            notes.texts.push_back(commentText(payload));
        } else if (marker == app1) {
            exif += payload;
        } else if (marker == app2) {
            // Each segment holds "ICC_PROFILE\0", its number and the count, then a part of the profile.
            constexpr qsizetype iccHeader = 14;
            if (payload.size() > 128 + 4 + iccHeader && std::strcmp(payload.constData(), "ICC_PROFILE") == 0)
                notes.iccProfile += payload.mid(iccHeader);
        } else if (marker == app0 && payload.size() >= 14 && payload.startsWith(QByteArrayView("JFIF\0", 5))) {
            const auto* data = reinterpret_cast<const uchar*>(payload.constData());
            notes.densityUnit = data[7];
            notes.densityX = data[8] << 8 | data[9];
            notes.densityY = data[10] << 8 | data[11];
        }
    });
    if (!exif.isEmpty())
        notes.orientation = std::max(1, exifOrientation(exif));
    return notes;
}

void JpegNotes::applyTo(QImage& image) const
{
    if (densityUnit == 1) {
        image.setDotsPerMeterX(int(100. * densityX / 2.54));
        image.setDotsPerMeterY(int(100. * densityY / 2.54));
    } else if (densityUnit == 2) {
        image.setDotsPerMeterX(100 * densityX);
        image.setDotsPerMeterY(100 * densityY);
    }
    for (const auto& [key, value] : texts)
        image.setText(key, value);
    if (!iccProfile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(iccProfile));
}

} // namespace kavren
