#include "bench_archive.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentMap>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace kavren::bench {

namespace {

// Smooth colour fields with fine grain: decodes about as hard as a real photograph of that size.
QImage photoContent(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::vector<int> column(width), row(height);
    for (int x = 0; x < width; ++x)
        column[x] = static_cast<int>(90 * std::sin((x + 37 * seed) / (60.0 + seed % 17)));
    for (int y = 0; y < height; ++y)
        row[y] = static_cast<int>(90 * std::cos((y + 11 * seed) / (45.0 + seed % 13)));
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = static_cast<int>(state & 31) - 16;
            const int base = 128 + (column[x] + row[y]) / 2 + grain;
            line[x] = qRgb(qBound(0, base + seed % 40, 255), qBound(0, base, 255), qBound(0, 255 - base, 255));
        }
    }
    return image;
}

} // namespace

QStringList writePhotoArchive(const QString& root, int count, int width, int height)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("%1/%2/session_%3/IMG_%4.jpg")
                     .arg(root)
                     .arg(2015 + i % 3)
                     .arg(i % 10, 2, 10, QLatin1Char('0'))
                     .arg(i, 5, 10, QLatin1Char('0'));
    for (const QString& path : paths)
        QDir().mkpath(QFileInfo(path).absolutePath());
    std::vector<int> indexes(count);
    std::iota(indexes.begin(), indexes.end(), 0);
    QtConcurrent::blockingMap(indexes, [&](int i) {
        QImageWriter writer(paths[i], "jpeg");
        writer.setQuality(92);
        writer.write(photoContent(width, height, i + 1));
    });
    paths.sort();
    return paths;
}

void writeDiscoveryTree(const QString& root, int count)
{
    const QByteArray content("not really a picture");
    for (int i = 0; i < count; ++i) {
        const QString folder =
            QStringLiteral("%1/d%2/e%3").arg(root).arg(i / 1000 % 100, 2, 10, QLatin1Char('0')).arg(i / 100 % 10);
        if (i % 100 == 0)
            QDir().mkpath(folder);
        QFile file(QStringLiteral("%1/f%2.jpg").arg(folder).arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
}

QString archivePhotoPath(const QString& root, int i)
{
    return QStringLiteral("%1/shoot_%2/card_%3/IMG_%4.jpg")
        .arg(root)
        .arg(i / 1000, 3, 10, QLatin1Char('0'))
        .arg(i / 100 % 10)
        .arg(i, 6, 10, QLatin1Char('0'));
}

} // namespace kavren::bench
