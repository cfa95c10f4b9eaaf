#pragma once

#include <QtGlobal>

namespace kavren {

// How far a model download has come.
struct ModelDownloadProgress {
    enum class Stage { downloading, checking };

    Stage stage = Stage::downloading;
    qint64 received = 0;      // bytes in the partial file, an earlier run's included
    qint64 total = 0;         // 0 while unknown
    double bytesPerSecond = 0; // over this run only
};

} // namespace kavren
