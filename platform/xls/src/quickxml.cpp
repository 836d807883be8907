/*
 * A pull reader of XML over a device's bytes that hands back start tags, end tags and text as
 * views into its own buffer, and gives up on whatever it does not take as written: other
 * encodings, CDATA, document types, unknown references, carriage returns, undeclared prefixes.
 * readNext refills the buffer in 64 KiB reads, keeps the open elements' names in one string with a
 * stack of offsets, and pops an element only at the call after its EndElement, so name() still
 * answers for it. A view it hands back lasts until the next readNext.
 */
#include "quickxml_p.h"

#include "xmlguard_p.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>

namespace qv::xls::detail {

namespace {

// Bytes asked of the part at a time.
constexpr size_t kChunk = size_t(1) << 16;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Names are taken in ASCII alone: a letter or underscore starts one, and digits, hyphen and point
// may follow; scanName turns away a name that goes on to a byte of 0x80 or more.
bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A character XML lets a document hold.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// One well-formed UTF-8 sequence at p (p < end) of a character XML allows; its
// length, 0 otherwise.
size_t utf8Char(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = *p;
    size_t n = 0;
    char32_t v = 0;
    char32_t least = 0;
    if (c < 0x80)
        return 1;
    // Lead bytes C0 and C1 could only write a character below 0x80 and are refused outright, as F5
    // to FF would lie beyond 0x10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        v = c & 0x1F;
        least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        v = c & 0x0F;
        least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        v = c & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (size_t(end - p) < n)
        return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    // least turns away longer forms of a shorter character: E0 80 80 decodes to 0, below 0x800,
    // and gives 0; surrogates are no characters in UTF-8.
    if (v < least || (v >= 0xD800 && v <= 0xDFFF) || !isXmlChar(v))
        return 0;
    return n;
}

// c comes from referenceChar, so it is an XML character and never a surrogate.
void appendUtf8(std::string *out, char32_t c)
{
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// The character of a reference's name ("lt", "#65", "#x41"); 0 for none this reader knows.
char32_t referenceChar(std::string_view ref)
{
    if (ref == "lt")
        return '<';
    if (ref == "gt")
        return '>';
    if (ref == "amp")
        return '&';
    if (ref == "quot")
        return '"';
    if (ref == "apos")
        return '\'';
    // Numeric references: "#65" in decimal and "#x41" in hex both give 'A'; an upper-case "X", a
    // sign or a letter in a decimal one gives 0.
    if (ref.size() < 2 || ref[0] != '#')
        return 0;
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    // Eight digits at most keep v within 32 bits (at most FFFFFFFF), far beyond any character,
    // which isXmlChar then refuses.
    if (digits.empty() || digits.size() > 8)
        return 0;
    char32_t v = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return 0;
        v = v * (hex ? 16 : 10) + char32_t(d);
    }
    return isXmlChar(v) ? v : 0;
}

std::string_view localOf(std::string_view qualified)
{
    const size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

} // namespace

QuickXmlReader::QuickXmlReader(QIODevice &in) : m_in(in)
{
    m_buffer.resize(kChunk * 2);
}

// Reads until at least need bytes lie past m_pos, false only when the device has nothing more.
// Bytes before m_pos are dropped by moving the rest to the front, so offsets from m_pos stay good
// across a refill, but absolute offsets and pointers into the buffer do not.
bool QuickXmlReader::refill(size_t need)
{
    while (m_end - m_pos < need) {
        if (m_eof)
            return false;
        if (m_pos > 0) {
            // What is read lies before m_pos: the token being read moves to the front.
            std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
            m_end -= m_pos;
            m_pos = 0;
        }
        // The buffer doubles, or grows by a chunk when doubling is too little, so every read has
        // at least 64 KiB of room.
        if (m_buffer.size() - m_end < kChunk)
            m_buffer.resize(std::max(m_buffer.size() * 2, m_end + kChunk));
        const qint64 n = m_in.read(m_buffer.data() + m_end, qint64(m_buffer.size() - m_end));
        // A read of nothing and an error alike end the input for good.
        if (n <= 0)
            m_eof = true;
        else
            m_end += size_t(n);
    }
    return true;
}

// On an EndElement this is still the element that ends, since its pop waits for the next readNext.
std::string_view QuickXmlReader::name() const
{
    if (m_open.empty())
        return {};
    const Open &e = m_open.back();
    // nameLength counts the prefix and colon: for "x:c" at 10, local is 12 and the length 3 - (12
    // - 10) = 1.
    return std::string_view(m_names).substr(e.local, e.nameLength - (e.local - e.name));
}

// Matched against the qualified name as written, and only for the StartElement just read; the
// value is its raw bytes, which readStartTag has checked need no normalizing.
std::optional<std::string_view> QuickXmlReader::attribute(std::string_view qualifiedName) const
{
    for (const Attribute &a : m_attributes)
        if (bufferView(a.name, a.nameLength) == qualifiedName)
            return bufferView(a.value, a.valueLength);
    return std::nullopt;
}

QuickXmlReader::Token QuickXmlReader::readNext()
{
    if (m_token == Token::GaveUp || m_token == Token::EndDocument)
        return m_token;
    m_attributes.clear();
    m_text = {};
    // The element that ended at the last call leaves with its name and its prefix declarations;
    // closing the last one marks the root done.
    if (m_popPending) {
        m_popPending = false;
        const Open &e = m_open.back();
        m_prefixes.resize(m_prefixes.size() - e.declarations);
        m_names.resize(e.name);
        m_open.pop_back();
        if (m_open.empty())
            m_rootDone = true;
    }
    // An empty-element tag such as <c/> gives StartElement, then EndElement here at the next call.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_popPending = true;
        return m_token = Token::EndElement;
    }
    for (;;) {
        if (!fill(1)) {
            // The part is over: well only after the root element.
            return m_rootDone && m_open.empty() ? (m_token = Token::EndDocument) : giveUp();
        }
        // skipComment returns true both after a comment and after giving up on one, so the token
        // is looked at before going on.
        if (m_buffer[m_pos] == '<') {
            if (!skipComment())
                return readMarkup();
            if (m_token == Token::GaveUp)
                return m_token;
            continue;
        }
        if (!m_open.empty())
            return readText();
        // Between the declaration, the root and the end only whitespace.
        while (m_pos < m_end && isSpace(m_buffer[m_pos]))
            ++m_pos;
        if (m_pos < m_end && m_buffer[m_pos] != '<')
            return giveUp();
        // After whitespace outside the root a declaration may no longer come: m_started turns away
        // a later "<?".
        m_started = true;
    }
}

bool QuickXmlReader::skipComment()
{
    if (!fill(4) || std::memcmp(m_buffer.data() + m_pos, "<!--", 4) != 0)
        return false;
    // A comment stands for nothing to either reader, which both go past; its
    // characters are the plain ones (QXmlStreamReader's own checks of the
    // rest are left to it), and "--" ends it.
    for (size_t at = 4;; ++at) {
        // A comment the part cuts off gives up; three bytes past at are asked so that "--" and the
        // byte after it are looked at together.
        if (!fill(at + 3)) {
            giveUp();
            return true;
        }
        const auto c = static_cast<unsigned char>(m_buffer[m_pos + at]);
        // Any "--" ends the comment and must be followed by '>': "<!-- a -- b -->" gives up.
        if (c == '-' && m_buffer[m_pos + at + 1] == '-') {
            if (m_buffer[m_pos + at + 2] != '>')
                giveUp();
            else
                m_pos += at + 3;
            m_started = true;
            return true;
        }
        if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n')) {
            giveUp();
            return true;
        }
    }
}

