#pragma once

namespace kavren {

// How many photos are at each step of indexing; total is the sum of the five.
struct PhotoCounts {
    int total = 0;
    int discovered = 0;
    int queued = 0;
    int processing = 0;
    int indexed = 0;
    int failed = 0;

    bool operator==(const PhotoCounts&) const = default;
};

} // namespace kavren
