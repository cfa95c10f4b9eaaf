#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavren {

// The platform's folder chooser, kept behind an interface so that controllers and tests need no dialog.
class IFolderChooser {
public:
    virtual ~IFolderChooser() = default;

    // The chosen folder, or none when the user cancels. Raises when the chooser cannot be shown.
    virtual QCoro::Task<std::optional<QString>> chooseFolder() = 0;
};

} // namespace kavren
