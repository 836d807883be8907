#include "packet_p.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <limits>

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

int digits(QStringView s, qsizetype from, qsizetype n, bool *ok)
{
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c - u'0');
    }
    return v;
}

bool parseDate8(QStringView s, qint64 *jd)
{
    if (s.size() != 8)
        return false;
    bool ok = true;
    const QDate d(digits(s, 0, 4, &ok), digits(s, 4, 2, &ok), digits(s, 6, 2, &ok));
    if (!ok || !d.isValid())
        return false;
    *jd = d.toJulianDay();
    return true;
}

// hh:mm:sszzz, or hh:mm:ss
bool parseTime(QStringView s, int *ms)
{
    if ((s.size() != 11 && s.size() != 8) || s[2] != u':' || s[5] != u':')
        return false;
    bool ok = true;
    const int h = digits(s, 0, 2, &ok), m = digits(s, 3, 2, &ok), sec = digits(s, 6, 2, &ok);
    const int z = s.size() == 11 ? digits(s, 8, 3, &ok) : 0;
    if (!ok || h > 23 || m > 59 || sec > 59)
        return false;
    *ms = ((h * 60 + m) * 60 + sec) * 1000 + z;
    return true;
}

// Plain decimal integers are by far the most common cells; read them without a detour.
bool parseInt64(QStringView v, qint64 *out)
{
    qsizetype i = 0, n = v.size();
    bool neg = false;
    if (n && (v[0] == u'-' || v[0] == u'+')) {
        neg = v[0] == u'-';
        ++i;
    }
    if (i == n || n - i > 19)
        return false;
    quint64 u = 0;
    for (; i < n; ++i) {
        const char16_t ch = v[i].unicode();
        if (ch < u'0' || ch > u'9')
            return false;
        u = u * 10 + (ch - u'0');
    }
    if (u > quint64(std::numeric_limits<qint64>::max()) + (neg ? 1 : 0))
        return false;
    *out = neg ? qint64(0 - u) : qint64(u);
    return true;
}

