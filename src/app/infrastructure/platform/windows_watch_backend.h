#pragma once

#ifdef _WIN32

#include "infrastructure/platform/file_system_watch_backend.h"

namespace kavren {

// Recursive watches on Windows with ReadDirectoryChangesW over the whole subtree.
class WindowsWatchBackend : public FileSystemWatchBackend {
public:
    std::unique_ptr<FileSystemWatch> watch(const QString& folder) override;
};

} // namespace kavren

#endif
