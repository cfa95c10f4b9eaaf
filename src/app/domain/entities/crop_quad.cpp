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

bool CropQuad::isConvex() const
{
    for (std::size_t i = 0; i < 4; ++i) {
        const QPointF in = corners[(i + 1) % 4] - corners[i];
        const QPointF out = corners[(i + 2) % 4] - corners[(i + 1) % 4];
        if (in.x() * out.y() - in.y() * out.x() <= 0.0)
            return false;
    }
    return true;
}

CropRect CropQuad::bounds() const
{
    const auto [minX, maxX] = std::minmax({corners[0].x(), corners[1].x(), corners[2].x(), corners[3].x()});
    const auto [minY, maxY] = std::minmax({corners[0].y(), corners[1].y(), corners[2].y(), corners[3].y()});
    return CropRect{minX, minY, maxX, maxY};
}

QPointF CropQuad::at(const QPointF& fraction) const
{
    QTransform square;
    if (!QTransform::squareToQuad(QPolygonF({corners[0], corners[1], corners[2], corners[3]}), square))
        return corners[0];
    return square.map(fraction);
}

CropQuad CropQuad::widened(double margin) const
{
    const double low = -margin;
    const double high = 1.0 + margin;
    return CropQuad{{at({low, low}), at({high, low}), at({high, high}), at({low, high})}};
}

} // namespace kavren
