#pragma once

#include "application/search/i_image_file_chooser.h"

namespace kavren::test {

// A file chooser without a dialog: it yields what the test put in `answer` (none is a cancel).
class FakeImageFileChooser final : public IImageFileChooser {
public:
    std::optional<QString> answer;
    int shown = 0; // how often a dialog would have opened

    QCoro::Task<std::optional<QString>> chooseImageFile() override
    {
        ++shown;
        // A copy: QCoro moves the returned value out, which would empty `answer`.
        std::optional<QString> chosen = answer;
        co_return chosen;
    }
};

} // namespace kavren::test
