#pragma once

#include "domain/services/i_model_installer.h"

namespace kavren {

// Installs a model as clip_vit_b32.onnx in a models folder.
class ModelInstaller : public IModelInstaller {
public:
    // Checks and copies on a worker thread. The copy lands under a temporary name first, so a model
    // already in place is only replaced by a complete file.
    QCoro::Task<ModelInstallResult> install(QString modelFile, QString modelFolder) override;
};

} // namespace kavren
