#pragma once

#include "infrastructure/platform/file_system_watch.h"

#include <QString>

#include <memory>

namespace kavren {

// Creates recursive watches with the platform's facility.
class FileSystemWatchBackend {
public:
    virtual ~FileSystemWatchBackend() = default;

    // Watches the folder itself; throws when that is impossible. start() the result after
    // connecting to it.
    virtual std::unique_ptr<FileSystemWatch> watch(const QString& folder) = 0;

    static std::unique_ptr<FileSystemWatchBackend> createForPlatform();
};

} // namespace kavren
