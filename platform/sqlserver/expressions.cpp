// What the translator reads from a statement's expressions before it writes
// the statement out: the tables it names, the column each quoted value is
// compared with, and the integer arithmetic whose result the server keeps in
// an int or a bigint.

#include "sqlserver_p.h"

#include <algorithm>
#include <map>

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

// Int and Big: what the server keeps integer arithmetic in; Real: another
// number (a decimal, a float); Date: a datetime, which a number added to or
// taken from moves by that many days; Text: a text the statement gives as a
// value (a quoted text, a text parameter). None: not known here.
enum class IntType { None, Int, Big, Real, Date, Text };

IntType integerTypeOf(const TypeSpec &type)
{
    const ValueKind kind = kindOf(type.name);
    return kind == ValueKind::Int ? IntType::Int : kind == ValueKind::BigInt ? IntType::Big : IntType::None;
}

bool isInteger(IntType t) { return t == IntType::Int || t == IntType::Big; }
bool isNumber(IntType t) { return isInteger(t) || t == IntType::Real; }

// int with int is int, with bigint bigint; anything else is no integer here.
IntType combined(IntType a, IntType b)
{
    if (!isInteger(a) || !isInteger(b))
        return isNumber(a) && isNumber(b) ? IntType::Real : IntType::None;
    return a == IntType::Big || b == IntType::Big ? IntType::Big : IntType::Int;
}

// The type of a value that is one of several (coalesce, the results of a
// case): a date when any is one, as the server's order of types has it.
IntType merged(IntType a, IntType b)
{
    if (a == IntType::Date || b == IntType::Date)
        return IntType::Date;
    return combined(a, b);
}

IntType typeOfKind(std::optional<ValueKind> kind)
{
    if (!kind)
        return IntType::None;
    switch (*kind) {
    case ValueKind::Int: return IntType::Int;
    case ValueKind::BigInt: return IntType::Big;
    case ValueKind::Double: return IntType::Real;
    case ValueKind::DateTime: return IntType::Date;
    default: return IntType::None;
    }
}

std::optional<ValueKind> kindOfType(IntType type)
{
    switch (type) {
    case IntType::Int: return ValueKind::Int;
    case IntType::Big: return ValueKind::BigInt;
    case IntType::Real: return ValueKind::Double;
    case IntType::Date: return ValueKind::DateTime;
    default: return std::nullopt;
    }
}

class Planner
{
public:
    Planner(const std::vector<Token> &toks, int begin, int end, const ColumnKindOf &kindOf,
            const ParamKindOf &paramKindOf, ExpressionPlan &plan)
        : t(toks), first(begin), last(end), kindOf(kindOf), paramKindOf(paramKindOf), plan(plan)
    {
    }

