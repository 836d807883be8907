#include "packet_p.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>

namespace qv {

namespace {

struct TypeName { FieldType type; const char *fieldtype; const char *subtype; };

// Packet names of each field type; the first entry of a type is the one written.
const TypeName typeNames[] = {
    {FieldType::String, "string", nullptr},
    {FieldType::FixedChar, "string", "FixedChar"},
    {FieldType::WideString, "string.uni", nullptr},
    {FieldType::Guid, "string", "Guid"},
    {FieldType::ShortInt, "i1", nullptr},
    {FieldType::Byte, "ui1", nullptr},
    {FieldType::SmallInt, "i2", nullptr},
    {FieldType::Word, "ui2", nullptr},
    {FieldType::Integer, "i4", nullptr},
    {FieldType::AutoInc, "i4", "Autoinc"},
    {FieldType::LongWord, "ui4", nullptr},
    {FieldType::LargeInt, "i8", nullptr},
    {FieldType::Boolean, "boolean", nullptr},
    {FieldType::Float, "r8", nullptr},
    {FieldType::Currency, "r8", "Money"},
    {FieldType::BCD, "fixed", nullptr},
    {FieldType::Date, "date", nullptr},
    {FieldType::Time, "time", nullptr},
    {FieldType::DateTime, "dateTime", nullptr},
    {FieldType::Memo, "bin.hex", "Text"},
    {FieldType::Blob, "bin.hex", "Binary"},
    {FieldType::Bytes, "bin.hex", nullptr},
    {FieldType::WideString, "string.uni", "WideText"},
    {FieldType::Memo, "bin.hex", "WideText"},
    {FieldType::Blob, "bin.hex", "Graphics"},
    {FieldType::Float, "r4", nullptr},
    {FieldType::BCD, "fixedFMT", nullptr},
    {FieldType::DateTime, "SQLdateTime", nullptr},
};

FieldType typeOf(QStringView fieldtype, QStringView subtype, bool *ok)
{
    // An exact (type, subtype) pair first, then the type alone.
    for (const TypeName &t : typeNames)
        if (fieldtype == QLatin1StringView(t.fieldtype) && t.subtype
            && subtype.compare(QLatin1StringView(t.subtype), Qt::CaseInsensitive) == 0) {
            *ok = true;
            return t.type;
        }
    for (const TypeName &t : typeNames)
        if (fieldtype == QLatin1StringView(t.fieldtype) && !t.subtype) {
            *ok = true;
            return t.type;
        }
    *ok = false;
    return FieldType::Unknown;
}

const TypeName &nameOf(FieldType t)
{
    for (const TypeName &n : typeNames)
        if (n.type == t)
            return n;
    return typeNames[0];
}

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
bool readUtf8Sequence(const unsigned char *s, const unsigned char *e, char32_t &u, int &extra)
{
    const unsigned char c = *s;
    if ((c & 0xE0) == 0xC0) { extra = 1; u = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; u = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; u = c & 0x07; }
    else return false;
    if (e - s <= extra)
        return false;
    for (int k = 1; k <= extra; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return false;
        u = (u << 6) | (s[k] & 0x3F);
    }
    static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    return u >= least[extra] && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
}

// The Julian day of a date of the years 1 to 9999, as QDate counts it, without
// QDate's calendar look-ups; false for a day no calendar has (QDate has no
// year 0 either).
bool julianDayOf(int y, int m, int d, qint64 *jd)
{
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    const int a = (14 - m) / 12;
    const qint64 yy = qint64(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    *jd = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return true;
}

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

bool isEscapedControl(char16_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

// Turns the pairs back into their characters; a lone escape character stays
// as it is. False for a NUL, which no text of a dataset holds.
bool unescapeControls(QStringView v, QString *out)
{
    out->reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v[i].unicode();
        if (c == kControlEscape && i + 1 < v.size()) {
            const char16_t n = v[i + 1].unicode();
            if (n == kEscapedEscape) {
                out->append(QChar(kControlEscape));
                ++i;
                continue;
            }
            if (n >= kControlEscape && n < kControlEscape + 0x20 && isEscapedControl(char16_t(n - kControlEscape))) {
                if (n == kControlEscape)
                    return false;
                out->append(QChar(char16_t(n - kControlEscape)));
                ++i;
                continue;
            }
        }
        out->append(QChar(c));
    }
    return true;
}

// The bytes a bin.hex value spells; false for a text that is no such value.
bool unhex(QStringView v, QByteArray *b)
{
    if (v.size() % 2)
        return false;
    b->resize(v.size() / 2);
    auto hex = [](char16_t ch) -> int {
        if (ch >= u'0' && ch <= u'9') return ch - u'0';
        if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
        if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < b->size(); ++i) {
        const int a = hex(v[2 * i].unicode()), d = hex(v[2 * i + 1].unicode());
        if (a < 0 || d < 0)
            return false;
        (*b)[i] = char(a * 16 + d);
    }
    return true;
}

bool parseCell(Column &c, quint32 r, QStringView v)
{
    switch (c.type) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
    case FieldType::Guid: case FieldType::Memo:
        if (v.contains(QChar(kControlEscape))) {
            QString plain;
            if (!unescapeControls(v, &plain))
                return false;
            c.setText(r, plain);
            return true;
        }
        c.setText(r, v);
        return true;
    case FieldType::Blob: case FieldType::Bytes: {
        QByteArray b;
        if (!unhex(v, &b))
            return false;
        c.setBytes(r, b.constData(), b.size());
        return true;
    }
    case FieldType::Boolean:
        if (v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"1")
            c.u8[r] = 1;
        else if (v.compare(u"false", Qt::CaseInsensitive) == 0 || v == u"0")
            c.u8[r] = 0;
        else
            return false;
        break;
    case FieldType::BCD:
        if (!parseScaledText(v, c.scale, &c.i64[r]))
            return false;
        break;
    default:
        return parseFixedCell(c, r, reinterpret_cast<const char16_t *>(v.utf16()), v.size());
    }
    c.state[r] = CellState::Value;
    return true;
}

QString broken(const QString &detail) { return QStringLiteral("Пакет данных поврежден: ") + detail; }

} // namespace

namespace {

// A reader for packets as packets are written: elements, attributes in quotes,
// the five named entities and character references, nothing else. It reads
// straight from the UTF-8 bytes into the columns, several times faster than a
// general XML reader. Whatever it does not know or would have to judge (a
// declaration of another form, comments, text, other elements, a value it
// cannot take, anything XML forbids) makes it give up, and the general reader
// reads the packet instead and decides. So the fast reader only ever takes a
// text the general one takes too, with the same result, and both accept and
// refuse the same texts.
class FastPacketReader
{
public:
    // parts: how many parts the rows are read in (0: as many as suit their size).
    explicit FastPacketReader(const QByteArray &utf8, int parts = 0)
        : p(utf8.constData()), end(utf8.constData() + utf8.size()), m_parts(parts)
    {
    }
    // A reader of one part of the rows.
    FastPacketReader(const char *begin, const char *end, const std::vector<QByteArray> &names)
        : p(begin), end(end), m_names(names)
    {
    }

