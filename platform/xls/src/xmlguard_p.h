#pragma once
// XmlShapeGuard: the shape of a workbook part's XML checked on its bytes as
// they unpack, before either XML reader holds them. Excel writes nothing near
// these bounds; a part past one is damaged or made to fill the memory or the
// time of the reader (QXmlStreamReader keeps every open element, holds a tag's
// attributes and a text whole, and compares each attribute with every one
// before it).

#include <QString>

#include <cstddef>

namespace qv::xls::detail {

class XmlShapeGuard
{
public:
    // Elements open at once. A worksheet nests some ten deep.
    static constexpr int kMaxDepth = 128;
    // Attributes of one element (namespace declarations among them). Excel's
    // widest element (sheet protection) has about twenty.
    static constexpr int kMaxAttributes = 64;
    // One attribute value, and one tag whole, in bytes.
    static constexpr qint64 kMaxAttributeBytes = qint64(256) << 10;
    static constexpr qint64 kMaxTagBytes = qint64(1) << 20;
    // Bytes of text between two tags: a cell's text (32,767 characters at
    // most) written with references takes far less.
    static constexpr qint64 kMaxTextBytes = qint64(4) << 20;

    enum class Verdict { Fine, TooDeep, TooManyAttributes, AttributeTooLong, TagTooLong, TextTooLong, TooManyElements };

    // Elements the part may hold, empty ones among them; none is counted
    // until this is set. Each costs the readers its time however little it
    // holds, so a part of empty elements that passes every other bound may
    // hold them for tens of seconds.
    void setMaxElements(qint64 elements) { m_maxElements = elements; }
    qint64 maxElements() const { return m_maxElements; }

    // Looks at the next bytes of the part; the first bound passed stays the verdict.
    Verdict feed(const char *data, size_t size);
    Verdict verdict() const { return m_verdict; }

    // The verdict as the sentence a refusal gives, what naming the part
    // ("лист \"Лист1\""), maxElements the bound TooManyElements passed;
    // empty when Fine.
    static QString describe(Verdict verdict, const QString &what, qint64 maxElements = 0);
    // "Книга Excel не прочитана: " + detail + the sentence that the file is
    // damaged or made to fill the memory.
    static QString refusal(const QString &detail);
    // "Книга Excel не прочитана: " + detail, and no more: for what a sound
    // writer other than Excel may write (a sheet name or a cell text longer
    // than Excel allows, more sheets or formats than the import takes).
    static QString unreadable(const QString &detail);

private:
    enum class State { Text, Open, StartTag, Value, EndTag, Bang, Comment, CData, Declaration, Instruction };

    Verdict refuse(Verdict why) { return m_verdict = why; }

    State m_state = State::Text;
    Verdict m_verdict = Verdict::Fine;
    int m_depth = 0;
    qint64 m_elements = 0;
    qint64 m_maxElements = 0; // 0: not counted
    int m_attributes = 0;
    char m_quote = 0;
    char m_prev = 0, m_prev2 = 0; // the two bytes before, where an ending ("-->", "/>") depends on them
    int m_brackets = 0;           // "[" open in a document type
    qint64 m_text = 0;            // bytes of the current text (or CDATA section)
    qint64 m_tag = 0;             // bytes of the current tag
    qint64 m_value = 0;           // bytes of the current attribute value
};

} // namespace qv::xls::detail