QuickXmlReader::Token QuickXmlReader::readMarkup()
{
    if (!fill(2))
        return giveUp();
    const char next = m_buffer[m_pos + 1];
    if (next == '/')
        return readEndTag();
    // A declaration is taken only before anything else; readNext is called again so that the
    // caller gets the first real token.
    if (next == '?') {
        if (m_started || !readDeclaration())
            return giveUp();
        m_started = true;
        return readNext();
    }
    if (next == '!')
        return giveUp(); // comments, CDATA sections, document types
    return readStartTag();
}

// The length of a name at offset from m_pos, 0 for none. Its first character and the first after a
// colon must be a letter or underscore: "a:b1" gives 4, while "a:", ":a", "a:b:c" and "1a" give 0.
size_t QuickXmlReader::scanName(size_t offset)
{
    size_t n = 0;
    size_t colon = 0;
    for (;;) {
        if (!fill(offset + n + 1))
            return 0;
        const auto c = static_cast<unsigned char>(m_buffer[m_pos + offset + n]);
        if (c == ':') {
            // One prefix, both parts names.
            if (colon || n == 0)
                return 0;
            colon = n;
        } else if (n == colon + (colon ? 1 : 0) ? !isNameStart(c) : !isNameChar(c)) {
            break;
        }
        ++n;
    }
    if (n == 0 || (colon && colon + 1 == n))
        return 0;
    // A name goes on to non-ASCII characters this reader does not check.
    const auto after = static_cast<unsigned char>(m_buffer[m_pos + offset + n]);
    return after >= 0x80 ? 0 : n;
}

