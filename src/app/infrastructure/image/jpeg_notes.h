#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <utility>

namespace kavren {

// What a JPEG's header says beside the pixels, read from its segments exactly as Qt's JPEG reader
// reads it, so that a picture decoded by another decoder carries the same notes: the comments as
// texts, the JFIF print density, the ICC colour profile and the EXIF orientation.
struct JpegNotes {
    // EXIF numbering, 1 to 8; 1 when there is none or the EXIF block cannot be read.
    int orientation = 1;
    QList<std::pair<QString, QString>> texts;
    // JFIF density unit (1 per inch, 2 per centimetre; 0 says nothing) and values.
    int densityUnit = 0;
    int densityX = 1;
    int densityY = 1;
    QByteArray iccProfile;

    static JpegNotes of(const QByteArray& jpeg);
    // The texts, the density and the colour space set on a picture decoded from the JPEG.
    void applyTo(QImage& image) const;
};

} // namespace kavren
