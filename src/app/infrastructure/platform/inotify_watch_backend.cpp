/*
 * Creates an InotifyWatch for each requested folder and passes it the stored add-watch function,
 * which is the system's inotify_add_watch unless the constructor was given another.
 */
#ifdef __linux__

#include "infrastructure/platform/inotify_watch_backend.h"

#include "infrastructure/platform/inotify_watch.h"

#include <sys/inotify.h>

namespace kavren {

InotifyWatchBackend::InotifyWatchBackend() : InotifyWatchBackend(&::inotify_add_watch) {}

InotifyWatchBackend::InotifyWatchBackend(AddWatch addWatch) : addWatch_(std::move(addWatch)) {}

std::unique_ptr<FileSystemWatch> InotifyWatchBackend::watch(const QString& folder)
{
    return std::make_unique<InotifyWatch>(folder, addWatch_);
}

} // namespace kavren

#endif
