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
    // One heap for every thread: a large list is read on several threads, and
    // what they take would otherwise stay in heaps of their own, which neither
    // the next list's reading nor giveBackFreedMemory() gets back.
    mallopt(M_ARENA_MAX, 1);
#endif
}

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace qv