    std::shared_ptr<DataStore> read()
    {
        if (startsWith("\xEF\xBB\xBF"))
            p += 3;
        // A declaration is only allowed at the very start.
        if (startsWith("<?xml") && !declaration())
            return nullptr;
        skipSpace();
        if (!openTag("DATAPACKET") || !skipAttributes() || !closeOpenTag(nullptr))
            return nullptr;
        std::shared_ptr<DataStore> store;
        bool rows = false;
        for (;;) {
            skipSpace();
            if (closeTag("DATAPACKET"))
                break;
            if (openTag("METADATA")) {
                if (store || !skipAttributes() || !closeOpenTag(nullptr))
                    return nullptr;
                store = readMetadata();
                if (!store)
                    return nullptr;
            } else if (openTag("ROWDATA")) {
                bool empty = false;
                if (!store || rows || !skipAttributes() || !closeOpenTag(&empty))
                    return nullptr;
                rows = true;
                if (!empty && !readRows(*store))
                    return nullptr;
            } else {
                return nullptr;
            }
        }
        skipSpace();
        if (p != end || !store)
            return nullptr;
        return store;
    }

private:
    bool startsWith(const char *t) const
    {
        const size_t n = std::strlen(t);
        return size_t(end - p) >= n && std::memcmp(p, t, n) == 0;
    }
    static bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    void skipSpace()
    {
        while (p < end && space(*p))
            ++p;
    }
    // '<?xml version="1.0"' with an optional UTF-8 encoding and standalone
    // yes or no, in that order, each after a blank. Any other declaration is
    // the general reader's to judge (or to read in another encoding).
    bool declaration()
    {
        p += 5;
        const char *n, *v;
        size_t nl, vl;
        int step = 0;
        for (;;) {
            const char *before = p;
            skipSpace();
            if (startsWith("?>")) {
                p += 2;
                return step > 0;
            }
            if (p == before || !attribute(&n, &nl, &v, &vl))
                return false;
            const std::string_view name(n, nl), value(v, vl);
            if (step == 0 && name == "version" && value == "1.0") {
                step = 1;
            } else if (step == 1 && name == "encoding"
                       && (value == "UTF-8" || value == "utf-8" || value == "UTF8" || value == "utf8")) {
                step = 2;
            } else if (step >= 1 && step <= 2 && name == "standalone" && (value == "yes" || value == "no")) {
                step = 3;
            } else {
                return false;
            }
        }
    }
    // Names with a ":" are namespace names, which the general reader checks.
    static bool nameChar(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
            || c == '-';
    }
    // "<NAME" followed by a blank, ">" or "/".
    bool openTag(const char *name)
    {
        const size_t n = std::strlen(name);
        if (size_t(end - p) < n + 2 || p[0] != '<' || std::memcmp(p + 1, name, n) != 0 || nameChar(p[n + 1]))
            return false;
        p += n + 1;
        return true;
    }
    bool closeTag(const char *name)
    {
        const size_t n = std::strlen(name);
        if (size_t(end - p) < n + 3 || p[0] != '<' || p[1] != '/' || std::memcmp(p + 2, name, n) != 0)
            return false;
        const char *q = p + 2 + n;
        while (q < end && (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t'))
            ++q;
        if (q >= end || *q != '>')
            return false;
        p = q + 1;
        return true;
    }
    // ">" or "/>" after the attributes.
    bool closeOpenTag(bool *empty)
    {
        skipSpace();
        if (p < end && *p == '>') {
            ++p;
            if (empty)
                *empty = false;
            return true;
        }
        if (empty && end - p >= 2 && p[0] == '/' && p[1] == '>') {
            p += 2;
            *empty = true;
            return true;
        }
        return false;
    }
    // One attribute: its name and the raw bytes of its value. XML wants a
    // blank between an element's name or the previous value and the name.
    bool attribute(const char **name, size_t *nameLen, const char **value, size_t *valueLen)
    {
        skipSpace();
        if (p >= end || !space(p[-1]) || !nameChar(*p) || (*p >= '0' && *p <= '9') || *p == '-' || *p == '.')
            return false;
        *name = p;
        while (p < end && nameChar(*p))
            ++p;
        *nameLen = size_t(p - *name);
        skipSpace();
        if (p >= end || *p != '=')
            return false;
        ++p;
        skipSpace();
        if (p >= end || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        *value = p;
        const char *q = static_cast<const char *>(std::memchr(p, quote, size_t(end - p)));
        if (!q)
            return false;
        *valueLen = size_t(q - p);
        p = q + 1;
        return true;
    }
    bool atAttribute()
    {
        skipSpace();
        return p < end && *p != '>' && *p != '/';
    }
    // Attributes of no interest still have to be well-formed: decoded, and
    // each name once.
    bool skipAttributes()
    {
        const char *n, *v;
        size_t nl, vl;
        std::vector<std::string_view> names;
        std::vector<char16_t> text;
        while (atAttribute()) {
            if (!attribute(&n, &nl, &v, &vl) || !decode(v, vl, text) || !firstTime(names, n, nl))
                return false;
            text.clear();
        }
        return true;
    }
    static bool firstTime(std::vector<std::string_view> &names, const char *n, size_t nl)
    {
        const std::string_view name(n, nl);
        if (std::find(names.begin(), names.end(), name) != names.end())
            return false;
        names.push_back(name);
        return true;
    }

    // Decodes a value (UTF-8 with entities) into UTF-16, appended to out;
    // false on anything odd. escaped: set when the text holds kControlEscape.
    static bool decode(const char *v, size_t n, std::vector<char16_t> &out, bool *escaped = nullptr)
    {
        const unsigned char *s = reinterpret_cast<const unsigned char *>(v);
        const unsigned char *e = s + n;
        auto put = [&out, escaped](char32_t u) {
            if (u == kControlEscape && escaped)
                *escaped = true;
            if (u >= 0x10000) {
                out.push_back(char16_t(0xD800 + ((u - 0x10000) >> 10)));
                out.push_back(char16_t(0xDC00 + ((u - 0x10000) & 0x3FF)));
            } else {
                out.push_back(char16_t(u));
            }
        };
        while (s < e) {
            const unsigned char c = *s;
            if (c < 0x80) {
                // Raw white space is normalised by XML readers, "<" and the
                // other control characters are errors: all the general reader's.
                if (c == '<' || c < 0x20)
                    return false;
                if (c != '&') {
                    out.push_back(char16_t(c));
                    ++s;
                    continue;
                }
                const unsigned char *semi = s + 1;
                while (semi < e && *semi != ';' && semi - s < 12)
                    ++semi;
                if (semi >= e || *semi != ';')
                    return false;
                const std::string_view ent(reinterpret_cast<const char *>(s + 1), size_t(semi - s - 1));
                char32_t u = 0;
                if (ent == "amp") u = '&';
                else if (ent == "lt") u = '<';
                else if (ent == "gt") u = '>';
                else if (ent == "quot") u = '"';
                else if (ent == "apos") u = '\'';
                else if (ent.size() > 1 && ent[0] == '#') {
                    const bool hex = ent[1] == 'x';
                    const char *b = ent.data() + (hex ? 2 : 1);
                    unsigned long code = 0;
                    auto r = std::from_chars(b, ent.data() + ent.size(), code, hex ? 16 : 10);
                    if (r.ec != std::errc() || r.ptr != ent.data() + ent.size() || code == 0 || code > 0x10FFFF
                        || (code >= 0xD800 && code <= 0xDFFF) || (code < 0x20 && code != 9 && code != 10 && code != 13)
                        || code == 0xFFFE || code == 0xFFFF || (ent[1] == '+' || ent[1] == '-'))
                        return false;
                    u = char32_t(code);
                } else {
                    return false;
                }
                put(u);
                s = semi + 1;
                continue;
            }
            int extra;
            char32_t u;
            if (!readUtf8Sequence(s, e, u, extra) || u == 0xFFFE || u == 0xFFFF)
                return false;
            put(u);
            s += extra + 1;
        }
        return true;
    }

    std::shared_ptr<DataStore> readMetadata()
    {
        QList<Field> fields;
        bool haveFields = false;
        for (;;) {
            skipSpace();
            if (closeTag("METADATA"))
                break;
            bool empty = false;
            if (openTag("FIELDS")) {
                if (haveFields || !skipAttributes() || !closeOpenTag(&empty))
                    return nullptr;
                haveFields = true;
                while (!empty) {
                    skipSpace();
                    if (closeTag("FIELDS"))
                        break;
                    if (!openTag("FIELD") || !readField(fields))
                        return nullptr;
                }
            } else if (openTag("PARAMS")) {
                if (!skipAttributes() || !closeOpenTag(&empty))
                    return nullptr;
                skipSpace();
                if (!empty && !closeTag("PARAMS"))
                    return nullptr;
            } else {
                return nullptr;
            }
        }
        if (!haveFields)
            return nullptr;
        QString err;
        auto store = makeStore(fields, &err);
        if (!store)
            return nullptr;
        for (const Field &f : store->fields)
            m_names.push_back(f.name.toUtf8());
        return store;
    }

    bool readField(QList<Field> &fields)
    {
        QHash<QByteArray, QString> a;
        const char *n, *v;
        size_t nl, vl;
        std::vector<char16_t> text;
        while (atAttribute()) {
            if (!attribute(&n, &nl, &v, &vl))
                return false;
            text.clear();
            if (!decode(v, vl, text))
                return false;
            const QByteArray key(n, qsizetype(nl));
            if (a.contains(key))
                return false;
            a.insert(key, QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size())));
        }
        bool empty = false;
        if (!closeOpenTag(&empty) || !empty)
            return false;
        Field f;
        f.name = a.value("attrname");
        bool ok = false;
        f.type = typeOf(a.value("fieldtype"), a.value("SUBTYPE"), &ok);
        if (f.name.isEmpty() || !ok)
            return false;
        if (f.type == FieldType::BCD) {
            f.size = a.value("DECIMALS").toInt();
            f.precision = a.value("WIDTH").toInt();
        } else {
            f.size = a.value("WIDTH").toInt();
        }
        f.required = a.value("required").compare(u"true", Qt::CaseInsensitive) == 0;
        f.readOnly = a.value("readonly").compare(u"true", Qt::CaseInsensitive) == 0;
        fields.append(f);
        return true;
    }

    int fieldOf(const char *n, size_t nl, int hint) const
    {
        const int count = int(m_names.size());
        if (hint < count && size_t(m_names[size_t(hint)].size()) == nl
            && std::memcmp(m_names[size_t(hint)].constData(), n, nl) == 0)
            return hint;
        for (int i = 0; i < count; ++i)
            if (size_t(m_names[size_t(i)].size()) == nl && std::memcmp(m_names[size_t(i)].constData(), n, nl) == 0)
                return i;
        return -1;
    }

    bool namesAFieldInOtherCase(const char *n, size_t nl)
    {
        const std::string_view name(n, nl);
        for (const std::string &known : m_noField)
            if (known == name)
                return false;
        const QString text = QString::fromUtf8(n, qsizetype(nl));
        for (const QByteArray &field : m_names)
            if (QString::fromUtf8(field).compare(text, Qt::CaseInsensitive) == 0)
                return true;
        m_noField.emplace_back(name);
        return false;
    }

    // The rows: counted first, so that every column is made its full size at
    // once, then read in parts, each on a thread of its own when the packet
    // is large. A part begins where a row does: no value holds a raw "<", so
    // every "<ROW" in a packet this reader takes opens a row. The texts of each
    // part go to buffers of its own, joined once every part is read.
    struct RowPart
    {
        const char *begin = nullptr;
        const char *end = nullptr;
        quint32 first = 0; // the store's number of its first row
        quint32 rows = 0;
        std::vector<std::vector<char16_t>> chars; // a Text column's characters, by field
        std::vector<std::vector<char>> bytes;     // a Bin column's bytes, by field
        bool ok = false;
    };

    bool readRows(DataStore &st)
    {
        const char *const rowsEnd = findRowsEnd();
        if (!rowsEnd)
            return false;
        std::vector<RowPart> parts = splitRows(p, rowsEnd, partsFor(rowsEnd - p));
        forEachPart(parts.size(), [&parts](size_t k) { parts[k].rows = countRows(parts[k].begin, parts[k].end); });
        quint64 total = 0;
        for (RowPart &part : parts) {
            part.first = quint32(total);
            total += part.rows;
        }
        if (total >= std::numeric_limits<quint32>::max())
            return false;
        sizeStore(st, quint32(total));
        forEachPart(parts.size(), [&](size_t k) {
            FastPacketReader reader(parts[k].begin, parts[k].end, m_names);
            parts[k].ok = reader.readPart(st, parts[k]);
        });
        for (const RowPart &part : parts)
            if (!part.ok)
                return false;
        joinTexts(st, parts);
        p = rowsEnd;
        return closeTag("ROWDATA");
    }

    // Where the rows end: the first "</ROWDATA" after them. A packet whose
    // rows do not end there is one this reader gives up on anyway.
    const char *findRowsEnd() const
    {
        static constexpr std::string_view close = "</ROWDATA";
        const std::string_view rest(p, size_t(end - p));
        const size_t at = rest.find(close);
        return at == std::string_view::npos ? nullptr : p + at;
    }

    static bool isRowOpen(const char *q, const char *e)
    {
        return e - q > 4 && std::memcmp(q, "<ROW", 4) == 0 && !nameChar(q[4]);
    }

    // The first row opening at or after from, or e.
    static const char *nextRowStart(const char *from, const char *e)
    {
        while (from < e) {
            const auto *q = static_cast<const char *>(std::memchr(from, '<', size_t(e - from)));
            if (!q)
                return e;
            if (isRowOpen(q, e))
                return q;
            from = q + 1;
        }
        return e;
    }

    static quint32 countRows(const char *b, const char *e)
    {
        quint32 n = 0;
        for (const char *q = nextRowStart(b, e); q < e; q = nextRowStart(q + 1, e))
            ++n;
        return n;
    }

    // A part per quarter of a megabyte of rows (or as many as asked for), so
    // that a small packet is read in one part on the calling thread.
    size_t partsFor(qsizetype bytes) const
    {
        if (m_parts > 0)
            return size_t(m_parts);
        constexpr qsizetype partBytes = 256 << 10;
        return std::clamp(size_t(bytes / partBytes), size_t(1), size_t(64));
    }

    static std::vector<RowPart> splitRows(const char *b, const char *e, size_t count)
    {
        std::vector<RowPart> parts(count);
        const char *at = b;
        for (size_t k = 0; k < count; ++k) {
            parts[k].begin = at;
            at = k + 1 == count ? e : nextRowStart(std::max(at, b + (e - b) * qsizetype(k + 1) / qsizetype(count)), e);
            parts[k].end = at;
        }
        return parts;
    }

    // Runs read(k) for every part, on this thread and up to as many others
    // as there are processors, each taking the next part not yet taken: a
    // thread a busy machine holds back leaves its parts to the others.
    template <class Read>
    static void forEachPart(size_t count, Read &&read)
    {
        std::atomic<size_t> next{0};
        auto work = [&next, &read, count] {
            for (size_t k = next++; k < count; k = next++)
                read(k);
        };
        const size_t processors = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        std::vector<std::thread> threads;
        try {
            while (threads.size() + 1 < std::min(count, processors))
                threads.emplace_back(work);
        } catch (const std::system_error &) {
            // Fewer threads: the parts are all taken all the same.
        }
        work();
        for (std::thread &t : threads)
            t.join();
    }

    // Every row unmodified and every cell null until its attribute is read.
    static void sizeStore(DataStore &st, quint32 rows)
    {
        st.status.assign(rows, quint8(UpdateStatus::Unmodified));
        st.order.resize(rows);
        std::iota(st.order.begin(), st.order.end(), quint32(0));
        for (Column &c : st.cols) {
            c.state.assign(rows, CellState::Null);
            switch (c.kind) {
            case Storage::I32: c.i32.assign(rows, 0); break;
            case Storage::I64: c.i64.assign(rows, 0); break;
            case Storage::F64: c.f64.assign(rows, 0); break;
            case Storage::U8: c.u8.assign(rows, 0); break;
            case Storage::Text: case Storage::Bin: c.off.assign(rows, 0); c.len.assign(rows, 0); break;
            case Storage::None: break;
            }
        }
    }

    // The rows of one part into the store's rows part.first on; texts into
    // the part's own buffers.
    bool readPart(DataStore &st, RowPart &part)
    {
        const size_t nf = st.fields.size();
        part.chars.resize(nf);
        part.bytes.resize(nf);
        std::vector<quint32> seen(nf, 0); // the last row (counted from 1) that set each field
        std::vector<char16_t> text;
        std::vector<std::string_view> others;
        const quint32 last = part.first + part.rows;
        for (quint32 r = part.first;; ++r) {
            skipSpace();
            if (p == end)
                return r == last;
            if (r == last || !openTag("ROW"))
                return false;
            const quint32 mark = r - part.first + 1;
            int hint = 0;
            const char *n, *v;
            size_t nl, vl;
            others.clear();
            while (atAttribute()) {
                if (!attribute(&n, &nl, &v, &vl))
                    return false;
                const int fi = fieldOf(n, nl, hint);
                // A field's name in other letter case: the general reader takes
                // it for that field, as every lookup by name does; left to it.
                if (fi < 0 && namesAFieldInOtherCase(n, nl))
                    return false;
                if (fi < 0) {
                    // RowState and other attributes of no field are ignored, once
                    // they are shown to be well-formed.
                    text.clear();
                    if (!decode(v, vl, text) || !firstTime(others, n, nl))
                        return false;
                    continue;
                }
                if (seen[size_t(fi)] == mark)
                    return false; // the same attribute twice: an XML error
                seen[size_t(fi)] = mark;
                hint = fi + 1;
                if (!readCell(st.cols[size_t(fi)], r, v, vl, part.chars[size_t(fi)], part.bytes[size_t(fi)], text))
                    return false;
            }
            bool empty = false;
            if (!closeOpenTag(&empty))
                return false;
            if (!empty) {
                skipSpace();
                if (!closeTag("ROW"))
                    return false;
            }
        }
    }

    // Decodes a value as decode() does, its plain characters (and two-byte
    // letters) without a call for each.
    static bool decodeText(const char *v, size_t n, std::vector<char16_t> &out, bool *escaped)
    {
        const size_t at = out.size();
        out.resize(at + n); // never more characters than bytes
        char16_t *o = out.data() + at;
        const auto *s = reinterpret_cast<const unsigned char *>(v);
        const auto *const e = s + n;
        while (s < e) {
            const unsigned char c = *s;
            if (c >= 0x20 && c < 0x80 && c != '&' && c != '<') {
                *o++ = char16_t(c);
                ++s;
            } else if (c >= 0xC2 && c <= 0xDF && e - s > 1 && (s[1] & 0xC0) == 0x80) {
                *o++ = char16_t(((c & 0x1F) << 6) | (s[1] & 0x3F));
                s += 2;
            } else {
                break;
            }
        }
        out.resize(size_t(o - out.data()));
        return s == e || decode(reinterpret_cast<const char *>(s), size_t(e - s), out, escaped);
    }

    // One cell, as parseCell reads its decoded text; a text or binary value
    // into the part's buffers, numbers and dates of plain characters in place.
    static bool readCell(Column &col, quint32 r, const char *v, size_t vl, std::vector<char16_t> &chars,
                         std::vector<char> &bytes, std::vector<char16_t> &text)
    {
        switch (col.kind) {
        case Storage::Text: {
            const size_t at = chars.size();
            bool escaped = false;
            if (!decodeText(v, vl, chars, &escaped))
                return false;
            if (escaped) {
                QString plain;
                if (!unescapeControls(QStringView(chars.data() + at, qsizetype(chars.size() - at)), &plain))
                    return false;
                chars.resize(at);
                const auto *u = reinterpret_cast<const char16_t *>(plain.utf16());
                chars.insert(chars.end(), u, u + plain.size());
            }
            col.off[r] = quint32(at);
            col.len[r] = quint32(chars.size() - at);
            col.state[r] = CellState::Value;
            return true;
        }
        case Storage::Bin: {
            text.clear();
            QByteArray b;
            if (!decode(v, vl, text) || !unhex(QStringView(text.data(), qsizetype(text.size())), &b))
                return false;
            col.off[r] = quint32(bytes.size());
            col.len[r] = quint32(b.size());
            bytes.insert(bytes.end(), b.constData(), b.constData() + b.size());
            col.state[r] = CellState::Value;
            return true;
        }
        case Storage::None:
            return false;
        default:
            // What reads from the bytes is plain characters, the same text decoded.
            if (parseFixedCell(col, r, v, qsizetype(vl)))
                return true;
            text.clear();
            return decode(v, vl, text) && parseCell(col, r, QStringView(text.data(), qsizetype(text.size())));
        }
    }

    // Each text column's characters end to end, in the order of the parts.
    static void joinTexts(DataStore &st, std::vector<RowPart> &parts)
    {
        for (size_t f = 0; f < st.cols.size(); ++f) {
            Column &c = st.cols[f];
            if (c.kind == Storage::Text)
                join(c, c.chars, parts, &RowPart::chars, f);
            else if (c.kind == Storage::Bin)
                join(c, c.bytes, parts, &RowPart::bytes, f);
        }
    }
    template <class T>
    static void join(Column &c, std::vector<T> &into, std::vector<RowPart> &parts,
                     std::vector<std::vector<T>> RowPart::*buffers, size_t f)
    {
        if (parts.size() == 1) {
            into = std::move((parts[0].*buffers)[f]);
            return;
        }
        size_t total = 0;
        for (RowPart &part : parts)
            total += (part.*buffers)[f].size();
        into.reserve(total);
        for (RowPart &part : parts) {
            std::vector<T> &own = (part.*buffers)[f];
            const auto base = quint32(into.size());
            into.insert(into.end(), own.begin(), own.end());
            std::vector<T>().swap(own);
            if (base == 0)
                continue;
            for (quint32 r = part.first; r < part.first + part.rows; ++r)
                if (c.state[r] == CellState::Value)
                    c.off[r] += base;
        }
    }

    const char *p;
    const char *end;
    std::vector<QByteArray> m_names;
    std::vector<std::string> m_noField; // attribute names known to name no field in any letter case
    int m_parts = 0;
};

// Gives back what a vector holds beyond its size when that is worth a copy
// (not the room a reader's guess left over).
template <class V>
void trim(V &v)
{
    if (v.capacity() - v.size() > v.capacity() / 4)
        v.shrink_to_fit();
}

void finishStore(DataStore &store)
{
    for (std::size_t f = 0; f < store.cols.size(); ++f) {
        Column &c = store.cols[f];
        trim(c.state); trim(c.i32); trim(c.i64); trim(c.f64); trim(c.u8);
        trim(c.chars); trim(c.bytes); trim(c.off); trim(c.len);
        if (c.type == FieldType::AutoInc)
            for (std::size_t r = 0; r < c.i32.size(); ++r)
                if (c.state[r] == CellState::Value)
                    store.lastAutoInc = std::max<qint64>(store.lastAutoInc, c.i32[r]);
    }
    trim(store.status);
    trim(store.order);
}

} // namespace

namespace {

// Blanks before a packet are not part of it (some writers put a line break
// first); both readers start after them.
QByteArray afterLeadingBlanks(const QByteArray &utf8)
{
    qsizetype n = 0;
    while (n < utf8.size() && (utf8[n] == ' ' || utf8[n] == '\n' || utf8[n] == '\r' || utf8[n] == '\t'))
        ++n;
    return n == 0 ? utf8 : utf8.sliced(n);
}

} // namespace

std::shared_ptr<DataStore> PacketIo::parse(const QByteArray &utf8, QString *error)
{
    if (auto store = readFast(utf8))
        return store;
    return readGeneral(utf8, error);
}

std::shared_ptr<DataStore> PacketIo::readFast(const QByteArray &packet, int parts)
{
    auto store = FastPacketReader(afterLeadingBlanks(packet), parts).read();
    if (store)
        finishStore(*store);
    return store;
}

std::shared_ptr<DataStore> PacketIo::readGeneral(const QByteArray &packet, QString *error)
{
    const QByteArray utf8 = afterLeadingBlanks(packet);
    if (utf8.trimmed().isEmpty()) {
        *error = QStringLiteral("Пакет данных пуст");
        return nullptr;
    }
    QXmlStreamReader xml(utf8);
    std::shared_ptr<DataStore> store;
    QList<Field> fields;
    QHash<QString, int> exact;
    auto xmlError = [&]() {
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return QStringLiteral("Пакет данных оборван (строка %1)").arg(xml.lineNumber());
        return broken(QStringLiteral("ошибка разметки в строке %1, позиции %2 (%3)")
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber())
                          .arg(xml.errorString()));
    };
    if (!xml.readNextStartElement()) {
        *error = xml.hasError() ? xmlError() : broken(QStringLiteral("нет элемента DATAPACKET"));
        return nullptr;
    }
    if (xml.name() != u"DATAPACKET") {
        *error = broken(QStringLiteral("корневой элемент «%1» вместо DATAPACKET").arg(xml.name().toString()));
        return nullptr;
    }
    bool haveFields = false;
    qint64 rowNo = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"METADATA") {
            while (xml.readNextStartElement()) {
                if (xml.name() != u"FIELDS") {
                    xml.skipCurrentElement();
                    continue;
                }
                haveFields = true;
                while (xml.readNextStartElement()) {
                    if (xml.name() != u"FIELD") {
                        xml.skipCurrentElement();
                        continue;
                    }
                    const QXmlStreamAttributes a = xml.attributes();
                    Field f;
                    f.name = a.value(QLatin1StringView("attrname")).toString();
                    if (f.name.isEmpty()) {
                        *error = broken(QStringLiteral("у поля %1 нет имени").arg(fields.size() + 1));
                        return nullptr;
                    }
                    bool ok = false;
                    f.type = typeOf(a.value(QLatin1StringView("fieldtype")), a.value(QLatin1StringView("SUBTYPE")), &ok);
                    if (!ok) {
                        *error = broken(QStringLiteral("неизвестный тип «%1» поля «%2»")
                                            .arg(a.value(QLatin1StringView("fieldtype")).toString(), f.name));
                        return nullptr;
                    }
                    if (f.type == FieldType::BCD) {
                        f.size = a.value(QLatin1StringView("DECIMALS")).toInt();
                        f.precision = a.value(QLatin1StringView("WIDTH")).toInt();
                    } else {
                        f.size = a.value(QLatin1StringView("WIDTH")).toInt();
                    }
                    f.required = a.value(QLatin1StringView("required")).compare(u"true", Qt::CaseInsensitive) == 0;
                    f.readOnly = a.value(QLatin1StringView("readonly")).compare(u"true", Qt::CaseInsensitive) == 0;
                    exact.insert(f.name, int(fields.size()));
                    fields.append(f);
                    xml.skipCurrentElement();
                }
            }
            if (xml.hasError())
                break;
            QString err;
            store = makeStore(fields, &err);
            if (!store) {
                *error = broken(err);
                return nullptr;
            }
        } else if (xml.name() == u"ROWDATA") {
            if (!store) {
                *error = broken(QStringLiteral("строки данных идут раньше описания полей"));
                return nullptr;
            }
            DataStore &st = *store;
            const int nf = int(st.fields.size());
            while (xml.readNextStartElement()) {
                if (xml.name() != u"ROW") {
                    xml.skipCurrentElement();
                    continue;
                }
                ++rowNo;
                const quint32 r = st.addRow();
                st.order.push_back(r);
                for (Column &c : st.cols)
                    c.state[r] = CellState::Null; // an absent attribute is a Null
                const QXmlStreamAttributes attrs = xml.attributes();
                int hint = 0;
                for (const QXmlStreamAttribute &at : attrs) {
                    const QStringView name = at.name();
                    int fi = -1;
                    if (hint < nf && st.fields[hint].name == name) {
                        fi = hint;
                    } else {
                        auto it = exact.constFind(name.toString());
                        fi = it != exact.constEnd() ? it.value() : st.fieldIndex(name);
                    }
                    if (fi < 0)
                        continue; // RowState and other attributes of no field
                    hint = fi + 1;
                    if (!parseCell(st.cols[fi], r, at.value())) {
                        *error = broken(QStringLiteral("неверное значение «%1» поля «%2» в строке %3")
                                            .arg(at.value().left(40).toString(), st.fields[fi].name)
                                            .arg(rowNo));
                        return nullptr;
                    }
                }
                xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!xml.hasError()) {
        // Only whitespace or comments may follow the packet.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                *error = broken(QStringLiteral("лишние данные после DATAPACKET"));
                return nullptr;
            }
        }
    }
    if (xml.hasError()) {
        *error = xmlError();
        return nullptr;
    }
    if (!haveFields || !store) {
        *error = broken(QStringLiteral("нет описания полей (METADATA/FIELDS)"));
        return nullptr;
    }
    finishStore(*store);
    return store;
}

