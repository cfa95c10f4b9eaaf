#pragma once

#include "application/health/i_model_file_chooser.h"

namespace kavren {

// The desktop's own file-open dialog for one ONNX model file.
class DialogModelFileChooser : public IModelFileChooser {
public:
    QCoro::Task<std::optional<QString>> chooseModelFile() override;
};

} // namespace kavren
