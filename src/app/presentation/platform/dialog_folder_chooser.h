#pragma once

#include "application/library/i_folder_chooser.h"

namespace kavren {

// The desktop's own folder dialog. It opens in the user's home folder (never the program's working
// folder), then beside the folder chosen last.
class DialogFolderChooser : public IFolderChooser {
public:
    QCoro::Task<std::optional<QString>> chooseFolder() override;

private:
    QString lastFolder_; // remembered for the run only
};

} // namespace kavren