namespace {


// The text of a packet being written: a plain growing buffer, since a packet
// of a large view is tens of megabytes written a few bytes at a time. Its
// bytes end up in the QByteArray handed out, without a copy.
class PacketText
{
public:
    explicit PacketText(qsizetype expected, QByteArray storage = {})
    {
        // Storage given: a packet written before (its pages are in memory, no
        // faults) or room made for one of a known size.
        if (storage.capacity() > expected && storage.isDetached()) {
            m_bytes = std::move(storage);
            m_bytes.resize(m_bytes.capacity());
            m_p = m_bytes.data();
            m_end = m_p + m_bytes.size();
        } else {
            grow(std::max<qsizetype>(expected, 16));
        }
    }
    PacketText(PacketText &&) = default;
    PacketText &operator=(PacketText &&) = default;

    // Room for n more bytes; what is written through the pointer is counted by done().
    char *room(qsizetype n)
    {
        if (m_end - m_p < n)
            grow(n);
        return m_p;
    }
    void done(char *p) { m_p = p; }
    void put(char c) { *room(1) = c; ++m_p; }
    void put(const char *s, qsizetype n)
    {
        std::memcpy(room(n), s, size_t(n));
        m_p += n;
    }
    template <qsizetype N>
    void put(const char (&s)[N]) { put(s, N - 1); }
    void put(const QByteArray &s) { put(s.constData(), s.size()); }
    // What is written so far, copied.
    QByteArray written() const { return QByteArray(m_bytes.constData(), m_p - m_bytes.constData()); }

