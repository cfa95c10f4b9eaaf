#include "presentation/screens/search/crop_frame_painter.h"

#include "core/theme/overlay_colors.h"

#include <QPainter>

namespace kavren {

namespace {
constexpr double kHaloWidth = 4.0;
constexpr double kGridWidth = 0.8;
constexpr int kShadowSpread = 4;

QPointF between(QPointF a, QPointF b, double t)
{
    return a + (b - a) * t;
}
} // namespace

CropFramePainter::CropFramePainter(QPainter& painter, const QRectF& area) : painter_(painter), area_(area)
{
}

void CropFramePainter::shadeOutside(const QPainterPath& crop)
{
    QPainterPath outside;
    outside.addRect(area_);
    painter_.fillPath(outside.subtracted(crop), OverlayColors::shade());
}

void CropFramePainter::drawThirds(const QPolygonF& crop)
{
    painter_.setPen(QPen(OverlayColors::grid(), kGridWidth));
    for (int i = 1; i <= 2; ++i) {
        const double t = i / 3.0;
        painter_.drawLine(between(crop[0], crop[1], t), between(crop[3], crop[2], t));
        painter_.drawLine(between(crop[0], crop[3], t), between(crop[1], crop[2], t));
    }
}

void CropFramePainter::drawRectangleFrame(const QRectF& box)
{
    painter_.setBrush(Qt::NoBrush);
    for (int spread = kShadowSpread; spread >= 1; --spread) {
        QColor shadow = OverlayColors::frameShadow();
        shadow.setAlphaF(shadow.alphaF() / spread);
        painter_.setPen(QPen(shadow, kFrameWidth + 2 * spread));
        painter_.drawRect(box);
    }
    painter_.setPen(QPen(OverlayColors::frame(), kFrameWidth));
    painter_.drawRect(box.adjusted(1, 1, -1, -1));
}

void CropFramePainter::drawQuadFrame(const QPolygonF& quad)
{
    painter_.setBrush(Qt::NoBrush);
    painter_.setPen(QPen(OverlayColors::halo(), kFrameWidth + kHaloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter_.drawPolygon(quad);
    painter_.setPen(QPen(OverlayColors::frame(), kFrameWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter_.drawPolygon(quad);
}

} // namespace kavren
