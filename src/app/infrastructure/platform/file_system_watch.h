#pragma once

#include "infrastructure/platform/raw_file_system_event.h"

#include <QObject>

#include <exception>

namespace kavren {

// One recursive watch on a folder tree; destroying it ends the watch. Never destroy it from one
// of its own signals: use deleteLater() there.
class FileSystemWatch : public QObject {
    Q_OBJECT

public:
    ~FileSystemWatch() override = default;

    // Watches the rest of the tree and starts reporting. Separate from construction so that
    // problems with single subfolders reach the listeners as failed().
    virtual void start() = 0;

Q_SIGNALS:
    void changed(const kavren::RawFileSystemEvent& event);
    // A problem that cost some notifications (a subfolder that cannot be watched, an overflow);
    // watching goes on.
    void failed(const std::exception_ptr& error);
    // The watched folder itself went away (removed, renamed, unmounted); nothing follows.
    void rootLost(const std::exception_ptr& error);

protected:
    using QObject::QObject;
};

} // namespace kavren
