// The catalog system procedures a client asks to browse a catalog's objects:
// sp_tables, sp_stored_procedures, sp_columns and sp_sproc_columns. They answer
// with the server's own result columns, over the current catalog's SQLite
// tables and views and the procedure declarations of that catalog. Every
// object belongs to "dbo"; names match with LIKE patterns, ignoring case.

#include "sqlserver_p.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace qv::sql {

namespace {

// Builds one declaration from a name and (parameter name, type text) pairs, keeping the pairs'
// order as the parameter order. Each type text is parsed and dereferenced without a check, so
// every text passed here must be one parseTypeSpec accepts. The parameter's kind comes from the
// parsed type's name through kindOf.
ProcedureInfo make(const char *name, std::initializer_list<std::pair<const char *, const char *>> params)
{
    ProcedureInfo p;
    p.name = QString::fromLatin1(name);
    for (const auto &[pname, type] : params)
    {
        const TypeSpec declared = *parseTypeSpec(QString::fromLatin1(type));
        p.params.push_back(ProcParam{QString::fromLatin1(pname), declared, kindOf(declared.name)});
    }
    return p;
}

// The list is a function-local static, built on the first call and kept for the life of the
// program, so the pointers systemProcedure hands out stay valid. The parameter order set here is
// the order in which the run functions index their arguments. For sp_tables, a[0] is table_name,
// a[1] table_owner, a[2] table_qualifier and a[3] table_type. The other three follow the same
// shape of name, owner, qualifier and a fourth filter.
const std::vector<ProcedureInfo> &systemProcedures()
{
    static const std::vector<ProcedureInfo> list = {
        make("sp_tables", {{"table_name", "nvarchar(384)"},
                           {"table_owner", "nvarchar(384)"},
                           {"table_qualifier", "nvarchar(128)"},
                           {"table_type", "varchar(100)"}}),
        make("sp_stored_procedures",
             {{"sp_name", "nvarchar(390)"}, {"sp_owner", "nvarchar(384)"}, {"sp_qualifier", "nvarchar(128)"}}),
        make("sp_columns", {{"table_name", "nvarchar(384)"},
                            {"table_owner", "nvarchar(384)"},
                            {"table_qualifier", "nvarchar(128)"},
                            {"column_name", "nvarchar(384)"}}),
        make("sp_sproc_columns", {{"procedure_name", "nvarchar(390)"},
                                  {"procedure_owner", "nvarchar(384)"},
                                  {"procedure_qualifier", "nvarchar(128)"},
                                  {"column_name", "nvarchar(384)"}}),
    };
    return list;
}

// The one owner every row reports. Owner patterns are matched against it, so a pattern such as
// "sys%" drops every object, while "DBO" or "%" keeps them all.
const QString kOwner = QStringLiteral("dbo");

// A LIKE pattern (%, _) as an anchored, case-insensitive expression; an absent
// pattern matches everything.
bool likeMatch(const QVariant &pattern, const QString &value)
{
    // A null or invalid argument means the caller gave no pattern, so the filter accepts every
    // value.
    if (pattern.isNull() || !pattern.isValid())
        return true;
    QString rx;
    // Each character is translated on its own: % becomes ".*", _ becomes ".", and every other
    // character is escaped so that regular-expression signs in a name stay literal. For example
    // "doc%" becomes "^doc.*$" and matches "docHead" and "DOCITEM", while "doc_" matches "docX"
    // but not "doc" or "docXY". Brackets get no LIKE meaning here: "[a]" matches only those three
    // characters.
    for (const QChar c : pattern.toString()) {
        if (c == QLatin1Char('%'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    // The anchors make the whole value match, not just a part of it. DotMatchesEverything lets %
    // span line breaks. The expression is compiled anew on every call.
    return QRegularExpression(QLatin1Char('^') + rx + QLatin1Char('$'),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption)
        .match(value)
        .hasMatch();
}

// A result column described by a type text. The text must parse, since the result is dereferenced.
// The nullable flag set here replaces whatever columnFor chose.
Column col(const char *name, const char *type, bool nullable = true)
{
    Column c = columnFor(QString::fromLatin1(name), *parseTypeSpec(QString::fromLatin1(type)));
    c.nullable = nullable;
    return c;
}

// Null values that still carry a type, Int or QString, so a null cell reports its column's type
// rather than being an untyped invalid variant.
QVariant nullInt() { return QVariant(QMetaType(QMetaType::Int)); }
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

// What the catalog's views report of a declared type.
struct TypeFacts
{
    QString name;
    // The type's code as the views report it in DATA_TYPE. It stays 0 for a name factsOf has no
    // branch for, and appendFacts treats 11 as the date code.
    int odbc = 0;
    // A null Int variant marks a fact that does not apply. A null radix is what appendFacts reads
    // as "not numeric": text, binary, image, uniqueidentifier and both date types set it so.
    QVariant precision, length, scale, radix;
    int ssType = 0;
};

// Maps a declared type to the facts the views report. "integer" is renamed "int" first, so
// SQLite's "integer primary key" reports as int and the chain below finds it. Each branch calls
// num or txt to fill every field at once, then patches what differs. A name with no branch keeps
// odbc 0 and invalid precision, length, scale and radix; the callers here pass only names
// isKnownType accepts.
TypeFacts factsOf(const TypeSpec &t, bool identity)
{
    TypeFacts f;
    f.name = t.name == QLatin1String("integer") ? QStringLiteral("int") : t.name;
    // Numeric shape: every fact is set, with radix 10.
    auto num = [&](int odbc, int prec, int len, int scale, int ss) {
        f.odbc = odbc;
        f.precision = prec;
        f.length = len;
        f.scale = scale;
        f.radix = 10;
        f.ssType = ss;
    };
    // Character shape: scale and radix become typed nulls.
    auto txt = [&](int odbc, int prec, int len, int ss) {
        f.odbc = odbc;
        f.precision = prec;
        f.length = len;
        f.scale = nullInt();
        f.radix = nullInt();
        f.ssType = ss;
    };
    const QString &n = f.name;
    // Examples traced through the chain. numeric(12,3) gives precision 12, length 14 (precision
    // plus 2) and scale 3. nvarchar(60) gives precision 60 and length 120, two bytes a character.
    // float and real keep radix 10, but their scale turns null. datetime and smalldatetime are
    // filled as numbers and then get a null radix, so they count as non-numeric later.
    if (n == QLatin1String("int"))
        num(4, 10, 4, 0, 56);
    else if (n == QLatin1String("smallint"))
        num(5, 5, 2, 0, 52);
    else if (n == QLatin1String("tinyint"))
        num(-6, 3, 1, 0, 48);
    else if (n == QLatin1String("bigint"))
        num(-5, 19, 8, 0, 63);
    else if (n == QLatin1String("bit"))
        num(-7, 1, 1, 0, 50);
    else if (n == QLatin1String("float"))
        num(6, 15, 8, 0, 62), f.scale = nullInt(), f.radix = 10;
    else if (n == QLatin1String("real"))
        num(7, 7, 4, 0, 59), f.scale = nullInt();
    else if (n == QLatin1String("money"))
        num(3, 19, 21, 4, 60);
    else if (n == QLatin1String("smallmoney"))
        num(3, 10, 12, 4, 122);
    else if (n == QLatin1String("numeric") || n == QLatin1String("decimal"))
        num(n == QLatin1String("numeric") ? 2 : 3, t.precision, t.precision + 2, t.scale, 55);
    else if (n == QLatin1String("datetime"))
        num(11, 23, 16, 3, 61), f.radix = nullInt();
    else if (n == QLatin1String("smalldatetime"))
        num(11, 16, 16, 0, 58), f.radix = nullInt();
    else if (n == QLatin1String("char"))
        txt(1, t.size, t.size, 47);
    else if (n == QLatin1String("varchar"))
        txt(12, t.size, t.size, 39);
    else if (n == QLatin1String("nchar"))
        txt(-8, t.size, t.size * 2, 39);
    else if (n == QLatin1String("nvarchar"))
        txt(-9, t.size, t.size * 2, 39);
    else if (n == QLatin1String("text"))
        txt(-1, 2147483647, 2147483647, 35);
    else if (n == QLatin1String("ntext"))
        txt(-10, 1073741823, 2147483646, 35);
    else if (n == QLatin1String("uniqueidentifier"))
        txt(-11, 36, 16, 39);
    else if (n == QLatin1String("image"))
        txt(-4, 2147483647, 2147483647, 34);
    else if (n == QLatin1String("varbinary"))
        txt(-3, t.size, t.size, 37);
    else if (n == QLatin1String("binary"))
        txt(-2, t.size, t.size, 45);
    // The suffix is added after the lookup, so the chain always sees the bare name; an identity
    // integer reports as "int identity".
    if (identity)
        f.name += QStringLiteral(" identity");
    return f;
}

// A column of a view computed by an expression has no declared type.
TypeFacts variantFacts()
{
    // Fixed facts for a column whose declared type is missing or unknown; runColumns and
    // runSprocColumns fall back to them.
    TypeFacts f;
    f.name = QStringLiteral("sql_variant");
    f.odbc = -150;
    f.precision = 8000;
    f.length = 8000;
    f.scale = 0;
    f.radix = 10;
    f.ssType = 39;
    return f;
}

// The column list of sp_sproc_columns (procedure true) or of sp_columns. Only the leading
// identifying columns differ: five for a procedure, with COLUMN_TYPE, and four for a table. The
// fifteen after them are shared, and appendFacts pushes exactly fifteen values in this same order,
// so both lists must change together.
std::vector<Column> columnsColumns(bool procedure)
{
    std::vector<Column> cs;
    if (procedure) {
        cs = {col("PROCEDURE_QUALIFIER", "nvarchar(128)"), col("PROCEDURE_OWNER", "nvarchar(128)"),
              col("PROCEDURE_NAME", "nvarchar(134)", false), col("COLUMN_NAME", "nvarchar(128)", false),
              col("COLUMN_TYPE", "smallint", false)};
    } else {
        cs = {col("TABLE_QUALIFIER", "nvarchar(128)"), col("TABLE_OWNER", "nvarchar(128)"),
              col("TABLE_NAME", "nvarchar(128)", false), col("COLUMN_NAME", "nvarchar(128)", false)};
    }
    const std::vector<Column> rest = {col("DATA_TYPE", "smallint", false),
                                      col("TYPE_NAME", "nvarchar(128)", false),
                                      col("PRECISION", "int"),
                                      col("LENGTH", "int"),
                                      col("SCALE", "smallint"),
                                      col("RADIX", "smallint"),
                                      col("NULLABLE", "smallint", false),
                                      col("REMARKS", "varchar(254)"),
                                      col("COLUMN_DEF", "nvarchar(4000)"),
                                      col("SQL_DATA_TYPE", "smallint", false),
                                      col("SQL_DATETIME_SUB", "smallint"),
                                      col("CHAR_OCTET_LENGTH", "int"),
                                      col("ORDINAL_POSITION", "int", false),
                                      col("IS_NULLABLE", "varchar(254)"),
                                      col("SS_DATA_TYPE", "tinyint")};
    cs.insert(cs.end(), rest.begin(), rest.end());
    return cs;
}

// Appends the fifteen shared cells to a row that already holds the leading four or five. def is a
// column default as SQLite keeps its text, or null.
void appendFacts(std::vector<QVariant> &row, const TypeFacts &f, bool nullable, int ordinal, const QVariant &def)
{
    // Taken from the radix, so it is true for text, binary, image and uniqueidentifier, and,
    // through their null radix, for both date types.
    const bool isText = f.radix.isNull();
    // Date code 11 is reported as 9 in SQL_DATA_TYPE, with 3 in SQL_DATETIME_SUB. Every other type
    // repeats its DATA_TYPE there and leaves the subcode a typed null.
    const bool isDate = f.odbc == 11;
    row.push_back(f.odbc);
    row.push_back(f.name);
    row.push_back(f.precision);
    row.push_back(f.length);
    row.push_back(f.scale);
    row.push_back(f.radix);
    row.push_back(nullable ? 1 : 0);
    row.push_back(nullText());
    // The default's text, or a typed null when the column has none.
    row.push_back(def.isNull() ? nullText() : QVariant(def.toString()));
    row.push_back(isDate ? 9 : f.odbc);
    row.push_back(isDate ? QVariant(3) : nullInt());
    // CHAR_OCTET_LENGTH: both branches give the length whenever isText holds, so every radix-less
    // kind reports its length and numeric kinds report a typed null. nvarchar(60) gives 120.
    row.push_back(isText && f.odbc != -4 && f.odbc != -3 && f.odbc != -2 ? f.length : (isText ? f.length : nullInt()));
    row.push_back(ordinal);
    row.push_back(nullable ? QStringLiteral("YES") : QStringLiteral("NO"));
    row.push_back(f.ssType);
}

// Owns a prepared statement and finalizes it when the scope ends, early returns included.
// Finalizing a statement that was never prepared (null) does nothing.
struct Stmt
{
    sqlite3_stmt *st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

// An absent qualifier, or one equal to the current catalog ignoring case, passes. Any other name
// adds error 15250 to out, and the caller returns false before producing a set.
bool qualifierOk(const QVariant &qualifier, const QString &catalog, Outcome &out)
{
    if (qualifier.isNull() || !qualifier.isValid() || qualifier.toString().compare(catalog, Qt::CaseInsensitive) == 0)
        return true;
    out.errors.push_back(makeDiag(15250, QStringLiteral("Компонент имени базы данных в квалификаторе объекта "
                                                        "должен быть именем текущей базы данных.")));
    return false;
}

// The catalog's tables and views: name -> "TABLE" or "VIEW", in name order.
bool listObjects(sqlite3 *db, const QString &catalog, std::vector<std::pair<QString, QString>> *objects, Diag *error)
{
    Stmt s;
    // The catalog name is used as the schema name in double quotes, so the listing reads that
    // attached database's sqlite_master. Names starting with "sqlite" belong to SQLite itself and
    // are left out. Rows come in name order, which is also the order of the sets built from them.
    const QString sql = QStringLiteral("select name, type from \"%1\".sqlite_master where type in ('table', 'view') "
                                       "and name not like 'sqlite%' order by name")
                            .arg(catalog);
    // A catalog that cannot be read becomes a noDatabase error carrying SQLite's message.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s.st, nullptr) != SQLITE_OK) {
        *error = makeDiag(err::noDatabase, QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    // The type is upper-cased so "table" and "view" match the kinds a client asks for.
    while (sqlite3_step(s.st) == SQLITE_ROW)
        objects->emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 0))),
                              QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 1)))
                                  .toUpper());
    return true;
}