// At the part's end the offset returned lies just past the last byte, which the caller's own fill
// then refuses.
size_t QuickXmlReader::skipSpace(size_t offset)
{
    while (fill(offset + 1) && isSpace(m_buffer[m_pos + offset]))
        ++offset;
    return offset;
}

bool QuickXmlReader::prefixDeclared(std::string_view prefix) const
{
    return std::any_of(m_prefixes.cbegin(), m_prefixes.cend(), [&](const auto &p) { return p.first == prefix; });
}

// The whole tag is read through offsets from m_pos before m_pos moves, so a refill in between
// never loses its bytes.
QuickXmlReader::Token QuickXmlReader::readStartTag()
{
    if (m_rootDone)
        return giveUp(); // a second root
    m_started = true;
    const size_t nameLength = scanName(1);
    if (nameLength == 0)
        return giveUp();
    size_t at = 1 + nameLength;
    // Attributes: offsets from m_pos while they are read, for the buffer may move.
    bool empty = false;
    for (;;) {
        const size_t afterSpace = skipSpace(at);
        if (!fill(afterSpace + 1))
            return giveUp();
        const char c = m_buffer[m_pos + afterSpace];
        if (c == '>') {
            at = afterSpace + 1;
            break;
        }
        if (c == '/') {
            if (!fill(afterSpace + 2) || m_buffer[m_pos + afterSpace + 1] != '>')
                return giveUp();
            at = afterSpace + 2;
            empty = true;
            break;
        }
        if (afterSpace == at)
            return giveUp(); // attributes stand apart
        const size_t attrName = afterSpace;
        const size_t attrLength = scanName(attrName);
        if (attrLength == 0)
            return giveUp();
        size_t p = skipSpace(attrName + attrLength);
        if (!fill(p + 1) || m_buffer[m_pos + p] != '=')
            return giveUp();
        p = skipSpace(p + 1);
        if (!fill(p + 1))
            return giveUp();
        const char quote = m_buffer[m_pos + p];
        if (quote != '"' && quote != '\'')
            return giveUp();
        const size_t value = p + 1;
        size_t end = value;
        // Each refill searches on from where the last search stopped, so a long value is not
        // scanned twice.
        for (;;) {
            if (!fill(end + 1))
                return giveUp();
            const char *begin = m_buffer.data() + m_pos + end;
            const void *q = std::memchr(begin, quote, m_end - m_pos - end);
            if (q) {
                end = size_t(static_cast<const char *>(q) - (m_buffer.data() + m_pos));
                break;
            }
            end = m_end - m_pos;
        }
        // The value as it stands must be the value as normalized: no
        // references, no whitespace other than blanks, no markup.
        const auto *v = reinterpret_cast<const unsigned char *>(m_buffer.data() + m_pos + value);
        const auto *vEnd = reinterpret_cast<const unsigned char *>(m_buffer.data() + m_pos + end);
        while (v < vEnd) {
            if (*v < 0x20 || *v == '<' || *v == '&')
                return giveUp();
            const size_t n = utf8Char(v, vEnd);
            if (n == 0)
                return giveUp();
            v += n;
        }
        if (m_attributes.size() >= size_t(XmlShapeGuard::kMaxAttributes))
            return giveUp(); // the streamed reading refuses it, held back by the guard
        m_attributes.push_back({attrName, attrLength, value, end - value});
        at = end + 1;
    }

    // The element goes on the stack; offsets become absolute.
    const std::string_view qualified = bufferView(m_pos + 1, nameLength);
    // Open holds the name's offset in m_names, its length, the local part's offset (the name's own
    // when there is no prefix) and the count of prefixes the element declares.
    Open e{m_names.size(), nameLength, m_names.size(), 0};
    m_names.append(qualified);
    const size_t colon = qualified.find(':');
    if (colon != std::string_view::npos)
        e.local = e.name + colon + 1;
    for (Attribute &a : m_attributes) {
        a.name += m_pos;
        a.value += m_pos;
    }
    const size_t depth = m_open.size() + 1;
    if (depth > size_t(XmlShapeGuard::kMaxDepth))
        return giveUp();
    // Two attributes of one local name may be one attribute twice. A few are
    // compared pairwise; more go through a set, so that the check stays linear.
    constexpr size_t kPairwise = 8;
    if (m_attributes.size() > kPairwise) {
        m_seen.clear();
        for (const Attribute &a : m_attributes)
            if (!m_seen.insert(localOf(bufferView(a.name, a.nameLength))).second)
                return giveUp();
    }
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const std::string_view an = bufferView(m_attributes[i].name, m_attributes[i].nameLength);
        for (size_t j = 0; m_attributes.size() <= kPairwise && j < i; ++j)
            if (localOf(bufferView(m_attributes[j].name, m_attributes[j].nameLength)) == localOf(an))
                return giveUp();
        // A declared prefix is counted in e.declarations, so the pop at the element's end removes
        // it.
        if (an.substr(0, 6) == "xmlns:") {
            const std::string_view prefix = an.substr(6);
            const std::string_view uri = bufferView(m_attributes[i].value, m_attributes[i].valueLength);
            if (prefix == "xml" || prefix == "xmlns" || uri.empty() || uri == "http://www.w3.org/XML/1998/namespace"
                || uri == "http://www.w3.org/2000/xmlns/")
                return giveUp();
            m_prefixes.emplace_back(std::string(prefix), depth);
            ++e.declarations;
        } else if (an == "xmlns") {
            const std::string_view uri = bufferView(m_attributes[i].value, m_attributes[i].valueLength);
            if (uri == "http://www.w3.org/XML/1998/namespace" || uri == "http://www.w3.org/2000/xmlns/")
                return giveUp();
        }
    }
    // Prefixes are checked after this tag's declarations are added, so one declared on the same
    // tag counts: <x:a xmlns:x="u"> is taken.
    m_open.push_back(e);
    if (colon != std::string_view::npos && !prefixDeclared(qualified.substr(0, colon)))
        return giveUp();
    for (const Attribute &a : m_attributes) {
        const std::string_view an = bufferView(a.name, a.nameLength);
        const size_t c = an.find(':');
        if (c == std::string_view::npos)
            continue;
        const std::string_view prefix = an.substr(0, c);
        if (prefix != "xmlns" && prefix != "xml" && !prefixDeclared(prefix))
            return giveUp();
    }
    // The attributes stay readable in the buffer until the next token.
    m_pos += at;
    m_pendingEnd = empty;
    return m_token = Token::StartElement;
}

