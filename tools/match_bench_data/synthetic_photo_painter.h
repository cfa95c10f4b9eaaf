#pragma once

#include "random_draws.h"

#include <opencv2/core.hpp>

namespace kavren::benchdata {

// A made-up photograph: a graded sky and ground, shapes with shaded fills, textured patches,
// lines of handwriting-like strokes and small sharp details, then grain and a soft lens. Each seed
// gives another scene with its own palette, so an embedding tells scenes apart and local features
// find corners and blobs in every one.
class SyntheticPhotoPainter {
public:
    static cv::Mat paint(cv::Size size, RandomDraws& random);
};

} // namespace kavren::benchdata
