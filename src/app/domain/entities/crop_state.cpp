#include "domain/entities/crop_state.h"

#include <algorithm>

namespace kavren {

CropState::CropState(const CropRect& rect, double confidence)
    : rect_(rect), quad_(CropQuad::of(rect)), confidence_(confidence)
{
}

CropState::CropState(const CropQuad& quad, double confidence)
    : rect_(quad.bounds()), quad_(quad), confidence_(confidence)
{
}

double CropState::side(double length, double start)
{
    return std::clamp(length, kMinimumSide, 1.0 - start);
}

CropState CropState::withRect(const CropRect& rect) const
{
    const double left = std::clamp(rect.left, 0.0, 1.0 - kMinimumSide);
    const double top = std::clamp(rect.top, 0.0, 1.0 - kMinimumSide);
    return CropState(CropRect::fromLTWH(left, top, side(rect.right - rect.left, left), side(rect.bottom - rect.top, top)));
}

CropState CropState::withCorners(CropQuad quad) const
{
    for (QPointF& corner : quad.corners)
        corner = QPointF(std::clamp(corner.x(), 0.0, 1.0), std::clamp(corner.y(), 0.0, 1.0));
    return CropState(quad, 1.0);
}

CropState CropState::withRatio(double ratio) const
{
    double width = rect_.width();
    double height = width / ratio;
    if (rect_.top + height > 1.0) {
        height = 1.0 - rect_.top;
        width = ratio * height;
    }
    width = std::clamp(width, kMinimumSide, 1.0);
    height = std::clamp(height, kMinimumSide, 1.0);
    return CropState(CropRect::fromLTWH(rect_.left, rect_.top, width, height));
}

} // namespace kavren
