/*
 * Parameterized gtest cases compile filter expressions with qv::compileFilter against a TestRow
 * and check FilterPredicate::matches on that same row. The row also serves as the schema: a fixed
 * list of typed fields, each starting Null. An Evaluate case sets one field, compiles with its own
 * case-insensitivity and no-partial-compare flags, and expects a predicate, an empty error and a
 * given match. A Malformed case expects no predicate and a positioned error message. The
 * FilterLogic tests cover combined conditions, blank input, a predicate that outlives its sources,
 * long flat chains, the FilterCompiler hook type, and the nesting cap.
 */
#include "qv/filterexpr.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <vector>

using qv::FieldType;

namespace {

// A row over a vector of values; the schema is the row's own field list.
class TestRow : public qv::RecordView
{
public:
    // The name is matched case-insensitively by fieldIndex. The type sets both the FieldType
    // reported to the compiler and the metatype of the field's initial null value.
    struct Field { QString name; FieldType type; };

    // values is filled in the same order as m_fields, so index i in either vector refers to the
    // same field.
    explicit TestRow(std::vector<Field> fields) : m_fields(std::move(fields))
    {
        for (const Field &f : m_fields)
            values.push_back(QVariant(metaFor(f.type))); // every value starts Null
    }

    // A linear search that returns the first field whose name matches regardless of case, so
    // "NAME" and "name" resolve alike, and returns -1 for a name not in the list.
    int fieldIndex(QStringView name) const override
    {
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (name.compare(m_fields[i].name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    // at() throws std::out_of_range for a bad index instead of reading past the vector; fieldType
    // below behaves the same way.
    QVariant value(int field) const override { return values.at(size_t(field)); }
    FieldType fieldType(int field) const override { return m_fields.at(size_t(field)).type; }

    // The field is found by name; a name not in the schema gives -1, which becomes a huge size_t,
    // and at() then throws.
    void set(const QString &name, const QVariant &v) { values.at(size_t(fieldIndex(name))) = v; }

    // Maps each FieldType to the Qt storage type of its values. The integer kinds through AutoInc
    // use int, LargeInt and LongWord use qlonglong, and Float, Currency and BCD use double. Any
    // type not listed, such as String, Memo or Guid, falls to QString.
    static QMetaType metaFor(FieldType t)
    {
        switch (t) {
        case FieldType::ShortInt: case FieldType::SmallInt: case FieldType::Integer: case FieldType::Byte:
        case FieldType::Word: case FieldType::AutoInc: return QMetaType::fromType<int>();
        case FieldType::LargeInt: case FieldType::LongWord: return QMetaType::fromType<qlonglong>();
        case FieldType::Float: case FieldType::Currency: case FieldType::BCD: return QMetaType::fromType<double>();
        case FieldType::Boolean: return QMetaType::fromType<bool>();
        case FieldType::Date: return QMetaType::fromType<QDate>();
        case FieldType::Time: return QMetaType::fromType<QTime>();
        case FieldType::DateTime: return QMetaType::fromType<QDateTime>();
        case FieldType::Blob: return QMetaType::fromType<QByteArray>();
        default: return QMetaType::fromType<QString>();
        }
    }

    // Indexed in step with m_fields; set() writes one entry by field name.
    std::vector<QVariant> values;

private:
    std::vector<Field> m_fields;
};

// The one schema all tests use. "serviceGUID" has mixed case, and "Номер акта" contains a space,
// so the Text cases refer to it in square brackets.
TestRow sampleRow()
{
    return TestRow({{"name", FieldType::String}, {"code", FieldType::Integer}, {"price", FieldType::BCD},
                    {"weight", FieldType::Float}, {"flag", FieldType::Boolean}, {"day", FieldType::Date},
                    {"at", FieldType::DateTime}, {"tm", FieldType::Time}, {"memo", FieldType::Memo},
                    {"serviceGUID", FieldType::Guid}, {"id", FieldType::AutoInc}, {"data", FieldType::Blob},
                    {"big", FieldType::LargeInt}, {"Номер акта", FieldType::String}});
}

const QVariant kEmpty; // an invalid variant: the dataset's Empty

// The last two members are passed straight to compileFilter as caseInsensitive and
// noPartialCompare, and both default to true. With aggregate initialization, a fifth value of
// false makes text comparison case-sensitive, so {"name = 'Abc'", "name", "aBC", false, false}
// expects a miss.
struct EvalCase
{
    const char *expr;
    const char *field;  // the one field set for the case; the others stay Null
    // Stored as given, so its QVariant type may differ from the field's metatype, for example the
    // QString "12.50" in the BCD price field or a QDateTime in the Date field.
    QVariant value;
    bool expected;
    bool caseInsensitive = true;
    bool noPartialCompare = true;
};

// gtest finds this overload by argument-dependent lookup and names each failing parameter by its
// expression and field.
void PrintTo(const EvalCase &c, std::ostream *os) { *os << c.expr << " [" << c.field << "]"; }

class Evaluate : public ::testing::TestWithParam<EvalCase> {};

TEST_P(Evaluate, MatchesRow)
{
    const EvalCase &c = GetParam();
    TestRow row = sampleRow();
    // Only this field changes; every other field keeps its typed null value from the constructor.
    row.set(QString::fromUtf8(c.field), c.value);
    QString error;
    // The row is both the schema for compilation and the record that is matched, so field indexes
    // and types agree.
    auto filter = qv::compileFilter(QString::fromUtf8(c.expr), row, c.caseInsensitive, c.noPartialCompare, &error);
    // Stops the case with the compiler's message before the null filter would be dereferenced.
    ASSERT_TRUE(filter) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(filter->matches(row), c.expected);
}

// A valid but null QString variant, unlike kEmpty, which is invalid. Both satisfy "is null", but
// only kEmpty is tested as equal to ''.
const QVariant kNull(QMetaType::fromType<QString>());

// Comparisons ignore case by default, including Cyrillic letters and ё. A Null value fails every
// comparison, <> included, so on it only "not (...)" and "is null" hold. An empty string is a
// value, not Null. A literal may stand on the left, as in "'b' > name", and an unquoted number is
// accepted for a text field.
INSTANTIATE_TEST_SUITE_P(Text, Evaluate, ::testing::Values(
    EvalCase{"name = 'Abc'", "name", "Abc", true},
    EvalCase{"name = 'Abc'", "name", "aBC", true},
    EvalCase{"name = 'Abc'", "name", "aBC", false, false},
    EvalCase{"name = 'иванов'", "name", "ИВАНОВ", true},
    EvalCase{"name = 'иванов'", "name", "ИВАНОВ", false, false},
    EvalCase{"NAME = 'ёлка'", "name", "ЁЛКА", true},
    EvalCase{"[name] = 'x'", "name", "x", true},
    EvalCase{"name = 'O''Brien'", "name", "O'Brien", true},
    EvalCase{"name <> 'a'", "name", "b", true},
    EvalCase{"name <> 'a'", "name", "A", false},
    EvalCase{"name < 'b'", "name", "a", true},
    EvalCase{"name > 'b'", "name", "a", false},
    EvalCase{"name <= 'Б'", "name", "б", true},
    EvalCase{"name >= 'в'", "name", "Б", false},
    EvalCase{"name = 'a'", "name", kNull, false},
    EvalCase{"name <> 'a'", "name", kNull, false},
    EvalCase{"name < 'zzz'", "name", kNull, false},
    EvalCase{"not (name = 'a')", "name", kNull, true},
    EvalCase{"name is null", "name", kNull, true},
    EvalCase{"name is not null", "name", kNull, false},
    EvalCase{"name is null", "name", "", false},
    EvalCase{"name = ''", "name", "", true},
    EvalCase{"name = ''", "name", kEmpty, true},
    EvalCase{"name is null", "name", kEmpty, true},
    EvalCase{"name is not null", "name", "a", true},
    EvalCase{"[Номер акта] = '15'", "Номер акта", "15", true},
    EvalCase{"'b' > name", "name", "a", true},
    EvalCase{"name = 12", "name", "12", true},
    EvalCase{"serviceGUID = '{44E159D8-A63E-49B6-8A23-F59DEA18C61C}'", "serviceGUID",
             "{44e159d8-a63e-49b6-8a23-f59dea18c61c}", true},
    EvalCase{"memo like '%note%'", "memo", "a Note here", true}));

// In a pattern, % matches any run of characters and _ matches exactly one, and the pattern must
// cover the whole value: 'abc' misses "ABCD". Non-text fields are matched on their text form, so
// 150 matches '1%', 12.5 matches '12,5%' and 1 February 2024 matches '01.02%'. A Null never
// matches, not even '%', and "not like" is also false on it.
INSTANTIATE_TEST_SUITE_P(Like, Evaluate, ::testing::Values(
    EvalCase{"name like 'Ab%'", "name", "abc", true},
    EvalCase{"name like 'Ab%'", "name", "abc", false, false},
    EvalCase{"name like 'Ab%'", "name", "xab", false},
    EvalCase{"name like '%бв%'", "name", "АБВГ", true},
    EvalCase{"name like '%бв%'", "name", "АБВГ", false, false},
    EvalCase{"name like '%ab'", "name", "xxAB", true},
    EvalCase{"name like 'abc'", "name", "ABC", true},
    EvalCase{"name like 'abc'", "name", "ABCD", false},
    EvalCase{"name like '_b_'", "name", "abc", true},
    EvalCase{"name like '_b_'", "name", "abcd", false},
    EvalCase{"name like 'a%c%e'", "name", "abxxcyyE", true},
    EvalCase{"name like 'a%c%e'", "name", "abxxcyy", false},
    EvalCase{"name like 'я%_Ю'", "name", "ЯaЮ", true},
    EvalCase{"name like '%'", "name", "", true},
    EvalCase{"name like '%%a%%'", "name", "bab", true},
    EvalCase{"name like 'O''B%'", "name", "O'Brien", true},
    EvalCase{"name not like 'a%'", "name", "abc", false},
    EvalCase{"name not like 'a%'", "name", "bcd", true},
    EvalCase{"name like '%'", "name", kNull, false},
    EvalCase{"name not like 'a%'", "name", kNull, false},
    EvalCase{"code like '1%'", "code", 150, true},
    EvalCase{"price like '12,5%'", "price", 12.5, true},
    EvalCase{"day like '01.02%'", "day", QDate(2024, 2, 1), true},
    EvalCase{"at like '01.02.2024 10:30%'", "at", QDateTime(QDate(2024, 2, 1), QTime(10, 30)), true},
    EvalCase{"code like '%'", "code", QVariant(QMetaType::fromType<int>()), false}));

// With noPartialCompare false, a trailing * in an = or <> literal means a prefix test. So 'Ab*'
// matches "abcd" only when case is ignored, and <> is false on such a match. With noPartialCompare
// true, the * is literal, and only "Ab*" itself is equal. The > case expects true, which agrees
// with plain ordering, since '+' follows '*' in character code.
INSTANTIATE_TEST_SUITE_P(PartialCompare, Evaluate, ::testing::Values(
    EvalCase{"name = 'Ab*'", "name", "abcd", true, true, false},
    EvalCase{"name = 'Ab*'", "name", "abcd", false, false, false},
    EvalCase{"name = 'Ab*'", "name", "abcd", false, true, true},
    EvalCase{"name = 'Ab*'", "name", "Ab*", true, true, true},
    EvalCase{"name <> 'Ab*'", "name", "abcd", false, true, false},
    EvalCase{"name <> 'Ab*'", "name", "xy", true, true, false},
    EvalCase{"name = 'Ab*'", "name", kNull, false, true, false},
    EvalCase{"name > 'Ab*'", "name", "Ab+", true, true, false}));

// Each list element is converted to the field's type, so '3' matches the integer 3 and dates may
// mix the dd.mm.yyyy and ISO forms. Like every other comparison, "not in" is false on Null.
INSTANTIATE_TEST_SUITE_P(In, Evaluate, ::testing::Values(
    EvalCase{"name in ('a', 'B')", "name", "b", true},
    EvalCase{"name in ('a', 'B')", "name", "b", false, false},
    EvalCase{"name in ('a')", "name", "c", false},
    EvalCase{"name not in ('a')", "name", "c", true},
    EvalCase{"name not in ('a', 'c')", "name", "C", false},
    EvalCase{"name in ('a')", "name", kNull, false},
    EvalCase{"name not in ('a')", "name", kNull, false},
    EvalCase{"code in (1, 2, '3')", "code", 3, true},
    EvalCase{"code in (1, 2)", "code", 3, false},
    EvalCase{"day in ('01.02.2024', '2024-02-02')", "day", QDate(2024, 2, 2), true}));

// Numeric literals may be quoted and may use a decimal comma, and a space may group thousands: '1
// 000,25' is 1000.25, which is below 1000.5. An int field is compared numerically with 1.5, so 1 <
// 1.5 holds. 9007199254740993 is 2^53 + 1, and as doubles both big literals round to the same
// value. The false case therefore passes only if integers are compared exactly. "- 3" with a space
// still reads as minus three.
INSTANTIATE_TEST_SUITE_P(Numbers, Evaluate, ::testing::Values(
    EvalCase{"code = 1", "code", 1, true},
    EvalCase{"code = '1'", "code", 1, true},
    EvalCase{"code > '100'", "code", 150, true},
    EvalCase{"code < 100", "code", 150, false},
    EvalCase{"code <= 150", "code", 150, true},
    EvalCase{"code >= 151", "code", 150, false},
    EvalCase{"code <> 150", "code", 150, false},
    EvalCase{"code = -2", "code", -2, true},
    EvalCase{"code > - 3", "code", -2, true},
    EvalCase{"code = 1.5", "code", 1, false},
    EvalCase{"code < 1.5", "code", 1, true},
    EvalCase{"code = 0", "code", QVariant(QMetaType::fromType<int>()), false},
    EvalCase{"code <> 0", "code", QVariant(QMetaType::fromType<int>()), false},
    EvalCase{"code is null", "code", QVariant(QMetaType::fromType<int>()), true},
    EvalCase{"code is null", "code", kEmpty, true},
    EvalCase{"code = 0", "code", kEmpty, false},
    EvalCase{"code is not null", "code", 0, true},
    EvalCase{"id = 7", "id", 7, true},
    EvalCase{"big = 9007199254740993", "big", qlonglong(9007199254740993LL), true},
    EvalCase{"big = 9007199254740992", "big", qlonglong(9007199254740993LL), false},
    EvalCase{"price = '12,5'", "price", 12.5, true},
    EvalCase{"price = 12.5", "price", QString("12.50"), true},
    EvalCase{"price > '1 000,25'", "price", 1000.5, true},
    EvalCase{"price < 0", "price", QVariant(QMetaType::fromType<double>()), false},
    EvalCase{"weight > 1e3", "weight", 1500.0, true},
    EvalCase{"weight = .5", "weight", 0.5, true},
    EvalCase{"100 < code", "code", 150, true},
    EvalCase{"'100' >= code", "code", 150, false}));

// A Boolean field accepts True/false in any case, 'Y' and 'N', and 1; a null bool behaves like any
// other Null.
INSTANTIATE_TEST_SUITE_P(Booleans, Evaluate, ::testing::Values(
    EvalCase{"flag = True", "flag", true, true},
    EvalCase{"flag = false", "flag", true, false},
    EvalCase{"flag = 'Y'", "flag", true, true},
    EvalCase{"flag = 'N'", "flag", false, true},
    EvalCase{"flag = 1", "flag", true, true},
    EvalCase{"flag <> True", "flag", QVariant(QMetaType::fromType<bool>()), false},
    EvalCase{"flag is null", "flag", QVariant(QMetaType::fromType<bool>()), true}));

// Dates may be written dd.mm.yyyy, d.m.yyyy or ISO. A date-only literal against a DateTime field
// means midnight, so 10:30 that day is not equal but is >=. Conversely, a Date field holding a
// QDateTime at midnight equals the date literal. Times accept h:mm and h:mm:ss, so 9:05 is below
// 9:05:01.
INSTANTIATE_TEST_SUITE_P(Moments, Evaluate, ::testing::Values(
    EvalCase{"day = '01.02.2024'", "day", QDate(2024, 2, 1), true},
    EvalCase{"day = '2024-02-01'", "day", QDate(2024, 2, 1), true},
    EvalCase{"day = '1.2.2024'", "day", QDate(2024, 2, 1), true},
    EvalCase{"day > '31.01.2024'", "day", QDate(2024, 2, 1), true},
    EvalCase{"day < '01.02.2024'", "day", QDate(2024, 2, 1), false},
    EvalCase{"day <= '01.02.2024'", "day", QDate(2024, 2, 1), true},
    EvalCase{"day = '01.02.2024'", "day", QVariant(QMetaType::fromType<QDate>()), false},
    EvalCase{"day <> '01.02.2024'", "day", QVariant(QMetaType::fromType<QDate>()), false},
    EvalCase{"day = '01.02.2024'", "day", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), true},
    EvalCase{"at = '01.02.2024 10:30'", "at", QDateTime(QDate(2024, 2, 1), QTime(10, 30)), true},
    EvalCase{"at = '2024-02-01T10:30:15'", "at", QDateTime(QDate(2024, 2, 1), QTime(10, 30, 15)), true},
    EvalCase{"at = '01.02.2024'", "at", QDateTime(QDate(2024, 2, 1), QTime(10, 30)), false},
    EvalCase{"at >= '01.02.2024'", "at", QDateTime(QDate(2024, 2, 1), QTime(10, 30)), true},
    EvalCase{"at < '02.02.2024'", "at", QDateTime(QDate(2024, 2, 1), QTime(23, 59)), true},
    EvalCase{"tm = '10:30'", "tm", QTime(10, 30), true},
    EvalCase{"tm < '9:05:01'", "tm", QTime(9, 5), true},
    EvalCase{"tm > '10:30'", "tm", QVariant(QMetaType::fromType<QTime>()), false}));

// Several fields at once: precedence, negation, keyword case and the filters the forms use.
TEST(FilterLogic, CombinesConditions)
{
    TestRow row = sampleRow();
    // All other fields stay Null, which the "day is null" and "flag is not null" cases rely on.
    row.set("name", "a");
    row.set("code", 1);
    // "and" binds tighter than "or", and "not" tighter than both. So "name = 'b' or name = 'a' and
    // code = 2" reads as b or (a and code 2), which is false with code 1. Likewise "not name = 'a'
    // or code = 1" is true through its second term. Keywords ignore case, and no spaces are needed
    // around quotes or operators, as in "name='a'and".
    const struct { const char *expr; bool expected; } cases[] = {
        {"name = 'a' and code = 1", true},
        {"name = 'b' or code = 1", true},
        {"not (name = 'a')", false},
        {"not name = 'a' or code = 1", true},
        {"name = 'a' and (code = 2 or code = 1)", true},
        {"NOT name = 'b' AND code = 1", true},
        {"name = 'b' or name = 'a' and code = 2", false},
        {"(name = 'b' or name = 'a') and code = 1", true},
        {"((((name = 'a'))))", true},
        {"not not name = 'a'", true},
        {"name='a'and code=1", true},
        {"code=1 and day is null and not (flag is not null)", true},
        {"name = 'a' Or Code = 5", true},
    };
    for (const auto &c : cases) {
        QString error;
        auto f = qv::compileFilter(QString::fromUtf8(c.expr), row, true, true, &error);
        // An ASSERT inside the loop ends the whole test at the first expression that fails to
        // compile.
        ASSERT_TRUE(f) << c.expr << ": " << error.toStdString();
        EXPECT_EQ(f->matches(row), c.expected) << c.expr;
    }
}

TEST(FilterLogic, BlankExpressionAcceptsEveryRow)
{
    TestRow row = sampleRow();
    for (const char *expr : {"", "   ", "\n\t"}) {
        // The error is preset to non-empty text, so the check below shows compileFilter clears it
        // on success.
        QString error = "x";
        // Both flags are false here; a blank or whitespace-only expression still yields a
        // predicate that matches any row.
        auto f = qv::compileFilter(QString::fromUtf8(expr), row, false, false, &error);
        ASSERT_TRUE(f);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(f->matches(row));
    }
}

// The compiled filter must not depend on the expression text or schema it came from.
TEST(FilterLogic, CompiledFilterOutlivesItsSources)
{
    TestRow row = sampleRow();
    row.set("name", "Ab");
    std::unique_ptr<qv::FilterPredicate> f;
    {
        // The schema row and the expression text are destroyed when this block ends, before
        // matches runs on a separate row.
        TestRow schema = sampleRow();
        QString expr = "name like 'a%' and name in ('x', 'ab')";
        // A null error pointer is accepted when the caller does not need the message.
        f = qv::compileFilter(expr, schema, true, true, nullptr);
    }
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->matches(row));
}

// A long flat chain is kept flat: no recursion per term.
TEST(FilterLogic, LongChainsOfTerms)
{
    TestRow row = sampleRow();
    // 4999 equals only the last of the 5000 terms, so the "or" chain must reach its end. The "and"
    // chain fails at its first term.
    row.set("code", 4999);
    QStringList terms;
    for (int i = 0; i < 5000; ++i)
        terms << QStringLiteral("code = %1").arg(i);
    auto f = qv::compileFilter(terms.join(" or "), row, true, true, nullptr);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->matches(row));
    f = qv::compileFilter(terms.join(" and "), row, true, true, nullptr);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->matches(row));
}

