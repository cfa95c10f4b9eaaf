#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

class QPainter;

namespace kavren {

// Paints a crop over the picture, for the rectangle and for the print's four corners alike: the
// outside shaded, the thirds, and the white frame over a dark edge so that it shows on a white
// print border as on a dark table.
class CropFramePainter {
public:
    CropFramePainter(QPainter& painter, const QRectF& area);

    // Darkens the area outside the crop.
    void shadeOutside(const QPainterPath& crop);
    // Lines between the points a third along opposite sides, so they follow a tilted print's
    // perspective; crop holds the corners clockwise from the top left.
    void drawThirds(const QPolygonF& crop);
    // The rectangle's frame over a soft shadow.
    void drawRectangleFrame(const QRectF& box);
    // The corners' outline over a dark halo.
    void drawQuadFrame(const QPolygonF& quad);

    static constexpr double kFrameWidth = 2.0;

private:
    QPainter& painter_;
    QRectF area_;
};

} // namespace kavren
