/*
 * Compiles a filter expression into a tree of Node objects once and evaluates that tree against
 * each row. tokenize splits the text into Tokens that end in an End token. Parser builds the tree
 * by recursive descent, with or below and and and below not, parentheses and single conditions.
 * Field names are resolved and each literal is converted to a Scalar of its field's ValueKind at
 * compile time, so evaluation only reads row values and compares them. Parser keeps only the first
 * error, which compileFilter turns into a message with a 1-based position; CompiledFilter owns the
 * finished tree.
 */
#include "qv/filterexpr.h"
#include "qv/textorder.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <limits>
#include <vector>

namespace qv {
namespace {

// Nesting of parentheses and "not" beyond this is refused: parsing and evaluation
// recurse once per level, and no hand-written filter comes near it.
constexpr int kMaxDepth = 128;
// A Julian day number times this, plus the milliseconds since midnight, gives one ordered key, so
// dates, times and date-times compare as plain integers.
constexpr qint64 kMsecsPerDay = 86400000;

// ---------------------------------------------------------------- values

// How a field's values are compared; chosen once per condition from the field type.
enum class ValueKind { Text, Integer, Real, Boolean, Moment, Binary };

// Integer types, floating, currency and BCD types, Boolean, the date and time types, and the
// binary types each get their own kind; any value with no case of its own, Unknown included, falls
// out of the switch and is compared as text.
ValueKind kindOf(FieldType t)
{
    switch (t) {
    case FieldType::ShortInt: case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
    case FieldType::Byte: case FieldType::Word: case FieldType::LongWord: case FieldType::AutoInc:
        return ValueKind::Integer;
    case FieldType::Float: case FieldType::Currency: case FieldType::BCD:
        return ValueKind::Real;
    case FieldType::Boolean:
        return ValueKind::Boolean;
    case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
        return ValueKind::Moment;
    case FieldType::Blob:
    case FieldType::Bytes:
        return ValueKind::Binary;
    case FieldType::Unknown: case FieldType::String: case FieldType::FixedChar:
    case FieldType::WideString: case FieldType::Memo: case FieldType::Guid:
        break;
    }
    return ValueKind::Text;
}

// Russian name of a field's type for error messages. The Moment kind is split by the exact type,
// so DateTime reads as date and time.
QString typeCaption(FieldType t)
{
    switch (kindOf(t)) {
    case ValueKind::Integer: return QStringLiteral("целое число");
    case ValueKind::Real: return QStringLiteral("число");
    case ValueKind::Boolean: return QStringLiteral("логическое значение");
    case ValueKind::Moment:
        if (t == FieldType::Date) return QStringLiteral("дата");
        if (t == FieldType::Time) return QStringLiteral("время");
        return QStringLiteral("дата и время");
    case ValueKind::Binary: return QStringLiteral("двоичные данные");
    case ValueKind::Text: break;
    }
    return QStringLiteral("строка");
}

// A literal converted to the kind of the field it is compared with.
struct Scalar
{
    QString text;        // Text
    qint64 i = 0;        // Integer, Boolean (0/1), Moment (see momentKey)
    double d = 0;        // Real, and Integer literals that are not whole
    bool isInt = true;   // numeric: i holds the value exactly
};

// Dates, times and date-times as one ordered number: a date alone is its midnight.
qint64 momentKey(const QDate &d, const QTime &t)
{
    // An invalid date adds 0, so QDate() with a time yields just the milliseconds of that time.
    // For example, 01.01.2000 (Julian day 2451545) at 12:00 gives 2451545 × 86400000 + 43200000 =
    // 211813531200000.
    qint64 key = d.isValid() ? d.toJulianDay() * kMsecsPerDay : 0;
    if (t.isValid())
        key += t.msecsSinceStartOfDay();
    return key;
}

bool parseNumber(QString s, Scalar &out)
{
    s = s.trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    // Users type and copy numbers with the decimal comma they see in the grids.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty())
        return false;
    bool ok = false;
    const qint64 i = s.toLongLong(&ok);
    if (ok) {
        out.i = i;
        out.d = double(i);
        out.isInt = true;
        return true;
    }
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out.d = d;
    out.isInt = false;
    return true;
}

// Compares case-insensitively after trimming: true, t, y and 1 against false, f, n and 0. Any
// other word fails and leaves out unchanged.
bool parseBoolean(const QString &s, bool &out)
{
    const QString v = s.trimmed();
    static const char *const yes[] = {"true", "t", "y", "1"};
    static const char *const no[] = {"false", "f", "n", "0"};
    for (const char *w : yes)
        if (v.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) { out = true; return true; }
    for (const char *w : no)
        if (v.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) { out = false; return true; }
    return false;
}

// Tries the formats from longest to shortest: with milliseconds, with seconds, then hours and
// minutes only. '9:05' fails the first two and parses as 09:05; an invalid QTime is returned when
// nothing fits.
QTime parseTime(const QString &s)
{
    for (const char *f : {"H:mm:ss.zzz", "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(s, QLatin1String(f));
        if (t.isValid())
            return t;
    }
    return {};
}

QDate parseDate(const QString &s)
{
    for (const char *f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Dates as dd.mm.yyyy or yyyy-mm-dd, optionally followed by a time; times as hh:mm[:ss].
bool parseMoment(const QString &text, FieldType type, qint64 &out)
{
    const QString s = text.trimmed();
    // A Time field reads only a time, and its key is the milliseconds since midnight with no date,
    // matching how rowMoment reads time values.
    if (type == FieldType::Time) {
        const QTime t = parseTime(s);
        if (!t.isValid())
            return false;
        out = t.msecsSinceStartOfDay();
        return true;
    }
    // The date and an optional time are split at the first space, or at an ISO 'T' in position 10:
    // '2024-01-31T10:00' gives the date '2024-01-31' and the time '10:00'.
    qsizetype sep = s.indexOf(QLatin1Char(' '));
    if (sep < 0 && s.size() > 10 && s.at(10) == QLatin1Char('T'))
        sep = 10;
    const QDate d = parseDate(sep < 0 ? s : s.left(sep));
    if (!d.isValid())
        return false;
    // Without a time part the date stands for its midnight. A time part that is present but cannot
    // be read fails the whole text rather than being dropped.
    QTime t(0, 0);
    if (sep >= 0) {
        t = parseTime(s.mid(sep + 1).trimmed());
        if (!t.isValid())
            return false;
    }
    out = momentKey(d, t);
    return true;
}

// The text a user sees for a value; like on a non-text field matches against it.
QString displayText(const QVariant &v, FieldType type)
{
    switch (kindOf(type)) {
    case ValueKind::Real: {
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as 0,3. The comma makes
        // like '%,5' find 12.5 the way the value is written with a comma.
        QString s = QString::number(v.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case ValueKind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Moment: {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            // A Date field holding a QDateTime, or any date-time at exactly midnight, shows only
            // its date, so like '31.01.2024%' works on either.
            if (type == FieldType::Date || dt.time() == QTime(0, 0))
                return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
            return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        }
        break;
    }
    default:
        break;
    }
    // Text kinds, integers and variant types not handled above use QVariant's own string form.
    return v.toString();
}

// Row values are read through these without copying strings: a QString inside the
// variant is viewed in place. Each returns false for a Null value.

bool rowText(const QVariant &v, QString &buf, QStringView &out)
{
    if (!v.isValid()) { // Empty: a text that holds nothing
        out = QStringView();
        return true;
    }
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        // Views the string stored inside the variant without copying it. The view lives only as
        // long as v; both callers keep v as a local for the whole of eval.
        out = *static_cast<const QString *>(v.constData());
        return true;
    }
    // Other types are converted into buf, which the caller must keep alive for as long as out is
    // used.
    buf = v.toString();
    out = buf;
    return true;
}

// Integral and bool variants give an exact i. Floating variants, and unsigned 64-bit values too
// large for i, set d with isInt false. Anything else, such as stored text, goes through
// parseNumber, so '12,5' reads as 12.5 and unreadable text counts like Null. d is written only
// when isInt is false.
bool rowNumber(const QVariant &v, qint64 &i, double &d, bool &isInt)
{
    if (v.isNull()) // also Empty: a number cannot be present and empty
        return false;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::SChar: case QMetaType::Char:
    case QMetaType::Long: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::UShort:
    case QMetaType::UChar: case QMetaType::Bool:
        i = v.toLongLong();
        isInt = true;
        return true;
    case QMetaType::ULong: case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Values above 9223372036854775807 cannot be held in i, so they are compared as doubles.
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            d = double(u);
            isInt = false;
        } else {
            i = qint64(u);
            isInt = true;
        }
        return true;
    }
    case QMetaType::Double: case QMetaType::Float:
        d = v.toDouble();
        isInt = false;
        return true;
    default: {
        Scalar s;
        if (!parseNumber(v.toString(), s))
            return false;
        i = s.i;
        d = s.d;
        isInt = s.isInt;
        return true;
    }
    }
}

// Builds the same key that parseMoment builds for literals of this field type. A QDate is its
// midnight and a QTime its milliseconds; a QDateTime on a Time field keeps only its time, so it
// compares with a time literal.
bool rowMoment(const QVariant &v, FieldType type, qint64 &out)
{
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::QDate:
        out = momentKey(*static_cast<const QDate *>(v.constData()), QTime());
        return true;
    case QMetaType::QTime:
        out = static_cast<const QTime *>(v.constData())->msecsSinceStartOfDay();
        return true;
    case QMetaType::QDateTime: {
        const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
        out = type == FieldType::Time ? dt.time().msecsSinceStartOfDay() : momentKey(dt.date(), dt.time());
        return true;
    }
    default:
        return parseMoment(v.toString(), type, out);
    }
}

// Stored text is read with the same words as literals, so 'y' or '0' work, and an unknown word
// makes every comparison fail. Other non-null types use QVariant::toBool.
bool rowBoolean(const QVariant &v, bool &out)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool) {
        out = *static_cast<const bool *>(v.constData());
        return true;
    }
    if (v.typeId() == QMetaType::QString)
        return parseBoolean(v.toString(), out);
    out = v.toBool();
    return true;
}

