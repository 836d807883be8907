// Procedure files: a header of "-- @" lines that declares the parameters and
// the result columns, then the SQLite body.

#include "sqlserver_p.h"

#include <QRegularExpression>

#include <cstring>

namespace qv::sql {

namespace {

// One token of SQLite's SQL, as far as finding the clauses of a statement needs.
struct SqlToken
{
    // Offsets are byte positions in the UTF-8 text, end one past the last byte; a number, a quoted
    // text or name and a parameter all have word false and symbol 0.
    qsizetype begin = 0;
    qsizetype end = 0;
    bool word = false; // a bare word (keyword or name)
    char symbol = 0;   // a one-character operator or bracket
};

// Every byte from 0x80 up counts as a word byte, so a name in another alphabet stays one token,
// whatever its UTF-8 length.
bool wordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
           || c >= 0x80;
}

// False for a text that does not end where SQLite would end it (an open quote
// or comment): such a statement is left as it is.
bool sqlTokens(const QByteArray &sql, std::vector<SqlToken> &tokens)
{
    // The walk only splits the text: keywords are not told from names, and an operator of two
    // characters ("<=", "||") comes out as two symbol tokens.
    const char *p = sql.constData();
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '-' && i + 1 < n && p[i + 1] == '-') {
            while (i < n && p[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && p[i + 1] == '*') {
            const char *close = static_cast<const char *>(memmem(p + i + 2, size_t(n - i - 2), "*/", 2));
            if (!close)
                return false;
            i = close - p + 2;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char closer = c == '[' ? ']' : char(c);
            qsizetype j = i + 1;
            for (;;) {
                while (j < n && p[j] != closer)
                    ++j;
                if (j >= n)
                    return false;
                if (closer != ']' && j + 1 < n && p[j + 1] == closer) {
                    j += 2;
                    continue;
                }
                break;
            }
            tokens.push_back(SqlToken{i, j + 1, false, 0});
            i = j + 1;
        } else if (wordByte(c)) {
            qsizetype j = i;
            while (j < n && wordByte(static_cast<unsigned char>(p[j])))
                ++j;
            // A run that starts with a digit is a number, not a word: "1e5" is one token, but
            // "1.5" gives "1", "." and "5", which rightOperandEnd joins again.
            tokens.push_back(SqlToken{i, j, !(c >= '0' && c <= '9'), 0});
            i = j;
        } else if ((c == '@' || c == ':' || c == '?') && i + 1 < n && wordByte(static_cast<unsigned char>(p[i + 1]))) {
            qsizetype j = i + 1;
            while (j < n && wordByte(static_cast<unsigned char>(p[j])))
                ++j;
            tokens.push_back(SqlToken{i, j, false, 0}); // a parameter
            i = j;
        } else {
            tokens.push_back(SqlToken{i, i + 1, false, char(c)});
            ++i;
        }
    }
    return true;
}

// One past the operand that starts at token k, as "/" and "%" take it on
// their right: signs, then a bracketed expression, a case, or a name, number,
// text or parameter (dotted parts joined), with a call's brackets after a name.
size_t rightOperandEnd(const QByteArray &sql, const std::vector<SqlToken> &t, size_t k)
{
    // A token k at or past the end is returned unchanged, so a caller that passes the token after
    // the operator gets at most that same index for nothing to wrap.
    const char *p = sql.constData();
    auto isWord = [&](size_t m, const char *word) {
        const size_t len = std::strlen(word);
        return m < t.size() && t[m].word && size_t(t[m].end - t[m].begin) == len
               && qstrnicmp(p + t[m].begin, word, len) == 0;
    };
    // With no matching ")" the operand runs to the end of the text.
    auto closing = [&](size_t open) {
        int depth = 0;
        for (size_t m = open; m < t.size(); ++m) {
            if (t[m].symbol == '(')
                ++depth;
            else if (t[m].symbol == ')' && --depth == 0)
                return m + 1;
        }
        return t.size();
    };
    while (k < t.size() && (t[k].symbol == '-' || t[k].symbol == '+' || t[k].symbol == '~'))
        ++k;
    if (k >= t.size())
        return k;
    if (t[k].symbol == '(')
        return closing(k);
    // Nested cases are counted, so "case when a then case b end end" closes at its second "end".
    if (isWord(k, "case")) {
        int depth = 0;
        for (size_t m = k; m < t.size(); ++m) {
            if (isWord(m, "case"))
                ++depth;
            else if (isWord(m, "end") && --depth == 0)
                return m + 1;
        }
        return t.size();
    }
    // Any other symbol is taken as an operand of one token.
    if (t[k].symbol)
        return k + 1;
    // "t.column", "1.5", "1.5e-3": parts joined by points, an exponent's sign.
    for (;;) {
        const SqlToken &x = t[k];
        const char last = p[x.end - 1];
        if (p[x.begin] >= '0' && p[x.begin] <= '9' && (last == 'e' || last == 'E') && k + 2 < t.size()
            && (t[k + 1].symbol == '-' || t[k + 1].symbol == '+') && t[k + 2].begin == t[k + 1].end) {
            k += 2;
            continue;
        }
        if (k + 2 < t.size() && t[k + 1].symbol == '.' && !t[k + 2].symbol && t[k + 1].begin == x.end) {
            k += 2;
            continue;
        }
        break;
    }
    // A name followed by "(" is a call, its brackets included.
    if (t[k].word && k + 1 < t.size() && t[k + 1].symbol == '(')
        return closing(k + 1);
    return k + 1;
}

} // namespace