    QByteArray finish()
    {
        m_bytes.resize(m_p - m_bytes.data());
        return std::move(m_bytes);
    }

private:
    void grow(qsizetype n)
    {
        const qsizetype used = m_bytes.isEmpty() ? 0 : m_p - m_bytes.data();
        m_bytes.resize(std::max(used + n, m_bytes.size() * 2));
        m_p = m_bytes.data() + used;
        m_end = m_bytes.data() + m_bytes.size();
    }

    QByteArray m_bytes;
    char *m_p = nullptr;
    char *m_end = nullptr;
};

// A cell's attribute start (` name="`) is copied at a fixed width where it
// fits: copies of a few bytes of varying width cost a library call each, and
// a packet has one per cell. The prefixes are made with room after them.
constexpr qsizetype kPrefixCopy = 32;

QByteArray paddedPrefix(const QByteArray &text)
{
    if (text.size() >= kPrefixCopy)
        return text;
    QByteArray padded(kPrefixCopy, '\0');
    std::memcpy(padded.data(), text.constData(), size_t(text.size()));
    padded.truncate(text.size()); // the bytes after it stay, as does the room
    return padded;
}

// Writes prefix at out, which has room for it and kPrefixCopy bytes more.
char *putPrefix(char *out, const QByteArray &prefix)
{
    const qsizetype n = prefix.size();
    if (n < kPrefixCopy && prefix.capacity() >= kPrefixCopy)
        std::memcpy(out, prefix.constData(), kPrefixCopy);
    else
        std::memcpy(out, prefix.constData(), size_t(n));
    return out + n;
}

void putIntegerCell(PacketText &text, const QByteArray &prefix, qint64 v)
{
    char *out = putPrefix(text.room(prefix.size() + kPrefixCopy + 24), prefix);
    out = std::to_chars(out, out + 24, v).ptr;
    *out++ = '"';
    text.done(out);
}

void putRealCell(PacketText &text, const QByteArray &prefix, double v)
{
    char *out = putPrefix(text.room(prefix.size() + kPrefixCopy + 40), prefix);
    out = putShortest(out, v);
    *out++ = '"';
    text.done(out);
}


char *putUtf8(char *out, char16_t c)
{
    *out++ = char(0xE0 | (c >> 12));
    *out++ = char(0x80 | ((c >> 6) & 0x3F));
    *out++ = char(0x80 | (c & 0x3F));
    return out;
}

// Appends v as UTF-8, with what XML attributes can't hold literally escaped;
// a text cell's control characters go as escape pairs (see parseCell).
void escapeInto(PacketText &text, QStringView v, bool cell = false)
{
    const qsizetype n = v.size();
    const char16_t *p = reinterpret_cast<const char16_t *>(v.utf16());
    char *out = text.room(n * 6); // "&quot;" is the longest a character becomes
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            switch (c) {
            case u'&': std::memcpy(out, "&amp;", 5); out += 5; break;
            case u'<': std::memcpy(out, "&lt;", 4); out += 4; break;
            case u'>': std::memcpy(out, "&gt;", 4); out += 4; break;
            case u'"': std::memcpy(out, "&quot;", 6); out += 6; break;
            case u'\n': std::memcpy(out, "&#10;", 5); out += 5; break;
            case u'\r': std::memcpy(out, "&#13;", 5); out += 5; break;
            case u'\t': std::memcpy(out, "&#9;", 4); out += 4; break;
            default:
                if (c < 0x20 && cell) {
                    out = putUtf8(out, kControlEscape);
                    out = putUtf8(out, char16_t(kControlEscape + c));
                } else {
                    *out++ = char(c);
                }
            }
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, p[++i]);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            out = putUtf8(out, c);
            if (c == kControlEscape && cell)
                out = putUtf8(out, kEscapedEscape);
        }
    }
    text.done(out);
}