// ---------------------------------------------------------------- predicates

enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

// Needs only operator<, and returns -1, 1, or 0 when neither value is less than the other.
template <typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Turns a three-way result into the truth of the operator; only the sign of c matters.
bool applyOp(CmpOp op, int c)
{
    switch (op) {
    case CmpOp::Eq: return c == 0;
    case CmpOp::Ne: return c != 0;
    case CmpOp::Lt: return c < 0;
    case CmpOp::Gt: return c > 0;
    case CmpOp::Le: return c <= 0;
    case CmpOp::Ge: return c >= 0;
    }
    return false;
}

// One compiled part of the condition. eval is const and reads only the row, so one tree can test
// any number of rows.
class Node
{
public:
    virtual ~Node() = default;
    virtual bool eval(const RecordView &row) const = 0;
};
using NodePtr = std::unique_ptr<Node>;

// A run of and-ed conditions flattened into one node. Evaluation stops at the first false item, so
// later conditions are not read for a row that has already failed.
class AndNode final : public Node
{
public:
    std::vector<NodePtr> items;
    bool eval(const RecordView &row) const override
    {
        for (const auto &n : items)
            if (!n->eval(row))
                return false;
        return true;
    }
};

// A run of or-ed conditions; the first true item decides and the rest are skipped.
class OrNode final : public Node
{
public:
    std::vector<NodePtr> items;
    bool eval(const RecordView &row) const override
    {
        for (const auto &n : items)
            if (n->eval(row))
                return true;
        return false;
    }
};

