// Statement translation: a select, insert, update or delete in T-SQL made
// SQLite's (names qualified, literals bound and converted, the server's
// functions and checks put in), then run with the rights of the log-in.

#include "session_p.h"

#include <cmath>
#include <map>
#include <set>

namespace qv::sql {

namespace {

// Words that end no operand, so are no alias after an expression.
bool operatorWord(const Token &t)
{
    static const char *const words[] = {"end",  "null", "and",  "or",   "not",  "is",     "like",     "in",
                                        "as",   "case", "when", "then", "else", "exists", "collate",  "between",
                                        "all",  "some", "any",  "distinct", "escape"};
    return t.isOneOf(words);
}

// Whether the server names the column of a select item [b, e): an alias
// ("expression as name", "expression name"), a column ("name", "t.name") or
// a "*". An expression or a value alone gives a column of no name.
bool namesItsColumn(const std::vector<Token> &toks, int b, int e)
{
    if (e <= b)
        return true;
    auto isName = [&](int k) {
        return (toks[k].kind == Tok::Word && !operatorWord(toks[k])) || toks[k].kind == Tok::QuotedName;
    };
    const Token &last = toks[e - 1];
    if (last.op("*") && (e - b == 1 || toks[e - 2].op(".")))
        return true;
    bool column = (e - b) % 2 == 1;
    for (int k = b; k < e && column; ++k)
        column = (k - b) % 2 == 0 ? isName(k) : toks[k].op(".");
    if (column)
        return true;
    if (e - b < 2 || !(isName(e - 1) || (last.kind == Tok::String && toks[e - 2].is("as"))))
        return false;
    const Token &before = toks[e - 2];
    if (before.is("as"))
        return true;
    switch (before.kind) {
    case Tok::Op: return before.op(")");
    case Tok::Word: return !operatorWord(before) || before.is("end");
    case Tok::End: return false;
    default: return true; // a name, number, text, system variable or parameter ends the expression
    }
}

} // namespace

std::optional<Diag> Session::Private::qualifyTable(const std::vector<QString> &parts, QString *sql) const
{
    QString catalog = current;
    if (parts.size() == 3)
        catalog = parts[0];
    // The password hashes are read by the log-in and by procedures only.
    if (equalNoCase(parts.back(), QLatin1String("qvLogins")) || isSqliteOwnTable(parts.back()))
        return makeDiag(229, QStringLiteral("Отказано в разрешении на объект \"%1\".").arg(parts.back()));
    if (parts.size() > 3 || parts.back().isEmpty())
        return makeDiag(err::invalidObject, QStringLiteral("Недопустимое имя объекта \"%1\".").arg(parts.back()),
                        QStringLiteral("42S02"));
    for (const QString &c : server.catalogs())
        if (equalNoCase(c, catalog)) {
            *sql += quoteName(c) + u'.' + quoteName(parts.back());
            return std::nullopt;
        }
    return makeDiag(err::noDatabase,
                    QStringLiteral("База данных \"%1\" не существует. Проверьте правильность имени.").arg(catalog));
}

// The columns of a table or view as it declares them, read once a session.
const std::vector<Session::Private::RelationColumn> &Session::Private::relationColumns(const NamedRelation &rel)
{
    static const std::vector<RelationColumn> none;
    QString catalog;
    for (const QString &c : server.catalogs())
        if (equalNoCase(c, rel.catalog.isEmpty() ? current : rel.catalog))
            catalog = c;
    if (catalog.isEmpty() || rel.table.isEmpty())
        return none;
    const QString key = catalog.toLower() + u'.' + rel.table.toLower();
    auto it = relations.find(key);
    if (it != relations.end())
        return it->second;
    std::vector<RelationColumn> columns;
    Stmt info;
    const QByteArray pragma =
        QStringLiteral("pragma %1.table_xinfo(%2)").arg(quoteName(catalog), quoteName(rel.table)).toUtf8();
    recordWrites = false;
    if (sqlite3_prepare_v2(db, pragma.constData(), -1, &info.st, nullptr) == SQLITE_OK)
        while (sqlite3_step(info.st) == SQLITE_ROW) {
            const auto type = parseTypeSpec(rawValue(info.st, 2).toString());
            columns.push_back(RelationColumn{rawValue(info.st, 1).toString(),
                                             type ? std::optional<ValueKind>(kindOf(type->name)) : std::nullopt});
        }
    recordWrites = true;
    return relations.emplace(key, std::move(columns)).first->second;
}

// The kind of a column of the statement's tables: of the table or view its
// qualifier names, or of every one that has a column of that name when they agree.
std::optional<ValueKind> Session::Private::columnKind(const std::vector<NamedRelation> &named, const ColumnName &column)
{
    std::optional<ValueKind> found;
    bool seen = false;
    for (const NamedRelation &rel : named) {
        if (!column.qualifier.isEmpty()
            && !equalNoCase(rel.alias.isEmpty() ? rel.table : rel.alias, column.qualifier))
            continue;
        for (const RelationColumn &c : relationColumns(rel)) {
            if (!equalNoCase(c.name, column.name))
                continue;
            if (seen && found != c.kind)
                return std::nullopt;
            found = c.kind;
            seen = true;
        }
    }
    return found;
}

bool Session::Private::runPlain(const Tokens &toks, Range r, bool allowParams, const QStringList &names,
                                const QVariantList &values, Outcome &out)
{
    QString sql;
    std::vector<QVariant> binds;
    auto fail = [&](const Diag &diag) {
        out.errors.push_back(diag);
        return false;
    };
    // The server's names are at most 128 characters long: a longer one is
    // refused wherever it stands, so that no answer carries one.
    auto longName = [](const QString &name) -> std::optional<Diag> {
        if (name.size() <= 128)
            return std::nullopt;
        return makeDiag(103, QStringLiteral("Идентификатор, который начинается с \"%1\", слишком длинный. "
                                            "Максимальная длина — 128.")
                                 .arg(name.left(128)));
    };
    for (int k = r.begin; k < r.end; ++k)
        if (toks[k].kind == Tok::Word || toks[k].kind == Tok::QuotedName || toks[k].kind == Tok::Param)
            if (auto diag = longName(toks[k].text))
                return fail(*diag);
    auto bind = [&](const QVariant &v) {
        binds.push_back(v);
        // Named so that they never meet the caller's ":name" markers.
        return QStringLiteral("@qv_lit_") + QString::number(binds.size());
    };
    // "select name = expression" is the server's way to name a column.
    struct SelectList
    {
        int depth;
        QString alias;
        bool atItemStart;
        int itemStart = -1; // the current item's first token
        std::optional<QString> derived; // the list names a derived table's columns: its alias
        int items = 0;
    };
    std::map<int, QString> derivedAt; // the depth of a derived table's select, and its alias
    std::vector<SelectList> lists;
    static const char *const listEnds[] = {"from", "where", "into", "union", "order", "group", "having",
                                           "except", "intersect"};
    // A join's "on" condition does not end the list: a comma after it names
    // one more table.
    static const char *const fromEnds[] = {"where", "group", "order", "having", "union", "set",
                                           "values", "select", "except", "intersect", "limit"};
    // An item of the statement's own select list that the server gives no
    // name (an expression, a value) is named "" here, as the server answers:
    // SQLite would name it after the translated text ("count ( * )").
    // A derived table's column of no name is refused, as the server refuses it.
    auto closeItem = [&](SelectList &list, int end) -> std::optional<Diag> {
        ++list.items;
        if (!list.alias.isEmpty())
            sql += QStringLiteral(" as ") + list.alias;
        else if (list.itemStart >= 0 && !namesItsColumn(toks, list.itemStart, end)) {
            if (list.derived)
                return makeDiag(8155, QStringLiteral("Не указано имя столбца %1 производной таблицы \"%2\".")
                                          .arg(list.items)
                                          .arg(*list.derived));
            if (list.depth == 0)
                sql += QStringLiteral(" as \"\"");
        }
        return std::nullopt;
    };
    int depth = 0;
    bool expectTable = false;
    int fromDepth = -1;
    std::set<QString> usedParams;
    std::optional<Diag> deferred;     // a quoted value that does not convert
    std::multiset<int> closeBefore;   // a ")" of our own goes before the token at each of these
    std::map<int, int> skipTo;        // "as type" of a cast: from its "as" to the cast's ")"
    // The columns quoted values are compared with, and the integer arithmetic
    // that overflows as the server's int or bigint does: read from the tables
    // the statement names, where it names them.
    std::optional<std::vector<NamedRelation>> named;
    // A parameter's value is of its own type: a date parameter is a date.
    auto paramKind = [&](const QString &name) -> std::optional<ValueKind> {
        for (qsizetype k = 0; k < names.size() && k < values.size(); ++k)
            if (equalNoCase(names[k], name))
                return valueKindOf(values[k]);
        return std::nullopt;
    };
    const ExpressionPlan plan = planExpressions(
        toks, r.begin, r.end,
        [&](const ColumnName &column) {
            if (!named)
                named = statementRelations(toks, r.begin, r.end);
            return columnKind(*named, column);
        },
        paramKind);
    if (plan.refusal)
        return fail(*plan.refusal);
    std::set<int> dateOperators; // written as the "," between the two operands
    for (const ExpressionPlan::Checked &c : plan.checked) {
        closeBefore.insert(c.end);
        if (c.op >= 0 || c.wrap != ExpressionPlan::Wrap::None)
            closeBefore.insert(c.end); // the operand's bracket, then the call's
        if (c.op >= 0)
            dateOperators.insert(c.op);
    }
    auto check = plan.checked.begin(); // in the order they open
    auto literal = plan.comparedLiterals.begin();
    for (int i = r.begin; i < r.end; ++i) {
        while (!closeBefore.empty() && *closeBefore.begin() <= i) {
            sql += QStringLiteral(" )");
            closeBefore.erase(closeBefore.begin());
        }
        for (; check != plan.checked.end() && check->begin <= i; ++check) {
            if (check->wrap == ExpressionPlan::Wrap::DaysAsDate)
                sql += QStringLiteral(" qv_datearith ( 1 , 0 , 0 , (");
            else if (check->wrap == ExpressionPlan::Wrap::TextAsDate)
                sql += QStringLiteral(" qv_convert ( 'datetime' , (");
            else if (check->wrap == ExpressionPlan::Wrap::TextAsInt)
                sql += QStringLiteral(" qv_convert ( 'int' , (");
            else if (check->wrap == ExpressionPlan::Wrap::TextAsBigInt)
                sql += QStringLiteral(" qv_convert ( 'bigint' , (");
            else if (check->wrap == ExpressionPlan::Wrap::TextAsReal)
                sql += QStringLiteral(" qv_convert ( 'float' , (");
            else if (check->wrap == ExpressionPlan::Wrap::DateAsDays)
                sql += QStringLiteral(" qv_datedays ( 0 , (");
            else if (check->wrap == ExpressionPlan::Wrap::DateAsWholeDays)
                sql += QStringLiteral(" qv_datedays ( 1 , (");
            else if (check->op >= 0)
                sql += QStringLiteral(" qv_datearith ( %1 , %2 , (")
                           .arg(toks[check->op].op("-") ? -1 : 1)
                           .arg(check->dates);
            else
                sql += check->big ? QStringLiteral(" qv_bigint (") : QStringLiteral(" qv_int (");
        }
        if (const auto skip = skipTo.find(i); skip != skipTo.end()) {
            i = skip->second - 1;
            continue;
        }
        if (dateOperators.count(i)) {
            sql += QStringLiteral(" ) , (");
            continue;
        }
        const Token &t = toks[i];
        // Close a select item that ends here.
        if (!lists.empty() && lists.back().depth == depth) {
            bool ends = t.op(",") || t.op(")");
            for (const char *w : listEnds)
                ends = ends || t.is(w);
            if (ends) {
                if (auto diag = closeItem(lists.back(), i))
                    return fail(*diag);
                lists.back().alias.clear();
                if (t.op(","))
                    lists.back().atItemStart = true;
                else
                    lists.pop_back();
            }
        }
        if (!lists.empty() && lists.back().depth == depth && lists.back().atItemStart && !t.op(",")) {
            lists.back().atItemStart = false;
            lists.back().itemStart = i;
            // "name = value" and "'name' = value" both name the column.
            if ((t.kind == Tok::Word || t.kind == Tok::QuotedName || t.kind == Tok::String) && i + 1 < r.end
                && toks[i + 1].op("=") && !t.is("distinct")) {
                if (auto diag = longName(t.text))
                    return fail(*diag);
                lists.back().alias = quoteName(t.text);
                ++i; // skip the name and "="
                continue;
            }
        }
        if (t.op("(")) {
            // After "from" or a comma of its list: a derived table, no name.
            if (expectTable && i + 1 < r.end && toks[i + 1].is("select")) {
                int at = matchingClose(toks, i, r.end) + 1;
                if (at < r.end && toks[at].is("as"))
                    ++at;
                derivedAt[depth + 1] = at < r.end && (toks[at].kind == Tok::Word || toks[at].kind == Tok::QuotedName)
                                           ? toks[at].text
                                           : QString();
            }
            expectTable = false;
            ++depth;
            sql += QStringLiteral(" (");
            continue;
        }
        if (t.op(")")) {
            derivedAt.erase(depth);
            --depth;
            if (depth < fromDepth)
                fromDepth = -1;
            sql += QStringLiteral(" )");
            continue;
        }
        if (expectTable && (t.kind == Tok::Word || t.kind == Tok::QuotedName)) {
            std::vector<QString> parts;
            const int next = parseDotted(toks, i, r.end, &parts);
            if (next < 0)
                return fail(syntaxNear(tokenText(t)));
            sql += u' ';
            if (auto diag = qualifyTable(parts, &sql))
                return fail(*diag);
            expectTable = false;
            i = next - 1;
            continue;
        }
        expectTable = false;
        // The translator's own helpers are written in by it alone.
        if ((t.kind == Tok::Word || t.kind == Tok::QuotedName) && i + 1 < r.end && toks[i + 1].op("(")
            && !clientMayCall(t.text.toUtf8().constData()) && isTranslatorHelper(t.text.toUtf8().constData()))
            return fail(makeDiag(err::permission, QStringLiteral("Отказано в разрешении на объект \"%1\".").arg(t.text)));
        switch (t.kind) {
        case Tok::Word: {
            if (t.is("select")) {
                lists.push_back(SelectList{depth, QString(), true, -1, std::nullopt, 0});
                // The first select of a derived table names its columns; one after "union" does not.
                if (const auto d = derivedAt.find(depth); d != derivedAt.end()) {
                    lists.back().derived = d->second;
                    derivedAt.erase(d);
                }
                fromDepth = fromDepth == depth ? -1 : fromDepth;
                sql += QStringLiteral(" select");
                if (i + 1 < r.end && (toks[i + 1].is("distinct") || toks[i + 1].is("all"))) {
                    sql += u' ' + toks[++i].text;
                }
                continue;
            }
            // cast(value as type) is convert(type, value).
            if (t.is("cast") && i + 1 < r.end && toks[i + 1].op("(")) {
                const int close = matchingClose(toks, i + 1, r.end);
                int as = -1;
                int inner = 0;
                for (int k = i + 2; k < close; ++k) {
                    if (toks[k].op("("))
                        ++inner;
                    else if (toks[k].op(")"))
                        --inner;
                    else if (inner == 0 && toks[k].is("as"))
                        as = k;
                }
                QString type;
                for (int k = as + 1; as > 0 && k < close; ++k)
                    type += toks[k].text;
                const auto typeSpec = as > 0 ? parseTypeSpec(type) : std::nullopt;
                if (close >= r.end || !typeSpec)
                    return fail(syntaxNear(QStringLiteral("cast")));
                if (!type.contains(u'(')
                    && (typeSpec->name == QLatin1String("char") || typeSpec->name == QLatin1String("varchar")
                        || typeSpec->name == QLatin1String("nchar") || typeSpec->name == QLatin1String("nvarchar")
                        || typeSpec->name == QLatin1String("binary") || typeSpec->name == QLatin1String("varbinary")))
                    type += QStringLiteral("(30)");
                sql += QStringLiteral(" qv_convert ( ") + bind(type) + QStringLiteral(" , (");
                closeBefore.insert(as);
                skipTo[as] = close;
                ++depth;
                ++i; // the "(" is written
                continue;
            }
            // datediff(part, a, b) and dateadd(part, n, d): the part becomes a text argument.
            if ((t.is("datediff") || t.is("dateadd")) && i + 3 < r.end && toks[i + 1].op("(")
                && (toks[i + 2].kind == Tok::Word || toks[i + 2].kind == Tok::String) && toks[i + 3].op(",")) {
                sql += (t.is("datediff") ? QStringLiteral(" qv_datediff ( ") : QStringLiteral(" qv_dateadd ( "))
                       + bind(toks[i + 2].text) + QStringLiteral(" ,");
                ++depth;
                i += 3;
                continue;
            }
            if (t.is("convert") && i + 1 < r.end && toks[i + 1].op("(")) {
                // convert(type, value[, style]): the type becomes a text argument.
                QString type;
                int k = i + 2;
                int inner = 0;
                for (; k < r.end; ++k) {
                    if (toks[k].op("("))
                        ++inner;
                    else if (toks[k].op(")"))
                        --inner;
                    if (inner < 0 || (inner == 0 && toks[k].op(",")))
                        break;
                    type += toks[k].text;
                }
                if (k >= r.end || !toks[k].op(",") || !parseTypeSpec(type))
                    return fail(syntaxNear(QStringLiteral("convert")));
                // A text or binary type without a length is 30 long in convert.
                if (const auto typeSpec = parseTypeSpec(type); !type.contains(u'(')
                    && (typeSpec->name == QLatin1String("char") || typeSpec->name == QLatin1String("varchar")
                        || typeSpec->name == QLatin1String("nchar") || typeSpec->name == QLatin1String("nvarchar")
                        || typeSpec->name == QLatin1String("binary") || typeSpec->name == QLatin1String("varbinary")))
                    type += QStringLiteral("(30)");
                sql += QStringLiteral(" qv_convert ( ") + bind(type) + QStringLiteral(" ,");
                ++depth;
                i = k;
                continue;
            }
            // isnull() is an operator word in SQLite: the call becomes ifnull().
            if (t.is("isnull") && i + 1 < r.end && toks[i + 1].op("(")) {
                sql += QStringLiteral(" ifnull");
                continue;
            }
            // left is a join's word to SQLite, and its substr counts otherwise.
            if ((t.is("left") || t.is("substring")) && i + 1 < r.end && toks[i + 1].op("(")) {
                sql += t.is("left") ? QStringLiteral(" qv_left") : QStringLiteral(" qv_substring");
                continue;
            }
            bool endsFrom = false;
            for (const char *w : fromEnds)
                endsFrom = endsFrom || t.is(w);
            if (endsFrom && fromDepth == depth)
                fromDepth = -1;
            // SQLite reads a leading "#" as a parameter marker: such a name stays a name.
            sql += u' ' + (t.text.startsWith(u'#') ? quoteName(t.text) : t.text);
            if (t.is("from") || t.is("join") || t.is("into") || t.is("update")) {
                expectTable = true;
                if (t.is("from") || t.is("join"))
                    fromDepth = depth;
            } else if (t.is("delete")) {
                if (!(i + 1 < r.end && toks[i + 1].is("from"))) {
                    sql += QStringLiteral(" from");
                    expectTable = true;
                }
            }
            break;
        }
        case Tok::QuotedName: sql += u' ' + quoteName(t.text); break;
        case Tok::String: {
            while (literal != plan.comparedLiterals.end() && literal->first < i)
                ++literal;
            const bool compared = literal != plan.comparedLiterals.end() && literal->first == i
                                  && literal->second != ValueKind::Text && literal->second != ValueKind::Binary
                                  && literal->second != ValueKind::Bool;
            // "as 'name'" names a column; anywhere else a string is a value.
            if (i > r.begin && toks[i - 1].is("as")) {
                if (auto diag = longName(t.text))
                    return fail(*diag);
                sql += u' ' + quoteName(t.text);
            } else if (compared) {
                // Compared with a date or number column, the text is converted
                // as the server converts it, or refused where it refuses.
                // Refused once the statement is known to be allowed at all: a
                // write the log-in may not make is refused for that first.
                QVariant value = t.text;
                if (auto diag = comparedValue(t.text, literal->second, &value); diag && !deferred)
                    deferred = diag;
                sql += u' ' + bind(value);
            } else {
                sql += u' ' + bind(clientDateAsStored(t.text)) + QStringLiteral(" collate RU_CI");
            }
            break;
        }
        case Tok::Number:
            // "1e999999" is no number the server keeps.
            if (const double v = t.text.toDouble(); std::isinf(v))
                return fail(makeDiag(err::overflow,
                                     QStringLiteral("Ошибка арифметического переполнения при преобразовании %1 в тип "
                                                    "данных float.")
                                         .arg(t.text.left(40)),
                                     QStringLiteral("22003")));
            sql += u' ' + t.text;
            break;
        case Tok::Hex: sql += u' ' + bind(t.bytes); break;
        case Tok::Variable:
            return fail(makeDiag(err::undeclaredVar,
                                 QStringLiteral("Необходимо объявить скалярную переменную \"@%1\".").arg(t.text)));
        case Tok::SysVariable:
            if (equalNoCase(t.text, QLatin1String("identity"))) {
                // Nothing inserted yet: NULL, as the server answers.
                sql += QStringLiteral(" nullif ( last_insert_rowid() , 0 )");
            }
            else if (equalNoCase(t.text, QLatin1String("trancount")))
                sql += u' ' + bind(trancount);
            else
                return fail(makeDiag(err::undeclaredVar,
                                     QStringLiteral("Системная переменная \"@@%1\" не поддерживается.").arg(t.text)));
            break;
        case Tok::Param:
            if (!allowParams || !isIdentifier(t.text))
                return fail(syntaxNear(u':' + t.text));
            usedParams.insert(t.text.toLower());
            sql += QStringLiteral(" :") + t.text;
            break;
        case Tok::Op:
            // Texts are joined: SQLite would add them as numbers ('a' + 'b' is 0).
            if (t.op("+") && std::binary_search(plan.joins.begin(), plan.joins.end(), i)) {
                sql += QStringLiteral(" ||");
                break;
            }
            // A text beside a "+" whose other operand is of no type known here
            // is refused rather than answered differently.
            if (t.op("+") && !std::binary_search(plan.typedPluses.begin(), plan.typedPluses.end(), i)
                && ((i > r.begin && toks[i - 1].kind == Tok::String)
                    || (i + 1 < r.end && toks[i + 1].kind == Tok::String)))
                return fail(makeDiag(err::keywordSyntax,
                                     QStringLiteral("Сцепление строк знаком \"+\" встроенный сервер не выполняет: %1")
                                         .arg(statementText(toks, r).left(200))));
            if (t.op(",") && fromDepth == depth)
                expectTable = true;
            // SQLite answers NULL for a division by zero; the server refuses it.
            if (t.op("/") || t.op("%")) {
                sql += u' ' + t.text + QStringLiteral(" qv_divisor (");
                closeBefore.insert(operandEnd(toks, i + 1, r.end));
                break;
            }
            if (t.op("!<"))
                sql += QStringLiteral(" >=");
            else if (t.op("!>"))
                sql += QStringLiteral(" <=");
            else if (t.op("."))
                sql += u'.';
            else
                sql += u' ' + t.text;
            break;
        case Tok::End: break;
        }
    }
    for (size_t k = closeBefore.size(); k > 0; --k)
        sql += QStringLiteral(" )");
    if (!lists.empty())
        if (auto diag = closeItem(lists.back(), r.end))
            return fail(*diag);

    for (const QString &n : names)
        if (!usedParams.count(n.toLower()))
            return fail(makeDiag(0, QStringLiteral("Параметр %1 не найден").arg(n), QStringLiteral("07009")));

    // Also while it steps: a statement SQLite prepares again is checked again.
    struct ClientScope
    {
        bool &flag;
        bool saved;
        ~ClientScope() { flag = saved; }
    } clientScope{clientStatement, clientStatement};
    clientStatement = true;
    Stmt st;
    const QByteArray utf8 = sql.toUtf8();
    const char *rest = nullptr;
    writes.clear();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st.st, &rest) != SQLITE_OK) {
        Diag diag = sqliteDiag(db, sqlite3_errcode(db));
        if (diag.nativeError == err::syntax || diag.nativeError == 0)
            diag.message = QStringLiteral("%1 Инструкция: %2").arg(diag.message, statementText(toks, r).left(200));
        return fail(diag);
    }
    if (!st.st || (rest && QByteArray(rest).trimmed().size()))
        return fail(syntaxNear(statementText(toks, r).left(200)));
    // Users hold only SELECT and EXECUTE: tables change through procedures,
    // except for the administrators.
    if (!writes.empty()) {
        const std::vector<WriteTarget> targets = writes;
        if (!isAdmin())
            return fail(makeDiag(err::permission,
                                 QStringLiteral("Отказано в разрешении %1 на объект \"%2\", база данных \"%3\", "
                                                "схема \"dbo\".")
                                     .arg(targets.front().verb, targets.front().table, targets.front().catalog)));
        writes = targets;
    }
    if (deferred)
        return fail(*deferred);
    for (size_t k = 0; k < binds.size(); ++k)
        bindValue(st.st, sqlite3_bind_parameter_index(st.st, QByteArray("@qv_lit_") + QByteArray::number(qulonglong(k + 1))),
                  binds[k]);
    for (int k = 0; k < names.size(); ++k) {
        const int index = sqlite3_bind_parameter_index(st.st, (u':' + names[k]).toUtf8().constData());
        if (index > 0)
            bindValue(st.st, index, values[k]);
    }
    Diag diag;
    bool own = false;
    if (!sqlite3_stmt_readonly(st.st) && !beginOwnWrite(&own, &diag))
        return fail(diag);
    bool ok = true;
    if (sqlite3_column_count(st.st) > 0) {
        ok = collect(st.st, nullptr, out, &diag);
    } else {
        const int rc = sqlite3_step(st.st);
        if (rc != SQLITE_DONE) {
            diag = sqliteDiag(db, rc, target());
            ok = false;
        } else {
            out.rowsAffected += sqlite3_changes(db);
        }
    }
    sqlite3_reset(st.st);
    if (own && !endOwnWrite(ok, ok ? &diag : nullptr))
        ok = false;
    if (!ok)
        return fail(diag);
    return true;
}

} // namespace qv::sql
