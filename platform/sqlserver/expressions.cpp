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

// The server's types as this server tells them apart, in the server's order
// of precedence from the lowest: Text (every character type), Int (int,
// smallint, tinyint: what the server keeps integer arithmetic in), Big
// (bigint), Real (decimal, numeric, money, float, real), Date (datetime,
// smalldatetime). Null is the literal null, which takes any type; None is a
// type not known here (bit, binary, a column no table tells).
enum class SqlType { None, Null, Text, Int, Big, Real, Date };

SqlType integerTypeOf(const TypeSpec &type)
{
    const ValueKind kind = kindOf(type.name);
    return kind == ValueKind::Int ? SqlType::Int : kind == ValueKind::BigInt ? SqlType::Big : SqlType::None;
}

bool isInteger(SqlType t) { return t == SqlType::Int || t == SqlType::Big; }
bool isNumber(SqlType t) { return isInteger(t) || t == SqlType::Real; }
bool isKnown(SqlType t) { return t != SqlType::None && t != SqlType::Null; }

// The one rule of types: where two values meet (an operator, a comparison, the
// results of a case or a coalesce, a union's column) the one of lower
// precedence is converted to the other's type, and the result is of that type.
// None when either is not known.
SqlType precedence(SqlType a, SqlType b)
{
    if (a == SqlType::None || b == SqlType::None)
        return SqlType::None;
    if (a == SqlType::Null)
        return b;
    if (b == SqlType::Null)
        return a;
    return int(a) >= int(b) ? a : b;
}

SqlType typeOfKind(std::optional<ValueKind> kind)
{
    if (!kind)
        return SqlType::None;
    switch (*kind) {
    case ValueKind::Int: return SqlType::Int;
    case ValueKind::BigInt: return SqlType::Big;
    case ValueKind::Double: return SqlType::Real;
    case ValueKind::DateTime: return SqlType::Date;
    case ValueKind::Text: return SqlType::Text;
    default: return SqlType::None;
    }
}