// Inverts the whole result, unlike the negate flags of CompareNode and LikeNode. A compare fails
// on a Null value, so not (F = 5) accepts a row where F is Null.
class NotNode final : public Node
{
public:
    NodePtr item;
    bool eval(const RecordView &row) const override { return !item->eval(row); }
};

// Stands as the whole tree for a blank expression.
class TrueNode final : public Node
{
public:
    bool eval(const RecordView &) const override { return true; }
};

// Empty values count as null here: the filter dialog offers "is null" as "empty".
class IsNullNode final : public Node
{
public:
    int field = -1;
    bool negate = false;
    bool eval(const RecordView &row) const override
    {
        const QVariant v = row.value(field);
        const bool isNull = !v.isValid() || v.isNull();
        // is null yields true for a Null or Empty value; is not null flips the result.
        return isNull != negate;
    }
};

// One field against one or several literals of the field's kind: =, <>, <, >, <=, >=
// and in. A Null value fails every one of them, negated or not.
class CompareNode final : public Node
{
public:
    int field = -1;
    FieldType type = FieldType::Unknown;
    // Fixed at compile time from type; it decides how the row value is read and how the literals
    // were converted.
    ValueKind kind = ValueKind::Text;
    CmpOp op = CmpOp::Eq;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    std::vector<Scalar> values; // one for a comparison, the list for in
    std::vector<bool> prefix;   // per value: a text literal that ended in '*'
    // With isIn set, op is not used and values holds the whole list.
    bool isIn = false;
    bool negate = false;        // not in

    bool eval(const RecordView &row) const override
    {
        const QVariant v = row.value(field);
        switch (kind) {
        case ValueKind::Text: {
            QString buf;
            QStringView s;
            if (!rowText(v, buf, s))
                return false;
            // True only for <, >, <= and >= outside in; in always tests equality.
            const bool ordered = !isIn && op != CmpOp::Eq && op != CmpOp::Ne;
            return test([&](const Scalar &lit, size_t n) {
                // A result of 0 means the value starts with the literal, so = accepts and <>
                // rejects such a row; 1 only ever means "not equal".
                if (prefix[n]) // only = and <> carry a prefix
                    return s.startsWith(lit.text, cs) ? 0 : 1;
                // Ranges follow the alphabet the grid sorts by; equality
                // keeps the dataset's case option.
                if (ordered)
                    return compareTexts(s, lit.text);
                const int c = s.compare(lit.text, cs);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            });
        }
        case ValueKind::Integer:
        case ValueKind::Real: {
            qint64 i = 0;
            double d = 0;
            bool isInt = true;
            if (!rowNumber(v, i, d, isInt))
                return false;
            return test([&](const Scalar &lit, size_t) {
                // When both sides are exact, they are compared as qint64, so large integers keep
                // full precision. Otherwise both become doubles: a row value 3 against the literal
                // 2.5 compares 3.0 with 2.5.
                if (isInt && lit.isInt)
                    return threeWay(i, lit.i);
                return threeWay(isInt ? double(i) : d, lit.d);
            });
        }
        case ValueKind::Boolean: {
            bool b = false;
            if (!rowBoolean(v, b))
                return false;
            // false and true count as 0 and 1, matching the 0/1 that convert stored for the
            // literal.
            return test([&](const Scalar &lit, size_t) { return threeWay(qint64(b), lit.i); });
        }
        case ValueKind::Moment: {
            qint64 m = 0;
            if (!rowMoment(v, type, m))
                return false;
            // The row key and the literal key follow the same rules, so a plain integer comparison
            // orders them.
            return test([&](const Scalar &lit, size_t) { return threeWay(m, lit.i); });
        }
        // convert refuses binary fields, so the parser builds no compare of this kind; such a row
        // would simply not match.
        case ValueKind::Binary:
            break;
        }
        return false;
    }

private:
    // A single comparison applies op to the first value. For in, the first value that compares
    // equal decides: a hit returns !negate and no hit returns negate. So with F = 2, 'F in (1, 2)'
    // is true and 'F not in (1, 2)' is false.
    template <typename Cmp>
    bool test(Cmp cmp) const
    {
        if (!isIn)
            return applyOp(op, cmp(values.front(), 0));
        for (size_t n = 0; n < values.size(); ++n)
            if (cmp(values[n], n) == 0)
                return !negate;
        return negate;
    }
};

