/*
 * Picks the watch implementation at compile time, so callers depend on the abstract backend alone:
 * Windows gets its own, other builds inotify.
 */
#include "infrastructure/platform/file_system_watch_backend.h"

#ifdef _WIN32
#include "infrastructure/platform/windows_watch_backend.h"
#else
#include "infrastructure/platform/inotify_watch_backend.h"
#endif

namespace kavren {

std::unique_ptr<FileSystemWatchBackend> FileSystemWatchBackend::createForPlatform()
{
#ifdef _WIN32
    return std::make_unique<WindowsWatchBackend>();
#else
    return std::make_unique<InotifyWatchBackend>();
#endif
}

} // namespace kavren