std::optional<ValueKind> kindOfType(SqlType type)
{
    switch (type) {
    case SqlType::Int: return ValueKind::Int;
    case SqlType::Big: return ValueKind::BigInt;
    case SqlType::Real: return ValueKind::Double;
    case SqlType::Date: return ValueKind::DateTime;
    case SqlType::Text: return ValueKind::Text;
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

    void types()
    {
        scan(first, last);
        compounds();
        insertedValues();
        // Opened in text order, the outer of two that start together first;
        // a conversion of an operand is outside the arithmetic it is made of.
        std::stable_sort(plan.checked.begin(), plan.checked.end(), [](const auto &a, const auto &b) {
            if (a.begin != b.begin)
                return a.begin < b.begin;
            if (a.end != b.end)
                return a.end > b.end;
            return (a.wrap != ExpressionPlan::Wrap::None) > (b.wrap != ExpressionPlan::Wrap::None);
        });
        std::sort(plan.joins.begin(), plan.joins.end());
        std::sort(plan.typedPluses.begin(), plan.typedPluses.end());
    }

    // The columns of a derived table "(select ...) alias" whose "(" is at
    // open: each name the server gives it, with its type where it is known.
    struct DerivedColumn
    {
        QString name;
        SqlType type = SqlType::None;
    };
    std::vector<DerivedColumn> derivedColumns(int open, int close, bool *star)
    {
        std::vector<DerivedColumn> columns;
        scan(open + 1, close);
        const std::vector<SqlType> types = compoundColumns(open + 1, close);
        size_t index = 0;
        for (const auto &[b, e] : selectItems(open + 1, close)) {
            const SqlType type = index < types.size() ? types[index] : SqlType::None;
            ++index;
            if (e - b == 1 && t[b].op("*")) {
                *star = true;
                continue;
            }
            if (e - b >= 2 && t[e - 1].op("*") && t[e - 2].op(".")) {
                *star = true;
                continue;
            }
            const QString name = itemName(b, e).name;
            if (!name.isEmpty())
                columns.push_back(DerivedColumn{name, type});
        }
        return columns;
    }

private:
    struct Operand
    {
        int end = 0;
        SqlType type = SqlType::None;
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
        // left(...) is a call, not the join's word.
        case Tok::Word: return !isKeyword(x) || x.is("case") || (x.is("left") && k + 1 < last && t[k + 1].op("("));
        case Tok::Op: return x.op("(") || x.op("-") || x.op("+") || x.op("~");
        case Tok::End: return false;
        default: return true;
        }
    }

    SqlType typeOf(Operand &o)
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
    SqlType typeBetween(int b, int e)
    {
        const auto found = operands.find(b);
        if (found == operands.end() || found->second.end != e)
            return SqlType::None;
        return typeOf(found->second);
    }

    // A value that meets others: its tokens, its type, whether it is a column's name.
    struct Typed
    {
        int begin;
        int end;
        SqlType type;
        bool column = false;
    };
    Typed typed(int b, int e)
    {
        const auto found = operands.find(b);
        const bool column = found != operands.end() && found->second.end == e && found->second.column;
        return Typed{b, e, typeBetween(b, e), column};
    }

    // Values that meet in one place (the operands of a comparison, between or
    // in, the results of a case or coalesce, a union's column) take the type
    // of the highest of them; each of a lower type is converted to it. A
    // quoted text compared with a date or number column is converted where it
    // stands (comparedLiterals). The type they meet in.
    SqlType unify(const std::vector<Typed> &values, bool comparison)
    {
        SqlType target = SqlType::Null;
        for (const Typed &v : values)
            target = precedence(target, v.type);
        if (!isKnown(target))
            return target;
        bool columnBeside = false;
        for (const Typed &v : values)
            columnBeside = columnBeside || (comparison && v.column && v.type != SqlType::Text);
        for (const Typed &v : values) {
            if (v.type == target || v.type == SqlType::Null)
                continue;
            if (columnBeside && v.end == v.begin + 1 && t[v.begin].kind == Tok::String)
                continue;
            convert(v.begin, v.end, v.type, target);
        }
        return target;
    }

    // The operand [b, e) of type from converted to type to as the server
    // converts it: a number to a date is that many days after 1900-01-01, a
    // text to a date or a number is read as one (or refused). Any other pair
    // SQLite already compares and computes as the server does.
    void convert(int b, int e, SqlType from, SqlType to)
    {
        using Wrap = ExpressionPlan::Wrap;
        Wrap wrap = Wrap::None;
        if (to == SqlType::Date && isNumber(from))
            wrap = Wrap::DaysAsDate;
        else if (to == SqlType::Date && from == SqlType::Text)
            wrap = Wrap::TextAsDate;
        else if (from == SqlType::Text && isNumber(to))
            wrap = to == SqlType::Int ? Wrap::TextAsInt : to == SqlType::Big ? Wrap::TextAsBigInt : Wrap::TextAsReal;
        if (wrap == Wrap::None)
            return;
        for (const ExpressionPlan::Checked &c : plan.checked)
            if (c.begin == b && c.end == e && c.wrap == wrap)
                return;
        plan.checked.push_back({b, e, false, -1, 0, wrap});
    }

    // The expressions of [b, e); the type of the range when it is one
    // expression, or a select whose first item is one.
    SqlType scan(int b, int e)
    {
        SqlType whole = SqlType::None;
        const int item = firstItem(b, e);
        int itemValue = item;
        if (item >= 0 && item + 2 < e && (isName(t, item, e) || t[item].kind == Tok::String) && t[item + 1].op("="))
            itemValue = item + 2;
        // The operands a comparison compares: its left one, then where its
        // right one must start; "between" takes two right operands.
        std::vector<Typed> compared;
        int rightAt = -1;
        int rights = 0;
        std::optional<Typed> inSubject; // "x [not] in": the list that follows is compared with x
        std::optional<Typed> assigned;  // "set column =": the value that follows is written to it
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
            if (!compared.empty() && k == rightAt) {
                compared.push_back(typed(k, o.end));
                if (--rights > 0 && o.end < e && t[o.end].is("and")) {
                    rightAt = o.end + 1;
                } else {
                    unify(compared, true);
                    compared.clear();
                }
            } else if (!compared.empty()) {
                unify(compared, true);
                compared.clear();
            }
            if (inSubject && t[k].op("(")) {
                std::vector<Typed> list{*inSubject};
                if (!(k + 1 < e && t[k + 1].is("select")))
                    for (const auto &[ab, ae] : arguments(k + 1, o.end - 1))
                        list.push_back(typed(ab, ae));
                if (list.size() > 1)
                    unify(list, true);
            }
            inSubject.reset();
            if (assigned && k == assigned->end + 1) {
                // A number written to a date column is that many days after 1900-01-01.
                const SqlType value = typeOf(o);
                if (typeOf(operands[assigned->begin]) == SqlType::Date && isNumber(value))
                    convert(k, o.end, value, SqlType::Date);
            }
            assigned.reset();
            // "name = value" naming a select item or assigning a column is no comparison.
            const bool assignment = o.end == k + 1 && o.end < e && t[o.end].op("=") && startsSelectItem(k)
                                    && (isName(t, k, e) || t[k].kind == Tok::String);
            if (assignment && inSetClause(k))
                assigned = Typed{k, o.end, SqlType::None, true};
            if (compared.empty() && o.end < e && !assignment) {
                int op = o.end;
                if (t[op].is("not") && op + 1 < e && (t[op + 1].is("between") || t[op + 1].is("in")))
                    ++op;
                if (isComparisonOp(t[op]) || t[op].is("between")) {
                    compared.push_back(typed(k, o.end));
                    rightAt = op + 1;
                    rights = t[op].is("between") ? 2 : 1;
                } else if (t[op].is("in") && op + 1 < e && t[op + 1].op("(")) {
                    inSubject = typed(k, o.end);
                }
            }
            k = std::max(o.end, k + 1);
        }
        if (!compared.empty())
            unify(compared, true);
        return whole;
    }

    // Whether the item at k is an assignment of an update's set clause.
    bool inSetClause(int k) const
    {
        static const char *const clauses[] = {"select", "set", "from", "where", "values", "on", "by", "having"};
        int depth = 0;
        for (int m = k - 1; m >= first; --m) {
            if (t[m].op(")"))
                ++depth;
            else if (t[m].op("(") && --depth < 0)
                return false;
            else if (depth == 0 && t[m].isOneOf(clauses))
                return t[m].is("set");
        }
        return false;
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

    // The end of the select at k: the ")" that closes the brackets it stands in, or the statement's end.
    int selectEnd(int k) const
    {
        int depth = 0;
        for (int m = k; m < last; ++m) {
            if (t[m].op("("))
                ++depth;
            else if (t[m].op(")") && --depth < 0)
                return m;
        }
        return last;
    }

    // The selects of the compound whose first select is at k ("select ...
    // union [all] select ..."), each as its select list's token and end.
    std::vector<int> branches(int k, int e) const
    {
        std::vector<int> selects{k};
        int depth = 0;
        for (int m = k + 1; m < e; ++m) {
            if (t[m].op("("))
                ++depth;
            else if (t[m].op(")"))
                --depth;
            else if (depth == 0 && (t[m].is("union") || t[m].is("except") || t[m].is("intersect"))) {
                int next = m + 1;
                if (next < e && t[next].is("all"))
                    ++next;
                if (next < e && t[next].is("select"))
                    selects.push_back(next);
            }
        }
        return selects;
    }

    // A compound's columns are typed over all its selects, as the server
    // types them: each column takes the highest type of its items, and the
    // items of lower types are converted to it. The type of each column.
    std::vector<SqlType> compoundColumns(int k, int e)
    {
        std::vector<SqlType> types;
        const std::vector<int> selects = branches(k, e);
        std::vector<std::vector<std::pair<int, int>>> items;
        for (const int s : selects) {
            items.push_back({});
            for (const auto &[b, ie] : selectItems(s, e)) {
                const ItemName name = itemName(b, ie);
                items.back().emplace_back(name.begin, name.end);
            }
        }
        for (size_t column = 0; column < items.front().size(); ++column) {
            std::vector<Typed> values;
            for (const auto &branch : items)
                if (column < branch.size())
                    values.push_back(typed(branch[column].first, branch[column].second));
            types.push_back(selects.size() > 1 ? unify(values, false) : values.front().type);
        }
        return types;
    }

    // Every compound of the statement.
    void compounds()
    {
        for (int k = first; k < last; ++k) {
            if (!t[k].is("select"))
                continue;
            if (k > first && (t[k - 1].is("union") || t[k - 1].is("all") || t[k - 1].is("except")
                              || t[k - 1].is("intersect")))
                continue;
            const int e = selectEnd(k);
            if (branches(k, e).size() > 1)
                compoundColumns(k, e);
        }
    }

    // "insert into t (columns) values (...), ..." and "insert into t (columns)
    // select ...": a number written to a date column is that many days after
    // 1900-01-01, as in a set clause.
    void insertedValues()
    {
        for (int k = first; k + 3 < last; ++k) {
            if (!t[k].is("insert"))
                continue;
            int m = k + 1;
            if (m < last && t[m].is("into"))
                ++m;
            std::vector<QString> parts;
            while (m < last && (isName(t, m, last) || t[m].op(".")))
                if (isName(t, m, last))
                    parts.push_back(t[m++].text);
                else
                    ++m;
            if (parts.empty() || m >= last || !t[m].op("("))
                continue;
            const int close = matchingClose(t, m, last);
            std::vector<SqlType> columns;
            for (const auto &[b, ce] : arguments(m + 1, close))
                columns.push_back(ce == b + 1 && isName(t, b, ce)
                                      ? typeOfKind(kindOf(ColumnName{parts.back(), t[b].text}))
                                      : SqlType::None);
            auto write = [&](const std::vector<std::pair<int, int>> &values) {
                for (size_t c = 0; c < values.size() && c < columns.size(); ++c) {
                    const SqlType value = typeBetween(values[c].first, values[c].second);
                    if (columns[c] == SqlType::Date && isNumber(value))
                        convert(values[c].first, values[c].second, value, SqlType::Date);
                }
            };
            m = close + 1;
            if (m < last && t[m].is("values")) {
                for (++m; m < last && t[m].op("(");) {
                    const int row = matchingClose(t, m, last);
                    write(arguments(m + 1, row));
                    m = row + 1;
                    if (m < last && t[m].op(","))
                        ++m;
                }
            } else if (m < last && t[m].is("select")) {
                const int e = selectEnd(m);
                for (const int s : branches(m, e)) {
                    std::vector<std::pair<int, int>> values;
                    for (const auto &[b, ie] : selectItems(s, e)) {
                        const ItemName name = itemName(b, ie);
                        values.emplace_back(name.begin, name.end);
                    }
                    write(values);
                }
            }
        }
    }

    void check(int b, int e, SqlType type)
    {
        if (isInteger(type))
            plan.checked.push_back(ExpressionPlan::Checked{b, e, type == SqlType::Big});
    }

    // What the server refuses of two operands of an arithmetic operator that
    // no conversion serves: two texts (402). The texts of "+" are joined.
    void texts(int op, SqlType a, SqlType b)
    {
        if (a == SqlType::Text && b == SqlType::Text && !plan.refusal)
            plan.refusal = makeDiag(402, QStringLiteral("Типы данных varchar и varchar несовместимы в операторе %1.")
                                             .arg(operatorName(t[op])));
    }

    static QLatin1StringView operatorName(const Token &op)
    {
        return op.op("+")   ? "add"_L1
               : op.op("-") ? "subtract"_L1
               : op.op("*") ? "multiply"_L1
               : op.op("/") ? "divide"_L1
                            : "modulo"_L1;
    }

    // The two operands [k, mid) and [mid + 1, end) of an arithmetic operator
    // at mid, of types a and b: a text beside a number is converted to it.
    SqlType numeric(int k, int mid, int end, SqlType a, SqlType b)
    {
        const SqlType type = precedence(a, b);
        if (isNumber(type)) {
            if (a == SqlType::Text)
                convert(k, mid, a, type);
            if (b == SqlType::Text)
                convert(mid + 1, end, b, type);
        }
        return type;
    }

    Operand additive(int k, int e)
    {
        Operand left = multiplicative(k, e);
        while (left.end < e && (t[left.end].op("+") || t[left.end].op("-"))) {
            const int op = left.end;
            Operand right = multiplicative(op + 1, e);
            operands[op + 1] = right;
            const SqlType a = typeOf(left);
            const SqlType b = typeOf(right);
            // SQLite would take the stored text of a date for a number
            // ("2026-..." + 1 is 2027): the server counts days.
            if (a == SqlType::Date || b == SqlType::Date) {
                ExpressionPlan::Checked date{k, right.end, false};
                date.op = op;
                date.dates = (a == SqlType::Date ? 1 : 0) | (b == SqlType::Date ? 2 : 0);
                plan.checked.push_back(date);
                left = Operand{right.end, SqlType::Date};
                continue;
            }
            // Texts are joined by "+" (SQLite would add them as numbers).
            if (t[op].op("+") && precedence(a, b) == SqlType::Text) {
                plan.joins.push_back(op);
                left = Operand{right.end, SqlType::Text};
                continue;
            }
            texts(op, a, b);
            const SqlType type = numeric(k, op, right.end, a, b);
            if (isKnown(type) && t[op].op("+"))
                plan.typedPluses.push_back(op);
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
            const SqlType a = typeOf(left);
            const SqlType b = typeOf(right);
            if ((a == SqlType::Date || b == SqlType::Date) && !plan.refusal)
                plan.refusal = dateOperand(operatorName(t[op]));
            texts(op, a, b);
            const SqlType type = numeric(k, op, right.end, a, b);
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
            left = Operand{unary(left.end + 1, e).end, SqlType::Text};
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
    // follows each of its own "then" and its "else", typed as one. A simple
    // case ("case x when v then ...") compares x with each v.
    SqlType caseType(int b, int e)
    {
        std::vector<int> own; // its own when, then, else and end
        for (int m = b + 1, depth = 0, nested = 0; m < e; ++m) {
            if (t[m].op("("))
                ++depth;
            else if (t[m].op(")"))
                --depth;
            else if (t[m].is("case"))
                ++nested;
            else if (t[m].is("end") && nested > 0)
                --nested;
            else if (depth == 0 && nested == 0
                     && (t[m].is("when") || t[m].is("then") || t[m].is("else") || t[m].is("end")))
                own.push_back(m);
        }
        std::vector<Typed> results;
        std::vector<Typed> compared;
        if (!own.empty() && own.front() > b + 1)
            compared.push_back(typed(b + 1, own.front()));
        for (size_t i = 0; i + 1 < own.size(); ++i) {
            const Typed segment = typed(own[i] + 1, own[i + 1]);
            if (t[own[i]].is("then") || t[own[i]].is("else"))
                results.push_back(segment);
            else if (!compared.empty())
                compared.push_back(segment);
        }
        if (compared.size() > 1)
            unify(compared, true);
        return unify(results, false);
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
        } else if (x.is("null")) {
            o.type = SqlType::Null;
        } else if (x.kind == Tok::Word || x.kind == Tok::QuotedName) {
            int q = p;
            while (q + 2 < o.end && t[q + 1].op(".") && isName(t, q + 2, o.end))
                q += 2;
            if (q + 1 < o.end && t[q + 1].op("(")) {
                const int close = o.end - 1;
                const int argsEnd = close > q + 1 && t[close].op(")") ? close : o.end;
                const SqlType argument = scan(q + 2, argsEnd);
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
            o.type = ok && v <= 2147483647LL ? SqlType::Int : SqlType::Real;
        } else if (x.kind == Tok::String) {
            o.type = SqlType::Text;
        } else if (x.kind == Tok::Param && paramKindOf) {
            o.type = typeOfKind(paramKindOf(x.text));
        }
        // -(-2147483648) is no int; a date has no sign.
        bool negated = false;
        bool inverted = false;
        for (int m = k; m < p; ++m) {
            negated = negated || t[m].op("-");
            inverted = inverted || t[m].op("~");
        }
        if (negated && isInteger(typeOf(o)))
            check(k, o.end, o.type);
        if (negated && typeOf(o) == SqlType::Date && !plan.refusal)
            plan.refusal = dateOperand("minus"_L1);
        if (inverted && typeOf(o) == SqlType::Date && !plan.refusal)
            plan.refusal = dateOperand("~"_L1);
        return o;
    }

    // The type of a call's result; a date converted to a number is counted in days.
    SqlType call(const Token &name, int b, int e)
    {
        for (const char *f : {"count", "len", "year", "month", "day", "datediff"})
            if (name.is(f))
                return SqlType::Int;
        if (name.is("getdate") || name.is("dateadd"))
            return SqlType::Date;
        for (const char *f : {"upper", "lower", "left", "right", "substring", "ltrim", "rtrim", "suser_sname"})
            if (name.is(f))
                return SqlType::Text;
        const auto args = arguments(b, e);
        if (args.empty())
            return SqlType::None;
        if (name.is("min") || name.is("max"))
            return typeBetween(args[0].first, args[0].second);
        // The server sums and averages numbers only, and takes abs of a number.
        if (name.is("sum") || name.is("avg") || name.is("abs")) {
            const SqlType argument = typeBetween(args[0].first, args[0].second);
            if (argument == SqlType::Date && !plan.refusal)
                plan.refusal = name.is("abs")
                                   ? makeDiag(8116, QStringLiteral("Недопустимый тип данных аргумента datetime для "
                                                                   "аргумента 1 функции abs."))
                                   : dateOperand(name.is("sum") ? "sum"_L1 : "avg"_L1);
            return isNumber(argument) ? argument : SqlType::None;
        }
        // isnull and nullif are of their first argument's type, the second
        // converted to it: isnull(d, '') is 1900-01-01 for a null d.
        if (name.is("isnull") || name.is("nullif")) {
            const Typed a = typed(args[0].first, args[0].second);
            if (args.size() < 2)
                return a.type;
            const Typed other = typed(args[1].first, args[1].second);
            if (a.type == SqlType::Null)
                return other.type;
            if (isKnown(a.type) && isKnown(other.type) && precedence(a.type, other.type) == a.type)
                convert(other.begin, other.end, other.type, a.type);
            return a.type;
        }
        if (name.is("coalesce")) {
            std::vector<Typed> values;
            for (const auto &[ab, ae] : args)
                values.push_back(typed(ab, ae));
            return unify(values, false);
        }
        const bool cast = name.is("cast");
        if (!cast && !name.is("convert"))
            return SqlType::None;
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
            return SqlType::None;
        const int typeBegin = cast ? as + 1 : args[0].first;
        const int typeEnd = cast ? e : args[0].second;
        const int valueBegin = cast ? b : args[1].first;
        const int valueEnd = cast ? as : args[1].second;
        QString type;
        for (int m = typeBegin; m < typeEnd; ++m)
            type += t[m].text;
        const auto declared = parseTypeSpec(type);
        if (!declared)
            return SqlType::None;
        const ValueKind kind = sql::kindOf(declared->name);
        if (kind == ValueKind::DateTime)
            return SqlType::Date;
        if (kind == ValueKind::Text)
            return SqlType::Text;
        if ((isInteger(integerTypeOf(*declared)) || kind == ValueKind::Double)
            && typeBetween(valueBegin, valueEnd) == SqlType::Date)
            plan.checked.push_back({valueBegin, valueEnd, false, -1, 0,
                                    kind == ValueKind::Double ? ExpressionPlan::Wrap::DateAsDays
                                                              : ExpressionPlan::Wrap::DateAsWholeDays});
        return kind == ValueKind::Double ? SqlType::Real : integerTypeOf(*declared);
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

namespace {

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
    // Typing runs over every statement, whatever it holds: a value is
    // converted where it meets another (a function's arguments, a case's
    // results) as much as beside an operator.
    bool strings = false;
    bool derived = false;
    for (int k = begin; k < end && !(strings && derived); ++k) {
        const Token &x = toks[k];
        strings = strings || x.kind == Tok::String;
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
    if (derived) {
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
    planner.types();
    return plan;
}

} // namespace qv::sql
