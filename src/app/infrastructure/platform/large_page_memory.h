#pragma once

#include <cstddef>

namespace kavren {

// Memory for large, long-lived arrays such as the vector index's storage blocks. Where the
// system offers it (Linux transparent huge pages) the array is backed by 2 MB pages: filling it
// takes one page fault per 2 MB instead of one per 4 KB, and scanning it needs far fewer TLB
// entries. Elsewhere it is ordinary aligned memory.
class LargePageMemory {
public:
    static constexpr std::size_t alignment = std::size_t(2) << 20;

    // Uninitialised; raises std::bad_alloc.
    static void* allocate(std::size_t bytes);
    static void release(void* data) noexcept;
    // Gives the range its memory now, where the system can, so that writing it later takes no
    // page faults. The contents are left as they are, so this may run beside writes to the range.
    static void commit(void* data, std::size_t bytes) noexcept;
};

} // namespace kavren
