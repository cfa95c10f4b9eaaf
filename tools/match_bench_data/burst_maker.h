#pragma once

#include "random_draws.h"

#include <opencv2/core.hpp>

#include <vector>

namespace kavren::benchdata {

// The frames of a burst, as a studio shoots a pose several times in a row: each frame is the scene
// framed a little differently (shift and zoom of a few percent), exposed a little differently,
// and with one region (the subject) moved a little. Frames are as large as the scene.
class BurstMaker {
public:
    static std::vector<cv::Mat> frames(const cv::Mat& scene, int count, RandomDraws& random);
};

} // namespace kavren::benchdata
