#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kavren {

// What the parts of an indexing run share with the run: the pause and cancel they obey at their
// checkpoints, and the progress event they send. The run owns it; the parts only read it.
struct RunControl {
    // How often a paused part looks again whether it may go on.
    static constexpr std::chrono::milliseconds pausePoll{200};

    bool paused = false;
    // Cleared only when a new run starts.
    bool cancelled = false;
    // Sends the counts unless an unforced event went out a moment ago; force sends them anyway.
    std::function<QCoro::Task<>(std::optional<QString> currentFileName, bool force)> reportProgress;

    // Returns once the run is no longer paused or is cancelled.
    QCoro::Task<> whilePaused() const;
};

// One turn of the event loop, so that the window is served between two steps of a long run.
QCoro::Task<> yieldToEventLoop();

} // namespace kavren
