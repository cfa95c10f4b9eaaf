#pragma once

#ifdef _WIN32

#include "infrastructure/platform/file_system_watch.h"

#include <QString>

#include <thread>
#include <vector>

namespace kavren {

// A folder tree watched with one ReadDirectoryChangesW call over the subtree, waited for on a
// worker thread; the changes are handed to the event loop.
class WindowsDirectoryWatch : public FileSystemWatch {
public:
    // Throws when the folder cannot be opened.
    explicit WindowsDirectoryWatch(QString root);
    ~WindowsDirectoryWatch() override;

    void start() override;

private:
    void run();
    // Called on the worker: hand over to the event loop.
    void post(std::vector<RawFileSystemEvent> events);
    void postFailure(const QString& message);
    void postLoss(const QString& message);

    QString root_;
    void* folder_;        // the folder's handle
    void* stopRequest_;   // an event set when the watch ends
    std::thread worker_;
    bool lost_ = false;   // event loop only
};

} // namespace kavren

#endif
