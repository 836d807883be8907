#pragma once
// QuickXmlReader: a pull reader of the plain XML a workbook's parts are made of,
// handing out names and texts as the UTF-8 bytes they stand in the part.
//
// It reads a subset of XML and gives up on anything outside it: comments
// holding other than plain ASCII, CDATA sections, processing instructions and document types, encodings other
// than UTF-8, names outside ASCII, entity references in attribute values, a
// carriage return or a control character in a text, and anything that is not
// well-formed. A caller that sees it give up reads the part again with
// QXmlStreamReader, whose verdict (values or message) then stands: whatever
// this reader answers for, QXmlStreamReader reads alike.

#include <QIODevice>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qv::xls::detail {

class QuickXmlReader
{
public:
    enum class Token { StartElement, EndElement, Text, EndDocument, GaveUp };

    // Reads in from where it stands; in must outlive the reader.
    explicit QuickXmlReader(QIODevice &in);

    Token readNext();
    Token token() const { return m_token; }
    bool gaveUp() const { return m_token == Token::GaveUp; }

    // What follows is valid until the next readNext().
    // StartElement, EndElement: the element's local name (without a prefix).
    std::string_view name() const;
    // StartElement: the value of the attribute of this qualified name.
    std::optional<std::string_view> attribute(std::string_view qualifiedName) const;
    // Text: the characters, references resolved.
    std::string_view text() const { return m_text; }

    // QXmlStreamReader's helpers, with its meaning. readNextStartElement():
    // true at the next start element inside the current one, false at an end
    // element (or when the reader gave up).
    bool readNextStartElement();
    // At a start element: appends its text to *out and stops at its end; an
    // element inside it makes the reader give up (QXmlStreamReader refuses it).
    bool readElementText(std::string *out);
    // At a start element: skips to its end.
    bool skipCurrentElement();

private:
    struct Attribute
    {
        size_t name, nameLength, value, valueLength; // offsets into m_buffer
    };
    struct Open
    {
        size_t name, nameLength, local; // offsets into m_names
        size_t declarations;            // m_prefixes entries this element declared
    };

    Token giveUp() { return m_token = Token::GaveUp; }
    // Makes at least need bytes from m_pos available; false at the part's end.
    bool fill(size_t need) { return m_end - m_pos >= need || refill(need); }
    bool refill(size_t need);
    // At "<!--": past the comment (true), or gave up in it; false when no comment starts here.
    bool skipComment();
    Token readMarkup();
    Token readStartTag();
    Token readEndTag();
    Token readText();
    bool readDeclaration();
    // At m_pos + offset: a name; its length, or 0 when there is none or it is
    // outside what this reader takes. May move the buffer: offsets only.
    size_t scanName(size_t offset);
    // Whitespace from m_pos + offset, fetching as needed; the offset after it.
    size_t skipSpace(size_t offset);
    bool prefixDeclared(std::string_view prefix) const;
    // The characters of a text, checked and with references resolved.
    bool decodeText(const char *begin, const char *end);
    std::string_view bufferView(size_t offset, size_t length) const
    {
        return std::string_view(m_buffer.data() + offset, length);
    }

    QIODevice &m_in;
    std::vector<char> m_buffer;
    size_t m_pos = 0;  // start of the next token
    size_t m_end = 0;  // bytes held
    bool m_eof = false;
    Token m_token = Token::Text;
    bool m_started = false;   // anything read past the declaration
    bool m_rootDone = false;  // the root element has ended
    bool m_pendingEnd = false; // an empty-element tag owes its end
    bool m_popPending = false; // the element just ended leaves the stack at the next token
    std::string m_names;       // qualified names of the open elements, one after another
    std::vector<Open> m_open;
    std::vector<std::pair<std::string, size_t>> m_prefixes; // declared prefix, depth of its element
    std::vector<Attribute> m_attributes;
    std::unordered_set<std::string_view> m_seen; // local names of a tag's attributes, when many
    std::string m_scratch; // texts with references resolved
    std::string_view m_text;
};

} // namespace qv::xls::detail
