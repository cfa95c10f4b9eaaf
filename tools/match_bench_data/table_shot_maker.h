#pragma once

#include "print_shot.h"
#include "random_draws.h"

namespace kavren::benchdata {

// A print lying on a table, photographed from above with a webcam: tilted up to 20 degrees and
// turned a little, on wood or cloth, lit unevenly by a lamp with its glare on the paper, with the
// camera's colour cast, defocus, noise and JPEG compression.
class TableShotMaker {
public:
    static PrintShot shoot(const cv::Mat& photo, cv::Size frame, RandomDraws& random);
};

} // namespace kavren::benchdata
