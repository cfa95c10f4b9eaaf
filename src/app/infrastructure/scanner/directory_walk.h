#pragma once

#include "domain/entities/discovered_file.h"
#include "infrastructure/platform/folder_reader.h"

#include <QString>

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
    // An open folder and its normalised path.
    struct OpenFolder {
        QString path;
        FolderReader reader;
    };

    void enter(const QString& folder, WalkChunk& chunk, int& skipped);
    void visit(OpenFolder& folder, const FolderEntry& entry, WalkChunk& chunk, int& skipped);

    std::optional<QString> pendingRoot_;
    std::vector<OpenFolder> open_; // innermost folder last
};

} // namespace kavren
