#pragma once

#include "domain/entities/crop_rect.h"

#include <QPointF>

#include <array>

namespace kavren {

// The print's four corners in fractions of the (turned) image's width and height, clockwise from
// the top left. A rectangle crop is the quad of its corners; a tilted print is not.
struct CropQuad {
    std::array<QPointF, 4> corners{QPointF(0.0, 0.0), QPointF(1.0, 0.0), QPointF(1.0, 1.0), QPointF(0.0, 1.0)};

    static CropQuad of(const CropRect& rect);

    const QPointF& topLeft() const { return corners[0]; }
    const QPointF& topRight() const { return corners[1]; }
    const QPointF& bottomRight() const { return corners[2]; }
    const QPointF& bottomLeft() const { return corners[3]; }

    // Whether the corners are those of an axis-aligned rectangle.
    bool isRectangle() const;
    // Whether every corner turns the same way, clockwise from the top left: a quad a print can have.
    bool isConvex() const;
    // The smallest rectangle holding all four corners.
    CropRect bounds() const;
    // The point at these fractions of the quad's own width and height, in the plane of the print
    // (so a tilted print keeps its perspective); (0, 0) is the top left corner. The top left
    // corner itself when the quad is degenerate.
    QPointF at(const QPointF& fraction) const;
    // The quad grown outward by margin (a fraction of its own width and height) on every side.
    CropQuad widened(double margin) const;

    bool operator==(const CropQuad&) const = default;
};

} // namespace kavren