// SQLite answers NULL for a division by zero, which a procedure would pass on
// as a value; the server refuses it. The right side of every "/" and "%" goes
// through qv_divisor, which refuses a zero.
QString checkedDivisions(const QString &body)
{
    const QByteArray sql = body.toUtf8();
    // With neither byte in the text there is nothing to wrap and no need to tokenize.
    if (!sql.contains('/') && !sql.contains('%'))
        return body;
    std::vector<SqlToken> t;
    // A text SQLite would not end where it ends is kept as written.
    if (!sqlTokens(sql, t))
        return body;
    // (position in the text, what goes there)
    std::vector<std::pair<qsizetype, const char *>> inserts;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].symbol != '/' && t[k].symbol != '%')
            continue;
        // When nothing follows the operator, the returned index is not past k + 1 and the operator
        // is left alone.
        const size_t end = rightOperandEnd(sql, t, k + 1);
        if (end <= k + 1)
            continue;
        // Example: "a / b + c" becomes "a / qv_divisor( b) + c"; the opening goes just after the
        // operator, the closing just after the operand's last token.
        inserts.emplace_back(t[k].end, " qv_divisor(");
        inserts.emplace_back(t[end - 1].end, ")");
    }
    if (inserts.empty())
        return body;
    // Inserts are copied in text order; those at one position keep the order they were found in,
    // so nested operands close in the order they were opened.
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray out;
    out.reserve(sql.size() + qsizetype(inserts.size()) * 8);
    qsizetype copied = 0;
    for (const auto &[at, text] : inserts) {
        out += sql.mid(copied, at - copied);
        out += text;
        copied = at;
    }
    out += sql.mid(copied);
    return QString::fromUtf8(out);
}