// Writes prefix, the text of UTF-8 bytes s as escapeInto writes a cell of the
// QString QString::fromUtf8(s, n) cut to maxUnits UTF-16 units (none: no cut),
// and the closing quote. False, with nothing written, where the two could
// differ (bytes that are not plain UTF-8, a cut through a surrogate pair):
// that text is the QString path's to write.
bool escapeUtf8Into(PacketText &text, const QByteArray &prefix, const char *s, qsizetype n, qsizetype maxUnits)
{
    // "&quot;" and an escaped control or escape character are six bytes of one.
    char *out = putPrefix(text.room(prefix.size() + kPrefixCopy + n * 6 + 1), prefix);
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    const auto *const e = p + n;
    const bool cut = maxUnits >= 0 && n > maxUnits; // never more UTF-16 units than bytes
    qsizetype units = 0;
    while (p < e) {
        const unsigned char c = *p;
        if (cut && units == maxUnits)
            break;
        if (c < 0x80) {
            switch (c) {
            case '&': std::memcpy(out, "&amp;", 5); out += 5; break;
            case '<': std::memcpy(out, "&lt;", 4); out += 4; break;
            case '>': std::memcpy(out, "&gt;", 4); out += 4; break;
            case '"': std::memcpy(out, "&quot;", 6); out += 6; break;
            case '\n': std::memcpy(out, "&#10;", 5); out += 5; break;
            case '\r': std::memcpy(out, "&#13;", 5); out += 5; break;
            case '\t': std::memcpy(out, "&#9;", 4); out += 4; break;
            default:
                if (c < 0x20) {
                    out = putUtf8(out, kControlEscape);
                    out = putUtf8(out, char16_t(kControlEscape + c));
                } else {
                    *out++ = char(c);
                }
            }
            ++p;
            ++units;
            continue;
        }
        // Two bytes of a letter of Cyrillic or another alphabet before U+0800:
        // none of them is a character set apart below.
        if (c >= 0xC2 && c <= 0xDF && e - p > 1 && (p[1] & 0xC0) == 0x80) {
            out[0] = char(c);
            out[1] = char(p[1]);
            out += 2;
            p += 2;
            ++units;
            continue;
        }
        int extra;
        char32_t u;
        // Besides what is no UTF-8 at all, the characters a decoder may treat
        // on its own (a byte order mark, the non-characters) are left to the
        // decoder the QString path uses.
        if (!readUtf8Sequence(p, e, u, extra) || u == 0xFEFF || (u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE)
            return false;
        const int width = u >= 0x10000 ? 2 : 1;
        if (cut && units + width > maxUnits)
            return false; // the cut would halve a surrogate pair
        std::memcpy(out, p, size_t(extra + 1));
        out += extra + 1;
        if (u == kControlEscape)
            out = putUtf8(out, kEscapedEscape);
        p += extra + 1;
        units += width;
    }
    *out++ = '"';
    text.done(out);
    return true;
}

template <class T>
void appendNumber(PacketText &text, T v)
{
    char *out = text.room(32);
    text.done(std::to_chars(out, out + 32, v).ptr);
}

void appendNumber(PacketText &text, double v) { text.done(putShortest(text.room(40), v)); }

char *putPadded(char *out, int v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + v % 10);
        v /= 10;
    }
    return out + width;
}

