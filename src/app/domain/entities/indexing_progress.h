#pragma once

#include "domain/entities/photo_counts.h"

#include <QString>

#include <optional>

namespace kavren {

// A snapshot of the photo counts and the indexer's flags, sent while indexing runs.
struct IndexingProgress : PhotoCounts {
    std::optional<QString> currentFileName;
    bool isRunning = false;
    bool isPaused = false;

    // Share of the photos that reached an end state, from 0 to 1.
    double percent() const;

    bool operator==(const IndexingProgress&) const = default;
};

} // namespace kavren
