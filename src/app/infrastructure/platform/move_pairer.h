#pragma once

#include "infrastructure/platform/raw_file_system_event.h"

#include <QtGlobal>

#include <deque>
#include <optional>
#include <vector>

namespace kavren {

// Joins the two halves of a rename that arrive separately, linked by a cookie, into one move,
// keeping every change in the order it happened: changes behind a half that still waits for its
// partner wait with it. A half that never finds its partner crossed the tree's border: a lone
// old half is a deletion; a lone new half is never held (the caller reports a creation).
class MovePairer {
public:
    void add(RawFileSystemEvent event);
    void holdMovedFrom(quint32 cookie, const QString& path, bool isDirectory);
    // Completes the held half with this cookie into a move; false when there is none.
    bool pairMovedTo(quint32 cookie, const QString& dest);

    // The changes in front of the first half still waiting.
    std::vector<RawFileSystemEvent> takeReady();
    // Everything, with the waiting halves as deletions.
    std::vector<RawFileSystemEvent> expireAll();
    bool hasHeld() const { return held_ > 0; }
    void clear();

private:
    struct Entry {
        RawFileSystemEvent event;
        std::optional<quint32> awaitedCookie;
    };
    std::deque<Entry> queue_;
    int held_ = 0;
};

} // namespace kavren
