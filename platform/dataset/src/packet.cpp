#include "packet_p.h"
#include "packetcells_p.h"

#include <charconv>
#include <cstring>

namespace qv {

using namespace packetcells;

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
    qsizetype spare() const { return m_end - m_p; }
    void reserve(qsizetype n)
    {
        if (spare() < n)
            grow(n);
    }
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
Q_ALWAYS_INLINE char *putPrefix(char *out, const QByteArray &prefix)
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

// For each first byte of a text's UTF-8: 1, a character written as it is
// (printable ASCII other than & < > "); 2, the first of two bytes of a
// character before U+0800 (none of which is written otherwise); 0, the rest.
struct ByteTable
{
    unsigned char of[256] = {};
    unsigned char operator[](unsigned char c) const { return of[c]; }
};
constexpr ByteTable kUtf8Plain = [] {
    ByteTable t;
    for (int c = 0x20; c < 0x80; ++c)
        t.of[c] = c == '&' || c == '<' || c == '>' || c == '"' ? 0 : 1;
    for (int c = 0xC2; c <= 0xDF; ++c)
        t.of[c] = 2;
    return t;
}();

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
        if (!cut) {
            // Runs of what goes over as it is (the units need no count with
            // no cut to make): most of a text, a byte or a pair at a time.
            while (p < e) {
                const unsigned char k = kUtf8Plain[*p];
                if (k == 1) {
                    *out++ = char(*p++);
                } else if (k == 2 && e - p > 1 && (p[1] & 0xC0) == 0x80) {
                    std::memcpy(out, p, 2);
                    out += 2;
                    p += 2;
                } else {
                    break;
                }
            }
            if (p == e)
                break;
        }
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
        const QString attribute = rowAttributeName(fields[f].name);
        PacketText p(attribute.size() * 3 + 4);
        p.put(' ');
        escapeInto(p, attribute);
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

qsizetype ClientDataSet::RowPacketWriter::spare() const
{
    return d && d->active ? d->out.spare() : 0;
}

void ClientDataSet::RowPacketWriter::reserve(qsizetype bytes)
{
    if (d && d->active)
        d->out.reserve(bytes);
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