// Turns "insert into T (columns) select items [where condition]" into a values insert plus, when
// there is a condition, a separate "select 1 where condition"; any other statement gives nothing.
std::optional<SingleRowInsert> singleRowInsert(const QByteArray &sql)
{
    std::vector<SqlToken> t;
    if (!sqlTokens(sql, t))
        return std::nullopt;
    // A statement's text may end with its semicolon.
    if (!t.empty() && t.back().symbol == ';')
        t.pop_back();
    const char *p = sql.constData();
    auto is = [&](size_t k, const char *word) {
        const SqlToken &x = t[k];
        const size_t len = std::strlen(word);
        return x.word && size_t(x.end - x.begin) == len && qstrnicmp(p + x.begin, word, len) == 0;
    };
    // A token that begins with a quote of ', the text kind, is not a name.
    auto name = [&](size_t k) { return k < t.size() && (t[k].word || p[t[k].begin] == '"' || p[t[k].begin] == '['
                                                          || p[t[k].begin] == '`'); };
    size_t k = 0;
    // Seven tokens is the least such a statement can have: insert into T ( ) select x.
    if (t.size() < 7 || !is(0, "insert") || !is(1, "into") || !name(2))
        return std::nullopt;
    k = 3;
    // "schema.table" is taken as one name; tableEnd is where its last part ends.
    if (k + 1 < t.size() && t[k].symbol == '.' && name(k + 1))
        k += 2;
    const qsizetype tableEnd = t[k - 1].end;
    if (k >= t.size() || t[k].symbol != '(')
        return std::nullopt;
    // The column list.
    const qsizetype columnsBegin = t[k].begin;
    int depth = 0;
    for (; k < t.size(); ++k) {
        if (t[k].symbol == '(')
            ++depth;
        else if (t[k].symbol == ')' && --depth == 0)
            break;
    }
    if (k >= t.size())
        return std::nullopt;
    // columnsEnd takes in the closing bracket, so the column list is copied with both brackets.
    const qsizetype columnsEnd = t[k].end;
    ++k;
    if (k >= t.size() || !is(k, "select"))
        return std::nullopt;
    ++k;
    // Top-level words that give the select more than one row or none of its
    // own, or the insert a clause of its own.
    static const char *const others[] = {"from", "group", "having", "order", "limit", "window", "union", "intersect",
                                         "except", "on", "returning", "values", "select", "do", "distinct", "all",
                                         "default", "over", "filter"};
    const qsizetype itemsBegin = k < t.size() ? t[k].begin : sql.size();
    qsizetype itemsEnd = -1, conditionBegin = -1;
    depth = 0;
    for (; k < t.size(); ++k) {
        if (t[k].symbol == '(') {
            ++depth;
            continue;
        }
        if (t[k].symbol == ')') {
            if (--depth < 0)
                return std::nullopt;
            continue;
        }
        if (depth != 0 || !t[k].word)
            continue;
        // The first top-level "where" splits the items from the condition; a second one refuses
        // the statement.
        if (is(k, "where") && itemsEnd < 0) {
            itemsEnd = t[k].begin;
            conditionBegin = t[k].end;
            continue;
        }
        for (const char *w : others)
            if (is(k, w))
                return std::nullopt;
        if (is(k, "where"))
            return std::nullopt;
    }
    if (depth != 0)
        return std::nullopt;
    const qsizetype statementEnd = t.back().end;
    if (itemsEnd < 0)
        itemsEnd = statementEnd;
    // Empty items, or a "where" with nothing after it, give no rewrite.
    if (itemsEnd <= itemsBegin || (conditionBegin >= 0 && conditionBegin >= statementEnd))
        return std::nullopt;
    SingleRowInsert out;
    // Example: "insert into s.t (a, b) select @x, @y where @x is not null;" gives values "insert
    // into s.t (a, b) values (@x, @y \n)" and guard "select 1 where @x is not null\n". The newline
    // ends any line comment the copied items carry before the closing bracket.
    out.values = "insert into " + sql.mid(t[2].begin, tableEnd - t[2].begin) + ' '
                 + sql.mid(columnsBegin, columnsEnd - columnsBegin) + " values (" + sql.mid(itemsBegin, itemsEnd - itemsBegin)
                 + "\n)";
    if (conditionBegin >= 0)
        out.guard = "select 1 where " + sql.mid(conditionBegin, statementEnd - conditionBegin) + '\n';
    return out;
}

