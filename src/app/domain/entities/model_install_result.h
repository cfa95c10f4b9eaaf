#pragma once

#include "domain/entities/model_check_report.h"

#include <QString>

#include <optional>

namespace kavren {

// What became of one model file the user asked to install.
struct ModelInstallResult {
    ModelCheckReport check;
    std::optional<QString> installedPath; // set when the model was copied into place
    std::optional<QString> error;         // why a model that passed could not be copied
};

} // namespace kavren