// The end tag must repeat the innermost open name exactly, prefix and all; only space may come
// before '>'.
QuickXmlReader::Token QuickXmlReader::readEndTag()
{
    const size_t nameLength = scanName(2);
    if (nameLength == 0 || m_open.empty())
        return giveUp();
    const Open &e = m_open.back();
    if (bufferView(m_pos + 2, nameLength) != std::string_view(m_names).substr(e.name, e.nameLength))
        return giveUp();
    const size_t p = skipSpace(2 + nameLength);
    if (!fill(p + 1) || m_buffer[m_pos + p] != '>')
        return giveUp();
    m_pos += p + 1;
    m_popPending = true;
    return m_token = Token::EndElement;
}

// Text runs to the next '<' and is checked and decoded as one run, so a Text token holds all
// characters up to the next tag; a comment splits it in two.
QuickXmlReader::Token QuickXmlReader::readText()
{
    size_t scanned = 0;
    for (;;) {
        const char *begin = m_buffer.data() + m_pos + scanned;
        const void *lt = std::memchr(begin, '<', m_end - m_pos - scanned);
        if (lt) {
            scanned = size_t(static_cast<const char *>(lt) - (m_buffer.data() + m_pos));
            break;
        }
        scanned = m_end - m_pos;
        if (!fill(scanned + 1))
            return giveUp(); // the part ends inside an element
    }
    if (!decodeText(m_buffer.data() + m_pos, m_buffer.data() + m_pos + scanned))
        return giveUp();
    m_pos += scanned;
    return m_token = Token::Text;
}

