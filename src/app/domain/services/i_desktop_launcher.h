#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace kavren {

// The desktop's file handling: open a file with its default application, show it in the file
// manager, put text on the clipboard. Failures raise.
class IDesktopLauncher {
public:
    virtual ~IDesktopLauncher() = default;

    virtual QCoro::Task<> openFile(QString path) = 0;
    virtual QCoro::Task<> revealFile(QString path) = 0;
    virtual void copyToClipboard(QString text) = 0;
};

} // namespace kavren
