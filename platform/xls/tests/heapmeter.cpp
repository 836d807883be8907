/*
 * Counts heap use for tests by putting wrappers in front of the C library's malloc family: each
 * wrapper forwards to the matching __libc_ function and adds or subtracts the block's
 * malloc_usable_size, which can exceed the size asked for, in a shared running total that also
 * tracks its highest value. HeapPeak takes the total at construction as its start and resets the
 * highest value to it; bytes() reports the highest value minus that start. With QV_HEAP_UNMETERED
 * the wrappers are left out and HeapPeak reports 0.
 */
#include "heapmeter.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

#ifndef QV_HEAP_UNMETERED
// The C library's own allocator, under the names it exports for this use.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
}

namespace {

// Bytes of live blocks as the wrappers counted them; peak is the highest inUse since the last
// HeapPeak was made.
std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};

void *taken(void *p)
{
    if (p) {
        // fetch_add returns the old total, so the block is added again to get the new one: old
        // 100, block 24, now 124.
        const long long now = inUse.fetch_add((long long)malloc_usable_size(p)) + (long long)malloc_usable_size(p);
        long long seen = peak.load();
        // compare_exchange_weak reloads seen when it fails, so the loop ends once peak is at least
        // now or now was stored.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    return p;
}

void given(void *p)
{
    if (p)
        inUse.fetch_sub((long long)malloc_usable_size(p));
}

} // namespace

extern "C" {
void *malloc(size_t n) { return taken(__libc_malloc(n)); }
void *calloc(size_t n, size_t size) { return taken(__libc_calloc(n, size)); }
void free(void *p)
{
    // The size must be read before __libc_free, while p is still a live block.
    given(p);
    __libc_free(p);
}
void *realloc(void *p, size_t n)
{
    // Counted as a free and a fresh block, which is what it may be.
    const long long before = p ? (long long)malloc_usable_size(p) : 0;
    void *q = __libc_realloc(p, n);
    if (!q) {
        // A realloc to 0 bytes may free p and return null, so p's bytes leave the count.
        if (p && n == 0)
            inUse.fetch_sub(before); // p went
        return nullptr;                // else p stays, still counted
    }
    // The old block leaves the count before the new one enters, so a move is never counted as both
    // blocks at once.
    inUse.fetch_sub(before);
    return taken(q);
}
void *memalign(size_t alignment, size_t n) { return taken(__libc_memalign(alignment, n)); }
void *aligned_alloc(size_t alignment, size_t n) { return taken(__libc_memalign(alignment, n)); }
int posix_memalign(void **out, size_t alignment, size_t n)
{
    void *p = taken(__libc_memalign(alignment, n));
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void *valloc(size_t n) { return taken(__libc_memalign(4096, n)); }
// n is rounded up to a multiple of 4096: 5000 becomes 8192.
void *pvalloc(size_t n) { return taken(__libc_memalign(4096, (n + 4095) & ~size_t(4095))); }
}
#endif

namespace qvtest {

bool HeapPeak::metered()
{
#ifdef QV_HEAP_UNMETERED
    return false;
#else
    return true;
#endif
}

#ifdef QV_HEAP_UNMETERED
HeapPeak::HeapPeak() : m_start(0) {}
std::size_t HeapPeak::bytes() const { return 0; }
#else
HeapPeak::HeapPeak() : m_start(inUse.load())
{
    // peak is shared, so making a HeapPeak also moves any earlier HeapPeak's measurement onto this
    // start.
    peak.store(m_start);
}

std::size_t HeapPeak::bytes() const
{
    const long long most = peak.load() - m_start;
    return most > 0 ? std::size_t(most) : 0;
}

#endif

} // namespace qvtest
