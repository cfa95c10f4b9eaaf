#pragma once

#include "domain/entities/indexing_progress.h"
#include "domain/entities/model_download_progress.h"

#include <QElapsedTimer>

#include <cstdio>

namespace kavren::cli {

// Shows indexing or download progress on standard error: a bar redrawn in place on a terminal, otherwise a plain
// line every few seconds so that logs of unattended runs stay short.
class ProgressDisplay {
public:
    explicit ProgressDisplay(std::FILE* stream);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    void show(const IndexingProgress& progress);
    void show(const ModelDownloadProgress& progress);

private:
    // `line` follows the bar on a terminal; `plain` is the periodic line otherwise.
    void draw(double share, const QString& line, const QString& plain);

    std::FILE* stream_;
    bool terminal_;
    bool barDrawn_ = false;
    QElapsedTimer sinceLine_;
};

} // namespace kavren::cli
