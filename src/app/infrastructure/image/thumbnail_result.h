#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kavren {

// What one thumbnail run yields: the decoded source's pixel size (upright for a JPEG, as stored
// for other formats), the thumbnail file and, when asked for, the model input tensor.
struct ThumbnailResult {
    int width = 0;
    int height = 0;
    QString thumbnailPath;
    std::optional<std::vector<float>> tensor;
    // Why the verification copy could not be written; the photo is indexed all the same, and
    // verification reads the original instead.
    std::optional<QString> copyFailure;
};

} // namespace kavren