bool parseFloat(QStringView v, double *out)
{
    char buf[64];
    if (v.isEmpty() || v.size() >= qsizetype(sizeof buf))
        return false;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t ch = v[i].unicode();
        if (ch > 127)
            return false;
        buf[i] = char(ch);
    }
    const char *begin = buf + (buf[0] == '+' ? 1 : 0);
    auto res = std::from_chars(begin, buf + v.size(), *out);
    return res.ec == std::errc() && res.ptr == buf + v.size() && std::isfinite(*out);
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
        if (v.size() % 2)
            return false;
        QByteArray b(v.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < b.size(); ++i) {
            auto hex = [](char16_t ch) -> int {
                if (ch >= u'0' && ch <= u'9') return ch - u'0';
                if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
                if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
                return -1;
            };
            const int a = hex(v[2 * i].unicode()), d = hex(v[2 * i + 1].unicode());
            if (a < 0 || d < 0)
                return false;
            b[i] = char(a * 16 + d);
        }
        c.setBytes(r, b.constData(), b.size());
        return true;
    }
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc: case FieldType::LongWord: case FieldType::LargeInt: {
        qint64 n = 0;
        if (!parseInt64(v, &n))
            return false;
        if (c.kind == Storage::I32) {
            if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
                return false;
            c.i32[r] = qint32(n);
        } else {
            c.i64[r] = n;
        }
        break;
    }
    case FieldType::Boolean:
        if (v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"1")
            c.u8[r] = 1;
        else if (v.compare(u"false", Qt::CaseInsensitive) == 0 || v == u"0")
            c.u8[r] = 0;
        else
            return false;
        break;
    case FieldType::Float: case FieldType::Currency: {
        if (!parseFloat(v, &c.f64[r]))
            return false;
        break;
    }
    case FieldType::BCD:
        if (!parseScaledText(v, c.scale, &c.i64[r]))
            return false;
        break;
    case FieldType::Date: {
        qint64 jd = 0;
        if (!parseDate8(v, &jd))
            return false;
        c.i32[r] = qint32(jd);
        break;
    }
    case FieldType::Time:
        if (!parseTime(v, &c.i32[r]))
            return false;
        break;
    case FieldType::DateTime: {
        qint64 jd = 0;
        int ms = 0;
        if (v.size() == 8) {
            if (!parseDate8(v, &jd))
                return false;
        } else if (v.size() < 10 || v[8] != u'T' || !parseDate8(v.left(8), &jd) || !parseTime(v.mid(9), &ms)) {
            return false;
        }
        c.i64[r] = jd * 86400000LL + ms;
        break;
    }
    case FieldType::Unknown:
        return false;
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
    explicit FastPacketReader(const QByteArray &utf8)
        : p(utf8.constData()), end(utf8.constData() + utf8.size())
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

    // Decodes a value (UTF-8 with entities) into UTF-16; false on anything odd.
    static bool decode(const char *v, size_t n, std::vector<char16_t> &out)
    {
        const unsigned char *s = reinterpret_cast<const unsigned char *>(v);
        const unsigned char *e = s + n;
        auto put = [&out](char32_t u) {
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
            if (u < least[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF)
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

    bool readRows(DataStore &st)
    {
        const int nf = int(st.fields.size());
        std::vector<quint32> seen(size_t(nf), 0);
        std::vector<char16_t> text;
        std::vector<std::string_view> others;
        quint32 rowNo = 0;
        for (;;) {
            skipSpace();
            if (closeTag("ROWDATA"))
                return true;
            if (!openTag("ROW"))
                return false;
            ++rowNo;
            const quint32 r = st.addRow();
            st.order.push_back(r);
            for (Column &c : st.cols)
                c.state[r] = CellState::Null;
            int hint = 0;
            const char *n, *v;
            size_t nl, vl;
            others.clear();
            while (atAttribute()) {
                if (!attribute(&n, &nl, &v, &vl))
                    return false;
                const int fi = fieldOf(n, nl, hint);
                if (fi < 0) {
                    // RowState and other attributes of no field are ignored, once
                    // they are shown to be well-formed.
                    text.clear();
                    if (!decode(v, vl, text) || !firstTime(others, n, nl))
                        return false;
                    continue;
                }
                if (seen[size_t(fi)] == rowNo)
                    return false; // the same attribute twice: an XML error
                seen[size_t(fi)] = rowNo;
                hint = fi + 1;
                text.clear();
                if (!decode(v, vl, text))
                    return false;
                if (!parseCell(st.cols[size_t(fi)], r,
                               QStringView(text.data(), qsizetype(text.size()))))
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

    const char *p;
    const char *end;
    std::vector<QByteArray> m_names;
};

void finishStore(DataStore &store)
{
    for (std::size_t f = 0; f < store.cols.size(); ++f) {
        Column &c = store.cols[f];
        c.shrink();
        if (c.type == FieldType::AutoInc)
            for (std::size_t r = 0; r < c.i32.size(); ++r)
                if (c.state[r] == CellState::Value)
                    store.lastAutoInc = std::max<qint64>(store.lastAutoInc, c.i32[r]);
    }
    store.status.shrink_to_fit();
    store.order.shrink_to_fit();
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

std::shared_ptr<DataStore> PacketIo::readFast(const QByteArray &packet)
{
    auto store = FastPacketReader(afterLeadingBlanks(packet)).read();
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

void appendUtf8(QByteArray &out, char16_t c)
{
    out.append(char(0xE0 | (c >> 12)));
    out.append(char(0x80 | ((c >> 6) & 0x3F)));
    out.append(char(0x80 | (c & 0x3F)));
}

// Appends v as UTF-8, with what XML attributes can't hold literally escaped;
// a text cell's control characters go as escape pairs (see parseCell).
void escapeInto(QByteArray &out, QStringView v, bool cell = false)
{
    const qsizetype n = v.size();
    const char16_t *p = reinterpret_cast<const char16_t *>(v.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            switch (c) {
            case u'&': out.append("&amp;"); break;
            case u'<': out.append("&lt;"); break;
            case u'>': out.append("&gt;"); break;
            case u'"': out.append("&quot;"); break;
            case u'\n': out.append("&#10;"); break;
            case u'\r': out.append("&#13;"); break;
            case u'\t': out.append("&#9;"); break;
            default:
                if (c < 0x20 && cell) {
                    appendUtf8(out, kControlEscape);
                    appendUtf8(out, char16_t(kControlEscape + c));
                } else {
                    out.append(char(c));
                }
            }
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, p[++i]);
            out.append(char(0xF0 | (u >> 18)));
            out.append(char(0x80 | ((u >> 12) & 0x3F)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        } else {
            appendUtf8(out, c);
            if (c == kControlEscape && cell)
                appendUtf8(out, kEscapedEscape);
        }
    }
}

template <class T>
void appendNumber(QByteArray &out, T v)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr - buf);
}

void appendPadded(QByteArray &out, int v, int width)
{
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = char('0' + v % 10);
        v /= 10;
    }
    out.append(buf, width);
}

void appendDate(QByteArray &out, qint64 jd)
{
    const QDate d = QDate::fromJulianDay(jd);
    appendPadded(out, d.year(), 4);
    appendPadded(out, d.month(), 2);
    appendPadded(out, d.day(), 2);
}

void appendTime(QByteArray &out, int ms)
{
    appendPadded(out, ms / 3600000, 2);
    out.append(':');
    appendPadded(out, ms / 60000 % 60, 2);
    out.append(':');
    appendPadded(out, ms / 1000 % 60, 2);
    appendPadded(out, ms % 1000, 3);
}

void appendCell(QByteArray &out, const Column &c, quint32 r)
{
    switch (c.type) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
    case FieldType::Guid: case FieldType::Memo:
        escapeInto(out, c.textAt(r), true);
        break;
    case FieldType::Blob: case FieldType::Bytes: {
        static const char hex[] = "0123456789ABCDEF";
        const char *p = c.bytes.data() + c.off[r];
        for (quint32 i = 0; i < c.len[r]; ++i) {
            out.append(hex[(uchar(p[i]) >> 4) & 15]);
            out.append(hex[uchar(p[i]) & 15]);
        }
        break;
    }
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc:
        appendNumber(out, c.i32[r]);
        break;
    case FieldType::LongWord: case FieldType::LargeInt:
        appendNumber(out, c.i64[r]);
        break;
    case FieldType::Boolean:
        out.append(c.u8[r] ? "TRUE" : "FALSE");
        break;
    case FieldType::Float: case FieldType::Currency:
        appendNumber(out, c.f64[r]);
        break;
    case FieldType::BCD:
        out.append(formatScaled(c.i64[r], c.scale).toLatin1());
        break;
    case FieldType::Date:
        appendDate(out, c.i32[r]);
        break;
    case FieldType::Time:
        appendTime(out, c.i32[r]);
        break;
    case FieldType::DateTime: {
        const qint64 ms = c.i64[r];
        const qint64 day = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
        appendDate(out, day);
        out.append('T');
        appendTime(out, int(ms - day * 86400000LL));
        break;
    }
    case FieldType::Unknown:
        break;
    }
}

} // namespace

QByteArray PacketIo::write(const DataStore &st, const std::vector<quint32> &rows)
{
    QByteArray out;
    out.reserve(512 + qsizetype(rows.size()) * qsizetype(st.fields.size()) * 24);
    out.append("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    std::vector<int> stored;
    for (int f = 0; f < int(st.fields.size()); ++f) {
        const Field &fd = st.fields[f];
        if (fd.isCalculated())
            continue;
        stored.push_back(f);
        const TypeName &tn = nameOf(fd.type);
        out.append("<FIELD attrname=\"");
        escapeInto(out, fd.name);
        out.append("\" fieldtype=\"");
        out.append(tn.fieldtype);
        out.append('"');
        if (tn.subtype) {
            out.append(" SUBTYPE=\"");
            out.append(tn.subtype);
            out.append('"');
        }
        if (fd.type == FieldType::BCD) {
            out.append(QStringLiteral(" DECIMALS=\"%1\" WIDTH=\"%2\"").arg(fd.size).arg(fd.precision).toLatin1());
        } else if (fd.size > 0 && (isTextType(fd.type) || fd.type == FieldType::Bytes) && fd.type != FieldType::Memo) {
            out.append(QStringLiteral(" WIDTH=\"%1\"").arg(fd.size).toLatin1());
        }
        if (fd.required)
            out.append(" required=\"true\"");
        if (fd.readOnly)
            out.append(" readonly=\"true\"");
        out.append("/>");
    }
    out.append("</FIELDS><PARAMS/></METADATA><ROWDATA>");
    std::vector<QByteArray> prefix; // ' name="' of each stored field, escaped once
    for (int f : stored) {
        QByteArray p(" ");
        escapeInto(p, st.fields[f].name);
        p.append("=\"");
        prefix.push_back(p);
    }
    for (quint32 r : rows) {
        out.append("<ROW");
        for (size_t k = 0; k < stored.size(); ++k) {
            const Column &c = st.cols[stored[k]];
            if (c.state[r] != CellState::Value)
                continue;
            out.append(prefix[k]);
            appendCell(out, c, r);
            out.append('"');
        }
        out.append("/>");
    }
    out.append("</ROWDATA></DATAPACKET>");
    return out;
}

bool ClientDataSet::packetOfRows(const QList<Field> &fields, const std::vector<std::vector<QVariant>> &rows,
                                 QByteArray *packet, QString *error)
{
    std::shared_ptr<DataStore> st = makeStore(fields, error);
    if (!st)
        return false;
    for (Column &c : st->cols)
        c.reserve(rows.size());
    st->order.reserve(rows.size());
    const int n = int(fields.size());
    for (const std::vector<QVariant> &values : rows) {
        const quint32 r = st->addRow();
        st->order.push_back(r);
        for (int f = 0; f < n; ++f) {
            if (fields[f].isCalculated())
                continue;
            const QVariant &v = f < int(values.size()) ? values[size_t(f)] : QVariant();
            if (!setCell(st->cols[f], r, v, fields[f], error))
                return false;
        }
    }
    *packet = PacketIo::write(*st, st->order);
    return true;
}

} // namespace qv