std::optional<ProcedureInfo> parseProcedure(const QString &catalog, const QString &name, const QString &source,
                                            QString *error)
{
    ProcedureInfo proc;
    proc.catalog = catalog;
    proc.name = name;
    // The body keeps its "-- @" header lines; being comments, they are skipped by the tokenizer
    // and nothing in them is wrapped.
    proc.body = checkedDivisions(source);
    static const QRegularExpression paramRe(QStringLiteral(R"(^@(\S+)\s+(.+?)\s*$)"));
    // Captures the name, a type word with an optional bracketed size such as "nvarchar(50)", and
    // any run of identity, not null and null flags.
    static const QRegularExpression columnRe(
        QStringLiteral(R"(^(\S+)\s+([A-Za-z]+\s*(?:\([^)]*\))?)((?:\s+(?:identity|not\s+null|null))*)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = source.split(u'\n');
    int lineNo = 0;
    auto fail = [&](const QString &what) {
        if (error)
            *error = QStringLiteral("%1.%2, строка %3: %4").arg(catalog, name).arg(lineNo).arg(what);
        return std::nullopt;
    };
    for (const QString &raw : lines) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("-- @")))
            continue;
        const QString rest = line.mid(4);
        // The directive is the word right after "-- @"; the rest, trimmed, is what its pattern
        // reads.
        const QString directive = rest.section(u' ', 0, 0);
        const QString args = rest.section(u' ', 1).trimmed();
        if (directive == QLatin1String("param")) {
            const auto m = paramRe.match(args);
            if (!m.hasMatch() || !isIdentifier(m.captured(1)))
                return fail(QStringLiteral("ожидается \"-- @param @имя тип\""));
            const auto type = parseTypeSpec(m.captured(2));
            if (!type)
                return fail(QStringLiteral("неизвестный тип \"%1\"").arg(m.captured(2)));
            // Parameter names are compared without case, so "@Id" and "@id" count as one and the
            // second is refused.
            for (const ProcParam &p : proc.params)
                if (p.name.compare(m.captured(1), Qt::CaseInsensitive) == 0)
                    return fail(QStringLiteral("параметр @%1 объявлен дважды").arg(p.name));
            proc.params.push_back(ProcParam{m.captured(1), *type, kindOf(type->name)});
        } else if (directive == QLatin1String("resultset")) {
            proc.resultSets.emplace_back();
        } else if (directive == QLatin1String("column")) {
            // Columns always go to the last result set opened, so one must be opened first.
            if (proc.resultSets.empty())
                return fail(QStringLiteral("\"-- @column\" до \"-- @resultset\""));
            const auto m = columnRe.match(args);
            if (!m.hasMatch())
                return fail(QStringLiteral("ожидается \"-- @column имя тип\""));
            const auto type = parseTypeSpec(m.captured(2));
            if (!type)
                return fail(QStringLiteral("неизвестный тип \"%1\"").arg(m.captured(2)));
            Column c = columnFor(m.captured(1), *type);
            const QString flags = m.captured(3).toLower();
            c.identity = flags.contains(QLatin1String("identity"));
            // An identity column is never nullable; otherwise a column is nullable unless its
            // flags hold "not".
            c.nullable = !flags.contains(QLatin1String("not")) && !c.identity;
            proc.resultSets.back().push_back(c);
        } else {
            return fail(QStringLiteral("неизвестная директива \"%1\"").arg(directive));
        }
    }
    // Comments and texts may name a verb without writing anything; a false
    // "writes" only takes the write lock early, a missed one would not wait for it.
    static const QRegularExpression comments(QStringLiteral(R"(--[^\n]*|/\*.*?\*/|'(?:[^']|'')*')"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression verbs(QStringLiteral(R"(\b(?:insert|update|delete)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The verbs are sought in the source with comments and quoted texts blanked out, so a word in
    // a comment or a text does not count.
    proc.writes = QString(source).replace(comments, QStringLiteral(" ")).contains(verbs);
    return proc;
}

} // namespace qv::sql

namespace qv::sql {

// Gives the parameter's name when an update or delete ends in "where column = @parameter"; for
// "delete from t where [id] = @id;" that is "id".
std::optional<QString> keyedWriteParameter(const QString &sql)
{
    static const QRegularExpression leading(QStringLiteral(R"(^(?:\s|--[^\n]*(?:\n|$)|/\*.*?\*/)*)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // The last "where", one plain column, "=", one parameter and the end: a
    // condition inside brackets ends in ")" and is left alone.
    static const QRegularExpression keyed(
        QStringLiteral(R"(^(?:update|delete)\s.*\swhere\s+\[?[A-Za-z_][A-Za-z0-9_]*\]?\s*=\s*@([A-Za-z_][A-Za-z0-9_]*)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Leading space and comments are stepped over before the pattern is matched.
    const QStringView body = QStringView(sql).mid(leading.match(sql).capturedLength());
    // A comment could hold a "where" the statement does not have.
    if (body.contains(u"--") || body.contains(u"/*"))
        return std::nullopt;
    // The greedy ".*\s" makes the pattern meet the last "where" of the text.
    const QRegularExpressionMatch m = keyed.match(body.toString());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

} // namespace qv::sql

namespace qv::sql {

// Gives the parameter tested, whether the test is "is null" rather than "is not null", and whether
// the test is the whole condition; "select 1 where @a is null and x = 1" gives a, true and false.
std::optional<NullTest> leadingNullTest(const QString &sql)
{
    static const QRegularExpression leading(QStringLiteral(R"(^(?:\s|--[^\n]*(?:\n|$)|/\*.*?\*/)*)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QString body = sql.mid(leading.match(sql).capturedLength());
    if (!body.startsWith(QLatin1String("select"), Qt::CaseInsensitive) || body.contains(QLatin1String("--"))
        || body.contains(QLatin1String("/*")))
        return std::nullopt;
    // The words outside quotes and brackets, with where each starts.
    struct Word {
        qsizetype at;
        QString text;
    };
    std::vector<Word> top;
    int depth = 0;
    for (qsizetype i = 0; i < body.size();) {
        const QChar c = body[i];
        // No doubled quote is looked for: "'it''s'" reads as one text closed and another opened,
        // which ends at the same place.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < body.size() && body[j] != close)
                ++j;
            if (j >= body.size())
                return std::nullopt;
            i = j + 1;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            if (--depth < 0)
                return std::nullopt;
            ++i;
        } else if (c.isLetter() || c == u'_' || c == u'@') {
            qsizetype j = i + 1;
            while (j < body.size() && (body[j].isLetterOrNumber() || body[j] == u'_'))
                ++j;
            // Only words outside every bracket are kept, so a "where" or "or" in a subquery does
            // not count.
            if (depth == 0)
                top.push_back(Word{i, body.mid(i, j - i).toLower()});
            i = j;
        } else {
            ++i;
        }
    }
    auto where = std::find_if(top.begin(), top.end(), [](const Word &w) { return w.text == u"where"; });
    // A top-level "or", a second "where" or a grouping, ordering or limiting clause after the
    // "where" means the leading test does not decide the whole statement.
    if (where == top.end() || std::any_of(where + 1, top.end(), [](const Word &w) {
            return w.text == u"or" || w.text == u"where" || w.text == u"group" || w.text == u"union"
                   || w.text == u"having" || w.text == u"order" || w.text == u"limit";
        }))
        return std::nullopt;
    static const QRegularExpression test(
        QStringLiteral(R"(^\s*@([A-Za-z_][A-Za-z0-9_]*)\s+is\s+(not\s+)?null\s*(?:(;?\s*$)|and\s))"),
        QRegularExpression::CaseInsensitiveOption);
    // The five characters of "where" are skipped; the test must then begin the condition and
    // either end the statement or be followed by "and".
    const QRegularExpressionMatch m = test.match(body.mid(where->at + 5));
    if (!m.hasMatch())
        return std::nullopt;
    return NullTest{m.captured(1), m.capturedStart(2) < 0, m.capturedStart(3) >= 0};
}

} // namespace qv::sql
