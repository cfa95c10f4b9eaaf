#pragma once

#ifdef __linux__

#include "infrastructure/platform/file_system_watch_backend.h"

#include <cstdint>
#include <functional>

namespace kavren {

// Recursive watches on Linux with inotify.
class InotifyWatchBackend : public FileSystemWatchBackend {
public:
    // inotify_add_watch: a watch descriptor, or -1 with errno set. Replaceable so that tests can
    // run into the system's watch limit.
    using AddWatch = std::function<int(int fd, const char* path, std::uint32_t mask)>;

    InotifyWatchBackend();
    explicit InotifyWatchBackend(AddWatch addWatch);

    std::unique_ptr<FileSystemWatch> watch(const QString& folder) override;

private:
    AddWatch addWatch_;
};

} // namespace kavren

#endif
