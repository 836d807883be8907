#pragma once
// Copying texts into the contract's fixed text fields.

#include <cstddef>
#include <cstring>

// Copies src into dst (size bytes, NUL included), cutting on a UTF-8 character
// boundary so that a long Cyrillic text never ends in half a character.
inline void qvCopyText(char *dst, std::size_t size, const char *src)
{
    if (size == 0)
        return;
    std::size_t n = src ? std::strlen(src) : 0;
    if (n >= size) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = '\0';
}

template <std::size_t N>
inline void qvCopyText(char (&dst)[N], const char *src)
{
    qvCopyText(dst, N, src);
}