TEST(FilterLogic, CompilerFitsTheHook)
{
    // Compiles only if compileFilter converts to the qv::FilterCompiler function type, so a
    // signature mismatch fails the build.
    qv::FilterCompiler compiler = qv::compileFilter;
    TestRow row = sampleRow();
    row.set("code", 1);
    auto f = compiler("code = 1", row, true, true, nullptr);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->matches(row));
}

struct BadCase
{
    const char *expr;
    // Checked as a substring, so only the distinctive part of the message needs to match.
    const char *message; // a part of the expected message
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.expr; }

class Malformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(Malformed, RefusedWithMessage)
{
    const BadCase &c = GetParam();
    TestRow row = sampleRow();
    QString error;
    // Partial compare is enabled here (noPartialCompare false), unlike most Evaluate cases.
    auto f = qv::compileFilter(QString::fromUtf8(c.expr), row, true, false, &error);
    EXPECT_FALSE(f);
    // Every refusal starts with the same prefix, which carries the position of the error.
    EXPECT_TRUE(error.startsWith("Ошибка в выражении фильтра (позиция ")) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    // Without a place for the message it still refuses quietly.
    EXPECT_FALSE(qv::compileFilter(QString::fromUtf8(c.expr), row, true, false, nullptr));
}

// Three groups of refusal. The first is syntax errors (quotes, brackets, lists, stray tokens). The
// second is literals that do not convert to the field's type, which name the field and its type.
// The third is unsupported forms: comparing a Blob, comparing two fields, and "= null" instead of
// "is null". "12abc" reports the token "12a", read up to the first character that breaks the
// number.
INSTANTIATE_TEST_SUITE_P(Expressions, Malformed, ::testing::Values(
    BadCase{"nofield = 1", "неизвестное поле «nofield»"},
    BadCase{"name = 'abc", "не закрыта кавычка"},
    BadCase{"(name = 'a'", "не закрыта скобка"},
    BadCase{"((name = 'a') and (code = 1)", "не закрыта скобка"},
    BadCase{"name = 'a')", "лишняя закрывающая скобка"},
    BadCase{")", "лишняя закрывающая скобка"},
    BadCase{"()", "лишняя закрывающая скобка"},
    BadCase{"name = 'a' code = 1", "лишний текст «code»"},
    BadCase{"code = 'abc'", "значение 'abc' не подходит для поля «code» (тип: целое число)"},
    BadCase{"code = ''", "не подходит для поля «code»"},
    BadCase{"price = '1,2,3'", "не подходит для поля «price»"},
    BadCase{"day = '32.01.2024'", "не подходит для поля «day» (тип: дата)"},
    BadCase{"day = 20240101", "не подходит для поля «day»"},
    BadCase{"at = '01.02.2024 25:00'", "не подходит для поля «at»"},
    BadCase{"tm = 'noon'", "(тип: время)"},
    BadCase{"flag = 'maybe'", "(тип: логическое значение)"},
    BadCase{"name = true", "не подходит для поля «name»"},
    BadCase{"code in (1, 'x')", "не подходит для поля «code»"},
    BadCase{"data = 'x'", "нельзя сравнивать"},
    BadCase{"data like 'x%'", "нельзя сравнивать"},
    BadCase{"name = ", "ожидается значение"},
    BadCase{"name", "после поля «name» ожидается сравнение"},
    BadCase{"name == 'a'", "ожидается значение, найдено «=»"},
    BadCase{"name = 'a' and", "выражение закончилось"},
    BadCase{"and name = 'a'", "ожидается имя поля"},
    BadCase{"name # 'a'", "недопустимый символ «#»"},
    BadCase{"name like 5", "после «like» ожидается образец в кавычках"},
    BadCase{"name not = 'a'", "после «not» ожидается «like» или «in»"},
    BadCase{"name in ('a', 'b'", "не закрыт список значений"},
    BadCase{"name in ('a' 'b')", "в списке ожидается «,» или «)»"},
    BadCase{"name in ()", "ожидается значение списка"},
    BadCase{"name in 'a'", "после «in» ожидается список значений в скобках"},
    BadCase{"name is 5", "после «is» ожидается «null»"},
    BadCase{"name = code", "сравнение двух полей не поддерживается"},
    BadCase{"name = null", "используйте «is null»"},
    BadCase{"'a' = 'b'", "ожидается имя поля"},
    BadCase{"12abc = 1", "неверное число «12a»"},
    BadCase{"[name = 'a'", "не закрыта квадратная скобка"},
    BadCase{"[] = 'a'", "пустое имя поля"},
    BadCase{"code = -", "недопустимый символ «-»"},
    BadCase{"code = 1 +", "недопустимый символ «+»"}));

