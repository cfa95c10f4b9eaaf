/*
 * Gives each folder its own WindowsDirectoryWatch, not yet started; a folder that cannot be opened
 * raises here.
 */
#ifdef _WIN32

#include "infrastructure/platform/windows_watch_backend.h"

#include "infrastructure/platform/windows_directory_watch.h"

namespace kavren {

std::unique_ptr<FileSystemWatch> WindowsWatchBackend::watch(const QString& folder)
{
    return std::make_unique<WindowsDirectoryWatch>(folder);
}

} // namespace kavren

#endif
