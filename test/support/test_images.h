#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QString>

namespace kavren::test {

// A picture with large coloured areas and some texture, different for every seed, so that
// resizing, orientation and descriptors have something to work on.
QImage patternImage(int width, int height, int seed = 1);

// The image encoded by Qt in the given format ("jpeg", "png", "tiff", "webp", "bmp"). A
// transformation is stored as an orientation tag by the formats that keep one (TIFF).
QByteArray encodeImage(const QImage& image, const char* format, int quality = -1,
                       QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone);

// The JPEG data with an EXIF block carrying the given orientation (1 to 8) added after its header.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation);

// A 24-bit bitmap whose header claims width x height pixels, with a single row of data behind it.
QByteArray bitmapClaiming(int width, int height);

// Writes bytes to dir/name and returns the path.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes);

} // namespace kavren::test
