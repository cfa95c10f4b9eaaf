#include "infrastructure/platform/process_memory.h"

#ifdef __linux__
#include <malloc.h>
#endif

namespace kavren {

void ProcessMemory::keepLargeBlocks()
{
#ifdef __GLIBC__
    // Setting the threshold also stops glibc from moving it on its own (it grows it only to 32 MB).
    mallopt(M_MMAP_THRESHOLD, int(keptBlockBytes));
    mallopt(M_TRIM_THRESHOLD, int(keptBlockBytes));
#endif
}

void ProcessMemory::releaseFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace kavren