// yyyymmdd of a Julian day; within the years 1 to 9999 without QDate, whose
// three separate lookups of year, month and day cost more than the rest.
char *putDate(char *out, qint64 jd)
{
    // Rows of a view often share their day.
    thread_local bool known = false;
    thread_local qint64 knownDay = 0;
    thread_local char lastText[8];
    if (known && jd == knownDay) {
        std::memcpy(out, lastText, 8);
        return out + 8;
    }
    char *const start = out;
    int y, m, d;
    if (!civilDate(jd, y, m, d)) {
        const QDate date = QDate::fromJulianDay(jd);
        y = date.year();
        m = date.month();
        d = date.day();
    }
    out = putPadded(out, y, 4);
    out = putPadded(out, m, 2);
    out = putPadded(out, d, 2);
    known = true;
    knownDay = jd;
    std::memcpy(lastText, start, 8);
    return out;
}

char *putTime(char *out, int ms)
{
    out = putPadded(out, ms / 3600000, 2);
    *out++ = ':';
    out = putPadded(out, ms / 60000 % 60, 2);
    *out++ = ':';
    out = putPadded(out, ms / 1000 % 60, 2);
    return putPadded(out, ms % 1000, 3);
}

void appendDate(PacketText &text, qint64 jd) { text.done(putDate(text.room(16), jd)); }

void appendTime(PacketText &text, int ms) { text.done(putTime(text.room(16), ms)); }

void appendDateTime(PacketText &text, qint64 ms)
{
    const qint64 day = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
    char *out = putDate(text.room(40), day);
    *out++ = 'T';
    text.done(putTime(out, int(ms - day * 86400000LL)));
}

void appendHex(PacketText &text, const char *p, qsizetype n)
{
    static const char hex[] = "0123456789ABCDEF";
    char *out = text.room(2 * n);
    for (qsizetype i = 0; i < n; ++i) {
        *out++ = hex[(uchar(p[i]) >> 4) & 15];
        *out++ = hex[uchar(p[i]) & 15];
    }
    text.done(out);
}

void appendCell(PacketText &text, const Column &c, quint32 r)
{
    switch (c.type) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
    case FieldType::Guid: case FieldType::Memo:
        escapeInto(text, c.textAt(r), true);
        break;
    case FieldType::Blob: case FieldType::Bytes:
        appendHex(text, c.bytes.data() + c.off[r], qsizetype(c.len[r]));
        break;
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc:
        appendNumber(text, c.i32[r]);
        break;
    case FieldType::LongWord: case FieldType::LargeInt:
        appendNumber(text, c.i64[r]);
        break;
    case FieldType::Boolean:
        if (c.u8[r])
            text.put("TRUE");
        else
            text.put("FALSE");
        break;
    case FieldType::Float: case FieldType::Currency:
        appendNumber(text, c.f64[r]);
        break;
    case FieldType::BCD:
        text.put(formatScaled(c.i64[r], c.scale).toLatin1());
        break;
    case FieldType::Date:
        appendDate(text, c.i32[r]);
        break;
    case FieldType::Time:
        appendTime(text, c.i32[r]);
        break;
    case FieldType::DateTime:
        appendDateTime(text, c.i64[r]);
        break;
    case FieldType::Unknown:
        break;
    }
}