// Indexes a[0] to a[3], so args must hold four entries in the declared order. An omitted argument
// arrives as a null variant and filters nothing.
bool runTables(sqlite3 *db, const QString &catalog, const std::vector<QVariant> &a, Outcome &out)
{
    if (!qualifierOk(a[2], catalog, out))
        return false;
    // "'TABLE','VIEW'": the kinds asked for; none means every kind.
    QStringList kinds;
    if (!a[3].isNull() && a[3].isValid())
        for (QString k : a[3].toString().split(QLatin1Char(','))) {
            k = k.trimmed();
            if (k.startsWith(QLatin1Char('\'')) && k.endsWith(QLatin1Char('\'')) && k.size() >= 2)
                k = k.mid(1, k.size() - 2);
            kinds << k.toUpper();
        }
    std::vector<std::pair<QString, QString>> objects;
    Diag diag;
    if (!listObjects(db, catalog, &objects, &diag)) {
        out.errors.push_back(diag);
        return false;
    }
    ResultSet set;
    set.columns = {col("TABLE_QUALIFIER", "nvarchar(128)"), col("TABLE_OWNER", "nvarchar(128)"),
                   col("TABLE_NAME", "nvarchar(128)"), col("TABLE_TYPE", "varchar(32)"), col("REMARKS", "varchar(254)")};
    for (const auto &[name, type] : objects) {
        // An empty kind list keeps every object; otherwise only the listed kinds pass.
        if (!kinds.isEmpty() && !kinds.contains(type))
            continue;
        if (!likeMatch(a[0], name) || !likeMatch(a[1], kOwner))
            continue;
        set.rows.push_back({catalog, kOwner, name, type, nullText()});
    }
    // The set is added even when it has no rows, so the client always gets the column list.
    out.sets.push_back(std::move(set));
    return true;
}

