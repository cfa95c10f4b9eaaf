#pragma once

namespace kavren {

// Photo counts by state. total leaves out DELETED and TEMPORARILY_UNAVAILABLE rows.
struct PhotoStats {
    int total = 0;
    int discovered = 0;
    int queued = 0;
    int processing = 0;
    int indexed = 0;
    int failed = 0;
    int deleted = 0;
    // On a disconnected drive or folder: kept apart from the library, not missing from it.
    int unavailable = 0;

    bool operator==(const PhotoStats&) const = default;
};

} // namespace kavren
