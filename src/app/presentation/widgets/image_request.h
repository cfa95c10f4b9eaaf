#pragma once

#include <QString>

namespace kavren {

// A picture as a screen shows it: the file, the width it is decoded at, and whether a narrower picture
// is enlarged to that width (grid tiles, which all fill cells of one size) or kept at its own size.
struct ImageRequest {
    QString path;
    int width = 0;
    bool enlarge = false;

    bool operator==(const ImageRequest&) const = default;
};

} // namespace kavren
