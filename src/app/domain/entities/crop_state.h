#pragma once

#include "domain/entities/crop_quad.h"
#include "domain/entities/crop_rect.h"

namespace kavren {

// The crop a still is searched with: its rectangle, the print's four corners, and how convincing
// the proposal of them was. What the user sets stays inside the image, keeps every side at least
// kMinimumSide long and is sure (confidence 1): the proposal's doubt no longer applies.
class CropState {
public:
    // The shortest side of a crop, in fractions of the image's width or height.
    static constexpr double kMinimumSide = 0.05;

    CropState() = default;
    // A rectangle as given (detection's answer, the full frame) and its corners.
    explicit CropState(const CropRect& rect, double confidence = 1.0);
    // Corners as given (a proposal of the print's); the rectangle is their bounds.
    CropState(const CropQuad& quad, double confidence);

    const CropRect& rect() const { return rect_; }
    const CropQuad& quad() const { return quad_; }
    double confidence() const { return confidence_; }

    // The user's rectangle, moved inside the image and grown to the shortest side.
    CropState withRect(const CropRect& rect) const;
    // The user's corners, each moved inside the image.
    CropState withCorners(CropQuad quad) const;
    // The rectangle given this width ÷ height from its top left corner: as wide as it is unless
    // it would then leave the image at the bottom.
    CropState withRatio(double ratio) const;

    // The length of a side that starts at start: at least the shortest side, and within the image.
    static double side(double length, double start);

    bool operator==(const CropState&) const = default;

private:
    CropRect rect_ = defaultCropInset;
    CropQuad quad_ = CropQuad::of(defaultCropInset);
    double confidence_ = 1.0;
};

} // namespace kavren
