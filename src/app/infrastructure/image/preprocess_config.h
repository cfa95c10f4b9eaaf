#pragma once

#include <array>

namespace kavren {

// The model's input geometry and the per-channel normalisation (order red, green, blue) it was
// trained with. Changing any of it makes stored embeddings incomparable with new ones.
struct PreprocessConfig {
    int targetWidth = 224;
    int targetHeight = 224;
    std::array<double, 3> mean{0.48145466, 0.4578275, 0.40821073};
    std::array<double, 3> std{0.26862954, 0.26130258, 0.27577711};

    int tensorSize() const { return 3 * targetWidth * targetHeight; }
};

} // namespace kavren
