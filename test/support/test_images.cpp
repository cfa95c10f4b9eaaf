#include "support/test_images.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

namespace kavren::test {

QImage patternImage(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    const auto channel = [seed](int i) { return (seed * 97 + i * 61) % 256; };
    image.fill(QColor(channel(1), channel(2), channel(3)));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        const int x = (seed * 37 + i * 53) % 100;
        const int y = (seed * 11 + i * 29) % 100;
        const int size = 20 + (seed * 7 + i * 13) % 40;
        painter.setBrush(QColor(channel(3 * i + 4), channel(3 * i + 5), channel(3 * i + 6)));
        painter.drawEllipse(QRectF(width * x / 100.0 - width * size / 200.0, height * y / 100.0 - height * size / 200.0,
                                   width * size / 100.0, height * size / 100.0));
    }
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(255, 255, 255, 60));
    gradient.setColorAt(1, QColor(0, 0, 0, 60));
    painter.setBrush(gradient);
    painter.drawRect(image.rect());
    return image;
}

QByteArray encodeImage(const QImage& image, const char* format, int quality,
                       QImageIOHandler::Transformations transformation)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setTransformation(transformation);
    writer.write(image);
    return data;
}

QByteArray withExifOrientation(const QByteArray& jpeg, int orientation)
{
    // Little-endian TIFF header, one IFD with the single Orientation (0x0112) SHORT entry.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);
    tiff += char(orientation);
    tiff += QByteArray("\0\0\0", 3);
    tiff += QByteArray(4, '\0');
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = quint16(2 + 6 + tiff.size());
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += QByteArray("Exif\0\0", 6) + tiff;

    // After the JFIF header when there is one, where readers expect the EXIF block.
    qsizetype at = 2;
    if (jpeg.size() > 4 && uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0)
        at = 4 + qFromBigEndian<quint16>(jpeg.constData() + 4);
    QByteArray out = jpeg;
    out.insert(at, segment);
    return out;
}

QByteArray bitmapClaiming(int width, int height)
{
    QByteArray bitmap = encodeImage(patternImage(16, 16), "bmp").left(200);
    qToLittleEndian<qint32>(width, bitmap.data() + 18);
    qToLittleEndian<qint32>(height, bitmap.data() + 22);
    return bitmap;
}

QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace kavren::test