// like with % (any run of characters) and _ (one character). The common shapes are
// recognised once so that most rows cost a single prefix or substring search.
class LikeNode final : public Node
{
public:
    enum class Shape { Exact, Prefix, Suffix, Contains, General };
    int field = -1;
    FieldType type = FieldType::Unknown;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    bool negate = false;
    Shape shape = Shape::General;
    QString pattern; // the whole pattern for General (case-folded when cs is insensitive), else the fixed part

    // Strips leading and trailing % and, if what is left is non-empty and holds no wildcard, keeps
    // it as a fixed part: 'abc' is Exact, 'abc%' Prefix, '%abc' Suffix and '%abc%' Contains.
    // 'a_c', '%' and '%%' keep a wildcard or leave nothing, so they go to the general matcher.
    void prepare(const QString &p)
    {
        const auto isWild = [](QChar c) { return c == QLatin1Char('%') || c == QLatin1Char('_'); };
        const qsizetype n = p.size();
        qsizetype lead = 0, trail = 0;
        while (lead < n && p.at(lead) == QLatin1Char('%'))
            ++lead;
        // trail stops at n - lead, so the % signs of a pattern made only of % are not counted
        // twice.
        while (trail < n - lead && p.at(n - 1 - trail) == QLatin1Char('%'))
            ++trail;
        const QString core = p.mid(lead, n - lead - trail);
        bool coreHasWild = false;
        for (QChar c : core)
            coreHasWild = coreHasWild || isWild(c);
        if (!coreHasWild && !core.isEmpty()) {
            pattern = core;
            shape = lead == 0 && trail == 0 ? Shape::Exact
                  : lead == 0             ? Shape::Prefix
                  : trail == 0            ? Shape::Suffix
                                          : Shape::Contains;
            return;
        }
        shape = Shape::General;
        // Folded once here; match folds each row character as it compares, so both sides are in
        // the same form. The fixed shapes keep the pattern as written and pass cs to the
        // QStringView calls instead.
        pattern = cs == Qt::CaseInsensitive ? p.toCaseFolded() : p;
    }

    bool eval(const RecordView &row) const override
    {
        const QVariant v = row.value(field);
        QString buf;
        QStringView s;
        // Text fields are matched as stored. Other kinds are matched against displayText, so like
        // on a date field sees '31.01.2024' and on a number sees '12,5'.
        if (kindOf(type) == ValueKind::Text) {
            if (!rowText(v, buf, s))
                return false;
        } else {
            if (v.isNull())
                return false;
            buf = displayText(v, type);
            s = buf;
        }
        // A Null value has already returned false above, so not like rejects it too.
        return match(s) != negate;
    }

private:
    bool match(QStringView s) const
    {
        switch (shape) {
        case Shape::Exact: return s.compare(pattern, cs) == 0;
        case Shape::Prefix: return s.startsWith(pattern, cs);
        case Shape::Suffix: return s.endsWith(pattern, cs);
        case Shape::Contains: return s.contains(pattern, cs);
        case Shape::General: break;
        }
        const bool fold = cs == Qt::CaseInsensitive;
        const qsizetype n = s.size(), m = pattern.size();
        qsizetype si = 0, pi = 0, star = -1, mark = 0;
        // Greedy scan that backs up to the last % on a mismatch: linear memory,
        // no recursion, at worst length of value times length of pattern steps.
        while (si < n) {
            if (pi < m && pattern.at(pi) == QLatin1Char('%')) {
                star = pi++;
                mark = si;
            } else if (pi < m && (pattern.at(pi) == QLatin1Char('_')
                                  || pattern.at(pi) == (fold ? s.at(si).toCaseFolded() : s.at(si)))) {
                // The current characters match, either because the pattern has _ or because the
                // characters are equal after folding; both positions move on.
                ++si;
                ++pi;
            } else if (star >= 0) {
                // After a mismatch, the last % takes one more character and the rest of the
                // pattern is retried. For 'a%c' against 'abc', 'c' fails against 'b', si moves to
                // 2, and 'c' then matches.
                pi = star + 1;
                si = ++mark;
            } else {
                return false;
            }
        }
        // Trailing % may match nothing, so they are skipped before checking that the whole pattern
        // was used: 'ab%' matches 'ab'.
        while (pi < m && pattern.at(pi) == QLatin1Char('%'))
            ++pi;
        return pi == m;
    }
};

// Owns the root node and holds no per-row state; matches just evaluates the tree.
class CompiledFilter final : public FilterPredicate
{
public:
    explicit CompiledFilter(NodePtr root) : m_root(std::move(root)) {}
    bool matches(const RecordView &row) const override { return m_root->eval(row); }

private:
    NodePtr m_root;
};

// ---------------------------------------------------------------- lexer

enum class Tok { End, Name, String, Number, LParen, RParen, Comma, Op };

struct Token
{
    Tok kind = Tok::End;
    QString text;    // name without brackets, string without quotes, operator, number as written
    int pos = 0;     // 1-based position in the expression, for messages
    // Set for a [name]. Bracketed names are never read as keywords or as true and false, so [and]
    // or [true] can name a field.
    bool bracketed = false;
};

