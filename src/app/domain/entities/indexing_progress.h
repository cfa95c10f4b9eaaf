#pragma once

#include <QString>

#include <optional>

namespace kavren {

// A snapshot of the photo counts and the indexer's flags, sent while indexing runs.
struct IndexingProgress {
    int total = 0;
    int discovered = 0;
    int queued = 0;
    int processing = 0;
    int indexed = 0;
    int failed = 0;
    std::optional<QString> currentFileName;
    bool isRunning = false;
    bool isPaused = false;

    // Share of the photos that reached an end state, from 0 to 1.
    double percent() const;

    bool operator==(const IndexingProgress&) const = default;
};

} // namespace kavren
