#include "domain/entities/crop_quad.h"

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

} // namespace kavren