struct ParseError
{
    int pos;
    QString message;
};

// A name starts with a letter or '_' and may go on with letters, digits, '_' and '.', so a dotted
// name such as t.code is one token.
bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

// Splits the whole expression before parsing. On success, out ends with exactly one End token
// whose pos is just past the text, and the parser's cur() and advance() rely on that token. Stops
// at the first bad character with its position.
bool tokenize(const QString &s, std::vector<Token> &out, ParseError &err)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && s.at(i).isSpace())
            ++i;
        Token t;
        t.pos = int(i + 1);
        if (i >= n) {
            out.push_back(t);
            return true;
        }
        const QChar c = s.at(i);
        // A quote is doubled inside a string: 'O''Neil' yields O'Neil. The text keeps its spaces
        // and is not trimmed.
        if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += s.at(i++);
            }
            if (!closed) {
                err = {t.pos, QStringLiteral("не закрыта кавычка строки")};
                return false;
            }
            t.kind = Tok::String;
            t.text = text;
        } else if (c == QLatin1Char('[')) {
            // A bracketed name runs to the first ']' and is trimmed, so a name cannot contain ']'
            // and [ Вес ] names 'Вес'.
            const qsizetype close = s.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                err = {t.pos, QStringLiteral("не закрыта квадратная скобка имени поля")};
                return false;
            }
            t.kind = Tok::Name;
            t.bracketed = true;
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            if (t.text.isEmpty()) {
                err = {t.pos, QStringLiteral("пустое имя поля в квадратных скобках")};
                return false;
            }
            i = close + 1;
        } else if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')) {
            // A sign belongs to the number that follows it.
            QString sign;
            // '-' is kept and '+' is dropped, and spaces may follow the sign: '- 5' and '+5'
            // become '-5' and '5'.
            if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
                sign = c == QLatin1Char('-') ? QStringLiteral("-") : QString();
                ++i;
                while (i < n && s.at(i).isSpace())
                    ++i;
            }
            const qsizetype start = i;
            while (i < n && s.at(i).isDigit())
                ++i;
            if (i < n && s.at(i) == QLatin1Char('.')) {
                ++i;
                while (i < n && s.at(i).isDigit())
                    ++i;
            }
            // A lone '.', or a sign with no digits after it, is not a number and is reported as an
            // invalid character.
            const bool hasDigits = i > start && !(i == start + 1 && s.at(start) == QLatin1Char('.'));
            // An exponent is taken only when a digit follows e, e+ or e-. In '1e' the number stops
            // at '1', and the check below then rejects it because 'e' runs on from it.
            if (hasDigits && i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < n && s.at(j).isDigit()) {
                    i = j;
                    while (i < n && s.at(i).isDigit())
                        ++i;
                }
            }
            if (!hasDigits) {
                err = {t.pos, QStringLiteral("недопустимый символ «%1»").arg(c)};
                return false;
            }
            // A number running straight into a letter, digit, '_' or '.' is refused and shown up
            // to the offending character: '12ab' reports «12a».
            if (i < n && isNamePart(s.at(i))) {
                err = {t.pos, QStringLiteral("неверное число «%1»").arg(s.mid(start, i - start + 1))};
                return false;
            }
            t.kind = Tok::Number;
            // The sign goes back in front of the digits as written, for example '-3.5'.
            t.text = sign + s.mid(start, i - start);
        } else if (isNameStart(c)) {
            const qsizetype start = i;
            while (i < n && isNamePart(s.at(i)))
                ++i;
            t.kind = Tok::Name;
            t.text = s.mid(start, i - start);
        } else if (c == QLatin1Char('(')) {
            t.kind = Tok::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = Tok::RParen;
            ++i;
        } else if (c == QLatin1Char(',')) {
            t.kind = Tok::Comma;
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            // Only <>, <= and >= are read as two characters. '=>' becomes two tokens and fails in
            // the parser, and '!' is an invalid character.
            t.kind = Tok::Op;
            t.text = c;
            ++i;
            if (i < n && c == QLatin1Char('<') && (s.at(i) == QLatin1Char('>') || s.at(i) == QLatin1Char('='))) {
                t.text += s.at(i++);
            } else if (i < n && c == QLatin1Char('>') && s.at(i) == QLatin1Char('=')) {
                t.text += s.at(i++);
            }
        } else {
            err = {t.pos, QStringLiteral("недопустимый символ «%1»").arg(c)};
            return false;
        }
        out.push_back(std::move(t));
    }
}

// ---------------------------------------------------------------- parser

class Parser
{
public:
    // m_partial is the inverse of noPartialCompare: when it is set, a trailing '*' makes = and <>
    // compare a prefix.
    Parser(std::vector<Token> tokens, const RecordView &schema, bool caseInsensitive, bool noPartialCompare)
        : m_toks(std::move(tokens)), m_schema(schema),
          m_cs(caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive),
          m_partial(!noPartialCompare)
    {
    }

