#pragma once
// A 16-byte GUID and its upper-case braced text form
// ("{EF3A91D1-461A-4134-9DFD-7529CB077F7B}", 38 characters).

#include <cstdint>
#include <string>

struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    uint8_t D4[8] = {};

    friend constexpr bool operator==(const TGUID &a, const TGUID &b)
    {
        if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.D4[i] != b.D4[i])
                return false;
        return true;
    }
    constexpr bool isNull() const { return *this == TGUID{}; }
};

namespace qvguid_detail {
constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
constexpr bool hexRun(const char *s, int n, uint64_t &out)
{
    out = 0;
    for (int i = 0; i < n; ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0)
            return false;
        out = out * 16 + uint64_t(d);
    }
    return true;
}
} // namespace qvguid_detail

// Parses the braced form in either case. Anything else (wrong length, missing
// braces or dashes, a non-hex digit) leaves guid untouched and returns false.
constexpr bool qvGuidFromText(const char *text, TGUID &guid)
{
    using namespace qvguid_detail;
    if (!text)
        return false;
    int len = 0;
    while (text[len] && len < 40)
        ++len;
    if (len != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-'
        || text[19] != '-' || text[24] != '-')
        return false;
    TGUID g;
    uint64_t v = 0;
    if (!hexRun(text + 1, 8, v)) return false;
    g.D1 = uint32_t(v);
    if (!hexRun(text + 10, 4, v)) return false;
    g.D2 = uint16_t(v);
    if (!hexRun(text + 15, 4, v)) return false;
    g.D3 = uint16_t(v);
    for (int i = 0; i < 2; ++i) {
        if (!hexRun(text + 20 + 2 * i, 2, v)) return false;
        g.D4[i] = uint8_t(v);
    }
    for (int i = 0; i < 6; ++i) {
        if (!hexRun(text + 25 + 2 * i, 2, v)) return false;
        g.D4[2 + i] = uint8_t(v);
    }
    guid = g;
    return true;
}

// For constants: a malformed literal stops the build instead of becoming a nil GUID.
consteval TGUID qvGuid(const char *text)
{
    TGUID g;
    if (!qvGuidFromText(text, g))
        throw "malformed GUID literal";
    return g;
}

// The upper-case braced text form.
inline std::string qvGuidToText(const TGUID &g)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s(38, '-');
    auto put = [&](int pos, uint64_t value, int n) {
        for (int i = n - 1; i >= 0; --i, value >>= 4)
            s[pos + i] = digits[value & 0xF];
    };
    s[0] = '{';
    put(1, g.D1, 8);
    put(10, g.D2, 4);
    put(15, g.D3, 4);
    put(20, g.D4[0], 2);
    put(22, g.D4[1], 2);
    for (int i = 0; i < 6; ++i)
        put(25 + 2 * i, g.D4[2 + i], 2);
    s[37] = '}';
    return s;
}
