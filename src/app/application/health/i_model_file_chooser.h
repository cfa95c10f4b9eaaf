#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavren {

// The platform's chooser of one model file, kept behind an interface so that screens and tests need no
// dialog.
class IModelFileChooser {
public:
    virtual ~IModelFileChooser() = default;

    // The chosen file, or none when the user cancels. Raises when the chooser cannot be shown.
    virtual QCoro::Task<std::optional<QString>> chooseModelFile() = 0;
};

} // namespace kavren
