#pragma once

#include "domain/services/i_desktop_launcher.h"

namespace kavren::test {

// A desktop that opens nothing, for tests of controllers that launch files.
class NoDesktop : public IDesktopLauncher {
public:
    QCoro::Task<> openFile(QString) override { co_return; }
    QCoro::Task<> revealFile(QString) override { co_return; }
    void copyToClipboard(QString) override {}
};

} // namespace kavren::test