    void literals()
    {
        for (int i = first; i < last; ++i) {
            const Token &x = t[i];
            if (x.kind == Tok::String && !(i > first && t[i - 1].is("as")) && !namesSelectItem(i)) {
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
        // Opened in text order, the outer of two that start together first;
        // a conversion of an operand is outside the arithmetic it is made of.
        std::stable_sort(plan.checked.begin(), plan.checked.end(), [](const auto &a, const auto &b) {
            if (a.begin != b.begin)
                return a.begin < b.begin;
            if (a.end != b.end)
                return a.end > b.end;
            return (a.wrap != ExpressionPlan::Wrap::None) > (b.wrap != ExpressionPlan::Wrap::None);
        });
    }

    // The columns of a derived table "(select ...) alias" whose "(" is at
    // open: each name the server gives it, with its type where it is known.
    struct DerivedColumn
    {
        QString name;
        IntType type = IntType::None;
    };
    std::vector<DerivedColumn> derivedColumns(int open, int close, bool *star)
    {
        std::vector<DerivedColumn> columns;
        scan(open + 1, close);
        for (const auto &[b, e] : selectItems(open + 1, close)) {
            if (e - b == 1 && t[b].op("*")) {
                *star = true;
                continue;
            }
            if (e - b >= 2 && t[e - 1].op("*") && t[e - 2].op(".")) {
                *star = true;
                continue;
            }
            const auto [name, exprBegin, exprEnd] = itemName(b, e);
            if (!name.isEmpty())
                columns.push_back(DerivedColumn{name, typeBetween(exprBegin, exprEnd)});
        }
        return columns;
    }

private:
    struct Operand
    {
        int end = 0;
        IntType type = IntType::None;
        int nameAt = -1; // a column's name: its type is looked up when an operator needs it
        bool column = false; // the operand is a column's name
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

    // ---- select lists

    // Whether the quoted text at k names a select item ("select 'name' = value").
    bool namesSelectItem(int k) const { return k + 1 < last && t[k + 1].op("=") && startsSelectItem(k); }

    // Whether a select item (or an assignment of an update's set) starts at k.
    bool startsSelectItem(int k) const
    {
        if (k <= first)
            return false;
        const Token &before = t[k - 1];
        if (before.is("select") || before.is("distinct") || before.is("all") || before.is("set"))
            return true;
        if (before.kind == Tok::Number && k - 2 >= first && t[k - 2].is("top"))
            return true;
        if (before.op(")") && k - 1 > first) {
            int open = k - 2;
            for (int depth = 1; open >= first; --open) {
                if (t[open].op(")"))
                    ++depth;
                else if (t[open].op("(") && --depth == 0)
                    break;
            }
            return open - 1 >= first && t[open - 1].is("top");
        }
        if (!before.op(","))
            return false;
        // A comma of a select list (or a set clause): the nearest clause word
        // before it at its depth is "select" or "set".
        static const char *const clauses[] = {"select", "set",   "from",   "where",  "on",    "values", "by",
                                              "having", "group", "order",  "union",  "except", "intersect",
                                              "join",   "into",  "update", "delete", "insert", "limit", "offset"};
        int depth = 0;
        for (int m = k - 2; m >= first; --m) {
            if (t[m].op(")"))
                ++depth;
            else if (t[m].op("(") && --depth < 0)
                return false;
            else if (depth == 0 && t[m].isOneOf(clauses))
                return t[m].is("select") || t[m].is("set");
        }
        return false;
    }

    // The first token of a select list's first item, past distinct and top.
    int firstItem(int k, int e) const
    {
        if (k >= e || !t[k].is("select"))
            return -1;
        ++k;
        if (k < e && (t[k].is("distinct") || t[k].is("all")))
            ++k;
        if (k + 1 < e && t[k].is("top")) {
            k = t[k + 1].op("(") ? matchingClose(t, k + 1, e) + 1 : k + 2;
            if (k < e && t[k].is("percent"))
                ++k;
        }
        return k;
    }

    // The items [b, e) of the select list of the select at k.
    std::vector<std::pair<int, int>> selectItems(int k, int e) const
    {
        std::vector<std::pair<int, int>> items;
        int b = firstItem(k, e);
        if (b < 0)
            return items;
        int depth = 0;
        for (int m = b; m <= e; ++m) {
            const bool atEnd = m == e;
            if (!atEnd && t[m].op("("))
                ++depth;
            else if (!atEnd && t[m].op(")"))
                --depth;
            if (atEnd || (depth == 0 && (t[m].op(",") || t[m].is("from") || t[m].is("into") || t[m].is("where")
                                         || t[m].is("union") || t[m].is("order") || t[m].is("group")
                                         || t[m].is("having") || t[m].is("except") || t[m].is("intersect")))) {
                items.emplace_back(b, m);
                if (atEnd || !t[m].op(","))
                    break;
                b = m + 1;
            }
        }
        return items;
    }

    // The name the server gives the select item [b, e) (empty: none) and
    // the tokens of its value.
    struct ItemName
    {
        QString name;
        int begin;
        int end;
    };
    ItemName itemName(int b, int e) const
    {
        if (e - b >= 3 && (isName(t, b, e) || t[b].kind == Tok::String) && t[b + 1].op("="))
            return {t[b].text, b + 2, e};
        if (e - b >= 3 && t[e - 2].is("as") && (isName(t, e - 1, e) || t[e - 1].kind == Tok::String))
            return {t[e - 1].text, b, e - 2};
        if (e - b >= 2 && isName(t, e - 1, e) && !isKeyword(t[e - 1]) && endsOperand(t[e - 2]) && !t[e - 2].op("."))
            return {t[e - 1].text, b, e - 1};
        bool column = (e - b) % 2 == 1;
        for (int k = b; k < e && column; ++k)
            column = (k - b) % 2 == 0 ? isName(t, k, e) && !isKeyword(t[k]) : t[k].op(".");
        return {column ? t[e - 1].text : QString(), b, e};
    }

    // ---- types of operands, and the arithmetic and comparisons they make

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
            o.type = typeOfKind(column ? kindOf(*column) : std::nullopt);
            o.nameAt = -1;
        }
        return o.type;
    }

    // The type of the operand [b, e) as a scan read it; None when no one
    // operand spans it.
    IntType typeBetween(int b, int e)
    {
        const auto found = operands.find(b);
        if (found == operands.end() || found->second.end != e)
            return IntType::None;
        return typeOf(found->second);
    }

    // The expressions of [b, e); the type of the range when it is one
    // expression, or a select whose first item is one.
    IntType scan(int b, int e)
    {
        IntType whole = IntType::None;
        const int item = firstItem(b, e);
        int itemValue = item;
        if (item >= 0 && item + 2 < e && (isName(t, item, e) || t[item].kind == Tok::String) && t[item + 1].op("="))
            itemValue = item + 2;
        // A comparison's left operand and where its right one must start;
        // "between" takes two right operands.
        std::optional<Operand> left;
        int leftBegin = -1;
        int rightAt = -1;
        int rights = 0;
        for (int k = b; k < e;) {
            if (!startsOperand(k)) {
                ++k;
                continue;
            }
            Operand o = additive(k, e);
            operands[k] = o;
            if (k == b && o.end == e)
                whole = typeOf(o);
            else if (k == itemValue && endsItem(o.end, e))
                whole = typeOf(o);
            if (left && k == rightAt) {
                compared(*left, leftBegin, o, k);
                if (--rights > 0 && o.end < e && t[o.end].is("and"))
                    rightAt = o.end + 1;
                else
                    left.reset();
            } else {
                left.reset();
            }
            // "name = value" naming a select item or assigning a column is no comparison.
            const bool assignment = o.end == k + 1 && o.end < e && t[o.end].op("=") && startsSelectItem(k)
                                    && (isName(t, k, e) || t[k].kind == Tok::String);
            if (!left && o.end < e && !assignment) {
                int op = o.end;
                if (t[op].is("not") && op + 1 < e && t[op + 1].is("between"))
                    ++op;
                if (isComparisonOp(t[op]) || t[op].is("between")) {
                    left = o;
                    leftBegin = k;
                    rightAt = op + 1;
                    rights = t[op].is("between") ? 2 : 1;
                }
            }
            k = std::max(o.end, k + 1);
        }
        return whole;
    }

    bool endsItem(int k, int e) const
    {
        if (k >= e)
            return true;
        const Token &x = t[k];
        static const char *const ends[] = {"from", "as", "where", "union", "order", "group", "having", "into",
                                           "except", "intersect"};
        return x.op(",") || x.isOneOf(ends) || (isName(t, k, e) && !isKeyword(x));
    }

    // A date compared with a number or a text: the server converts the other
    // side to a date (a number as that many days after 1900-01-01).
    void compared(Operand &a, int aBegin, Operand &b, int bBegin)
    {
        const bool aColumn = a.column;
        const bool bColumn = b.column;
        const IntType x = typeOf(a);
        if (x == IntType::None)
            return;
        const IntType y = typeOf(b);
        // A quoted text compared with a date column is converted where it stands.
        if (x == IntType::Date && y != IntType::Date && !(aColumn && t[bBegin].kind == Tok::String))
            toDate(bBegin, b.end, y);
        else if (y == IntType::Date && x != IntType::Date && !(bColumn && t[aBegin].kind == Tok::String))
            toDate(aBegin, a.end, x);
    }

    // The operand [b, e) of that type, where the server makes it a date: a
    // number is that many days after 1900-01-01, a text is read as a date.
    void toDate(int b, int e, IntType type)
    {
        if (isNumber(type))
            plan.checked.push_back({b, e, false, -1, 0, ExpressionPlan::Wrap::DaysAsDate});
        else if (type == IntType::Text)
            plan.checked.push_back({b, e, false, -1, 0, ExpressionPlan::Wrap::TextAsDate});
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
            operands[op + 1] = right;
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
            const int op = left.end;
            const bool remainder = t[op].op("%");
            Operand right = concatenated(op + 1, e);
            const IntType a = typeOf(left);
            const IntType b = typeOf(right);
            if ((a == IntType::Date || b == IntType::Date) && !plan.refusal)
                plan.refusal = dateOperand(t[op].op("*")   ? QLatin1String("multiply")
                                           : t[op].op("/") ? QLatin1String("divide")
                                                           : QLatin1String("modulo"));
            const IntType type = combined(a, b);
            // A remainder is smaller than its divisor: it never overflows.
            if (!remainder)
                check(k, right.end, type);
            left = Operand{right.end, type};
        }
        return left;
    }

