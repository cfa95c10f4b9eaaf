#pragma once

#include "domain/entities/model_install_result.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kavren {

// Puts a model file where the program looks for it once it has passed the model check; a model that
// fails the check is not copied.
class IModelInstaller {
public:
    virtual ~IModelInstaller() = default;

    virtual QCoro::Task<ModelInstallResult> install(QString modelFile, QString modelFolder) = 0;
};

} // namespace kavren
