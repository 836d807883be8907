// The plain call: a batch that is one call in the form the client sends,
// read without tokens, its arguments bound without conversion where they
// need none. Any other text goes to the token reader (calls.cpp).

#include "session_p.h"

namespace qv::sql {

namespace {

// Reads a batch that is one call in the plain form the client sends it:
//   exec[ute] name[.name[.name]] [[@param =] value [, ...]]
// with values that are texts, numbers or bare words, and nothing else: no
// comment, no second statement, no quoted name. Any other text, a faulty one
// included, is left to the token reader, which answers it as always.
class PlainCallReader
{
public:
    using Argument = PlainArgument;

    explicit PlainCallReader(const QString &text) : m_text(text), m_n(text.size()) {}

    // The verb and the procedure's name; headEnd() is then where the name ends.
    bool readHead(std::vector<QStringView> &parts)
    {
        skipSpace();
        const QStringView verb = word();
        if (!equalNoCase(verb, QLatin1StringView("exec")) && !equalNoCase(verb, QLatin1StringView("execute")))
            return false;
        skipSpace();
        if (!name(parts))
            return false;
        for (skipSpace(); at('.'); skipSpace()) {
            ++m_i;
            skipSpace();
            if (at('.'))
                parts.emplace_back(); // "a..b": the owner left out
            else if (!name(parts))
                return false;
        }
        if (parts.size() > 3 || parts.back().isEmpty())
            return false;
        return true;
    }
    qsizetype headEnd() const { return m_headEnd; }

    // Whether the text starts with a head read before (its text exactly) and
    // would be read as that head again; the reading then goes on after it.
    bool startsWithHead(const QString &head)
    {
        if (head.isEmpty() || !m_text.startsWith(head))
            return false;
        qsizetype k = head.size();
        if (k < m_n) {
            const char16_t c = m_text[k].unicode();
            // The name would go on, or be a text (N'...').
            if (asciiNamePart(c) || c == u'\'' || c >= 0x80)
                return false;
        }
        while (k < m_n && m_text[k].isSpace())
            ++k;
        if (k < m_n && m_text[k] == u'.')
            return false; // a longer name
        m_i = head.size();
        return true;
    }

    // The arguments after the head.
    bool readArguments(std::vector<Argument> &args)
    {
        skipSpace();
        while (m_i < m_n) {
            Argument arg;
            if (at('@')) {
                ++m_i;
                arg.name = word();
                skipSpace();
                if (arg.name.isEmpty() || !at('='))
                    return false;
                ++m_i;
                skipSpace();
            }
            if (!value(arg))
                return false;
            args.push_back(arg);
            skipSpace();
            if (m_i == m_n)
                break;
            if (!at(','))
                return false;
            ++m_i;
            skipSpace();
            if (m_i == m_n)
                return false;
        }
        return !m_failed;
    }

private:
    bool at(char16_t c) const { return m_i < m_n && m_text[m_i].unicode() == c; }
    char16_t peek(qsizetype k = 0) const { return m_i + k < m_n ? m_text[m_i + k].unicode() : 0; }
    static bool asciiNamePart(char16_t c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
               || c == u'#' || c == u'$';
    }

    void skipSpace()
    {
        while (m_i < m_n && m_text[m_i].isSpace())
            ++m_i;
        // A comment goes to the token reader.
        if (m_i + 1 < m_n && ((at('-') && peek(1) == u'-') || (at('/') && peek(1) == u'*'))) {
            m_failed = true;
            m_i = m_n;
        }
    }

    bool name(std::vector<QStringView> &parts)
    {
        const QStringView part = word();
        if (part.isEmpty() || startsStatement(part))
            return false;
        parts.push_back(part);
        m_headEnd = m_i;
        return true;
    }

    // A name of Latin letters, digits and _ # $, starting with a letter, _ or #;
    // anything else makes it empty (and the reading fails).
    QStringView word()
    {
        if (m_i >= m_n)
            return {};
        const char16_t c = peek();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'#'))
            return {};
        const qsizetype start = m_i;
        while (m_i < m_n && asciiNamePart(peek()))
            ++m_i;
        // A letter of another alphabet goes on with the name; N'...' is a text.
        if (m_i < m_n && (peek() >= 0x80 || (m_i - start == 1 && (c == u'N' || c == u'n') && peek() == u'\'')))
            return {};
        return QStringView(m_text).mid(start, m_i - start);
    }

    bool value(Argument &out)
    {
        const char16_t c = peek();
        if (c == u'\'' || ((c == u'N' || c == u'n') && peek(1) == u'\''))
            return text(out);
        if (c == u'-' || c == u'+' || (c >= u'0' && c <= u'9') || c == u'.') {
            if (c == u'-' || c == u'+') {
                out.negative = c == u'-';
                ++m_i;
                skipSpace();
            }
            return number(out);
        }
        const QStringView w = word();
        if (equalNoCase(w, QLatin1StringView("null")) || equalNoCase(w, QLatin1StringView("default"))) {
            out.kind = Argument::Null;
        } else if (w.isEmpty() || startsStatement(w)) {
            return false;
        } else {
            out.kind = Argument::Word;
            out.raw = w;
        }
        return true;
    }