    static Diag dateOperand(QLatin1StringView op)
    {
        return makeDiag(8117, QStringLiteral("Тип данных операнда datetime недопустим для оператора %1.").arg(op));
    }

    // SQLite's "||" binds tighter than "*": kept whole, so that no check splits it.
    Operand concatenated(int k, int e)
    {
        Operand left = unary(k, e);
        while (left.end < e && t[left.end].op("||"))
            left = Operand{unary(left.end + 1, e).end, IntType::None};
        return left;
    }

    // The arguments [b, e) of a call, split at its commas.
    std::vector<std::pair<int, int>> arguments(int b, int e) const
    {
        std::vector<std::pair<int, int>> args;
        int depth = 0;
        int from = b;
        for (int m = b; m < e; ++m) {
            if (t[m].op("("))
                ++depth;
            else if (t[m].op(")"))
                --depth;
            else if (depth == 0 && t[m].op(",")) {
                args.emplace_back(from, m);
                from = m + 1;
            }
        }
        if (from < e)
            args.emplace_back(from, e);
        return args;
    }

    // The results of the case [b, e) (from its "case" to its "end"): what
    // follows each of its own "then" and its "else".
    IntType caseType(int b, int e)
    {
        IntType type = IntType::None;
        bool any = false;
        std::vector<std::pair<int, int>> results;
        int depth = 0;
        int cases = 0;
        for (int m = b; m < e; ++m) {
            if (t[m].op("("))
                ++depth;
            else if (t[m].op(")"))
                --depth;
            else if (t[m].is("case"))
                ++cases;
            else if (t[m].is("end"))
                --cases;
            else if (depth == 0 && cases == 1 && (t[m].is("then") || t[m].is("else"))) {
                int stop = m + 1;
                for (int inner = 0, nested = 0; stop < e; ++stop) {
                    if (t[stop].op("("))
                        ++inner;
                    else if (t[stop].op(")"))
                        --inner;
                    else if (t[stop].is("case"))
                        ++nested;
                    else if (t[stop].is("end") && nested > 0)
                        --nested;
                    else if (inner == 0 && nested == 0
                             && (t[stop].is("when") || t[stop].is("else") || t[stop].is("end")))
                        break;
                }
                const bool null = stop == m + 2 && t[m + 1].is("null");
                if (!null) {
                    const IntType result = typeBetween(m + 1, stop);
                    type = any ? merged(type, result) : result;
                    any = true;
                    results.emplace_back(m + 1, stop);
                }
            }
        }
        if (type == IntType::Date)
            for (const auto &[rb, re] : results)
                toDate(rb, re, typeBetween(rb, re));
        return type;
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
            o.type = caseType(p, o.end);
        } else if (x.kind == Tok::Word || x.kind == Tok::QuotedName) {
            int q = p;
            while (q + 2 < o.end && t[q + 1].op(".") && isName(t, q + 2, o.end))
                q += 2;
            if (q + 1 < o.end && t[q + 1].op("(")) {
                const int close = o.end - 1;
                const int argsEnd = close > q + 1 && t[close].op(")") ? close : o.end;
                const IntType argument = scan(q + 2, argsEnd);
                o.type = call(t[q], q + 2, argsEnd);
                // The server sums an int column in an int; abs(-2147483648) overflows it.
                if ((t[q].is("sum") || t[q].is("abs")) && isInteger(argument)) {
                    o.type = argument;
                    check(p, o.end, argument);
                }
            } else if (q + 1 == o.end) {
                o.nameAt = q;
                o.column = true;
            }
        } else if (x.kind == Tok::Number) {
            bool ok = false;
            const qlonglong v = x.text.toLongLong(&ok);
            // A larger whole number is a decimal to the server.
            o.type = ok && v <= 2147483647LL ? IntType::Int : IntType::Real;
        } else if (x.kind == Tok::String) {
            o.type = IntType::Text;
        } else if (x.kind == Tok::Param && paramKindOf) {
            const auto kind = paramKindOf(x.text);
            o.type = kind == ValueKind::Text ? IntType::Text : typeOfKind(kind);
        }
        // -(-2147483648) is no int; a date has no sign.
        bool negated = false;
        for (int m = k; m < p; ++m)
            negated = negated || t[m].op("-");
        if (negated && isInteger(typeOf(o)))
            check(k, o.end, o.type);
        if (negated && typeOf(o) == IntType::Date && !plan.refusal)
            plan.refusal = dateOperand(QLatin1String("minus"));
        return o;
    }

    // The type of a call's result; a date converted to a number is counted in days.
    IntType call(const Token &name, int b, int e)
    {
        for (const char *f : {"count", "len", "year", "month", "day", "datediff"})
            if (name.is(f))
                return IntType::Int;
        if (name.is("getdate") || name.is("dateadd"))
            return IntType::Date;
        const auto args = arguments(b, e);
        if (args.empty())
            return IntType::None;
        if (name.is("min") || name.is("max"))
            return typeBetween(args[0].first, args[0].second) == IntType::Date ? IntType::Date : IntType::None;
        // isnull and nullif are of their first argument's type; coalesce of the first in the server's order.
        // The other arguments are converted to that type: isnull(d, '') is 1900-01-01 for a null d.
        if (name.is("isnull") || name.is("nullif")) {
            const bool null = args[0].second == args[0].first + 1 && t[args[0].first].is("null");
            const auto &arg = null && args.size() > 1 ? args[1] : args[0];
            const IntType type = typeBetween(arg.first, arg.second);
            if (type == IntType::Date && name.is("isnull") && !null && args.size() > 1)
                toDate(args[1].first, args[1].second, typeBetween(args[1].first, args[1].second));
            return type;
        }
        if (name.is("coalesce")) {
            IntType type = IntType::None;
            bool any = false;
            for (const auto &[ab, ae] : args) {
                if (ae == ab + 1 && t[ab].is("null"))
                    continue;
                type = any ? merged(type, typeBetween(ab, ae)) : typeBetween(ab, ae);
                any = true;
            }
            if (type == IntType::Date)
                for (const auto &[ab, ae] : args)
                    toDate(ab, ae, typeBetween(ab, ae));
            return type;
        }
        const bool cast = name.is("cast");
        if (!cast && !name.is("convert"))
            return IntType::None;
        // cast(value as type), convert(type, value[, style])
        int as = -1;
        for (int m = b, depth = 0; cast && m < e && as < 0; ++m) {
            if (t[m].op("("))
                ++depth;
            else if (t[m].op(")"))
                --depth;
            else if (depth == 0 && t[m].is("as"))
                as = m;
        }
        if (cast ? as < 0 : args.size() < 2)
            return IntType::None;
        const int typeBegin = cast ? as + 1 : args[0].first;
        const int typeEnd = cast ? e : args[0].second;
        const int valueBegin = cast ? b : args[1].first;
        const int valueEnd = cast ? as : args[1].second;
        QString type;
        for (int m = typeBegin; m < typeEnd; ++m)
            type += t[m].text;
        const auto declared = parseTypeSpec(type);
        if (!declared)
            return IntType::None;
        const ValueKind kind = sql::kindOf(declared->name);
        if (kind == ValueKind::DateTime)
            return IntType::Date;
        if ((isInteger(integerTypeOf(*declared)) || kind == ValueKind::Double)
            && typeBetween(valueBegin, valueEnd) == IntType::Date)
            plan.checked.push_back({valueBegin, valueEnd, false, -1, 0,
                                    kind == ValueKind::Double ? ExpressionPlan::Wrap::DateAsDays
                                                              : ExpressionPlan::Wrap::DateAsWholeDays});
        return kind == ValueKind::Double ? IntType::Real : integerTypeOf(*declared);
    }

    const std::vector<Token> &t;
    const int first;
    const int last;
    const ColumnKindOf &kindOf;
    const ParamKindOf &paramKindOf;
    ExpressionPlan &plan;
    // Every operand a scan read, by its first token.
    std::map<int, Operand> operands;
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