    // Parses one or-expression, and any token left before End is an error, with its own message
    // for a stray ')'. Whenever fail was called, nullptr is returned with the first error
    // recorded.
    NodePtr parse(ParseError &err)
    {
        NodePtr root = parseOr(0);
        if (root && cur().kind != Tok::End) {
            if (cur().kind == Tok::RParen)
                fail(cur().pos, QStringLiteral("лишняя закрывающая скобка"));
            else
                fail(cur().pos, QStringLiteral("лишний текст «%1» после условия").arg(describe(cur())));
        }
        if (m_failed) {
            err = m_err;
            return nullptr;
        }
        return root;
    }

private:
    const Token &cur() const { return m_toks[m_i]; }
    const Token &peek(size_t ahead = 1) const { return m_toks[std::min(m_i + ahead, m_toks.size() - 1)]; }
    // Never moves past the final End token, so cur() always returns a valid token, even after an
    // error.
    void advance() { if (m_i + 1 < m_toks.size()) ++m_i; }

    bool isKeyword(const Token &t, const char *kw) const
    {
        return t.kind == Tok::Name && !t.bracketed && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    // Unbracketed keywords cannot be field names. true and false are listed as well, so after a
    // literal and an operator they are refused as field names.
    static bool isReserved(const Token &t)
    {
        if (t.kind != Tok::Name || t.bracketed)
            return false;
        for (const char *kw : {"and", "or", "not", "is", "null", "like", "in", "true", "false"})
            if (t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    static QString describe(const Token &t)
    {
        switch (t.kind) {
        case Tok::End: return QStringLiteral("конец выражения");
        case Tok::String: return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        case Tok::LParen: return QStringLiteral("(");
        case Tok::RParen: return QStringLiteral(")");
        case Tok::Comma: return QStringLiteral(",");
        default: return t.text;
        }
    }

    // Keeps only the first message, so errors reported while unwinding from a deeper failure do
    // not overwrite it. Always returns nullptr, so callers can return it directly.
    NodePtr fail(int pos, const QString &message)
    {
        if (!m_failed) {
            m_failed = true;
            m_err = {pos, message};
        }
        return nullptr;
    }

    // Lowest precedence: a or b and c parses as a or (b and c). A run of or operators is gathered
    // into one OrNode rather than nested nodes.
    NodePtr parseOr(int depth)
    {
        NodePtr first = parseAnd(depth);
        if (!first || !isKeyword(cur(), "or"))
            return first;
        auto node = std::make_unique<OrNode>();
        node->items.push_back(std::move(first));
        while (isKeyword(cur(), "or")) {
            advance();
            NodePtr next = parseAnd(depth);
            if (!next)
                return nullptr;
            node->items.push_back(std::move(next));
        }
        return node;
    }

    // Binds tighter than or; a run of and operators becomes one AndNode.
    NodePtr parseAnd(int depth)
    {
        NodePtr first = parseNot(depth);
        if (!first || !isKeyword(cur(), "and"))
            return first;
        auto node = std::make_unique<AndNode>();
        node->items.push_back(std::move(first));
        while (isKeyword(cur(), "and")) {
            advance();
            NodePtr next = parseNot(depth);
            if (!next)
                return nullptr;
            node->items.push_back(std::move(next));
        }
        return node;
    }

    // depth grows only through not and parentheses, the two places that recurse: a condition
    // inside 127 nested parentheses parses, and one inside 128 is refused.
    NodePtr parseNot(int depth)
    {
        if (depth >= kMaxDepth)
            return fail(cur().pos, QStringLiteral("слишком глубокая вложенность условий"));
        // not binds tighter than and: not a = 1 and b = 2 negates only the first condition.
        if (isKeyword(cur(), "not")) {
            advance();
            NodePtr inner = parseNot(depth + 1);
            if (!inner)
                return nullptr;
            auto node = std::make_unique<NotNode>();
            node->item = std::move(inner);
            return node;
        }
        if (cur().kind == Tok::LParen) {
            const int open = cur().pos;
            advance();
            NodePtr inner = parseOr(depth + 1);
            if (!inner)
                return nullptr;
            // At the end of the text, the error points at the unmatched '(' rather than at the
            // end.
            if (cur().kind != Tok::RParen)
                return fail(cur().kind == Tok::End ? open : cur().pos,
                            cur().kind == Tok::End ? QStringLiteral("не закрыта скобка")
                                                   : QStringLiteral("ожидается «)», найдено «%1»").arg(describe(cur())));
            advance();
            return inner;
        }
        return parseCondition();
    }

    // Resolves a field name token; -1 (with the error set) when the schema lacks it.
    int resolveField(const Token &t)
    {
        const int idx = m_schema.fieldIndex(t.text);
        if (idx < 0)
            fail(t.pos, QStringLiteral("неизвестное поле «%1»").arg(t.text));
        return idx;
    }

    static bool isLiteral(const Token &t)
    {
        return t.kind == Tok::String || t.kind == Tok::Number
            || (t.kind == Tok::Name && !t.bracketed
                && (t.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                    || t.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0));
    }

    static bool toOp(const QString &s, CmpOp &op)
    {
        if (s == QLatin1String("=")) op = CmpOp::Eq;
        else if (s == QLatin1String("<>")) op = CmpOp::Ne;
        else if (s == QLatin1String("<")) op = CmpOp::Lt;
        else if (s == QLatin1String(">")) op = CmpOp::Gt;
        else if (s == QLatin1String("<=")) op = CmpOp::Le;
        else if (s == QLatin1String(">=")) op = CmpOp::Ge;
        else return false;
        return true;
    }

    // Used when the literal is written first: 10 < qty becomes qty > 10. = and <> read the same
    // both ways and are kept.
    static CmpOp mirror(CmpOp op)
    {
        switch (op) {
        case CmpOp::Lt: return CmpOp::Gt;
        case CmpOp::Gt: return CmpOp::Lt;
        case CmpOp::Le: return CmpOp::Ge;
        case CmpOp::Ge: return CmpOp::Le;
        default: return op;
        }
    }

    // Converts a literal token to the kind of the field; false with the error set.
    bool convert(const Token &lit, int field, const QString &fieldName, Scalar &out, bool *prefix)
    {
        const FieldType type = m_schema.fieldType(field);
        const ValueKind kind = kindOf(type);
        const bool boolWord = lit.kind == Tok::Name;
        const auto wrong = [&] {
            fail(lit.pos, QStringLiteral("значение %1 не подходит для поля «%2» (тип: %3)")
                              .arg(describe(lit), fieldName, typeCaption(type)));
            return false;
        };
        // *prefix is cleared first, so a failed or non-text conversion never leaves it set.
        if (prefix)
            *prefix = false;
        switch (kind) {
        case ValueKind::Text:
            if (boolWord)
                return wrong();
            out.text = lit.text;
            // Only a quoted string can end in '*'. A number compared with a text field keeps its
            // text as written, so -5 becomes the text '-5'.
            if (prefix && m_partial && lit.kind == Tok::String && out.text.endsWith(QLatin1Char('*'))) {
                out.text.chop(1);
                *prefix = true;
            }
            return true;
        case ValueKind::Integer:
        case ValueKind::Real:
            if (boolWord || !parseNumber(lit.text, out))
                return wrong();
            return true;
        // Takes the words true and false as well as quoted or numeric 1 and 0, t and f, y and n.
        case ValueKind::Boolean: {
            bool b = false;
            if (!parseBoolean(lit.text, b))
                return wrong();
            out.i = b ? 1 : 0;
            return true;
        }
        // A moment must be quoted: '31.01.2024' or '2024-01-31 10:30' for a date field, '10:30'
        // for a Time field.
        case ValueKind::Moment:
            if (lit.kind != Tok::String || !parseMoment(lit.text, type, out.i))
                return wrong();
            return true;
        case ValueKind::Binary:
            break;
        }
        // Reached only for binary fields, whose values cannot be compared.
        fail(lit.pos, QStringLiteral("поле «%1» (тип: %2) нельзя сравнивать").arg(fieldName, typeCaption(type)));
        return false;
    }

    // Reads one condition: a comparison with the field or the literal first, is [not] null, [not]
    // like or [not] in. The field is looked up only after the syntax around it has been read, so a
    // syntax error there is reported before an unknown field.
    NodePtr parseCondition()
    {
        const Token first = cur();
        if (first.kind == Tok::End)
            return fail(first.pos, QStringLiteral("ожидается условие, выражение закончилось"));
        if (first.kind == Tok::RParen)
            return fail(first.pos, QStringLiteral("лишняя закрывающая скобка"));

        // A literal on the left: 'x' = F is F = 'x' with the comparison turned round.
        if (isLiteral(first)) {
            advance();
            CmpOp op;
            if (cur().kind != Tok::Op || !toOp(cur().text, op))
                return fail(cur().pos, QStringLiteral("ожидается знак сравнения после значения %1").arg(describe(first)));
            advance();
            const Token name = cur();
            if (name.kind != Tok::Name || isReserved(name))
                return fail(name.pos, QStringLiteral("ожидается имя поля, найдено «%1»").arg(describe(name)));
            advance();
            return makeCompare(name, mirror(op), first);
        }

        if (first.kind != Tok::Name || isReserved(first))
            return fail(first.pos, QStringLiteral("ожидается имя поля, найдено «%1»").arg(describe(first)));
        advance();
        // t stays on the token right after the name even after advance moves on; the messages at
        // the end use it.
        const Token &t = cur();

        if (t.kind == Tok::Op) {
            CmpOp op;
            if (!toOp(t.text, op))
                return fail(t.pos, QStringLiteral("неизвестный знак сравнения «%1»").arg(t.text));
            advance();
            const Token value = cur();
            // A bare name after the operator is either another field or null, and neither can be
            // compared; putting it in quotes makes it a value.
            if (value.kind == Tok::Name && !isLiteral(value)) {
                if (isKeyword(value, "null"))
                    return fail(value.pos, QStringLiteral("с null не сравнивают: используйте «is null» или «is not null»"));
                return fail(value.pos, QStringLiteral("сравнение двух полей не поддерживается; значение берется в кавычки"));
            }
            if (!isLiteral(value))
                return fail(value.pos, QStringLiteral("ожидается значение, найдено «%1»").arg(describe(value)));
            advance();
            return makeCompare(first, op, value);
        }

        if (isKeyword(t, "is")) {
            advance();
            bool negate = false;
            if (isKeyword(cur(), "not")) {
                negate = true;
                advance();
            }
            if (!isKeyword(cur(), "null"))
                return fail(cur().pos, QStringLiteral("после «is» ожидается «null» или «not null»"));
            advance();
            const int field = resolveField(first);
            if (field < 0)
                return nullptr;
            auto node = std::make_unique<IsNullNode>();
            node->field = field;
            node->negate = negate;
            return node;
        }

        // A not here belongs to like or in; a not in front of the field is read by parseNot.
        bool negate = false;
        if (isKeyword(t, "not")) {
            negate = true;
            advance();
            if (!isKeyword(cur(), "like") && !isKeyword(cur(), "in"))
                return fail(cur().pos, QStringLiteral("после «not» ожидается «like» или «in»"));
        }
        if (isKeyword(cur(), "like")) {
            advance();
            const Token pattern = cur();
            if (pattern.kind != Tok::String)
                return fail(pattern.pos, QStringLiteral("после «like» ожидается образец в кавычках"));
            advance();
            const int field = resolveField(first);
            if (field < 0)
                return nullptr;
            const FieldType type = m_schema.fieldType(field);
            // A non-text field is matched through its display text, but binary fields have none,
            // so they are refused.
            if (kindOf(type) == ValueKind::Binary)
                return fail(first.pos, QStringLiteral("поле «%1» (тип: %2) нельзя сравнивать").arg(first.text, typeCaption(type)));
            auto node = std::make_unique<LikeNode>();
            node->field = field;
            node->type = type;
            node->cs = m_cs;
            node->negate = negate;
            node->prepare(pattern.text);
            return node;
        }
        if (isKeyword(cur(), "in")) {
            advance();
            if (cur().kind != Tok::LParen)
                return fail(cur().pos, QStringLiteral("после «in» ожидается список значений в скобках"));
            const int open = cur().pos;
            advance();
            const int field = resolveField(first);
            if (field < 0)
                return nullptr;
            auto node = std::make_unique<CompareNode>();
            node->field = field;
            node->type = m_schema.fieldType(field);
            node->kind = kindOf(node->type);
            node->cs = m_cs;
            node->isIn = true;
            node->negate = negate;
            while (true) {
                const Token value = cur();
                // An empty list 'in ()' fails here, naming «)».
                if (!isLiteral(value)) {
                    if (value.kind == Tok::End)
                        return fail(open, QStringLiteral("не закрыт список значений"));
                    return fail(value.pos, QStringLiteral("ожидается значение списка, найдено «%1»").arg(describe(value)));
                }
                Scalar s;
                if (!convert(value, field, first.text, s, nullptr))
                    return nullptr;
                node->values.push_back(std::move(s));
                // List values never act as prefixes: a trailing '*' stays part of the value.
                node->prefix.push_back(false);
                advance();
                if (cur().kind == Tok::Comma) {
                    advance();
                    continue;
                }
                if (cur().kind == Tok::RParen) {
                    advance();
                    break;
                }
                if (cur().kind == Tok::End)
                    return fail(open, QStringLiteral("не закрыт список значений"));
                return fail(cur().pos, QStringLiteral("в списке ожидается «,» или «)», найдено «%1»").arg(describe(cur())));
            }
            return node;
        }
        if (t.kind == Tok::End)
            return fail(t.pos, QStringLiteral("после поля «%1» ожидается сравнение").arg(first.text));
        return fail(t.pos, QStringLiteral("ожидается сравнение, найдено «%1»").arg(describe(t)));
    }

    NodePtr makeCompare(const Token &name, CmpOp op, const Token &value)
    {
        const int field = resolveField(name);
        if (field < 0)
            return nullptr;
        auto node = std::make_unique<CompareNode>();
        node->field = field;
        node->type = m_schema.fieldType(field);
        node->kind = kindOf(node->type);
        node->op = op;
        node->cs = m_cs;
        Scalar s;
        bool prefix = false;
        // Only = and <> take a trailing '*' as "begins with".
        const bool mayPrefix = op == CmpOp::Eq || op == CmpOp::Ne;
        if (!convert(value, field, name.text, s, mayPrefix ? &prefix : nullptr))
            return nullptr;
        node->values.push_back(std::move(s));
        node->prefix.push_back(prefix);
        return node;
    }

    std::vector<Token> m_toks;
    size_t m_i = 0;
    // Used only while parsing; the nodes keep field indexes and types, not this reference.
    const RecordView &m_schema;
    Qt::CaseSensitivity m_cs;
    bool m_partial;
    bool m_failed = false;
    ParseError m_err{0, {}};
};

} // namespace

// Clears *error first, so a success leaves it empty. Errors from tokenizing and parsing end in the
// same message, for example 'Ошибка в выражении фильтра (позиция 7): неизвестное поле «x»'.
std::unique_ptr<FilterPredicate> compileFilter(const QString &expr, const RecordView &schema,
                                               bool caseInsensitive, bool noPartialCompare,
                                               QString *error)
{
    if (error)
        error->clear();
    // A blank or all-space expression accepts every row without looking at the schema.
    if (expr.trimmed().isEmpty())
        return std::make_unique<CompiledFilter>(std::make_unique<TrueNode>());
    std::vector<Token> tokens;
    ParseError err{0, {}};
    NodePtr root;
    if (tokenize(expr, tokens, err)) {
        Parser parser(std::move(tokens), schema, caseInsensitive, noPartialCompare);
        root = parser.parse(err);
    }
    if (!root) {
        if (error)
            *error = QStringLiteral("Ошибка в выражении фильтра (позиция %1): %2").arg(err.pos).arg(err.message);
        return nullptr;
    }
    return std::make_unique<CompiledFilter>(std::move(root));
}

} // namespace qv
