#pragma once

#include "domain/entities/photo_counts.h"

namespace kavren {

// Photo counts by state. total leaves out DELETED and TEMPORARILY_UNAVAILABLE rows.
struct PhotoStats : PhotoCounts {
    int deleted = 0;
    // On a disconnected drive or folder: kept apart from the library, not missing from it.
    int unavailable = 0;

    bool operator==(const PhotoStats&) const = default;
};

} // namespace kavren
