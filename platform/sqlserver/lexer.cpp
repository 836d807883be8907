// T-SQL tokens: enough of the language for the statements the client sends.

#include "sqlserver_p.h"

namespace qv::sql {

namespace {

// Runs an ASCII-only fast path and hands the whole comparison to Qt's case-insensitive compare as
// soon as either side holds a non-ASCII character.
template <class View>
bool equalNoCaseImpl(QStringView a, View b)
{
    // Folding keeps the length: a different one is never equal.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = QChar(b[i]).unicode();
        if (x >= 0x80 || y >= 0x80) // a letter that may fold to another alphabet's
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Two ASCII characters can only match ignoring case if they differ in bit 0x20 alone. For
        // example, 'A' (0x41) and 'a' (0x61) both become 0x61.
        if (x != y && (x | 0x20) != (y | 0x20))
            return false;
        // A 0x20 difference counts only for letters. '[' (0x5B) and '{' (0x7B) share 0x7B after
        // the OR, but that is not in a..z, so they are unequal.
        if (x != y && !((x | 0x20) >= u'a' && (x | 0x20) <= u'z'))
            return false;
    }
    return true;
}

} // namespace

bool equalNoCase(QStringView a, QStringView b)
{
    return equalNoCaseImpl(a, b);
}

bool equalNoCase(QStringView a, QLatin1StringView b)
{
    return equalNoCaseImpl(a, b);
}

// Only Word tokens match, so a quoted name such as [select] never equals a keyword.
bool Token::is(const char *word) const
{
    return kind == Tok::Word && equalNoCase(text, QLatin1StringView(word));
}

// Lets a leading '#' start a name, so "#tmp" lexes as one Word.
static bool isNameStart(QChar c)
{
    return c == u'_' || c == u'#' || c.isLetter();
}

static bool isNamePart(QChar c)
{
    // '$' and digits may continue a name but never start one.
    return isNameStart(c) || c.isDigit() || c == u'$';
}

// Stricter than the lexer's name rules: no '#' or '$' is accepted, and the empty string is
// rejected.
bool isIdentifier(const QString &name)
{
    if (name.isEmpty() || !(name[0] == u'_' || name[0].isLetter()))
        return false;
    for (QChar c : name)
        if (!(c == u'_' || c.isLetterOrNumber()))
            return false;
    return true;
}

// Gives the error snippet starting at from, capped at 40 characters.
static QString near(const QString &text, int from, int to)
{
    return text.mid(from, std::min(to - from, 40));
}