// a[3] here is the column_name pattern. The qualifier check and the object list are the same as in
// runTables.
bool runColumns(sqlite3 *db, const QString &catalog, const std::vector<QVariant> &a, Outcome &out)
{
    if (!qualifierOk(a[2], catalog, out))
        return false;
    std::vector<std::pair<QString, QString>> objects;
    Diag diag;
    if (!listObjects(db, catalog, &objects, &diag)) {
        out.errors.push_back(diag);
        return false;
    }
    ResultSet set;
    set.columns = columnsColumns(false);
    for (const auto &object : objects) {
        const QString &name = object.first;
        if (!likeMatch(a[0], name) || !likeMatch(a[1], kOwner))
            continue;
        Stmt s;
        if (sqlite3_prepare_v2(db, "select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?1, ?2)", -1,
                               &s.st, nullptr) != SQLITE_OK) {
            out.errors.push_back(makeDiag(err::invalidObject, QString::fromUtf8(sqlite3_errmsg(db))));
            return false;
        }
        const QByteArray n = name.toUtf8(), c = catalog.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, so n and c only need to live until each
        // bind returns.
        sqlite3_bind_text(s.st, 1, n.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s.st, 2, c.constData(), -1, SQLITE_TRANSIENT);
        // Counted before the column filter, so ORDINAL_POSITION stays the column's place in the
        // table even when a pattern hides the columns before it.
        int ordinal = 0;
        while (sqlite3_step(s.st) == SQLITE_ROW) {
            ++ordinal;
            const QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 0)));
            if (!likeMatch(a[3], column))
                continue;
            QString decl = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.st, 1)));
            // A declaration may carry words after the type ("nvarchar(30) collate RU_CI" is not stored so,
            // but be lenient): the type is its first word with its size.
            decl = decl.section(QLatin1Char(' '), 0, 0);
            const bool notNull = sqlite3_column_int(s.st, 2) != 0;
            const bool pk = sqlite3_column_int(s.st, 4) != 0;
            // A NULL default stays an invalid variant, which appendFacts turns into a typed null.
            const QVariant def = sqlite3_column_type(s.st, 3) == SQLITE_NULL
                                     ? QVariant()
                                     : QVariant(QString::fromUtf8(
                                           reinterpret_cast<const char *>(sqlite3_column_text(s.st, 3))));
            const auto desc = parseTypeSpec(decl);
            // Only a key declared exactly as "integer", ignoring case, counts as identity; "int
            // primary key" does not. An identity column reports as not nullable even without "not
            // null".
            const bool identity = pk && decl.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0;
            // A declaration that does not parse or that names an unknown type, such as the empty
            // type of a computed view column, is reported as sql_variant.
            const TypeFacts f = desc && isKnownType(desc->name) ? factsOf(*desc, identity) : variantFacts();
            std::vector<QVariant> row = {catalog, kOwner, name, column};
            appendFacts(row, f, !(notNull || identity), ordinal, def);
            set.rows.push_back(std::move(row));
        }
    }
    out.sets.push_back(std::move(set));
    return true;
}

