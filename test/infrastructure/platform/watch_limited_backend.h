#pragma once

#include "infrastructure/platform/inotify_watch_backend.h"

#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>

#include <cerrno>
#include <memory>

namespace kavren::test {

// An inotify backend whose kernel refuses watches for folders whose name starts with the prefix,
// as it does once the system's watch limit is reached.
inline std::unique_ptr<InotifyWatchBackend> watchLimitedBackend(const QString& prefix)
{
    return std::make_unique<InotifyWatchBackend>([prefix](int fd, const char* path, std::uint32_t mask) {
        if (QFileInfo(QFile::decodeName(path)).fileName().startsWith(prefix)) {
            errno = ENOSPC;
            return -1;
        }
        return ::inotify_add_watch(fd, path, mask);
    });
}

} // namespace kavren::test
