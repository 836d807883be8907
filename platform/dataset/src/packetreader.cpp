#include "packet_p.h"
#include "packetcells_p.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace qv {

using namespace packetcells;

namespace {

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
            m_names.push_back(rowAttributeName(f.name).toUtf8());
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

    // A part per quarter of a megabyte of rows, 64 at most (or as many as
    // asked for), so that a small packet is read in one part on the calling
    // thread and a large one in parts enough for the threads to share out.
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
        for (Column &c : st.cols)
            c.fill(rows, CellState::Null);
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
    // The names the rows give the fields' values, as written and in any letter case.
    QHash<QString, int> exact;
    QHash<QString, int> folded;
    QStringList attributes;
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
                    const QString attribute = rowAttributeName(f.name);
                    exact.insert(attribute, int(fields.size()));
                    folded.insert(attribute.toLower(), int(fields.size()));
                    attributes.append(attribute);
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
                    if (hint < nf && attributes[hint] == name) {
                        fi = hint;
                    } else {
                        const QString text = name.toString();
                        auto it = exact.constFind(text);
                        fi = it != exact.constEnd() ? it.value() : folded.value(text.toLower(), -1);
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

} // namespace qv