namespace {

// The derived tables "(select ...) alias" after from, join or a comma of a
// from-list: the "(" of each, innermost first.
std::vector<int> derivedTables(const std::vector<Token> &toks, int begin, int end)
{
    static const char *const clauses[] = {"where", "group", "order", "having", "union",
                                          "select", "except", "intersect", "set", "values"};
    std::vector<int> opens;
    std::vector<bool> inFrom{false}; // by depth
    for (int k = begin; k < end; ++k) {
        const Token &x = toks[k];
        if (x.op("(")) {
            const bool derived = k + 1 < end && toks[k + 1].is("select") && k > begin
                                 && (toks[k - 1].is("from") || toks[k - 1].is("join")
                                     || (toks[k - 1].op(",") && inFrom.back()));
            if (derived)
                opens.push_back(k);
            inFrom.push_back(false);
        } else if (x.op(")")) {
            if (inFrom.size() > 1)
                inFrom.pop_back();
        } else if (x.is("from")) {
            inFrom.back() = true;
        } else if (x.isOneOf(clauses)) {
            inFrom.back() = false;
        }
    }
    std::reverse(opens.begin(), opens.end());
    return opens;
}

struct DerivedTable
{
    QString alias;
    std::vector<std::pair<QString, std::optional<ValueKind>>> columns;
    bool star = false; // "select *": its columns are its tables'
};

} // namespace