TEST(MalformedFilter, ReportsThePosition)
{
    TestRow row = sampleRow();
    QString error;
    EXPECT_FALSE(qv::compileFilter("code = 1 and zz = 2", row, true, true, &error));
    // The position is one-based: in "code = 1 and zz = 2", the first 'z' is at zero-based index
    // 13, which is reported as 14.
    EXPECT_EQ(error, "Ошибка в выражении фильтра (позиция 14): неизвестное поле «zz»");
}

// Deep nesting is refused with a message instead of exhausting the stack.
TEST(MalformedFilter, DeepNestingIsCapped)
{
    TestRow row = sampleRow();
    // 100000 levels each of brackets and of "not". The third string opens brackets without closing
    // any, and it must still report the depth limit rather than an unclosed bracket.
    const int depth = 100000;
    for (const QString &expr : {QString(depth, '(') + "code = 1" + QString(depth, ')'),
                                QString("not ").repeated(depth) + "code = 1",
                                QString(depth, '(')}) {
        QString error;
        EXPECT_FALSE(qv::compileFilter(expr, row, true, true, &error));
        EXPECT_TRUE(error.contains("слишком глубокая вложенность")) << error.toStdString();
    }
    // Ordinary nesting still works.
    row.set("code", 1);
    // Fifty levels of brackets stay within the limit and compile normally.
    auto f = qv::compileFilter(QString(50, '(') + "code = 1" + QString(50, ')'), row, true, true, nullptr);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->matches(row));
}

} // namespace
