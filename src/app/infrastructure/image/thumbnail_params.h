#pragma once

#include "infrastructure/image/preprocess_config.h"

#include <QString>

namespace kavren {

// The work order of one thumbnail, handed to its worker thread.
struct ThumbnailParams {
    QString filePath;
    QString thumbnailPath;
    int thumbnailSize = 256;
    int jpegQuality = 85;
    bool includeTensor = false;
    PreprocessConfig modelInput;
    // Where the verification copy of the file goes; none is made when empty.
    QString copyFolder;
};

} // namespace kavren
