#pragma once

#include <QString>

namespace kavren {

// The work order of one thumbnail, handed to its worker thread.
struct ThumbnailParams {
    QString filePath;
    QString thumbnailPath;
    int thumbnailSize = 256;
    int jpegQuality = 85;
    bool includeTensor = false;
};

} // namespace kavren
