#include "support/photographed_print.h"

#include "support/test_images.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace kavren::test {

QByteArray photographedPrint(const QImage& photo, quint32 seed)
{
    QImage frame(860, 680, QImage::Format_RGB32);
    frame.fill(QColor(70, 72, 75));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(52, 40, 756, 567), photo);
    painter.end();
    QRandomGenerator noise(seed);
    for (int y = 0; y < frame.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const int d = noise.bounded(-6, 7);
            line[x] = qRgb(std::clamp(qRed(line[x]) + d, 0, 255), std::clamp(qGreen(line[x]) + d, 0, 255),
                           std::clamp(qBlue(line[x]) + d, 0, 255));
        }
    }
    return encodeImage(frame, "jpeg", 80);
}

} // namespace kavren::test