    bool text(Argument &out)
    {
        m_i += peek() == u'\'' ? 1 : 2;
        const qsizetype start = m_i;
        for (;;) {
            const qsizetype quote = m_text.indexOf(u'\'', m_i);
            if (quote < 0)
                return false;
            m_i = quote + 1;
            if (!at('\''))
                break;
            ++out.quotes;
            ++m_i;
        }
        out.kind = Argument::Text;
        out.raw = QStringView(m_text).mid(start, m_i - 1 - start);
        return true;
    }

    // Digits, a fraction and an exponent; a number run into a name, a second
    // point or a quote is a fault the token reader reports. "0x" is a hex literal.
    bool number(Argument &out)
    {
        const qsizetype start = m_i;
        auto digit = [this] { return peek() >= u'0' && peek() <= u'9'; };
        if (at('0') && (peek(1) == u'x' || peek(1) == u'X'))
            return false;
        if (at('.') && !(peek(1) >= u'0' && peek(1) <= u'9'))
            return false;
        if (!digit() && !at('.'))
            return false;
        while (digit())
            ++m_i;
        if (at('.')) {
            ++m_i;
            while (digit())
                ++m_i;
        }
        if (at('e') || at('E')) {
            qsizetype k = m_i + 1;
            if (k < m_n && (m_text[k] == u'+' || m_text[k] == u'-'))
                ++k;
            if (k < m_n && m_text[k] >= u'0' && m_text[k] <= u'9') {
                m_i = k;
                while (digit())
                    ++m_i;
            }
        }
        const char16_t after = peek();
        if (asciiNamePart(after) || after == u'.' || after == u'\'' || after >= 0x80)
            return false;
        out.kind = Argument::Number;
        out.raw = QStringView(m_text).mid(start, m_i - start);
        return true;
    }

    const QString &m_text;
    qsizetype m_n;
    qsizetype m_i = 0;
    qsizetype m_headEnd = 0;
    bool m_failed = false; // a comment was met
};

// A text as UTF-8 over the bytes f already holds, the second quote of each
// doubled pair left out. false where a surrogate is met: the general path
// then decides what a broken one becomes.
bool utf8TextInto(QStringView text, bool pairedQuotes, BindForm &f)
{
    f.bytes.resize(text.size() * 3);
    char *out = f.bytes.data();
    char *const begin = out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            *out++ = char(c);
            if (pairedQuotes && c == u'\'')
                ++i;
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    f.bytes.resize(out - begin);
    f.type = SQLITE_TEXT;
    return true;
}

// The form of an argument where it needs no conversion: a null, or a text
// that fits its text parameter (taken as it is, as convertValue takes it).
bool plainForm(const PlainCallReader::Argument &a, const ProcParam &param, BindForm &f)
{
    if (a.kind == PlainCallReader::Argument::Null) {
        f.type = SQLITE_NULL;
        return true;
    }
    return a.kind == PlainCallReader::Argument::Text && param.kind == ValueKind::Text
           && (param.type.size <= 0 || a.raw.size() - a.quotes <= param.type.size)
           && utf8TextInto(a.raw, a.quotes > 0, f);
}

} // namespace

bool Session::Private::runPlainCall(const QString &text, Outcome &out, bool *handled)
{
    PlainCallReader reader(text);
    std::vector<QStringView> parts;
    Borrowed<std::vector<PlainArgument>> arguments{spareArguments};
    std::vector<PlainArgument> &read = arguments.held;
    read.clear();
    // A form saves record after record through one procedure: a head read
    // before is known by its text, and its procedure taken as found then.
    const bool known = lastCall.proc && lastCall.current == current && reader.startsWithHead(lastCall.head);
    *handled = (known || reader.readHead(parts)) && reader.readArguments(read);
    if (!*handled)
        return false;
    QStringView catalog;
    bool system = false;
    const ProcedureInfo *proc = known ? lastCall.proc : callTarget(parts, &catalog, &system, out);
    if (!proc)
        return false;
    if (!known && !system) {
        lastCall.head = text.left(reader.headEnd());
        lastCall.current = current;
        lastCall.proc = proc;
    }
    CallArguments call(*proc);
    if (system) {
        for (const PlainCallReader::Argument &arg : read) {
            const int paramIndex = call.slot(arg.name.isNull() ? nullptr : &arg.name, out);
            if (paramIndex < 0 || !call.set(paramIndex, arg.value(), out))
                return false;
        }
        return runSystemProcedure(db, server, catalog.toString(), *proc, call.values(), out);
    }
    // A parameter no argument names is null.
    callForms.resize(proc->params.size());
    for (BindForm &f : callForms)
        f.type = SQLITE_NULL;
    for (const PlainCallReader::Argument &arg : read) {
        const int paramIndex = call.slot(arg.name.isNull() ? nullptr : &arg.name, out);
        if (paramIndex < 0)
            return false;
        BindForm &form = callForms[size_t(paramIndex)];
        if (plainForm(arg, proc->params[size_t(paramIndex)], form))
            continue;
        if (!call.set(paramIndex, arg.value(), out))
            return false;
        form = bindFormOf(call.args[size_t(paramIndex)]); // set() sized them
    }
    return runProcedure(*proc, callForms, out);
}

} // namespace qv::sql
