/*
 * Paints an invented photo in layers, from a sky and ground through large shapes, patterned
 * patches and scribbled lines to small specks, then adds grain and a slight blur. Later layers
 * cover earlier ones, so their order decides what stays visible. Sizes are mostly fractions of the
 * image's short side, which keeps the composition in proportion at different resolutions. The
 * layers and the palette take their draws from one shared stream, so adding or removing a draw
 * changes what is painted after it.
 */
#include "synthetic_photo_painter.h"

#include "mat_image.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace kavren::benchdata {

namespace {

// Colours around the scene's base hue, as the light of one place ties a photo's colours together.
class Palette {
public:
    // Keeps a reference to the caller's draws, which must outlive the palette; colours and shapes
    // therefore advance the same stream.
    explicit Palette(RandomDraws& random) : random_(random), hue_(random.uniform(0, 360)) {}

    QColor colour()
    {
        // Strays up to 70 degrees from the base hue, and one time in four jumps to the opposite
        // side. Adding 360 keeps fmod's input from going negative: a base of 10 with a draw of -70
        // gives 300 instead of -60, which would be outside the range fromHsvF accepts.
        const double hue = std::fmod(hue_ + random_.uniform(-70, 70) + (random_.chance(0.25) ? 180 : 0) + 360, 360);
        return QColor::fromHsvF(static_cast<float>(hue / 360), static_cast<float>(random_.uniform(0.15, 0.9)),
                                static_cast<float>(random_.uniform(0.15, 0.95)));
    }

private:
    RandomDraws& random_;
    double hue_;
};

// The braces guarantee that x is drawn before y.
QPointF pointIn(const QRectF& area, RandomDraws& random)
{
    return {random.uniform(area.left(), area.right()), random.uniform(area.top(), area.bottom())};
}

void paintBackdrop(QPainter& painter, const QSizeF& size, Palette& palette, RandomDraws& random)
{
    // Starting in the top fifth and ending in the lower half makes the gradient run downwards,
    // tilted by the two separate x positions.
    QLinearGradient sky(pointIn(QRectF(0, 0, size.width(), size.height() * 0.2), random),
                        pointIn(QRectF(0, size.height() * 0.5, size.width(), size.height() * 0.5), random));
    sky.setColorAt(0, palette.colour());
    sky.setColorAt(random.uniform(0.3, 0.7), palette.colour());
    sky.setColorAt(1, palette.colour());
    painter.fillRect(QRectF(QPointF(0, 0), size), sky);

    // A horizon with a rolling ground below it.
    const double horizon = size.height() * random.uniform(0.35, 0.75);
    QPainterPath ground(QPointF(0, horizon));
    const int hills = random.integer(2, 5);
    for (int i = 1; i <= hills; ++i) {
        const double x = size.width() * i / hills;
        // One curve per hill, with its control point half a step back. At a width of 1200 and 3
        // hills the curves end at 400, 800 and 1200 and bend around 200, 600 and 1000.
        ground.quadTo(QPointF(x - size.width() / hills / 2, horizon + size.height() * random.uniform(-0.15, 0.15)),
                      QPointF(x, horizon + size.height() * random.uniform(-0.08, 0.08)));
    }
    // Closing along the two bottom corners makes the fill reach the lower edge of the image.
    ground.lineTo(size.width(), size.height());
    ground.lineTo(0, size.height());
    QLinearGradient soil(0, horizon, 0, size.height());
    soil.setColorAt(0, palette.colour());
    soil.setColorAt(1, palette.colour().darker(150));
    painter.fillPath(ground, soil);
}

void paintShapes(QPainter& painter, const QSizeF& size, Palette& palette, RandomDraws& random)
{
    const double unit = std::min(size.width(), size.height());
    const int count = random.integer(7, 14);
    for (int i = 0; i < count; ++i) {
        const double extent = unit * random.uniform(0.06, 0.4);
        const QPointF centre = pointIn(QRectF(QPointF(0, 0), size), random);
        // The centre can lie anywhere in the image, so shapes may be cut off by its edge.
        const QRectF box(centre.x() - extent / 2, centre.y() - extent * 0.4, extent, extent * random.uniform(0.5, 1.3));
        // A highlight placed off-centre and fading outwards makes a flat shape look rounded.
        QRadialGradient shade(pointIn(box, random), extent * 0.8);
        shade.setColorAt(0, palette.colour().lighter(130));
        shade.setColorAt(1, palette.colour());
        painter.setBrush(shade);
        // An outline is 12 pixels wide at a short side of 3000. Without one no colour is drawn,
        // which shifts the draws that follow.
        painter.setPen(random.chance(0.4) ? QPen(palette.colour().darker(200), unit * 0.004) : QPen(Qt::NoPen));
        switch (random.integer(0, 2)) {
        case 0:
            painter.drawEllipse(box);
            break;
        case 1:
            painter.drawRoundedRect(box, extent * 0.1, extent * 0.1);
            break;
        default: {
            QPolygonF polygon;
            const int corners = random.integer(3, 7);
            // The points are in random order, so edges may cross; drawPolygon's default odd-even
            // rule then leaves holes.
            for (int c = 0; c < corners; ++c)
                polygon << pointIn(box, random);
            painter.drawPolygon(polygon);
        }
        }
    }
}

// Stripes, checks or dots clipped to a patch: fine repeated structure of the kind fabric, brick
// and foliage give a real photo.
void paintTextures(QPainter& painter, const QSizeF& size, Palette& palette, RandomDraws& random)
{
    const double unit = std::min(size.width(), size.height());
    const int count = random.integer(2, 4);
    for (int i = 0; i < count; ++i) {
        const QRectF patch(pointIn(QRectF(0, 0, size.width() * 0.8, size.height() * 0.8), random),
                           QSizeF(unit * random.uniform(0.12, 0.35), unit * random.uniform(0.12, 0.35)));
        const double pitch = unit * random.uniform(0.008, 0.03);
        painter.save();
        // Cells in the last row and column can reach past the patch, and dots are centred on its
        // top and left edges, so the clip trims them.
        painter.setClipRect(patch);
        painter.fillRect(patch, palette.colour());
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.colour());
        const int pattern = random.integer(0, 2);
        for (double y = patch.top(); y < patch.bottom(); y += pitch)
            for (double x = patch.left(); x < patch.right(); x += pitch) {
                const int column = static_cast<int>((x - patch.left()) / pitch);
                const int row = static_cast<int>((y - patch.top()) / pitch);
                // Stripes fill half a cell in every second column, checks fill the cells whose
                // column and row add up to an even number, and dots sit at each grid point with a
                // diameter of 0.6 pitch.
                if (pattern == 0 && column % 2 == 0)
                    painter.drawRect(QRectF(x, y, pitch / 2, pitch));
                else if (pattern == 1 && (column + row) % 2 == 0)
                    painter.drawRect(QRectF(x, y, pitch, pitch));
                else if (pattern == 2)
                    painter.drawEllipse(QPointF(x, y), pitch * 0.3, pitch * 0.3);
            }
        // Lifts the clip, which would otherwise confine the next patch and the layers after it.
        painter.restore();
    }
}

