#include "heaptuning.h"

#include <malloc.h>

namespace qv {

void keepFreedMemoryForLargeLists()
{
#if defined(__GLIBC__)
    // No block of its own mapping, however large: those are unmapped on free.
    mallopt(M_MMAP_MAX, 0);
    // What the heap has free at its top goes back to the system only beyond this.
    mallopt(M_TRIM_THRESHOLD, int(kKeptFreeBytes));
#endif
}

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace qv
