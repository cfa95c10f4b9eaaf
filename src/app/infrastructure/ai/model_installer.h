#pragma once

#include "infrastructure/ai/model_check_report.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavren {

// Puts a model file where the program looks for it, as clip_vit_b32.onnx in a models folder, once it
// has passed the model check; a model that fails the check is not copied.
class ModelInstaller {
public:
    struct Result {
        ModelCheckReport check;
        std::optional<QString> installedPath; // set when the model was copied into place
        std::optional<QString> error;         // why a model that passed could not be copied
    };

    // Checks and copies on a worker thread. The copy lands under a temporary name first, so a model
    // already in place is only replaced by a complete file.
    static QCoro::Task<Result> install(QString modelFile, QString modelFolder);
};

} // namespace kavren
