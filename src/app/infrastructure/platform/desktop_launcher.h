#pragma once

#include "domain/services/i_desktop_launcher.h"

namespace kavren {

// Windows: explorer.exe with an argument list. Elsewhere: the desktop's default-application
// handler, and the file manager's ShowItems call with a fallback to opening the folder.
// Never a shell, so a path cannot turn into a command.
class DesktopLauncher : public IDesktopLauncher {
public:
    QCoro::Task<> openFile(QString path) override;
    QCoro::Task<> revealFile(QString path) override;
    void copyToClipboard(QString text) override;
};

} // namespace kavren
