#include "infrastructure/platform/large_page_memory.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kavren {

void* LargePageMemory::allocate(std::size_t bytes)
{
    void* data = ::operator new(bytes, std::align_val_t{alignment});
#ifdef __linux__
    // Only a hint: without transparent huge pages the memory simply stays in 4 KB pages.
    madvise(data, bytes, MADV_HUGEPAGE);
#endif
    return data;
}

void LargePageMemory::commit(void* data, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Needs Linux 5.14; older systems refuse it and the pages come on first write as usual.
    madvise(data, bytes, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void LargePageMemory::release(void* data) noexcept
{
    ::operator delete(data, std::align_val_t{alignment});
}

} // namespace kavren
