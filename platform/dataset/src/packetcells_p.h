#pragma once
// Internal: the cells of data packets as both the reader and the writer know
// them: the names of field types, UTF-8 sequences, the escape pairs of
// control characters, and the parsers of a cell's text.

#include "store_p.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace qv::packetcells {

// A field type and its names in a packet.
struct TypeName { FieldType type; const char *fieldtype; const char *subtype; };

FieldType typeOf(QStringView fieldtype, QStringView subtype, bool *ok);

const TypeName &nameOf(FieldType t);

// The parsers of a cell's text take it as 16-bit units (a decoded value) or
// as the packet's own bytes (a value of plain characters read in place): the
// same code for both, so that both read a text alike.
template <class Ch>
int digits(const Ch *s, qsizetype from, qsizetype n, bool *ok)
{
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const auto c = char16_t(std::make_unsigned_t<Ch>(s[i]));
        if (c < u'0' || c > u'9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c - u'0');
    }
    return v;
}

// Reads the UTF-8 sequence of two to four bytes at s (its lead byte 0x80 or
// above, e its end): its code point, and how many bytes follow the lead.
// False for what is no well-formed sequence: a stray or cut byte, an overlong
// form, a surrogate, or beyond U+10FFFF.
bool readUtf8Sequence(const unsigned char *s, const unsigned char *e, char32_t &u, int &extra);

template <class Ch>
bool parseDate8(const Ch *s, qsizetype n, qint64 *jd)
{
    if (n != 8)
        return false;
    bool ok = true;
    const int y = digits(s, 0, 4, &ok), m = digits(s, 4, 2, &ok), d = digits(s, 6, 2, &ok);
    return ok && julianDayOf(y, m, d, jd);
}

// hh:mm:sszzz, or hh:mm:ss
template <class Ch>
bool parseTime(const Ch *s, qsizetype n, int *ms)
{
    if ((n != 11 && n != 8) || s[2] != ':' || s[5] != ':')
        return false;
    bool ok = true;
    const int h = digits(s, 0, 2, &ok), m = digits(s, 3, 2, &ok), sec = digits(s, 6, 2, &ok);
    const int z = n == 11 ? digits(s, 8, 3, &ok) : 0;
    if (!ok || h > 23 || m > 59 || sec > 59)
        return false;
    *ms = ((h * 60 + m) * 60 + sec) * 1000 + z;
    return true;
}

// Plain decimal integers are by far the most common cells; read them without a detour.
template <class Ch>
bool parseInt64(const Ch *v, qsizetype n, qint64 *out)
{
    qsizetype i = 0;
    bool neg = false;
    if (n && (v[0] == '-' || v[0] == '+')) {
        neg = v[0] == '-';
        ++i;
    }
    if (i == n || n - i > 19)
        return false;
    quint64 u = 0;
    for (; i < n; ++i) {
        const auto ch = char16_t(std::make_unsigned_t<Ch>(v[i]));
        if (ch < u'0' || ch > u'9')
            return false;
        u = u * 10 + (ch - u'0');
    }
    if (u > quint64(std::numeric_limits<qint64>::max()) + (neg ? 1 : 0))
        return false;
    *out = neg ? qint64(0 - u) : qint64(u);
    return true;
}

template <class Ch>
bool parseFloat(const Ch *v, qsizetype n, double *out)
{
    char buf[64];
    if (n == 0 || n >= qsizetype(sizeof buf))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const auto ch = char16_t(std::make_unsigned_t<Ch>(v[i]));
        if (ch > 127)
            return false;
        buf[i] = char(ch);
    }
    const char *begin = buf + (buf[0] == '+' ? 1 : 0);
    auto res = std::from_chars(begin, buf + n, *out);
    return res.ec == std::errc() && res.ptr == buf + n && std::isfinite(*out);
}

// A cell of a number, date or time column from its text; false for a text
// the column cannot take, or for a column of another kind.
template <class Ch>
bool parseFixedCell(Column &c, quint32 r, const Ch *v, qsizetype n)
{
    switch (c.type) {
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc: case FieldType::LongWord: case FieldType::LargeInt: {
        qint64 x = 0;
        if (!parseInt64(v, n, &x))
            return false;
        if (c.kind == Storage::I32) {
            if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max())
                return false;
            c.i32[r] = qint32(x);
        } else {
            c.i64[r] = x;
        }
        break;
    }
    case FieldType::Float: case FieldType::Currency:
        if (!parseFloat(v, n, &c.f64[r]))
            return false;
        break;
    case FieldType::Date: {
        qint64 jd = 0;
        if (!parseDate8(v, n, &jd))
            return false;
        c.i32[r] = qint32(jd);
        break;
    }
    case FieldType::Time:
        if (!parseTime(v, n, &c.i32[r]))
            return false;
        break;
    case FieldType::DateTime: {
        qint64 jd = 0;
        int ms = 0;
        if (n == 8) {
            if (!parseDate8(v, n, &jd))
                return false;
        } else if (n < 10 || v[8] != 'T' || !parseDate8(v, 8, &jd) || !parseTime(v + 9, n - 9, &ms)) {
            return false;
        }
        c.i64[r] = jd * 86400000LL + ms;
        break;
    }
    default:
        return false;
    }
    c.state[r] = CellState::Value;
    return true;
}

// XML can carry no control character but tab, line feed and carriage return,
// not even as a character reference. A text cell writes each of the others as
// this private-use character followed by U+E000 + its code, and the escape
// character itself followed by U+E020, so that every text comes back as it was.
constexpr char16_t kControlEscape = 0xE000;

constexpr char16_t kEscapedEscape = 0xE020;

inline bool isEscapedControl(char16_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

// Turns the pairs back into their characters; a lone escape character stays
// as it is. False for a NUL, which no text of a dataset holds.
bool unescapeControls(QStringView v, QString *out);

// The bytes a bin.hex value spells; false for a text that is no such value.
bool unhex(QStringView v, QByteArray *b);

bool parseCell(Column &c, quint32 r, QStringView v);

// A row carries each value as an attribute named after its field, and an XML
// name holds letters, digits, "_", "-" and "." alone. A server allows more in
// a column name ("Кол-во, шт.", "Дата прибытия", a leading digit): each
// character a name cannot hold is written as "_xHHHH_" (as databases write such
// names in XML), and a "_" that would read as the start of one is itself
// written so, so that every field name has one spelling in a row and the
// packet gives the field back its name as it was. The FIELD element keeps the
// name as it is, in its attrname value.
QString rowAttributeName(QStringView field);

// A character no XML text can hold, not even as a reference: a field whose
// name has one cannot be written into a packet.
bool nameHasUnwritable(QStringView field);

} // namespace qv::packetcells
