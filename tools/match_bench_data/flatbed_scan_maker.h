#pragma once

#include "print_shot.h"
#include "random_draws.h"

namespace kavren::benchdata {

// A print on a flatbed scanner: turned by up to 2 degrees, a white margin of 0-3 % around it on
// each side, the scanner's tone curve, slight softness and noise, saved as a good JPEG.
class FlatbedScanMaker {
public:
    // longSide: the print's long side in the scan, in pixels.
    static PrintShot scan(const cv::Mat& photo, int longSide, RandomDraws& random);
};

} // namespace kavren::benchdata
