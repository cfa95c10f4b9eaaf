#pragma once

#include "domain/entities/model_check_report.h"

#include <QString>

#include <optional>

namespace kavren {

// How a model download ended.
struct ModelDownloadResult {
    enum class Outcome {
        installed, // checked and moved into place
        paused,    // stopped on request; the partial file stays for a later resume
        cancelled, // stopped on request; nothing is left behind
        failed,    // see message; a file that failed its checks is deleted
    };

    Outcome outcome = Outcome::failed;
    QString message;                     // for the studio, when failed
    std::optional<QString> installedPath;
    std::optional<QString> sha256;       // of the complete file, once it was read whole
    std::optional<ModelCheckReport> check; // when the model check ran
};

} // namespace kavren