ExpressionPlan planExpressions(const std::vector<Token> &toks, int begin, int end, const ColumnKindOf &kindOf,
                               const ParamKindOf &paramKindOf)
{
    ExpressionPlan plan;
    bool strings = false;
    bool arithmetic = false;
    bool derived = false;
    for (int k = begin; k < end && !(strings && arithmetic && derived); ++k) {
        const Token &x = toks[k];
        if (x.kind == Tok::String) {
            strings = true;
        } else if (x.kind == Tok::Op && !arithmetic) {
            // "select *", "count(*)" and "= -1" are no arithmetic the server's int could overflow;
            // a comparison may set a date beside a number.
            const char16_t c = x.text.front().unicode();
            if (c == u'/' || isComparisonOp(x))
                arithmetic = true;
            else if (x.text.size() == 1 && (c == u'+' || c == u'*' || c == u'-'))
                arithmetic = (k > begin && endsOperand(toks[k - 1]))
                             || (c == u'-' && k + 1 < end && toks[k + 1].kind != Tok::Number);
        } else if (x.kind == Tok::Word && !arithmetic) {
            arithmetic = x.is("sum") || x.is("abs") || x.is("between") || x.is("convert") || x.is("cast");
        }
        derived = derived || (x.op("(") && k + 1 < end && toks[k + 1].is("select"));
    }
    // The columns of derived tables, typed by what they select.
    std::vector<DerivedTable> tables;
    const ColumnKindOf withDerived = [&](const ColumnName &column) -> std::optional<ValueKind> {
        if (auto kind = kindOf(column))
            return kind;
        for (const DerivedTable &table : tables) {
            if (!column.qualifier.isEmpty() && !equalNoCase(column.qualifier, table.alias))
                continue;
            for (const auto &[name, kind] : table.columns)
                if (equalNoCase(name, column.name))
                    return kind;
            if (table.star && !column.qualifier.isEmpty())
                return kindOf(ColumnName{QString(), column.name});
        }
        return std::nullopt;
    };
    if (derived && arithmetic) {
        for (const int open : derivedTables(toks, begin, end)) {
            const int close = matchingClose(toks, open, end);
            int at = close + 1;
            if (at < end && toks[at].is("as"))
                ++at;
            if (!isName(toks, at, end) || endsTableName(toks[at]))
                continue;
            ExpressionPlan scratch;
            Planner reader(toks, begin, end, withDerived, paramKindOf, scratch);
            DerivedTable table{toks[at].text, {}, false};
            for (const auto &c : reader.derivedColumns(open, close, &table.star))
                table.columns.emplace_back(c.name, kindOfType(c.type));
            tables.push_back(std::move(table));
        }
    }
    Planner planner(toks, begin, end, withDerived, paramKindOf, plan);
    if (strings)
        planner.literals();
    if (arithmetic)
        planner.arithmetic();
    return plan;
}

} // namespace qv::sql
