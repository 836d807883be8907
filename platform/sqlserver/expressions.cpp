// What the translator reads from a statement's expressions before it writes
// the statement out: the tables it names, the column each quoted value is
// compared with, and the integer arithmetic whose result the server keeps in
// an int or a bigint.

#include "sqlserver_p.h"

using namespace Qt::StringLiterals;

namespace qv::sql {

namespace {

bool isName(const std::vector<Token> &toks, int k, int end)
{
    return k < end && (toks[k].kind == Tok::Word || toks[k].kind == Tok::QuotedName);
}

// Words that end a table's name in a from-list, so are no alias.
bool endsTableName(const Token &t)
{
    static const char *const words[] = {"where", "group", "order", "having", "on", "union", "set", "values",
                                        "select", "inner", "left", "right", "full", "cross", "outer", "join",
                                        "except", "intersect", "limit", "with", "as", "output", "default",
                                        "natural", "using", "offset"};
    return t.isOneOf(words);
}

// Words that never start an operand: the clauses and the operators spelled as words.
// Asked of every word of a statement with arithmetic: the length is compared first.
bool isKeyword(const Token &t)
{
    static const QLatin1StringView words[] = {
        "select"_L1, "distinct"_L1, "all"_L1, "from"_L1, "where"_L1, "and"_L1, "or"_L1, "not"_L1, "on"_L1,
        "as"_L1, "set"_L1, "values"_L1, "by"_L1, "group"_L1, "order"_L1, "having"_L1, "union"_L1, "except"_L1,
        "intersect"_L1, "join"_L1, "inner"_L1, "left"_L1, "right"_L1, "full"_L1, "cross"_L1, "outer"_L1,
        "insert"_L1, "into"_L1, "update"_L1, "delete"_L1, "when"_L1, "then"_L1, "else"_L1, "end"_L1,
        "between"_L1, "in"_L1, "is"_L1, "like"_L1, "exists"_L1, "asc"_L1, "desc"_L1, "top"_L1, "escape"_L1,
        "collate"_L1, "limit"_L1, "offset"_L1, "with"_L1};
    if (t.kind != Tok::Word || t.text.size() > 9)
        return false;
    for (const QLatin1StringView w : words)
        if (w.size() == t.text.size() && equalNoCase(t.text, w))
            return true;
    return false;
}

// Ends an operand, so that an operator after it takes two.
bool endsOperand(const Token &t)
{
    switch (t.kind) {
    case Tok::Word: return !isKeyword(t) || t.is("end");
    case Tok::Op: return t.op(")");
    case Tok::End: return false;
    default: return true;
    }
}

bool isComparisonOp(const Token &t)
{
    return t.op("=") || t.op("<>") || t.op("!=") || t.op("<") || t.op(">") || t.op("<=") || t.op(">=") || t.op("!<")
           || t.op("!>");
}

// Int and Big: what the server keeps integer arithmetic in; Date: a datetime,
// which a number added to or taken from moves by that many days.
enum class IntType { None, Int, Big, Date };

IntType integerTypeOf(const TypeSpec &type)
{
    const ValueKind kind = kindOf(type.name);
    return kind == ValueKind::Int ? IntType::Int : kind == ValueKind::BigInt ? IntType::Big : IntType::None;
}

bool isInteger(IntType t) { return t == IntType::Int || t == IntType::Big; }

// int with int is int, with bigint bigint; anything else is no integer here.
IntType combined(IntType a, IntType b)
{
    if (!isInteger(a) || !isInteger(b))
        return IntType::None;
    return a == IntType::Big || b == IntType::Big ? IntType::Big : IntType::Int;
}

class Planner
{
public:
    Planner(const std::vector<Token> &toks, int begin, int end, const ColumnKindOf &kindOf, ExpressionPlan &plan)
        : t(toks), first(begin), last(end), kindOf(kindOf), plan(plan)
    {
    }

