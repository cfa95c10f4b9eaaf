#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavren {

// The platform's chooser of one query image file, kept behind an interface so that screens and tests
// need no dialog.
class IImageFileChooser {
public:
    virtual ~IImageFileChooser() = default;

    // The chosen file, or none when the user cancels. Raises when the chooser cannot be shown.
    virtual QCoro::Task<std::optional<QString>> chooseImageFile() = 0;
};

} // namespace kavren
