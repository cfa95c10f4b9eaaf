#pragma once

#include "application/library/i_folder_chooser.h"

namespace kavren {

// The desktop's own folder dialog.
class DialogFolderChooser : public IFolderChooser {
public:
    QCoro::Task<std::optional<QString>> chooseFolder() override;
};

} // namespace kavren