// Checks the run first, then sets m_text to a view of the buffer when there is no '&'; only text
// with references is copied into m_scratch.
bool QuickXmlReader::decodeText(const char *begin, const char *end)
{
    const auto *p = reinterpret_cast<const unsigned char *>(begin);
    const auto *e = reinterpret_cast<const unsigned char *>(end);
    bool references = false;
    while (p < e) {
        const unsigned char c = *p;
        if (c >= 0x20 && c < 0x80 && c != '&' && c != '>') {
            ++p;
            continue;
        }
        if (c == '\t' || c == '\n') {
            ++p;
        } else if (c == '&') {
            references = true;
            ++p;
        } else if (c == '>') {
            // '>' may stand in text, but not after "]]": "a]]>b" gives up.
            if (reinterpret_cast<const char *>(p) - begin >= 2 && p[-1] == ']' && p[-2] == ']')
                return false;
            ++p;
        } else if (c >= 0x80) {
            const size_t n = utf8Char(p, e);
            if (n == 0)
                return false;
            p += n;
        } else {
            return false; // a control character, or a carriage return the old reader turns into a line feed
        }
    }
    if (!references) {
        m_text = std::string_view(begin, size_t(end - begin));
        return true;
    }
    m_scratch.clear();
    for (const char *q = begin; q < end;) {
        const char *amp = static_cast<const char *>(std::memchr(q, '&', size_t(end - q)));
        if (!amp) {
            m_scratch.append(q, size_t(end - q));
            break;
        }
        m_scratch.append(q, size_t(amp - q));
        // A reference runs from '&' to the next ';'; "&amp" with no ';' and "&nbsp;" give up, as
        // only the five XML names and numeric references are read.
        const char *semi = static_cast<const char *>(std::memchr(amp, ';', size_t(end - amp)));
        if (!semi)
            return false;
        const char32_t ch = referenceChar(std::string_view(amp + 1, size_t(semi - amp - 1)));
        if (ch == 0)
            return false;
        appendUtf8(&m_scratch, ch);
        q = semi + 1;
    }
    m_text = m_scratch;
    return true;
}

bool QuickXmlReader::readDeclaration()
{
    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, the parts after
    // the version optional, in this order.
    if (!fill(6) || bufferView(m_pos, 5) != "<?xml" || !isSpace(m_buffer[m_pos + 5]))
        return false;
    size_t at = 5;
    // pseudo reads one key="value" after at least one space and moves at past it only on success;
    // a value of more than 31 bytes gives up.
    const auto pseudo = [&](std::string_view key, std::string *value) {
        size_t p = skipSpace(at);
        if (p == at || !fill(p + key.size()) || bufferView(m_pos + p, key.size()) != key)
            return false;
        p = skipSpace(p + key.size());
        if (!fill(p + 1) || m_buffer[m_pos + p] != '=')
            return false;
        p = skipSpace(p + 1);
        if (!fill(p + 1))
            return false;
        const char quote = m_buffer[m_pos + p];
        if (quote != '"' && quote != '\'')
            return false;
        value->clear();
        for (size_t q = p + 1;; ++q) {
            if (!fill(q + 1) || q - p > 32)
                return false;
            if (m_buffer[m_pos + q] == quote) {
                at = q + 1;
                return true;
            }
            value->push_back(m_buffer[m_pos + q]);
        }
    };
    std::string value;
    if (!pseudo("version", &value) || value != "1.0")
        return false;
    const size_t afterVersion = at;
    if (pseudo("encoding", &value)) {
        // "UTF-8" and "utf-8" both pass; any other encoding gives up.
        std::transform(value.begin(), value.end(), value.begin(), [](char c) { return char(std::tolower(c)); });
        if (value != "utf-8")
            return false;
    } else {
        at = afterVersion;
    }
    const size_t afterEncoding = at;
    if (pseudo("standalone", &value)) {
        if (value != "yes" && value != "no")
            return false;
    } else {
        at = afterEncoding;
    }
    at = skipSpace(at);
    if (!fill(at + 2) || bufferView(m_pos + at, 2) != "?>")
        return false;
    m_pos += at + 2;
    return true;
}

// False at an end tag, at the document's end and on giving up alike; callers tell these apart by
// the reader's state.
bool QuickXmlReader::readNextStartElement()
{
    for (;;) {
        switch (readNext()) {
        case Token::StartElement:
            return true;
        case Token::Text:
            continue;
        default:
            return false;
        }
    }
}

// Appends to out, so runs split by comments join; the end tag is consumed.
bool QuickXmlReader::readElementText(std::string *out)
{
    for (;;) {
        switch (readNext()) {
        case Token::Text:
            out->append(m_text);
            continue;
        case Token::EndElement:
            return true;
        case Token::StartElement:
            giveUp(); // QXmlStreamReader: "Expected character data."
            return false;
        default:
            return false;
        }
    }
}

// Called just after a StartElement: reads to its matching end tag, counting nested starts; false
// when the reader gives up or the part ends first.
bool QuickXmlReader::skipCurrentElement()
{
    int depth = 1;
    while (depth > 0) {
        switch (readNext()) {
        case Token::StartElement:
            ++depth;
            break;
        case Token::EndElement:
            --depth;
            break;
        case Token::Text:
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace qv::xls::detail
