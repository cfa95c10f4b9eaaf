#include "domain/entities/crop_quad.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>

namespace kavren {

CropQuad CropQuad::of(const CropRect& rect)
{
    return CropQuad{{QPointF(rect.left, rect.top), QPointF(rect.right, rect.top), QPointF(rect.right, rect.bottom),
                     QPointF(rect.left, rect.bottom)}};
}

bool CropQuad::isRectangle() const
{
    return *this == of(bounds());
}

CropRect CropQuad::bounds() const
{
    const auto [minX, maxX] = std::minmax({corners[0].x(), corners[1].x(), corners[2].x(), corners[3].x()});
    const auto [minY, maxY] = std::minmax({corners[0].y(), corners[1].y(), corners[2].y(), corners[3].y()});
    return CropRect{minX, minY, maxX, maxY};
}

CropQuad CropQuad::widened(double margin) const
{
    QTransform square;
    if (!QTransform::squareToQuad(QPolygonF({corners[0], corners[1], corners[2], corners[3]}), square))
        return *this;
    const double low = -margin;
    const double high = 1.0 + margin;
    return CropQuad{{square.map(QPointF(low, low)), square.map(QPointF(high, low)), square.map(QPointF(high, high)),
                     square.map(QPointF(low, high))}};
}

} // namespace kavren
