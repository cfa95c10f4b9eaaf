#pragma once

#include "infrastructure/image/thumbnail_result.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace kavren {

// What the work on one photo of a batch produced, held until the photos before it in the batch
// are recorded.
struct PhotoWork {
    qint64 id = 0;
    QString path;
    // Whether the photo was marked PROCESSING; a photo another change or run took first was not.
    bool started = false;
    // Why the photo failed, as its FAILED row says it.
    std::optional<QString> failure;
    QString hash;
    ThumbnailResult thumbnail;
    std::optional<std::vector<double>> embedding;
    std::optional<QString> embeddingKey;
};

} // namespace kavren
