#pragma once

#include <cstddef>

namespace kavren {

// How the C library hands out large blocks, set for the whole process. By default glibc maps
// every block above 32 MB fresh from the system and unmaps it when it is freed, so each camera
// photo pays again for faulting in thousands of new pages, which costs more than decoding it on
// a virtual machine. Where the C library offers no such settings these calls do nothing.
class ProcessMemory {
public:
    // Blocks up to this size come from and return to the process's own heap.
    static constexpr std::size_t keptBlockBytes = std::size_t(256) << 20;

    // Keeps freed blocks of up to keptBlockBytes in the process for the next photo instead of
    // returning them at once. Called once at start-up, before the first picture is decoded.
    static void keepLargeBlocks();

    // Returns the free memory the process keeps to the system, so that the memory held while
    // idle stays small. Called when a burst of image work (an indexing run, a search) ends.
    static void releaseFreeMemory();
};

} // namespace kavren
