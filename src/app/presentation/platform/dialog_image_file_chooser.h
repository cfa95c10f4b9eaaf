#pragma once

#include "application/search/i_image_file_chooser.h"

namespace kavren {

// The desktop's own file-open dialog for one image; it opens in the user's home folder, then where
// the last file was chosen.
class DialogImageFileChooser : public IImageFileChooser {
public:
    QCoro::Task<std::optional<QString>> chooseImageFile() override;

    // The dialog's title and its one file-type entry.
    static QString title();
    static QString nameFilter();

private:
    QString lastFolder_; // remembered for the run only
};

} // namespace kavren