// Scans the text left to right, skipping spaces and comments, and lets exactly one branch consume
// each token. On the first error it returns the diagnostic with an empty token list. On success
// the list always ends with one End token.
LexResult tokenize(const QString &text)
{
    LexResult r;
    const int n = int(text.size());
    r.tokens.reserve(size_t(n / 4 + 2));
    int i = 0;
    // Clearing the tokens means a failing call never returns a partial list.
    auto fail = [&](int code, const QString &message) {
        r.error = makeDiag(code, message);
        r.tokens.clear();
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // The newline is left in place and later skipped as whitespace.
        if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0) {
                fail(err::syntax, QStringLiteral("Отсутствует метка конца комментария \"*/\"."));
                return r;
            }
            i = end + 2;
            continue;
        }
        Token t;
        t.pos = i;
        // Tested before the word branch, so N'x' becomes a national string rather than the word N
        // followed by a string.
        const bool national = (c == u'N' || c == u'n') && i + 1 < n && text[i + 1] == u'\'';
        if (c == u'\'' || national) {
            int j = national ? i + 2 : i + 1;
            QString value;
            bool closed = false;
            while (j < n) {
                // Up to the next quote in one piece: a literal is mostly plain text.
                const int quote = int(text.indexOf(u'\'', j));
                if (quote < 0) {
                    j = n;
                    break;
                }
                value += QStringView(text).mid(j, quote - j);
                j = quote;
                // A doubled quote stands for one quote character. For example, 'it''s' yields it's
                // and scanning goes on.
                if (j + 1 < n && text[j + 1] == u'\'') {
                    value += u'\'';
                    j += 2;
                    continue;
                }
                closed = true;
                ++j;
                break;
            }
            if (!closed) {
                fail(err::unclosedQuote,
                     QStringLiteral("Незакрытые кавычки после символьной строки \"%1\".").arg(text.mid(i, 40)));
                return r;
            }
            t.kind = Tok::String;
            t.text = value;
            t.national = national;
            i = j;
        } else if (c == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
            int j = i + 2;
            // toLatin1 maps characters outside Latin-1 to 0, and the < 128 check keeps the digits
            // ASCII-only.
            while (j < n && isxdigit(text[j].toLatin1()) && text[j].unicode() < 128)
                ++j;
            // Rejects forms such as "0x1g" instead of splitting them into two tokens.
            if (j < n && isNamePart(text[j])) {
                fail(err::syntax, QStringLiteral("Неправильный синтаксис около конструкции \"%1\".")
                                      .arg(near(text, i, j + 1)));
                return r;
            }
            QString digits = text.mid(i + 2, j - i - 2);
            if (digits.size() % 2)
                digits.prepend(u'0');
            t.kind = Tok::Hex;
            t.bytes = QByteArray::fromHex(digits.toLatin1());
            t.text = text.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            int j = i;
            while (j < n && text[j].isDigit())
                ++j;
            if (j < n && text[j] == u'.') {
                ++j;
                while (j < n && text[j].isDigit())
                    ++j;
            }
            if (j < n && (text[j] == u'e' || text[j] == u'E')) {
                int k = j + 1;
                if (k < n && (text[k] == u'+' || text[k] == u'-'))
                    ++k;
                if (k < n && text[k].isDigit()) {
                    j = k;
                    while (j < n && text[j].isDigit())
                        ++j;
                }
            }
            // "12abc" or "1.2.3" is no number; refuse it rather than guess.
            if (j < n && (isNamePart(text[j]) || text[j] == u'.' || text[j] == u'\'')) {
                // Widens the error snippet over the whole bad run, so "1.2.3" is quoted in full.
                int k = j;
                while (k < n && (isNamePart(text[k]) || text[k] == u'.'))
                    ++k;
                fail(err::syntax,
                     QStringLiteral("Неправильный синтаксис около конструкции \"%1\".").arg(near(text, i, k)));
                return r;
            }
            t.kind = Tok::Number;
            t.text = text.mid(i, j - i);
            i = j;
        } else if (c == u'@') {
            // "@@name" is a SysVariable and "@name" a Variable. Neither text keeps the '@' signs.
            const bool sys = i + 1 < n && text[i + 1] == u'@';
            int j = i + (sys ? 2 : 1);
            const int start = j;
            while (j < n && isNamePart(text[j]))
                ++j;
            if (j == start) {
                fail(err::syntax, QStringLiteral("Неправильный синтаксис около конструкции \"@\"."));
                return r;
            }
            t.kind = sys ? Tok::SysVariable : Tok::Variable;
            t.text = text.mid(start, j - start);
            i = j;
        } else if (c == u':' && i + 1 < n && isNameStart(text[i + 1])) {
            int j = i + 1;
            while (j < n && isNamePart(text[j]))
                ++j;
            t.kind = Tok::Param;
            t.text = text.mid(i + 1, j - i - 1);
            i = j;
        } else if (isNameStart(c)) {
            int j = i;
            while (j < n && isNamePart(text[j]))
                ++j;
            t.kind = Tok::Word;
            t.text = text.mid(i, j - i);
            i = j;
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            int j = i + 1;
            QString value;
            bool closed = false;
            while (j < n) {
                if (text[j] == close) {
                    if (j + 1 < n && text[j + 1] == close) {
                        value += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += text[j++];
            }
            if (!closed) {
                fail(err::unclosedQuote,
                     QStringLiteral("Незакрытые кавычки перед символьной строкой \"%1\".").arg(text.mid(i, 40)));
                return r;
            }
            t.kind = Tok::QuotedName;
            t.text = value;
            i = j;
        } else {
            static const char *const twoChar[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||"};
            // The texts of the one-character operators, shared rather than made per token.
            static const QString singleTexts[] = {
                QStringLiteral("("), QStringLiteral(")"), QStringLiteral(","), QStringLiteral("."),
                QStringLiteral(";"), QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
                QStringLiteral("%"), QStringLiteral("&"), QStringLiteral("|"), QStringLiteral("^"),
                QStringLiteral("~")};
            // The operator text starts as the character itself and is swapped for the shared
            // string when one matches. A matching two-character operator then overrides it.
            t.kind = Tok::Op;
            t.text = c;
            for (const QString &known : singleTexts)
                if (known.front() == c)
                    t.text = known;
            for (const char *op : twoChar)
                if (i + 1 < n && text[i] == QLatin1Char(op[0]) && text[i + 1] == QLatin1Char(op[1]))
                    t.text = QLatin1String(op);
            static const QString single = QStringLiteral("(),.;=<>+-*/%&|^~");
            // Only one-character texts can be unknown. "!=" passes, but a lone '!' fails.
            if (t.text.size() == 1 && !single.contains(c)) {
                fail(err::syntax, QStringLiteral("Неправильный синтаксис около конструкции \"%1\".").arg(c));
                return r;
            }
            // Advances by one or two characters, whichever operator length matched.
            i += int(t.text.size());
        }
        r.tokens.push_back(std::move(t));
    }
    // End sits at the text length and is appended only when the whole text lexed cleanly.
    Token end;
    end.kind = Tok::End;
    end.pos = n;
    r.tokens.push_back(end);
    return r;
}

} // namespace qv::sql
