#pragma once
// Test support: the heap a piece of code takes at its peak. The test binary
// that links heapmeter.cpp puts its own malloc family in front of the C
// library's, so every allocation counts, Qt's, zlib's and FreeXL's among them.

#include <cstddef>

namespace qvtest {

class HeapPeak
{
public:
    // Starts measuring from the heap in use now.
    HeapPeak();
    // The most the heap held above the start, in bytes, until now.
    std::size_t bytes() const;
    double megabytes() const { return double(bytes()) / (1024.0 * 1024.0); }
    // False in a build with a sanitizer, whose allocator the meter cannot
    // stand in front of: bytes() is then 0.
    static bool metered();

private:
    long long m_start;
};

} // namespace qvtest
