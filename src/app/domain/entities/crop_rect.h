#pragma once

namespace kavren {

// A rectangle in fractions of the image's width and height, so it means the same part of an
// image whatever its pixel size.
struct CropRect {
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;

    // Right and bottom are the double sums, never separately rounded literals.
    static constexpr CropRect fromLTWH(double left, double top, double width, double height)
    {
        return {left, top, left + width, top + height};
    }

    constexpr double width() const { return right - left; }
    constexpr double height() const { return bottom - top; }

    bool operator==(const CropRect&) const = default;
};

// Where the crop starts and what detection falls back to.
inline constexpr CropRect defaultCropInset = CropRect::fromLTWH(0.08, 0.08, 0.84, 0.84);
// Detection's answer for a file that decodes to no image.
inline constexpr CropRect decodeFailureCropRect = CropRect::fromLTWH(0.05, 0.05, 0.9, 0.9);
inline constexpr CropRect fullFrameCropRect{0.0, 0.0, 1.0, 1.0};

} // namespace kavren
