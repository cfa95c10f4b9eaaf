#pragma once

#include <QtGlobal>

#include <optional>

namespace kavren {

// The memory installed in the machine, as the system reports it.
class PhysicalMemory {
public:
    // In bytes; nothing where the system does not say.
    static std::optional<qint64> totalBytes();
};

} // namespace kavren
