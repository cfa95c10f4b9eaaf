#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace kavren {

// Counts the start-up steps for a start-up window across both phases of start-up: each step is told
// as it begins, with the steps done before it and all steps.
class StartupProgress {
public:
    using Listener = std::function<void(const QString& step, int done, int total)>;

    StartupProgress(Listener listener, int total) : listener_(std::move(listener)), total_(total) {}

    void begin(const QString& step)
    {
        if (listener_)
            listener_(step, done_, total_);
        ++done_;
    }

private:
    Listener listener_;
    int total_;
    int done_ = 0;
};

} // namespace kavren