// Lines of short pen strokes, like a sign or a page of writing.
void paintWriting(QPainter& painter, const QSizeF& size, RandomDraws& random)
{
    const double unit = std::min(size.width(), size.height());
    const int blocks = random.integer(1, 3);
    for (int b = 0; b < blocks; ++b) {
        // Spacing derives from this height: a letter of 20 pixels gives steps of 16 along the line
        // and 36 between lines. Stroke points rise at most 1.2 letters above the baseline, so
        // neighbouring lines stay apart.
        const double letter = unit * random.uniform(0.012, 0.03);
        const QPointF origin = pointIn(QRectF(0, 0, size.width() * 0.7, size.height() * 0.85), random);
        const int lines = random.integer(1, 5);
        painter.setPen(QPen(random.chance(0.5) ? QColor(20, 20, 25) : QColor(245, 245, 240), letter * 0.15,
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        for (int line = 0; line < lines; ++line) {
            double x = origin.x();
            const double baseline = origin.y() + line * letter * 1.8;
            const int letters = random.integer(8, 30);
            // x advances in the loop header, so a skipped letter still leaves its gap.
            for (int l = 0; l < letters; ++l, x += letter * 0.8) {
                if (random.chance(0.18))
                    continue; // a space between words
                QPainterPath glyph(QPointF(x + random.uniform(0, letter * 0.5), baseline - random.uniform(0, letter)));
                const int strokes = random.integer(1, 3);
                for (int s = 0; s < strokes; ++s)
                    glyph.quadTo(QPointF(x + random.uniform(0, letter * 0.7), baseline - random.uniform(0, letter * 1.2)),
                                 QPointF(x + random.uniform(0, letter * 0.7), baseline - random.uniform(0, letter)));
                painter.drawPath(glyph);
            }
        }
    }
}

void paintDetails(QPainter& painter, const QSizeF& size, Palette& palette, RandomDraws& random)
{
    const double unit = std::min(size.width(), size.height());
    const int count = random.integer(30, 80);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // Strong lightening or darkening makes the specks stand out from what lies beneath.
        painter.setBrush(random.chance(0.5) ? palette.colour().lighter(170) : palette.colour().darker(220));
        const double radius = unit * random.uniform(0.002, 0.01);
        painter.drawEllipse(pointIn(QRectF(QPointF(0, 0), size), random), radius, radius * random.uniform(0.5, 1.5));
    }
}

} // namespace

// Returns an 8-bit RGB photo of the requested size. The new canvas holds undefined pixels until
// the backdrop fills all of it, so that layer must come first.
cv::Mat SyntheticPhotoPainter::paint(cv::Size size, RandomDraws& random)
{
    QImage canvas(size.width, size.height, QImage::Format_RGB32);
    Palette palette(random);
    {
        // The inner scope ends the painter before the canvas is read below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSizeF area(size.width, size.height);
        paintBackdrop(painter, area, palette, random);
        paintShapes(painter, area, palette, random);
        paintTextures(painter, area, palette, random);
        paintWriting(painter, area, random);
        paintDetails(painter, area, palette, random);
    }
    cv::Mat photo = matFromImage(canvas);
    // Grain, then the softness of a real lens so edges are not a single pixel wide.
    cv::Mat grain(photo.size(), CV_16SC3);
    // Takes one draw whatever the image size, so later draws from random do not depend on the
    // number of pixels.
    cv::RNG noise(random.fork());
    noise.fill(grain, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(5));
    // Signed 16 bits hold sums outside 0..255, such as 3 - 8 = -5, until the conversion back clips
    // them to the range.
    photo.convertTo(photo, CV_16SC3);
    photo += grain;
    photo.convertTo(photo, CV_8UC3);
    // Grows with the image: 4000 x 3000 gives 2.0, while a short side under 900 stays at 0.6. The
    // blur softens the grain as well.
    const double sigma = std::max(0.6, std::min(size.width, size.height) / 1500.0);
    cv::GaussianBlur(photo, photo, cv::Size(), sigma);
    return photo;
}

} // namespace kavren::benchdata
