#pragma once

#include "domain/entities/discovered_file.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace kavren {

// Something a walk met that the scan must act on, in listing order.
struct WalkEvent {
    enum class Kind { file, statFailure, listingFailure };

    Kind kind = Kind::file;
    // Entries listed and skipped since the previous event; each was a point where the scan could stop.
    int skippedBefore = 0;
    DiscoveredFile file; // for file
    QString path;        // for statFailure: the normalised path that could not be queried
    QString error;       // for the failures
};

// What one step of a walk found.
struct WalkChunk {
    std::vector<WalkEvent> events;
    int skippedAfter = 0; // entries listed and skipped after the last event
    bool finished = false;
};

// A depth-first listing of one folder tree that never follows links, taken in steps so that a worker
// thread can do the listing and status queries while the caller delivers what the last step found.
// Only one thread uses a walk at a time.
class DirectoryWalk {
public:
    explicit DirectoryWalk(const QString& rootPath);

    // Lists up to maxEntries further entries; folders and unsupported or empty files become skipped
    // entries, supported files their status.
    WalkChunk next(int maxEntries);

private:
    void enter(const std::filesystem::path& folder, WalkChunk& chunk, int& skipped);
    void visit(const std::filesystem::directory_entry& entry, WalkChunk& chunk, int& skipped);

    std::optional<std::filesystem::path> pendingRoot_;
    std::vector<std::filesystem::directory_iterator> open_; // innermost folder last
};

} // namespace kavren
