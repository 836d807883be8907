// The shape of a statement as its tokens give it: the bracket that closes an
// opening one, where an operand ends, the tables a statement names and the
// derived tables of its from-lists. Both the expressions' planner and the
// translator read statements through these.

#include "sqlserver_p.h"

#include <algorithm>

namespace qv::sql {

// The bound is tested before the token is read, so k may be end here.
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
    // isOneOf matches only Word tokens, so a quoted name such as [where] never ends a table's name
    // and can still be taken as an alias.
    return t.isOneOf(words);
}

int matchingClose(const std::vector<Token> &toks, int open, int end)
{
    // The "(" at open itself raises inner to 1, so the first ")" that brings it back to 0 closes
    // it: in "f ( a ( b ) )" inner goes 1, 2, 1, 0 and the last ")" is answered.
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
    // Leading unary signs belong to the operand: "- - x" ends just after x.
    while (k < end && (toks[k].op("-") || toks[k].op("+") || toks[k].op("~")))
        ++k;
    if (k >= end)
        return end;
    if (toks[k].op("("))
        return std::min(matchingClose(toks, k, end) + 1, end);
    // Nested case and end pairs are counted, so "case when a then case b end end" ends after the
    // second end.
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
        // A dotted name is walked two tokens at a time; a "(" after its last part makes it a call,
        // so "dbo.f(x) / 2" ends after the ")".
        while (k + 2 < end && toks[k + 1].op(".")
               && (toks[k + 2].kind == Tok::Word || toks[k + 2].kind == Tok::QuotedName))
            k += 2;
        if (k + 1 < end && toks[k + 1].op("("))
            return std::min(matchingClose(toks, k + 1, end) + 1, end);
    }
    // A literal, variable, parameter or plain name is one token.
    return k + 1;
}

std::vector<NamedRelation> statementRelations(const std::vector<Token> &toks, int begin, int end)
{
    std::vector<NamedRelation> out;
    for (int k = begin; k < end; ++k) {
        const Token &w = toks[k];
        const bool from = w.is("from");
        // "delete t" names t directly; in "delete from t" the delete is skipped and the from names
        // t on the next token.
        if (!(from || w.is("join") || w.is("update") || w.is("into")
              || (w.is("delete") && !(k + 1 < end && toks[k + 1].is("from")))))
            continue;
        // Only after from does a comma lead to another table; join, into, update and delete take
        // one name.
        for (int j = k + 1;;) {
            // name ("." name?)*: "a..b" has an empty middle part
            std::vector<QString> parts;
            if (!isName(toks, j, end))
                break;
            parts.push_back(toks[j++].text);
            // "a..b" gives the parts a, an empty text and b.
            while (j < end && toks[j].op(".")) {
                ++j;
                if (isName(toks, j, end))
                    parts.push_back(toks[j++].text);
                else if (j < end && toks[j].op("."))
                    parts.push_back(QString());
                else
                    break;
            }
            // Only a three-part name sets the catalog, from its first part; any other count leaves
            // it empty, the current catalog.
            NamedRelation rel{parts.size() == 3 ? parts[0] : QString(), parts.back(), QString()};
            // "as" followed by a name gives the alias; otherwise a bare name does, unless it is a
            // clause word that ends the table's name.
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

// The derived tables "(select ...) alias" after from, join or a comma of a
// from-list: the "(" of each, innermost first.
std::vector<int> derivedTables(const std::vector<Token> &toks, int begin, int end)
{
    static const char *const clauses[] = {"where", "group", "order", "having", "union",
                                          "select", "except", "intersect", "set", "values"};
    std::vector<int> opens;
    // Each "(" pushes a flag and each ")" pops one, never the outer level's, so an unmatched ")"
    // cannot empty the stack.
    std::vector<bool> inFrom{false}; // by depth
    for (int k = begin; k < end; ++k) {
        const Token &x = toks[k];
        if (x.op("(")) {
            // A comma counts only while the current depth is in a from-list, so "select a, (select
            // ...)" in a select list is not taken.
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
    // The "(" tokens were found in text order, outer before inner; reversed, the innermost come
    // first, and of two side by side the later one comes first.
    std::reverse(opens.begin(), opens.end());
    return opens;
}

} // namespace qv::sql