// The packet up to its first row: the stored fields (calculated ones are not
// written), and for each of them the ' name="' that opens its attribute.
void writeHead(PacketText &out, const QList<Field> &fields, std::vector<int> &stored, std::vector<QByteArray> &prefix)
{
    out.put("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (int f = 0; f < int(fields.size()); ++f) {
        const Field &fd = fields[f];
        if (fd.isCalculated())
            continue;
        stored.push_back(f);
        const TypeName &tn = nameOf(fd.type);
        out.put("<FIELD attrname=\"");
        escapeInto(out, fd.name);
        out.put("\" fieldtype=\"");
        out.put(tn.fieldtype, qsizetype(std::strlen(tn.fieldtype)));
        out.put('"');
        if (tn.subtype) {
            out.put(" SUBTYPE=\"");
            out.put(tn.subtype, qsizetype(std::strlen(tn.subtype)));
            out.put('"');
        }
        if (fd.type == FieldType::BCD) {
            out.put(" DECIMALS=\"");
            appendNumber(out, fd.size);
            out.put("\" WIDTH=\"");
            appendNumber(out, fd.precision);
            out.put('"');
        } else if (fd.size > 0 && (isTextType(fd.type) || fd.type == FieldType::Bytes) && fd.type != FieldType::Memo) {
            out.put(" WIDTH=\"");
            appendNumber(out, fd.size);
            out.put('"');
        }
        if (fd.required)
            out.put(" required=\"true\"");
        if (fd.readOnly)
            out.put(" readonly=\"true\"");
        out.put("/>");
    }
    out.put("</FIELDS><PARAMS/></METADATA><ROWDATA>");
    for (int f : stored) {
        PacketText p(fields[f].name.size() * 3 + 4);
        p.put(' ');
        escapeInto(p, fields[f].name);
        p.put("=\"");
        prefix.push_back(paddedPrefix(p.finish()));
    }
}

void writeTail(PacketText &out) { out.put("</ROWDATA></DATAPACKET>"); }

// Writes a value whose conversion to the field is plain (the kinds of values
// result sets hold) exactly as storing it in a column and writing that would;
// false leaves the value to that general path, which also finds the values
// that do not fit. A value written here has no Null or Empty state.
bool writePlainValue(PacketText &out, const QByteArray &prefix, const Field &f, const QVariant &v)
{
    const int type = v.typeId();
    auto open = [&] { out.put(prefix); };
    switch (f.type) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
    case FieldType::Guid: case FieldType::Memo: {
        if (type != QMetaType::QString)
            return false;
        QStringView s = *static_cast<const QString *>(v.constData());
        if (f.type != FieldType::Memo && f.type != FieldType::Guid && f.size > 0 && s.size() > f.size)
            s = s.left(f.size);
        open();
        escapeInto(out, s, true);
        break;
    }
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc: case FieldType::LongWord: case FieldType::LargeInt: {
        qint64 n;
        if (type == QMetaType::Int)
            n = *static_cast<const int *>(v.constData());
        else if (type == QMetaType::LongLong)
            n = *static_cast<const qlonglong *>(v.constData());
        else
            return false;
        const bool fits = f.type == FieldType::ShortInt ? n >= -128 && n <= 127
                          : f.type == FieldType::Byte   ? n >= 0 && n <= 255
                          : f.type == FieldType::SmallInt ? n >= -32768 && n <= 32767
                          : f.type == FieldType::Word     ? n >= 0 && n <= 65535
                          : f.type == FieldType::LongWord ? n >= 0 && n <= 0xFFFFFFFFLL
                          : f.type == FieldType::LargeInt
                              ? true
                              : n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
        if (!fits)
            return false;
        open();
        appendNumber(out, n);
        break;
    }
    case FieldType::Boolean:
        if (type == QMetaType::Bool) {
            open();
            if (*static_cast<const bool *>(v.constData()))
                out.put("TRUE");
            else
                out.put("FALSE");
            break;
        }
        return false;
    case FieldType::Float: case FieldType::Currency: {
        double d;
        if (type == QMetaType::Double)
            d = *static_cast<const double *>(v.constData());
        else if (type == QMetaType::Int)
            d = double(*static_cast<const int *>(v.constData()));
        else if (type == QMetaType::LongLong)
            d = double(*static_cast<const qlonglong *>(v.constData()));
        else
            return false;
        open();
        appendNumber(out, d);
        break;
    }
    case FieldType::Date:
        if (type == QMetaType::QDate) {
            const QDate d = *static_cast<const QDate *>(v.constData());
            if (!d.isValid())
                return false;
            open();
            appendDate(out, d.toJulianDay());
            break;
        }
        if (type == QMetaType::QDateTime) {
            const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
            const QDate d = dt.date();
            if (!d.isValid())
                return false;
            open();
            appendDate(out, d.toJulianDay());
            break;
        }
        return false;
    case FieldType::Time:
        if (type == QMetaType::QTime) {
            const QTime t = *static_cast<const QTime *>(v.constData());
            if (!t.isValid())
                return false;
            open();
            appendTime(out, t.msecsSinceStartOfDay());
            break;
        }
        return false;
    case FieldType::DateTime:
        if (type == QMetaType::QDateTime) {
            const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
            if (!dt.isValid())
                return false;
            open();
            appendDateTime(out, msecsOfDateTime(dt));
            break;
        }
        return false;
    case FieldType::Blob: case FieldType::Bytes: {
        if (type != QMetaType::QByteArray)
            return false;
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        if (f.type == FieldType::Bytes && f.size > 0 && b.size() > f.size)
            return false;
        open();
        appendHex(out, b.constData(), b.size());
        break;
    }
    case FieldType::BCD: case FieldType::Unknown:
        return false;
    }
    out.put('"');
    return true;
}

} // namespace

QByteArray PacketIo::write(const DataStore &st, const std::vector<quint32> &rows)
{
    PacketText out(512 + qsizetype(rows.size()) * qsizetype(st.fields.size()) * 24);
    std::vector<int> stored;
    std::vector<QByteArray> prefix;
    writeHead(out, st.fields, stored, prefix);
    for (quint32 r : rows) {
        out.put("<ROW");
        for (size_t k = 0; k < stored.size(); ++k) {
            const Column &c = st.cols[stored[k]];
            if (c.state[r] != CellState::Value)
                continue;
            out.put(prefix[k]);
            appendCell(out, c, r);
            out.put('"');
        }
        out.put("/>");
    }
    writeTail(out);
    return out.finish();
}

struct ClientDataSet::RowPacketWriter::Private
{
    bool active = false;
    QList<Field> fields;
    std::shared_ptr<DataStore> scratch; // its one row takes the values that need the general conversion
    PacketText out{0};
    std::vector<int> stored;
    std::vector<QByteArray> prefix;
    QByteArray head; // the packet's start for these fields, kept for the next packet of the same ones
};

ClientDataSet::RowPacketWriter::RowPacketWriter() = default;
ClientDataSet::RowPacketWriter::~RowPacketWriter() = default;

namespace {

// Whether a packet of b starts as one of a does: a caller answering one small
// result after another (a procedure call per saved row) mostly sends the same
// columns again.
bool sameHead(const QList<Field> &a, const QList<Field> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Field &x = a[i], &y = b[i];
        if (x.isCalculated() || y.isCalculated() || x.type != y.type || x.size != y.size
            || x.precision != y.precision || x.required != y.required || x.readOnly != y.readOnly || x.name != y.name)
            return false;
    }
    return true;
}

} // namespace

