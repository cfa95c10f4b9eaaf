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

void LargePageMemory::release(void* data) noexcept
{
    ::operator delete(data, std::align_val_t{alignment});
}

} // namespace kavren
