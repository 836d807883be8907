#pragma once
// Internals of the embedded server shared by its source files.

#include "qvSqlServer.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3;

namespace qv::sql {

// Native error numbers and SQL states the server answers with.
namespace err {
constexpr int syntax = 102;          // 42000
constexpr int unclosedQuote = 105;   // 42000
constexpr int keywordSyntax = 156;   // 42000: a statement this server does not run
constexpr int undeclaredVar = 137;   // 42000
constexpr int invalidObject = 208;   // 42S02
constexpr int invalidColumn = 207;   // 42S22
constexpr int noDatabase = 911;      // 42000
constexpr int noProcedure = 2812;    // 42000
constexpr int tooManyArgs = 8144;    // 42000
constexpr int notAParameter = 8145;  // 42000
constexpr int paramTwice = 8143;     // 42000
constexpr int namedThenPositional = 119; // 42000
constexpr int conversion = 8114;     // 22018
constexpr int dateConversion = 241;  // 22007
constexpr int dateRange = 242;       // 22007: a date outside 1753-01-01 ... 9999-12-31 23:59:59.997
constexpr int valueConversion = 245; // 22018: a text that is no number of the column's type
constexpr int truncation = 8152;     // 22001: a text longer than its column
constexpr int overflow = 8115;       // 22003: a number out of its column's range
constexpr int permission = 229;      // 42000: a direct write by a log-in outside the administrators
constexpr int commitNoBegin = 3902;  // 25000
constexpr int rollbackNoBegin = 3903; // 25000
constexpr int uniqueKey = 2627;      // 23000
constexpr int notNull = 515;         // 23000
constexpr int foreignKey = 547;      // 23000
constexpr int busy = 1222;           // HYT00: lock wait timed out
constexpr int loginFailed = 18456;   // 28000
constexpr int loginRemoved = 18470;  // 42000: the session's log-in was removed while it ran
constexpr int fileMoved = 5120;      // HY000: a catalog's file was deleted or replaced under the session
constexpr int userError = 50000;     // 42000: raiserror
} // namespace err

Diag makeDiag(int nativeError, const QString &message, const QString &sqlState = QStringLiteral("42000"));

// ---- server types ---------------------------------------------------------

enum class ValueKind { Int, BigInt, Bool, Double, DateTime, Text, Binary };

// A server type as written in a declaration: "nvarchar(30)", "numeric(12,2)", "int".
struct TypeSpec
{
    QString name; // lower case
    int size = 0;
    int precision = 0;
    int scale = 0;
};

std::optional<TypeSpec> parseTypeSpec(const QString &text);
ValueKind kindOf(const QString &typeName);
bool isKnownType(const QString &typeName);
Column columnFor(const QString &name, const TypeSpec &type);

// Canonical text of a stored date and time: "yyyy-MM-dd hh:mm:ss".
QString dateTimeText(const QDateTime &value);
std::optional<QDateTime> parseDateTime(const QString &text, int style = 0);
// The stored text of a date written in one of the plain forms clients send
// ("yyyyMMdd[ hh:mm[:ss]]", "yyyy-MM-dd[ hh:mm:ss]", "dd.MM.yyyy") and within
// the server's range; nothing for any other text (parseDateTime reads those).
std::optional<QString> plainDateTimeText(QStringView text);
// Whether the parts of a stored "yyyy-MM-dd hh:mm:ss" (each from its digits,
// so 0..9999 and 0..99) make a date QDate::isValid and a time QTime::isValid
// take: the same answers without the calendar's lookups, which cost more than
// reading the row when every row holds dates. There is no year 0000.
inline bool isValidDateTimeParts(int y, int mo, int d, int h, int mi, int s)
{
    static constexpr unsigned char days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        return false;
    if (d <= days[mo - 1])
        return true;
    return mo == 2 && d == 29 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}
// The server's datetime range: 1753-01-01 00:00:00 ... 9999-12-31 23:59:59.997.
bool inDateTimeRange(const QDateTime &value);
// A number where the server wants a date: that many days after 1900-01-01
// (a fraction is the time of day, to the whole second); nothing outside the range.
std::optional<QDateTime> dateFromDays(double days);
Diag dateOverflowDiag();
// The server's one clock: the local wall-clock time getdate() answers. Every
// reading of "now" by the server and by the catalogs' procedures is this one;
// SQLite's own 'now' is UTC and is read nowhere.
QDateTime serverNow();
// A stored date's text from what a direct write left in a date column: a
// "yyyymmdd" text the column's affinity made a number, or another date form.
std::optional<QString> storedDateText(const QVariant &value);

// Converts a value (as SQLite holds it: qlonglong, double, QString, QByteArray or
// null) to the storage form of the server type; fails with a server message.
struct Converted
{
    QVariant value;
    std::optional<Diag> error;
};
Converted convertValue(const TypeSpec &type, const QVariant &value, int style = 0);

// ---- connection ---------------------------------------------------------------

struct ConnectionContext
{
    QString login; // what suser_sname() answers
};

// A table column whose values are checked on the way in, as the server converts
// them to the column's type or refuses them.
struct CheckedColumn
{
    QString name;
    TypeSpec type;
    ValueKind kind = ValueKind::Text;
};
struct CheckedTable
{
    QString catalog;
    QString table;
    std::vector<CheckedColumn> columns; // in the order the check trigger passes them
};
// Does `value` (as SQLite holds it) fit the column? The server's refusal when not.
std::optional<Diag> checkStoredValue(const CheckedTable &table, const CheckedColumn &column, const QVariant &value);
// The SQL state that goes with a server error number raised inside SQLite.
QString sqlStateOf(int nativeError);
// Registers qv_check_row(table index, values...) over the session's tables.
void registerValueChecks(sqlite3 *db, const std::vector<CheckedTable> *tables);

// The functions a statement a client sends may call by name (the documented
// list), the helpers the translator writes into such a statement in their
// place, and the two together: what the authorizer lets a client statement
// reach (clientfunctions.cpp).
bool clientMayCall(const char *name);
bool isTranslatorHelper(const char *name);
bool clientStatementMayCall(const char *name);
// A name SQLite answers for itself rather than a catalog's table or view: its
// schema tables, the pragma tables and the virtual tables of its modules.
bool isSqliteOwnTable(const QString &name);

// Opens an SQLite connection with the server's collation, LIKE, functions and
// busy timeout; context may be null (tools with no log-in).
sqlite3 *openConnection(const QString &file, ConnectionContext *context, QString *error);
bool execScript(sqlite3 *db, const QString &sql, QString *error);

// The order of RU_CI, kept in each catalog file's user_version. An index on a
// RU_CI column of a file written under an older order was built in that order:
// lookups through it would miss rows, so log-in rebuilds it and marks the file.
constexpr int kTextOrderVersion = 1;

constexpr const char *raiserrorMarker = "\x01qv-raiserror:";

// ---- tokens -----------------------------------------------------------------

enum class Tok { Word, QuotedName, String, Number, Hex, Variable, SysVariable, Param, Op, End };

struct Token
{
    Tok kind = Tok::End;
    QString text;    // word, operator, variable name without '@', number text; string value
    QByteArray bytes; // Hex
    bool national = false;
    int pos = 0;
    bool is(const char *word) const; // a Word equal to word, letter case ignored
    // A Word equal to one of words, letter case ignored.
    template <std::size_t N>
    bool isOneOf(const char *const (&words)[N]) const
    {
        if (kind != Tok::Word)
            return false;
        for (const char *w : words)
            if (is(w))
                return true;
        return false;
    }
    bool op(const char *symbol) const { return kind == Tok::Op && text == QLatin1String(symbol); }
};

struct LexResult
{
    std::vector<Token> tokens; // always ends with an End token
    std::optional<Diag> error;
};
LexResult tokenize(const QString &text);

bool isIdentifier(const QString &name);
// Names compared as the server's collation compares them: letter case ignored.
// The usual Latin names are told apart without folding each character.
bool equalNoCase(QStringView a, QStringView b);
bool equalNoCase(QStringView a, QLatin1StringView b);

// ---- the shape of a statement (statementshape.cpp) ---------------------------

// A name (a word or a quoted name) at k, before end.
bool isName(const std::vector<Token> &toks, int k, int end);
// Words that end a table's name in a from-list, so are no alias.
bool endsTableName(const Token &t);
// The ")" that closes the "(" at open; end when none does.
int matchingClose(const std::vector<Token> &toks, int open, int end);
// One past the operand that starts at k, as "/" and "%" take it on their right:
// signs, then a literal, a name, a call, a bracketed expression or a case.
int operandEnd(const std::vector<Token> &toks, int k, int end);

// A table or view a statement names after from, join, into, update or delete,
// and the alias it goes by there.
struct NamedRelation
{
    QString catalog; // empty: the current catalog
    QString table;
    QString alias;
};
std::vector<NamedRelation> statementRelations(const std::vector<Token> &toks, int begin, int end);
// The derived tables "(select ...) alias" after from, join or a comma of a
// from-list: the "(" of each, innermost first.
std::vector<int> derivedTables(const std::vector<Token> &toks, int begin, int end);

// ---- expressions (expressions.cpp) -------------------------------------------

// A column as a statement writes it: "name" or "qualifier.name".
struct ColumnName
{
    QString qualifier;
    QString name;
};
// The kind of a column the statement names, as its table or view declares it;
// nothing when the statement's tables do not tell it (or disagree).
using ColumnKindOf = std::function<std::optional<ValueKind>(const ColumnName &)>;

struct ExpressionPlan
{
    // A quoted value compared with a column ("column op 'x'", "'x' op column",
    // "column [not] between 'x' and 'y'", "column [not] in ('x', ...)"): its
    // token and the column's kind, in token order.
    std::vector<std::pair<int, ValueKind>> comparedLiterals;
    // Integer arithmetic the server keeps in an int (or a bigint): the tokens
    // [begin, end) are checked against that type's range. With op set, the
    // tokens are a date plus or minus a number (or another date) instead, op
    // the operator's token and dates which operands are dates (1 the left,
    // 2 the right): counted in days, as the server counts them.
    //
    // With wrap set, the tokens are one operand whose value the server
    // converts on the way, by its order of types: a number beside a date is
    // that many days after 1900-01-01, a text beside a date a date, a text
    // beside a number that number's type (int, bigint or a float), and a date
    // converted to a number its days since 1900-01-01 (whole days rounded, as
    // an integer type takes them, or with the fraction of its time).
    enum class Wrap { None, DaysAsDate, TextAsDate, TextAsInt, TextAsBigInt, TextAsReal, DateAsDays, DateAsWholeDays };
    struct Checked
    {
        int begin;
        int end;
        bool big;
        int op = -1;
        int dates = 0;
        Wrap wrap = Wrap::None;
    };
    std::vector<Checked> checked;
    // The "+" tokens between two texts: they join them.
    std::vector<int> joins;
    // The "+" tokens whose operands are typed numbers (a text beside one converted).
    std::vector<int> typedPluses;
    // What the server refuses before it runs the statement (a date multiplied
    // or divided, summed or negated, two texts subtracted); the first such.
    std::optional<Diag> refusal;
};
// The kind of a ":name" parameter's value; nothing when it has none.
using ParamKindOf = std::function<std::optional<ValueKind>(const QString &)>;
ExpressionPlan planExpressions(const std::vector<Token> &toks, int begin, int end, const ColumnKindOf &kindOf,
                               const ParamKindOf &paramKindOf = {});

// ---- procedures ---------------------------------------------------------------

struct ProcParam
{
    QString name; // without '@'
    TypeSpec type;
    ValueKind kind = ValueKind::Text; // kindOf(type.name), asked at every call
};

struct ProcedureInfo
{
    QString catalog;
    QString name;
    std::vector<ProcParam> params;
    std::vector<std::vector<Column>> resultSets;
    QString body;
    bool writes = false; // the body inserts, updates or deletes
};

// "insert into t (columns) select items [where condition]" without a FROM
// writes one row or none. When t has triggers (the value checks give every
// table some) SQLite passes such a row through a scratch table, which costs
// more than the insert itself; the same row written as VALUES does not.
// guard: "select 1 where condition" (empty when there is no condition);
// values: the insert of the items as VALUES. Nothing when the statement has
// any other shape (a FROM, GROUP BY, DISTINCT, UNION, ON CONFLICT, ...).
struct SingleRowInsert
{
    QByteArray guard;
    QByteArray values;
};
std::optional<SingleRowInsert> singleRowInsert(const QByteArray &sql);

// The parameter of an update or delete whose whole condition is
// "column = @parameter" (comments before it allowed, none within it); such a
// statement finds no row while the parameter is null. Nothing for any other.
std::optional<QString> keyedWriteParameter(const QString &sql);

// A select whose condition starts with "@parameter is [not] null", alone or
// joined to the rest by a top-level "and" (no top-level "or"): while the test
// is false the select finds no row, and when the test is the whole condition
// it decides the answer alone.
struct NullTest
{
    QString parameter;
    bool holdsWhenNull = true; // "is null"; false for "is not null"
    bool whole = false;        // the test is the whole condition
};
std::optional<NullTest> leadingNullTest(const QString &sql);

// A procedure body with the right side of each "/" and "%" passed through
// qv_divisor, so that a division by zero fails the call as on the server.
QString checkedDivisions(const QString &body);

std::optional<ProcedureInfo> parseProcedure(const QString &catalog, const QString &name, const QString &source,
                                            QString *error);

// The catalog system procedures answered by the server itself (sysprocs.cpp):
// their parameter lists, and running one over the catalog given.
const ProcedureInfo *systemProcedure(QStringView name);
bool runSystemProcedure(sqlite3 *db, const Server &server, const QString &catalog, const ProcedureInfo &proc,
                        const std::vector<QVariant> &args, Outcome &out);

} // namespace qv::sql