// Procedure names come from server for this catalog. Each is shown with the ";1" suffix, -1 for
// the three counts and 2 as PROCEDURE_TYPE.
bool runStoredProcedures(const Server &server, const QString &catalog, const std::vector<QVariant> &a, Outcome &out)
{
    if (!qualifierOk(a[2], catalog, out))
        return false;
    ResultSet set;
    set.columns = {col("PROCEDURE_QUALIFIER", "nvarchar(128)"), col("PROCEDURE_OWNER", "nvarchar(128)"),
                   col("PROCEDURE_NAME", "nvarchar(134)"),      col("NUM_INPUT_PARAMS", "int"),
                   col("NUM_OUTPUT_PARAMS", "int"),             col("NUM_RESULT_SETS", "int"),
                   col("REMARKS", "varchar(254)"),              col("PROCEDURE_TYPE", "smallint")};
    for (const QString &name : server.procedureNames(catalog)) {
        if (!likeMatch(a[0], name) || !likeMatch(a[1], kOwner))
            continue;
        set.rows.push_back({catalog, kOwner, name + QStringLiteral(";1"), -1, -1, -1, nullText(), 2});
    }
    out.sets.push_back(std::move(set));
    return true;
}

// For each procedure whose name and owner pass their patterns, this adds one row for the return
// value and one per parameter, in declaration order.
bool runSprocColumns(const Server &server, const QString &catalog, const std::vector<QVariant> &a, Outcome &out)
{
    if (!qualifierOk(a[2], catalog, out))
        return false;
    ResultSet set;
    set.columns = columnsColumns(true);
    for (const QString &name : server.procedureNames(catalog)) {
        if (!likeMatch(a[0], name) || !likeMatch(a[1], kOwner))
            continue;
        // Looked up by the name procedureNames just gave, and dereferenced below without a check.
        const ProcedureInfo *proc = server.procedure(catalog, name);
        const QString shown = name + QStringLiteral(";1");
        // The return-value row is added only when the column pattern admits "@RETURN_VALUE":
        // COLUMN_TYPE 5, int, not nullable, ordinal 0.
        if (likeMatch(a[3], QStringLiteral("@RETURN_VALUE"))) {
            std::vector<QVariant> row = {catalog, kOwner, shown, QStringLiteral("@RETURN_VALUE"), 5};
            appendFacts(row, factsOf(*parseTypeSpec(QStringLiteral("int")), false), false, 0, QVariant());
            set.rows.push_back(std::move(row));
        }
        // Counted before the filter, so ordinals stay parameter positions. Parameter names are
        // kept without "@" and shown with it, and every parameter reports COLUMN_TYPE 1 and
        // nullable.
        int ordinal = 0;
        for (const ProcParam &p : proc->params) {
            ++ordinal;
            const QString column = QLatin1Char('@') + p.name;
            if (!likeMatch(a[3], column))
                continue;
            std::vector<QVariant> row = {catalog, kOwner, shown, column, 1};
            appendFacts(row, isKnownType(p.type.name) ? factsOf(p.type, false) : variantFacts(), true, ordinal,
                        QVariant());
            set.rows.push_back(std::move(row));
        }
    }
    out.sets.push_back(std::move(set));
    return true;
}

} // namespace

// Case-insensitive, so "SP_TABLES" finds sp_tables. The pointer points into the static list and
// stays valid; null means the name is no system procedure.
const ProcedureInfo *systemProcedure(QStringView name)
{
    for (const ProcedureInfo &p : systemProcedures())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Dispatch compares the declaration's own name exactly, so proc must be one systemProcedure
// returned. Any name other than the first three runs sp_sproc_columns.
bool runSystemProcedure(sqlite3 *db, const Server &server, const QString &catalog, const ProcedureInfo &proc,
                        const std::vector<QVariant> &args, Outcome &out)
{
    const QString &n = proc.name;
    if (n == QLatin1String("sp_tables"))
        return runTables(db, catalog, args, out);
    if (n == QLatin1String("sp_columns"))
        return runColumns(db, catalog, args, out);
    if (n == QLatin1String("sp_stored_procedures"))
        return runStoredProcedures(server, catalog, args, out);
    return runSprocColumns(server, catalog, args, out);
}

} // namespace qv::sql
