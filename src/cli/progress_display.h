#pragma once

#include "domain/entities/indexing_progress.h"

#include <QElapsedTimer>

#include <cstdio>

namespace kavren::cli {

// Shows indexing progress on standard error: a bar redrawn in place on a terminal, otherwise a plain
// line every few seconds so that logs of unattended runs stay short.
class ProgressDisplay {
public:
    explicit ProgressDisplay(std::FILE* stream);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    void show(const IndexingProgress& progress);

private:
    std::FILE* stream_;
    bool terminal_;
    bool barDrawn_ = false;
    QElapsedTimer sinceLine_;
};

} // namespace kavren::cli
