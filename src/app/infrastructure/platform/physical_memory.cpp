/*
 * Asks the system for its physical memory, outside Windows as pages times page size: 4194304 pages
 * of 4096 bytes give 17179869184.
 */
#include "infrastructure/platform/physical_memory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kavren {

std::optional<qint64> PhysicalMemory::totalBytes()
{
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    // The call fails unless dwLength holds the structure's size.
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return qint64(status.ullTotalPhys);
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::nullopt;
    return qint64(pages) * pageSize;
#endif
}

} // namespace kavren
