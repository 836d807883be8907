#include "packetcells_p.h"

#include "packet_p.h"

namespace qv::packetcells {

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

namespace {

// Characters every XML reader takes in a name, whichever edition of XML it
// follows: ASCII letters, Latin-1 letters and the Russian alphabet.
bool plainNameLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'
        || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || (c >= 0x410 && c <= 0x44F) || c == 0x401
        || c == 0x451;
}

bool plainNameChar(char16_t c)
{
    return plainNameLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "_xHHHH_" or "_xHHHHHHHH_" at i: what a reader would take for an escape.
bool escapeAt(QStringView s, qsizetype i)
{
    for (const qsizetype digits : {4, 8}) {
        if (i + 2 + digits >= s.size() || s[i + 1] != u'x' || s[i + 2 + digits] != u'_')
            continue;
        bool hex = true;
        for (qsizetype k = 0; k < digits && hex; ++k)
            hex = isHex(s[i + 2 + k].unicode());
        if (hex)
            return true;
    }
    return false;
}

} // namespace

QString rowAttributeName(QStringView field)
{
    const qsizetype n = field.size();
    QString out;
    out.reserve(n);
    auto escape = [&out](char32_t u, int digits) {
        out += u"_x";
        out += QString::number(uint(u), 16).toUpper().rightJustified(digits, u'0');
        out += u'_';
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = field[i].unicode();
        const bool keep = (i == 0 ? plainNameLetter(c) && field != u"xmlns" // "xmlns" declares a namespace
                                  : plainNameChar(c))
                          && !(c == u'_' && escapeAt(field, i));
        if (keep)
            out += QChar(c);
        else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(field[i + 1].unicode()))
            escape(QChar::surrogateToUcs4(c, field[++i].unicode()), 8);
        else
            escape(c, 4);
    }
    return out;
}

bool nameHasUnwritable(QStringView field)
{
    const qsizetype n = field.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = field[i].unicode();
        if (isEscapedControl(c) || c == 0xFFFE || c == 0xFFFF)
            return true;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(field[i + 1].unicode()))
                return true;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

} // namespace qv::packetcells