    void literals()
    {
        for (int i = first; i < last; ++i) {
            const Token &x = t[i];
            if (x.kind == Tok::String && !(i > first && t[i - 1].is("as"))) {
                if (i - 2 >= first && isComparisonOp(t[i - 1]))
                    compare(i, columnEndingAt(i - 2));
                else if (i + 2 < last && isComparisonOp(t[i + 1]))
                    compare(i, columnStartingAt(i + 2));
            } else if (x.kind != Tok::Word || (x.text.size() != 7 && x.text.size() != 2)) {
                continue;
            } else if (x.is("between")) {
                between(i);
            } else if (x.is("in") && i + 1 < last && t[i + 1].op("(")) {
                inList(i);
            }
        }
        std::sort(plan.comparedLiterals.begin(), plan.comparedLiterals.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    void arithmetic()
    {
        scan(first, last);
        // Opened in text order, the outer of two that start together first.
        std::sort(plan.checked.begin(), plan.checked.end(), [](const auto &a, const auto &b) {
            return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
        });
    }

private:
    struct Operand
    {
        int end = 0;
        IntType type = IntType::None;
        int nameAt = -1; // a column's name: its type is looked up when an operator needs it
    };

    // ---- quoted values compared with a column

    std::optional<ColumnName> columnEndingAt(int j) const
    {
        if (!isName(t, j, last))
            return std::nullopt;
        ColumnName c{QString(), t[j].text};
        if (j - 2 >= first && t[j - 1].op(".") && isName(t, j - 2, last))
            c.qualifier = t[j - 2].text;
        return c;
    }

    std::optional<ColumnName> columnStartingAt(int k) const
    {
        if (!isName(t, k, last))
            return std::nullopt;
        while (k + 2 < last && t[k + 1].op(".") && isName(t, k + 2, last))
            k += 2;
        if (k + 1 < last && t[k + 1].op("("))
            return std::nullopt; // a function's result
        return columnEndingAt(k);
    }

    // The column before "between" or "in", past a "not".
    std::optional<ColumnName> columnBefore(int k) const
    {
        if (k - 1 >= first && t[k - 1].is("not"))
            --k;
        return columnEndingAt(k - 1);
    }

    void compare(int literal, const std::optional<ColumnName> &column)
    {
        if (!column)
            return;
        if (const auto kind = kindOf(*column))
            plan.comparedLiterals.emplace_back(literal, *kind);
    }

    void between(int k)
    {
        const auto column = columnBefore(k);
        if (!column)
            return;
        // The "and" of the between: the first at the same depth.
        int depth = 0;
        int andAt = -1;
        for (int m = k + 1; m < last && andAt < 0; ++m) {
            if (t[m].op("("))
                ++depth;
            else if (t[m].op(")") && --depth < 0)
                break;
            else if (depth == 0 && t[m].is("and"))
                andAt = m;
        }
        if (andAt < 0)
            return;
        if (k + 2 == andAt && t[k + 1].kind == Tok::String)
            compare(k + 1, column);
        if (andAt + 1 < last && t[andAt + 1].kind == Tok::String)
            compare(andAt + 1, column);
    }

    void inList(int k)
    {
        const auto column = columnBefore(k);
        if (!column || (k + 2 < last && t[k + 2].is("select")))
            return;
        const int close = matchingClose(t, k + 1, last);
        for (int m = k + 2; m < close; ++m)
            if (t[m].kind == Tok::String && (t[m - 1].op("(") || t[m - 1].op(",")) && m + 1 <= close
                && (t[m + 1].op(",") || m + 1 == close))
                compare(m, column);
    }

    // ---- integer arithmetic

    bool startsOperand(int k) const
    {
        const Token &x = t[k];
        switch (x.kind) {
        case Tok::Word: return !isKeyword(x) || x.is("case");
        case Tok::Op: return x.op("(") || x.op("-") || x.op("+") || x.op("~");
        case Tok::End: return false;
        default: return true;
        }
    }

    IntType typeOf(Operand &o)
    {
        if (o.nameAt >= 0) {
            const auto column = columnEndingAt(o.nameAt);
            const auto kind = column ? kindOf(*column) : std::nullopt;
            o.type = kind == ValueKind::Int        ? IntType::Int
                     : kind == ValueKind::BigInt   ? IntType::Big
                     : kind == ValueKind::DateTime ? IntType::Date
                                                   : IntType::None;
            o.nameAt = -1;
        }
        return o.type;
    }

    // The expressions of [b, e); the type of the range when it is one expression.
    IntType scan(int b, int e)
    {
        IntType whole = IntType::None;
        for (int k = b; k < e;) {
            if (!startsOperand(k)) {
                ++k;
                continue;
            }
            Operand o = additive(k, e);
            if (k == b && o.end == e)
                whole = typeOf(o);
            k = std::max(o.end, k + 1);
        }
        return whole;
    }

    void check(int b, int e, IntType type)
    {
        if (isInteger(type))
            plan.checked.push_back(ExpressionPlan::Checked{b, e, type == IntType::Big});
    }

    Operand additive(int k, int e)
    {
        Operand left = multiplicative(k, e);
        while (left.end < e && (t[left.end].op("+") || t[left.end].op("-"))) {
            const int op = left.end;
            Operand right = multiplicative(op + 1, e);
            const IntType a = typeOf(left);
            const IntType b = typeOf(right);
            // SQLite would take the stored text of a date for a number
            // ("2026-..." + 1 is 2027): the server counts days.
            if (a == IntType::Date || b == IntType::Date) {
                ExpressionPlan::Checked date{k, right.end, false};
                date.op = op;
                date.dates = (a == IntType::Date ? 1 : 0) | (b == IntType::Date ? 2 : 0);
                plan.checked.push_back(date);
                left = Operand{right.end, IntType::Date};
                continue;
            }
            const IntType type = combined(a, b);
            check(k, right.end, type);
            left = Operand{right.end, type};
        }
        return left;
    }

    Operand multiplicative(int k, int e)
    {
        Operand left = concatenated(k, e);
        while (left.end < e && (t[left.end].op("*") || t[left.end].op("/") || t[left.end].op("%"))) {
            const bool remainder = t[left.end].op("%");
            Operand right = concatenated(left.end + 1, e);
            const IntType type = combined(typeOf(left), typeOf(right));
            // A remainder is smaller than its divisor: it never overflows.
            if (!remainder)
                check(k, right.end, type);
            left = Operand{right.end, type};
        }
        return left;
    }

    // SQLite's "||" binds tighter than "*": kept whole, so that no check splits it.
    Operand concatenated(int k, int e)
    {
        Operand left = unary(k, e);
        while (left.end < e && t[left.end].op("||"))
            left = Operand{unary(left.end + 1, e).end, IntType::None};
        return left;
    }

    Operand unary(int k, int e)
    {
        Operand o;
        o.end = operandEnd(t, k, e);
        int p = k;
        while (p < o.end && (t[p].op("-") || t[p].op("+") || t[p].op("~")))
            ++p;
        if (p >= o.end)
            return o;
        const Token &x = t[p];
        if (x.op("(")) {
            const int close = o.end - 1;
            o.type = scan(p + 1, close > p && t[close].op(")") ? close : o.end);
        } else if (x.is("case")) {
            scan(p + 1, o.end);
        } else if (x.kind == Tok::Word || x.kind == Tok::QuotedName) {
            int q = p;
            while (q + 2 < o.end && t[q + 1].op(".") && isName(t, q + 2, o.end))
                q += 2;
            if (q + 1 < o.end && t[q + 1].op("(")) {
                const int close = o.end - 1;
                const int argsEnd = close > q + 1 && t[close].op(")") ? close : o.end;
                const IntType argument = scan(q + 2, argsEnd);
                o.type = functionType(t[q], q + 2, argsEnd);
                // The server sums an int column in an int; abs(-2147483648) overflows it.
                if ((t[q].is("sum") || t[q].is("abs")) && isInteger(argument)) {
                    o.type = argument;
                    check(p, o.end, argument);
                }
                if ((t[q].is("min") || t[q].is("max")) && argument == IntType::Date)
                    o.type = IntType::Date;
            } else if (q + 1 == o.end) {
                o.nameAt = q;
            }
        } else if (x.kind == Tok::Number) {
            bool ok = false;
            const qlonglong v = x.text.toLongLong(&ok);
            if (ok && v <= 2147483647LL) // a larger whole number is a decimal to the server
                o.type = IntType::Int;
        }
        // -(-2147483648) is no int.
        bool negated = false;
        for (int m = k; m < p; ++m)
            negated = negated || t[m].op("-");
        if (negated && isInteger(typeOf(o)))
            check(k, o.end, o.type);
        return o;
    }

    IntType functionType(const Token &name, int b, int e) const
    {
        for (const char *f : {"count", "len", "year", "month", "day", "datediff"})
            if (name.is(f))
                return IntType::Int;
        if (name.is("getdate") || name.is("dateadd"))
            return IntType::Date;
        const bool cast = name.is("cast");
        if (!cast && !name.is("convert"))
            return IntType::None;
        // cast(value as type), convert(type, value[, style])
        QString type;
        int depth = 0;
        bool inType = !cast;
        for (int m = b; m < e; ++m) {
            if (t[m].op("("))
                ++depth;
            else if (t[m].op(")"))
                --depth;
            if (depth == 0 && cast && t[m].is("as")) {
                inType = true;
                continue;
            }
            if (depth == 0 && !cast && t[m].op(","))
                break;
            if (inType)
                type += t[m].text;
        }
        const auto declared = parseTypeSpec(type);
        if (declared && sql::kindOf(declared->name) == ValueKind::DateTime)
            return IntType::Date;
        return declared ? integerTypeOf(*declared) : IntType::None;
    }

    const std::vector<Token> &t;
    const int first;
    const int last;
    const ColumnKindOf &kindOf;
    ExpressionPlan &plan;
};

} // namespace

int matchingClose(const std::vector<Token> &toks, int open, int end)
{
    int inner = 0;
    for (int k = open; k < end; ++k) {
        if (toks[k].op("("))
            ++inner;
        else if (toks[k].op(")") && --inner == 0)
            return k;
    }
    return end;
}

int operandEnd(const std::vector<Token> &toks, int k, int end)
{
    while (k < end && (toks[k].op("-") || toks[k].op("+") || toks[k].op("~")))
        ++k;
    if (k >= end)
        return end;
    if (toks[k].op("("))
        return std::min(matchingClose(toks, k, end) + 1, end);
    if (toks[k].is("case")) {
        int inner = 0;
        for (int m = k; m < end; ++m) {
            if (toks[m].is("case"))
                ++inner;
            else if (toks[m].is("end") && --inner == 0)
                return m + 1;
        }
        return end;
    }
    if (toks[k].kind == Tok::Word || toks[k].kind == Tok::QuotedName) {
        while (k + 2 < end && toks[k + 1].op(".")
               && (toks[k + 2].kind == Tok::Word || toks[k + 2].kind == Tok::QuotedName))
            k += 2;
        if (k + 1 < end && toks[k + 1].op("("))
            return std::min(matchingClose(toks, k + 1, end) + 1, end);
    }
    return k + 1;
}

std::vector<NamedRelation> statementRelations(const std::vector<Token> &toks, int begin, int end)
{
    std::vector<NamedRelation> out;
    for (int k = begin; k < end; ++k) {
        const Token &w = toks[k];
        const bool from = w.is("from");
        if (!(from || w.is("join") || w.is("update") || w.is("into")
              || (w.is("delete") && !(k + 1 < end && toks[k + 1].is("from")))))
            continue;
        for (int j = k + 1;;) {
            // name ("." name?)*: "a..b" has an empty middle part
            std::vector<QString> parts;
            if (!isName(toks, j, end))
                break;
            parts.push_back(toks[j++].text);
            while (j < end && toks[j].op(".")) {
                ++j;
                if (isName(toks, j, end))
                    parts.push_back(toks[j++].text);
                else if (j < end && toks[j].op("."))
                    parts.push_back(QString());
                else
                    break;
            }
            NamedRelation rel{parts.size() == 3 ? parts[0] : QString(), parts.back(), QString()};
            if (j + 1 < end && toks[j].is("as") && isName(toks, j + 1, end)) {
                rel.alias = toks[j + 1].text;
                j += 2;
            } else if (isName(toks, j, end) && !endsTableName(toks[j])) {
                rel.alias = toks[j++].text;
            }
            out.push_back(std::move(rel));
            if (!(from && j < end && toks[j].op(",")))
                break;
            ++j;
        }
    }
    return out;
}

ExpressionPlan planExpressions(const std::vector<Token> &toks, int begin, int end, const ColumnKindOf &kindOf)
{
    ExpressionPlan plan;
    Planner planner(toks, begin, end, kindOf, plan);
    bool strings = false;
    bool arithmetic = false;
    for (int k = begin; k < end && !(strings && arithmetic); ++k) {
        const Token &x = toks[k];
        if (x.kind == Tok::String) {
            strings = true;
        } else if (x.kind == Tok::Op && !arithmetic && x.text.size() == 1) {
            // "select *", "count(*)" and "= -1" are no arithmetic the server's int could overflow.
            const char16_t c = x.text.front().unicode();
            if (c == u'/')
                arithmetic = true;
            else if (c == u'+' || c == u'*' || c == u'-')
                arithmetic = (k > begin && endsOperand(toks[k - 1]))
                             || (c == u'-' && k + 1 < end && toks[k + 1].kind != Tok::Number);
        } else if (x.kind == Tok::Word && x.text.size() == 3 && !arithmetic) {
            arithmetic = x.is("sum") || x.is("abs");
        }
    }
    if (strings)
        planner.literals();
    if (arithmetic)
        planner.arithmetic();
    return plan;
}

} // namespace qv::sql
