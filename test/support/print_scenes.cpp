#include "support/print_scenes.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kavren::test {

namespace {

QColor randomColour(QRandomGenerator& random)
{
    return QColor(random.bounded(256), random.bounded(256), random.bounded(256));
}

int clamped(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

} // namespace

QImage detailedPhoto(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, randomColour(random));
    sky.setColorAt(1, randomColour(random));
    QPainter painter(&image);
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto point = [&] { return QPointF(random.bounded(width), random.bounded(height)); };
    for (int i = 0; i < 60; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(randomColour(random));
        const double size = (0.03 + 0.12 * random.generateDouble()) * width;
        if (i % 2) {
            painter.drawEllipse(point(), size, size * (0.4 + random.generateDouble()));
        } else {
            const QPointF at = point();
            painter.drawPolygon(QPolygonF{at, at + QPointF(size, size * 0.3), at + QPointF(size * 0.2, size)});
        }
    }
    for (int i = 0; i < 40; ++i) {
        painter.setPen(QPen(randomColour(random), 1 + random.bounded(4)));
        painter.drawLine(point(), point());
    }
    for (int i = 0; i < 600; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(randomColour(random));
        painter.drawEllipse(point(), 1.5 + random.bounded(3), 1.5 + random.bounded(3));
    }
    return image;
}

QImage burstFrame(const QImage& scene, QSize size, QPointF shift, double zoom, double gain, bool movedRegion)
{
    QImage frame(size, QImage::Format_RGB32);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scene's middle, zoomed about its centre and shifted, fills the frame.
    const QPointF centre(scene.width() / 2.0, scene.height() / 2.0);
    QTransform view;
    view.translate(size.width() / 2.0, size.height() / 2.0);
    view.scale(zoom, zoom);
    view.translate(-centre.x() + shift.x(), -centre.y() + shift.y());
    painter.setTransform(view);
    painter.drawImage(QPointF(0, 0), scene);
    painter.resetTransform();
    if (movedRegion) {
        const QRect patch(size.width() / 5, size.height() / 4, size.width() / 4, size.height() / 4);
        painter.drawImage(patch.translated(size.width() / 3, size.height() / 3).topLeft(), frame.copy(patch));
    }
    painter.end();
    if (gain != 1.0) {
        for (int y = 0; y < frame.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                line[x] = qRgb(clamped(qRed(line[x]) * gain), clamped(qGreen(line[x]) * gain), clamped(qBlue(line[x]) * gain));
        }
    }
    return frame;
}

TablePrint printOnTable(const QImage& photo, QSize frameSize, PrintPose pose, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage frame(frameSize, QImage::Format_RGB32);
    frame.fill(QColor(112, 84, 60));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    // Wood grain: wavy dark and light strands.
    for (int i = 0; i < 140; ++i) {
        const double y = random.bounded(frameSize.height());
        QPainterPath strand(QPointF(0, y));
        for (int x = 0; x <= frameSize.width(); x += 40)
            strand.lineTo(x, y + 6 * std::sin(x / 90.0 + i));
        const int shade = 60 + random.bounded(80);
        painter.setPen(QPen(QColor(shade + 40, shade + 10, shade - 20), 1 + random.bounded(3)));
        painter.drawPath(strand);
    }

    const double width = pose.share * frameSize.width();
    const double height = width * photo.height() / photo.width();
    const double radians = pose.degrees * M_PI / 180.0;
    const QPointF centre(frameSize.width() / 2.0, frameSize.height() / 2.0);
    const double topHalf = width / 2.0 * (1.0 - pose.tilt);
    const double topY = -height / 2.0 + height * pose.tilt * 0.3;
    const QPointF base[4] = {{-topHalf, topY}, {topHalf, topY}, {width / 2.0, height / 2.0}, {-width / 2.0, height / 2.0}};
    TablePrint print;
    QPolygonF target;
    for (int i = 0; i < 4; ++i) {
        const QPointF p(base[i].x() * std::cos(radians) - base[i].y() * std::sin(radians),
                        base[i].x() * std::sin(radians) + base[i].y() * std::cos(radians));
        target << centre + p;
        print.corners[i] = QPointF((centre + p).x() / frameSize.width(), (centre + p).y() / frameSize.height());
    }
    QTransform view;
    QTransform::quadToQuad(QPolygonF(QRectF(photo.rect())).mid(0, 4), target, view);
    painter.setTransform(view);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double border = 0.06 * photo.width();
    painter.fillRect(QRectF(-border, -border, photo.width() + 2 * border, photo.height() + 2 * border),
                     QColor(244, 243, 238));
    painter.drawImage(QPointF(0, 0), photo);
    painter.resetTransform();
    // Uneven light: brighter towards one corner.
    QRadialGradient light(QPointF(frameSize.width() * 0.3, frameSize.height() * 0.2), frameSize.width());
    light.setColorAt(0, QColor(255, 255, 255, 40));
    light.setColorAt(1, QColor(0, 0, 0, 50));
    painter.fillRect(frame.rect(), light);
    painter.end();
    print.frame = withNoise(frame, 5, seed);
    return print;
}

QImage gaussianBlurred(const QImage& image, double sigma)
{
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& k : kernel)
        k /= sum;
    const auto pass = [&](const QImage& source, bool horizontal) {
        QImage out(source.size(), QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                double r = 0, g = 0, b = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = horizontal ? std::clamp(x + i, 0, source.width() - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + i, 0, source.height() - 1);
                    const QRgb p = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
                    r += kernel[i + radius] * qRed(p);
                    g += kernel[i + radius] * qGreen(p);
                    b += kernel[i + radius] * qBlue(p);
                }
                line[x] = qRgb(clamped(r), clamped(g), clamped(b));
            }
        }
        return out;
    };
    return pass(pass(image.convertToFormat(QImage::Format_RGB32), true), false);
}

QImage withNoise(QImage image, int amplitude, quint32 seed)
{
    QRandomGenerator noise(seed);
    image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int d = noise.bounded(-amplitude, amplitude + 1);
            line[x] = qRgb(std::clamp(qRed(line[x]) + d, 0, 255), std::clamp(qGreen(line[x]) + d, 0, 255),
                           std::clamp(qBlue(line[x]) + d, 0, 255));
        }
    }
    return image;
}

} // namespace kavren::test
