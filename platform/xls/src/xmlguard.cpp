/*
 * Checks the shape of XML while its bytes arrive in chunks of any size, without parsing it. feed()
 * drives a state machine through text, start and end tags, attribute values, comments, CDATA
 * sections, document types and processing instructions. As it goes, it counts bytes, nesting
 * depth, attributes and elements against the header's bounds. The state and every counter live in
 * the object, so a tag or text split across two calls is measured whole. The first bound passed
 * stays the verdict, and describe() with refusal() turns it into the Russian sentence a refusal
 * shows.
 */
#include "xmlguard_p.h"

#include <QLocale>

#include <cstring>

namespace qv::xls::detail {

namespace {

// Where the byte ch next stands from data + from, or size when nowhere.
size_t find(const char *data, size_t from, size_t size, char ch)
{
    // When from equals size, memchr searches zero bytes and finds nothing, so the result is size;
    // callers read that as the construct running on into the next chunk.
    const void *p = std::memchr(data + from, ch, size - from);
    return p ? size_t(static_cast<const char *>(p) - data) : size;
}

} // namespace

XmlShapeGuard::Verdict XmlShapeGuard::feed(const char *data, size_t size)
{
    size_t i = 0;
    // The loop stops at the chunk's end or at the first refusal, so a guard already refused reads
    // nothing more and returns its old verdict.
    while (i < size && m_verdict == Verdict::Fine) {
        switch (m_state) {
        case State::Text: {
            const size_t lt = find(data, i, size, '<');
            // Text before the '<' adds to m_text without zeroing it; only the close of a tag,
            // comment, declaration or instruction resets it, so text cut across chunks is weighed
            // as one run.
            m_text += qint64(lt - i);
            if (m_text > kMaxTextBytes)
                return refuse(Verdict::TextTooLong);
            i = lt;
            if (lt < size) {
                ++i;
                m_state = State::Open;
                // The count starts at 1 for the '<' itself; each later state adds the bytes it
                // consumes, so m_tag ends as the length of the whole tag.
                m_tag = 1;
            }
            break;
        }
        case State::Open: {
            const char c = data[i++];
            ++m_tag;
            m_prev = c;
            if (c == '/') {
                m_state = State::EndTag;
            } else if (c == '?') {
                m_state = State::Instruction;
                // Cleared so the '?' just read cannot pair with a '>' right after it: "<?>" does
                // not end the instruction.
                m_prev = 0;
            } else if (c == '!') {
                m_state = State::Bang;
            } else {
                m_state = State::StartTag;
                m_attributes = 0;
                // Counted only when a bound was set; end tags, comments and the like never count.
                // With a bound of 2, "<a><b/><c/>" is refused at the 'c'.
                if (m_maxElements > 0 && ++m_elements > m_maxElements)
                    return refuse(Verdict::TooManyElements);
            }
            break;
        }
        case State::StartTag:
            for (; i < size; ++i) {
                const char c = data[i];
                if (++m_tag > kMaxTagBytes)
                    return refuse(Verdict::TagTooLong);
                // A quote hands the bytes to Value, so a '>' or '=' inside a value neither ends
                // the tag nor counts as an attribute.
                if (c == '"' || c == '\'') {
                    m_quote = c;
                    m_value = 0;
                    m_state = State::Value;
                    ++i;
                    break;
                }
                if (c == '=') {
                    if (++m_attributes > kMaxAttributes)
                        return refuse(Verdict::TooManyAttributes);
                } else if (c == '>') {
                    // "/>" ends an element that never opens.
                    if (m_prev != '/' && ++m_depth > kMaxDepth)
                        return refuse(Verdict::TooDeep);
                    // "<a><b/></a>" takes depth to 1 at <a>, leaves it at 1 for <b/> since m_prev
                    // is '/', and brings it back to 0 at </a>.
                    m_state = State::Text;
                    m_text = 0;
                    ++i;
                    break;
                }
                m_prev = c;
            }
            break;
        case State::Value: {
            const size_t q = find(data, i, size, m_quote);
            m_value += qint64(q - i);
            m_tag += qint64(q - i);
            if (m_value > kMaxAttributeBytes)
                return refuse(Verdict::AttributeTooLong);
            if (m_tag > kMaxTagBytes)
                return refuse(Verdict::TagTooLong);
            i = q;
            if (q < size) {
                ++i;
                ++m_tag;
                m_prev = m_quote;
                m_state = State::StartTag;
            }
            break;
        }
        case State::EndTag: {
            const size_t gt = find(data, i, size, '>');
            m_tag += qint64(gt - i);
            if (m_tag > kMaxTagBytes)
                return refuse(Verdict::TagTooLong);
            i = gt;
            if (gt < size) {
                ++i;
                // Depth never drops below zero, so stray end tags cannot bank room for deeper
                // nesting later.
                if (m_depth > 0)
                    --m_depth;
                m_state = State::Text;
                m_text = 0;
            }
            break;
        }
        case State::Bang: {
            const char c = data[i++];
            ++m_tag;
            // Both cleared so "<!" and the byte just read cannot complete "-->" or "]]>".
            m_prev = m_prev2 = 0;
            if (c == '-') {
                m_state = State::Comment; // "<!-", its second "-" read as the comment's
            } else if (c == '[') {
                m_state = State::CData; // "<![", "CDATA[" read as its text
            } else {
                m_state = State::Declaration;
                m_brackets = 0;
                m_quote = 0;
            }
            break;
        }
        case State::Comment:
        case State::CData: {
            // A comment ends at "-->", a CDATA section at "]]>"; both weigh as text.
            const char mark = m_state == State::Comment ? '-' : ']';
            for (; i < size; ++i) {
                const char c = data[i];
                if (++m_text > kMaxTextBytes)
                    return refuse(Verdict::TextTooLong);
                if (c == '>' && m_prev == mark && m_prev2 == mark) {
                    m_state = State::Text; // a CDATA section's text goes on with the text after it
                    // A 3 MB CDATA section followed by 2 MB of text reaches 5 MB and is refused,
                    // while a 3 MB comment followed by the same 2 MB passes.
                    if (mark == '-')
                        m_text = 0;
                    ++i;
                    break;
                }
                m_prev2 = m_prev;
                m_prev = c;
            }
            break;
        }
        case State::Declaration:
            // A document type: its internal subset in brackets may hold ">".
            for (; i < size; ++i) {
                const char c = data[i];
                if (++m_tag > kMaxTagBytes)
                    return refuse(Verdict::TagTooLong);
                // A quoted '[', ']' or '>' is skipped, so only markup outside quotes moves the
                // bracket count or ends the declaration.
                if (m_quote) {
                    if (c == m_quote)
                        m_quote = 0;
                } else if (c == '"' || c == '\'') {
                    m_quote = c;
                } else if (c == '[') {
                    ++m_brackets;
                } else if (c == ']') {
                    --m_brackets;
                } else if (c == '>' && m_brackets <= 0) {
                    m_state = State::Text;
                    m_text = 0;
                    ++i;
                    break;
                }
            }
            break;
        case State::Instruction:
            for (; i < size; ++i) {
                const char c = data[i];
                if (++m_tag > kMaxTagBytes)
                    return refuse(Verdict::TagTooLong);
                // Quotes are not tracked here: the first "?>" after the opening ends the
                // instruction.
                if (c == '>' && m_prev == '?') {
                    m_state = State::Text;
                    m_text = 0;
                    ++i;
                    break;
                }
                m_prev = c;
            }
            break;
        }
    }
    return m_verdict;
}

QString XmlShapeGuard::describe(Verdict verdict, const QString &what, qint64 maxElements)
{
    const QLocale ru(QLocale::Russian);
    QString detail;
    switch (verdict) {
    case Verdict::Fine:
        return {};
    case Verdict::TooDeep:
        detail = QStringLiteral("%1 содержит элементы, вложенные глубже %2 уровней").arg(what).arg(kMaxDepth);
        break;
    case Verdict::TooManyElements:
        detail = QStringLiteral("%1 содержит больше %2 элементов, пустых вместе с заполненными").arg(what, ru.toString(maxElements));
        break;
    case Verdict::TooManyAttributes:
        detail = QStringLiteral("%1 содержит элемент, у которого больше %2 атрибутов").arg(what).arg(kMaxAttributes);
        break;
    case Verdict::AttributeTooLong:
        // The byte bounds are shifted into whole units: 256 KB here, 1024 KB for a tag, 4 MB for
        // text, written with the Russian locale's digit grouping.
        detail = QStringLiteral("%1 содержит атрибут длиннее %2 КБ").arg(what, ru.toString(kMaxAttributeBytes >> 10));
        break;
    case Verdict::TagTooLong:
        detail = QStringLiteral("%1 содержит описание элемента длиннее %2 КБ").arg(what, ru.toString(kMaxTagBytes >> 10));
        break;
    case Verdict::TextTooLong:
        detail = QStringLiteral("%1 содержит текст длиннее %2 МБ").arg(what, ru.toString(kMaxTextBytes >> 20));
        break;
    }
    return refusal(detail);
}

QString XmlShapeGuard::refusal(const QString &detail)
{
    return QStringLiteral("Книга Excel не прочитана: %1. Файл повреждён или составлен так, чтобы переполнить память.")
        .arg(detail);
}

QString XmlShapeGuard::unreadable(const QString &detail)
{
    return QStringLiteral("Книга Excel не прочитана: %1.").arg(detail);
}

} // namespace qv::xls::detail