bool ClientDataSet::RowPacketWriter::start(const QList<Field> &fields, qsizetype expectedRows, QString *error,
                                           QByteArray storage)
{
    const qsizetype expected = 512 + expectedRows * qsizetype(fields.size()) * 20;
    if (d && !d->head.isEmpty() && (d->fields.constData() == fields.constData() || sameHead(d->fields, fields))) {
        d->fields = fields; // the display formats may differ
        d->out = PacketText(expected, std::move(storage));
        d->out.put(d->head);
        d->active = true;
        return true;
    }
    d.reset();
    auto p = std::make_unique<Private>();
    // The store checks the fields as a dataset would.
    p->scratch = makeStore(fields, error);
    if (!p->scratch)
        return false;
    p->scratch->addRow();
    p->fields = fields;
    p->out = PacketText(expected, std::move(storage));
    writeHead(p->out, fields, p->stored, p->prefix);
    p->head = p->out.written();
    p->active = true;
    d = std::move(p);
    return true;
}

namespace {

// One value of field f (the k-th stored) into the packet: the plain path, or
// through the scratch row's general conversion.
bool writeValue(PacketText &out, const QByteArray &prefix, const Field &field, Column &c, const QVariant &v,
                QString *error)
{
    if (writePlainValue(out, prefix, field, v))
        return true;
    c.chars.clear();
    c.bytes.clear();
    c.garbage = 0;
    c.state[0] = CellState::Empty;
    if (!setCell(c, 0, v, field, error))
        return false;
    if (c.state[0] != CellState::Value)
        return true;
    out.put(prefix);
    appendCell(out, c, 0);
    out.put('"');
    return true;
}

bool isIntegerField(FieldType t)
{
    switch (t) {
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc: case FieldType::LongWord: case FieldType::LargeInt:
        return true;
    default:
        return false;
    }
}

bool integerFits(FieldType t, qint64 n)
{
    switch (t) {
    case FieldType::ShortInt: return n >= -128 && n <= 127;
    case FieldType::Byte: return n >= 0 && n <= 255;
    case FieldType::SmallInt: return n >= -32768 && n <= 32767;
    case FieldType::Word: return n >= 0 && n <= 65535;
    case FieldType::LongWord: return n >= 0 && n <= 0xFFFFFFFFLL;
    case FieldType::LargeInt: return true;
    default: return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
    }
}

// The QVariant a cell stands for.
QVariant variantOfCell(const PacketCell &cell)
{
    switch (cell.kind) {
    case PacketCell::None: return QVariant();
    case PacketCell::Int32: return QVariant(int(cell.integer));
    case PacketCell::Int64: return QVariant(qlonglong(cell.integer));
    case PacketCell::Real: return QVariant(cell.real);
    case PacketCell::Utf8: return QVariant(QString::fromUtf8(cell.bytes, cell.size));
    case PacketCell::DateTime: {
        const char *p = cell.bytes;
        auto num = [p](int at, int len) {
            int v = 0;
            for (int k = at; k < at + len; ++k)
                v = v * 10 + (p[k] - '0');
            return v;
        };
        return QVariant(QDateTime(QDate(num(0, 4), num(5, 2), num(8, 2)), QTime(num(11, 2), num(14, 2), num(17, 2)),
                                  Qt::UTC));
    }
    case PacketCell::Value: return cell.value ? *cell.value : QVariant();
    }
    return QVariant();
}

} // namespace

bool ClientDataSet::RowPacketWriter::addRow(const QVariant *values, qsizetype count, QString *error)
{
    if (!d || !d->active)
        return false;
    PacketText &out = d->out;
    out.put("<ROW");
    for (size_t k = 0; k < d->stored.size(); ++k) {
        const int f = d->stored[k];
        if (f >= count)
            continue; // Empty
        const QVariant &v = values[f];
        if (!v.isValid() || v.isNull())
            continue; // Empty or Null: no attribute
        if (!writeValue(out, d->prefix[k], d->fields.at(f), d->scratch->cols[size_t(f)], v, error)) {
            d.reset();
            return false;
        }
    }
    out.put("/>");
    return true;
}

bool ClientDataSet::RowPacketWriter::addCells(const PacketCell *cells, qsizetype count, QString *error)
{
    if (!d || !d->active)
        return false;
    PacketText &out = d->out;
    out.put("<ROW");
    for (size_t k = 0; k < d->stored.size(); ++k) {
        const int f = d->stored[k];
        if (f >= count)
            continue; // Empty
        const PacketCell &cell = cells[f];
        const Field &field = d->fields.at(f);
        const QByteArray &prefix = d->prefix[k];
        switch (cell.kind) {
        case PacketCell::None:
            continue;
        case PacketCell::Int32: case PacketCell::Int64:
            if (isIntegerField(field.type) && integerFits(field.type, cell.integer)) {
                putIntegerCell(out, prefix, cell.integer);
                continue;
            }
            if (field.type == FieldType::Float || field.type == FieldType::Currency) {
                putRealCell(out, prefix, double(cell.integer));
                continue;
            }
            break;
        case PacketCell::Real:
            if (field.type == FieldType::Float || field.type == FieldType::Currency) {
                putRealCell(out, prefix, cell.real);
                continue;
            }
            break;
        case PacketCell::Utf8:
            switch (field.type) {
            case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
                if (escapeUtf8Into(out, prefix, cell.bytes, cell.size, field.size > 0 ? field.size : -1))
                    continue;
                break;
            case FieldType::Guid: case FieldType::Memo:
                if (escapeUtf8Into(out, prefix, cell.bytes, cell.size, -1))
                    continue;
                break;
            default:
                break;
            }
            break;
        case PacketCell::DateTime:
            // The stored text's digits are the packet's: yyyymmdd[Thh:mm:sszzz].
            if (field.type == FieldType::DateTime || field.type == FieldType::Date) {
                const char *p = cell.bytes;
                char *o = putPrefix(out.room(prefix.size() + kPrefixCopy + 24), prefix);
                std::memcpy(o, p, 4);
                std::memcpy(o + 4, p + 5, 2);
                std::memcpy(o + 6, p + 8, 2);
                o += 8;
                if (field.type == FieldType::DateTime) {
                    *o++ = 'T';
                    std::memcpy(o, p + 11, 8);
                    std::memcpy(o + 8, "000", 3);
                    o += 11;
                }
                *o++ = '"';
                out.done(o);
                continue;
            }
            break;
        case PacketCell::Value:
            if (!cell.value || !cell.value->isValid() || cell.value->isNull())
                continue;
            if (!writeValue(out, prefix, field, d->scratch->cols[size_t(f)], *cell.value, error)) {
                d.reset();
                return false;
            }
            continue;
        }
        if (!writeValue(out, prefix, field, d->scratch->cols[size_t(f)], variantOfCell(cell), error)) {
            d.reset();
            return false;
        }
    }
    out.put("/>");
    return true;
}

QByteArray ClientDataSet::RowPacketWriter::finish()
{
    if (!d || !d->active)
        return {};
    writeTail(d->out);
    QByteArray packet = d->out.finish();
    d->active = false;
    return packet;
}

QByteArray ClientDataSet::packetCopy(const char *text)
{
    if (!text)
        return QByteArray("");
    const qsizetype n = qsizetype(std::strlen(text));
    QByteArray copy(n, Qt::Uninitialized);
    std::memcpy(copy.data(), text, size_t(n));
    return copy;
}

bool ClientDataSet::packetOfRows(const QList<Field> &fields, const std::vector<std::vector<QVariant>> &rows,
                                 QByteArray *packet, QString *error)
{
    RowPacketWriter writer;
    if (!writer.start(fields, qsizetype(rows.size()), error))
        return false;
    for (const std::vector<QVariant> &values : rows)
        if (!writer.addRow(values.data(), qsizetype(values.size()), error))
            return false;
    *packet = writer.finish();
    return true;
}

} // namespace qv
