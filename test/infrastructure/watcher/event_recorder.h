/*
 * Collects the file events of any Qt signal that carries them, so that tests can wait for a number
 * of events and compare them regardless of order.
 */
#pragma once

#include "domain/entities/file_watch_event.h"
#include "support/wait_until.h"

#include <QObject>

#include <algorithm>
#include <vector>

namespace kavren::test {

// Keeps every event a signal publishes.
class EventRecorder {
public:
    template <typename Source, typename Signal>
    EventRecorder(Source* source, Signal signal)
    {
        // The connection has no receiver object that would end it, and the lambda holds this; the
        // source must not emit after the recorder is gone.
        QObject::connect(source, signal, [this](const FileWatchEvent& event) { events_.push_back(event); });
    }

    const std::vector<FileWatchEvent>& events() const { return events_; }
    std::size_t size() const { return events_.size(); }

    bool waitForCount(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        // Surplus events also satisfy the wait, so callers check the exact set afterwards.
        return waitUntil([&] { return events_.size() >= count; }, timeout);
    }

    // The events in a fixed order, for comparing with an expected set.
    std::vector<FileWatchEvent> sorted() const { return sortedEvents(events_); }

    static std::vector<FileWatchEvent> sortedEvents(std::vector<FileWatchEvent> events)
    {
        std::sort(events.begin(), events.end(),
                  [](const FileWatchEvent& a, const FileWatchEvent& b) { return a.toString() < b.toString(); });
        return events;
    }

private:
    std::vector<FileWatchEvent> events_;
};

} // namespace kavren::test
