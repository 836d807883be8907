/*
 * Tests the filter dialog's logic without its windows. BuildFilterExpr turns condition rows into
 * expression text, and that text is then compiled by compileFilter and matched against a hand-made
 * record. Other tests cover the captions for operators and pages and the value text shown in the
 * conditions grids. They also cover which columns are offered, distinct values, the layout of the
 * conditions packet, and the validation that checkFilterCondition performs when OK is pressed.
 * Both parameterized suites name each failing case through PrintTo.
 */
#include "filterconditions.h"
#include "qv/filterexpr.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Builds one condition row. The defaults give a used, non-reversed row with empty second value and
// list, so most cases pass only a field, an operator number and a first value.
FilterCondition cond(const char *field, int oper, const char *v1 = "", const char *v2 = "",
                     bool reverse = false, bool used = true, const char *list = "")
{
    FilterCondition c;
    c.fldName = QString::fromUtf8(field);
    c.filterOper = oper;
    c.firstValue = QString::fromUtf8(v1);
    c.secondValue = QString::fromUtf8(v2);
    c.reverse = reverse;
    c.used = used;
    c.listOfValue = QString::fromUtf8(list);
    return c;
}

// One row of the BuildExpr table: a case name, the condition rows in grid order, and the exact
// text they must build.
struct BuildCase
{
    const char *name;
    std::vector<FilterCondition> conditions;
    const char *expected;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in failure
// output instead of the raw bytes of the struct.
void PrintTo(const BuildCase &c, std::ostream *os) { *os << c.name; }

class BuildExpr : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildExpr, Text)
{
    // Compared as std::string, so a mismatch prints as readable UTF-8 text.
    EXPECT_EQ(BuildFilterExpr(GetParam().conditions).toStdString(), GetParam().expected);
}

// The table pins the operator numbers: 0 equal, 1 not equal, 2 less, 3 greater, 4 less or equal, 5
// greater or equal, 6 empty, 7 begins with, 8 contains, 9 range, 10 list, and 11 builds nothing.
// Reverse changes only 6, 7 and 8. Rows are joined with " and ", and single quotes in values are
// doubled. List lines split on LF with CR dropped and blank lines skipped. Names with a space, or
// names that are a keyword, are bracketed.
INSTANTIATE_TEST_SUITE_P(Conditions, BuildExpr, ::testing::Values(
    BuildCase{"no conditions", {}, ""},
    BuildCase{"joined in row order, unused skipped",
              {cond("price", 3, "100"), cond("name", 7, "Ab"), cond("code", 0, "5", "", false, false)},
              "price > '100' and name like 'Ab%'"},
    BuildCase{"only unused", {cond("code", 0, "5", "", false, false)}, ""},
    BuildCase{"equal", {cond("F", 0, "V")}, "F = 'V'"},
    BuildCase{"not equal", {cond("F", 1, "V")}, "F <> 'V'"},
    BuildCase{"less", {cond("F", 2, "V")}, "F < 'V'"},
    BuildCase{"less, reverse ignored", {cond("F", 2, "V", "", true)}, "F < 'V'"},
    BuildCase{"greater", {cond("F", 3, "V")}, "F > 'V'"},
    BuildCase{"less or equal", {cond("F", 4, "V")}, "F <= 'V'"},
    BuildCase{"greater or equal", {cond("F", 5, "V")}, "F >= 'V'"},
    BuildCase{"empty", {cond("F", 6, "x")}, "F is null"},
    BuildCase{"not empty", {cond("F", 6, "x", "", true)}, "F is not null"},
    BuildCase{"begins with", {cond("F", 7, "Ab")}, "F like 'Ab%'"},
    BuildCase{"not begins with", {cond("F", 7, "Ab", "", true)}, "F not like 'Ab%'"},
    BuildCase{"contains", {cond("F", 8, "Ab")}, "F like '%Ab%'"},
    BuildCase{"not contains", {cond("F", 8, "Ab", "", true)}, "F not like '%Ab%'"},
    BuildCase{"range", {cond("F", 9, "1", "5")}, "(F >= '1' and F <= '5')"},
    BuildCase{"range, reverse ignored", {cond("F", 9, "1", "5", true)}, "(F >= '1' and F <= '5')"},
    BuildCase{"list skips a leading empty line", {cond("F", 10, "", "", false, true, "\nB")}, "F in ('B')"},
    BuildCase{"list skips an inner empty line", {cond("F", 10, "", "", false, true, "A\n\nB")}, "F in ('A', 'B')"},
    BuildCase{"list with CR LF lines", {cond("F", 10, "", "", true, true, "A\r\nB\r\n")}, "F in ('A', 'B')"},
    BuildCase{"quote doubled for equal", {cond("F", 0, "O'Brien")}, "F = 'O''Brien'"},
    BuildCase{"quote doubled for greater or equal", {cond("F", 5, "a'b")}, "F >= 'a''b'"},
    BuildCase{"quote doubled in a range", {cond("F", 9, "a'", "'b")}, "(F >= 'a''' and F <= '''b')"},
    BuildCase{"quote doubled in a list", {cond("F", 10, "", "", false, true, "d'Arc\nx")}, "F in ('d''Arc', 'x')"},
    BuildCase{"quote doubled in begins with", {cond("F", 7, "O'B")}, "F like 'O''B%'"},
    BuildCase{"quote doubled in contains", {cond("F", 8, "'")}, "F like '%''%'"},
    BuildCase{"Cyrillic values", {cond("name", 8, "Иван")}, "name like '%Иван%'"},
    BuildCase{"name with a space bracketed", {cond("Номер акта", 0, "1")}, "[Номер акта] = '1'"},
    BuildCase{"name that is a keyword bracketed", {cond("in", 0, "1")}, "[in] = '1'"},
    BuildCase{"unknown operator adds nothing", {cond("F", 11, "V"), cond("G", 0, "1")}, "G = '1'"}));

// What the conditions build is an expression the evaluator accepts, quotes included.
class Row : public RecordView
{
public:
    // Matches the three known names with letter case ignored, so an expression spelling "Name"
    // still finds field 0; any other name gives -1.
    int fieldIndex(QStringView name) const override
    {
        if (name.compare(u"name", Qt::CaseInsensitive) == 0) return 0;
        if (name.compare(u"price", Qt::CaseInsensitive) == 0) return 1;
        if (name.compare(u"Номер акта", Qt::CaseInsensitive) == 0) return 2;
        return -1;
    }
    // Field 0 is name, 1 is price, and every other index falls through to act.
    QVariant value(int field) const override { return field == 0 ? QVariant(name) : field == 1 ? QVariant(price) : QVariant(act); }
    // Price is reported as BCD and the rest as String, so price conditions compare as numbers,
    // with "150,5" read as 150.5.
    FieldType fieldType(int field) const override { return field == 1 ? FieldType::BCD : FieldType::String; }
    QString name;
    double price = 0;
    QString act;
};

// Each case is built into text and compiled against the same Row. ASSERT_TRUE stops the test at
// the first expression the evaluator rejects and prints that expression with its error.
TEST(BuildExprThenEvaluate, QuotedValuesStillFilter)
{
    Row row;
    row.name = "O'Brien & Co";
    row.price = 150.5;
    row.act = "A-1";
    // Worked cases: operator 7 with "o'b" builds name like 'o''b%', which holds for "O'Brien & Co"
    // with letter case ignored. Reversed contains "'brian" holds because the name contains
    // "'Brien" instead. Price 150.5 fails operator 4 with "100".
    const std::vector<std::pair<std::vector<FilterCondition>, bool>> cases = {
        {{cond("name", 7, "o'b")}, true},
        {{cond("name", 8, "'brien")}, true},
        {{cond("name", 8, "'brian", "", true)}, true},
        {{cond("name", 0, "O'Brien & Co"), cond("price", 3, "100")}, true},
        {{cond("price", 9, "150,5", "200")}, true},
        {{cond("price", 10, "", "", false, true, "1\n150,5")}, true},
        {{cond("Номер акта", 0, "a-1")}, true},
        {{cond("price", 4, "100")}, false},
    };
    for (const auto &[conditions, expected] : cases) {
        const QString expr = BuildFilterExpr(conditions);
        QString error;
        auto f = compileFilter(expr, row, true, true, &error);
        ASSERT_TRUE(f) << expr.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(f->matches(row), expected) << expr.toStdString();
    }
}

// Captions are indexed by operator number. Negation adds "не " only to operators foEmpty through
// foContains. Numbers outside 0..kFilterOperCount-1 give an empty caption.
TEST(FilterOperCaption, ShownTexts)
{
    const char *plain[] = {"равно", "не равно", "меньше", "больше", "меньше либо рано", "больше либо равно",
                           "пустое", "начинается с", "содержит", "между", "в списке"};
    for (int op = 0; op < kFilterOperCount; ++op) {
        EXPECT_EQ(filterOperCaption(op, false), QString::fromUtf8(plain[op]));
        const bool negated = op >= foEmpty && op <= foContains;
        EXPECT_EQ(filterOperCaption(op, true),
                  negated ? "не " + QString::fromUtf8(plain[op]) : QString::fromUtf8(plain[op])) << op;
    }
    EXPECT_TRUE(filterOperCaption(-1, false).isEmpty());
    EXPECT_TRUE(filterOperCaption(kFilterOperCount, true).isEmpty());
}

// The value column shows nothing for foEmpty whatever is stored, and "first .. second" for a
// range. For a list, lines are joined with ", ", with CR LF or LF accepted and a trailing line
// break adding no entry. Every other operator shows only the first value.
TEST(FilterTexts, ValueColumnOfTheConditionsGrids)
{
    struct Case {
        int oper;
        const char *first, *second, *list, *shown;
    } cases[] = {
        {foEmpty, "a", "b", "x", ""},
        {foBetween, "1", "5", "", "1 .. 5"},
        {foInList, "", "", "a\r\nb\r\nc\r\n", "a, b, c"},
        {foInList, "", "", "a\nb", "a, b"},
        {foEqual, "abc", "z", "q", "abc"},
        {foContains, "bc", "", "", "bc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filterConditionValueText(c.oper, QString::fromUtf8(c.first), QString::fromUtf8(c.second),
                                           QString::fromUtf8(c.list)),
                  QString::fromUtf8(c.shown))
            << c.oper << " " << c.list;
}

// Every operator from 0 to foContains uses the Simple page, while foBetween and foInList each have
// a page of their own.
TEST(FilterPages, OperatorChoosesThePage)
{
    for (int op = 0; op <= foContains; ++op)
        EXPECT_EQ(filterPageFor(op), FilterPage::Simple);
    EXPECT_EQ(filterPageFor(foBetween), FilterPage::Range);
    EXPECT_EQ(filterPageFor(foInList), FilterPage::List);
    EXPECT_EQ(filterPageCaption(FilterPage::Simple), "простое");
    EXPECT_EQ(filterPageCaption(FilterPage::Range), "диапазон");
    EXPECT_EQ(filterPageCaption(FilterPage::List), "множество");
}

// A freshly made condition is an equal, non-reversed, used row.
TEST(FilterCondition, NewConditionDefaults)
{
    const FilterCondition c;
    EXPECT_EQ(c.filterOper, foEqual);
    EXPECT_FALSE(c.reverse);
    EXPECT_TRUE(c.used);
}

// Columns are checked by position: reverse at 2 is Boolean, filterOper at 3 Integer, listOfValue
// at 6 Memo, and firstValue is 255 long. The column list's first column is 30 long.
TEST(ConditionsPacket, Columns)
{
    const auto &cols = conditionsPacketColumns();
    ASSERT_EQ(cols.size(), 8u);
    const char *names[] = {"fldName", "colTitle", "reverse", "filterOper", "firstValue", "secondValue", "listOfValue", "used"};
    for (size_t i = 0; i < cols.size(); ++i)
        EXPECT_STREQ(cols[i].name, names[i]);
    EXPECT_EQ(cols[2].type, FieldType::Boolean);
    EXPECT_EQ(cols[3].type, FieldType::Integer);
    EXPECT_EQ(cols[6].type, FieldType::Memo);
    EXPECT_EQ(cols[4].size, 255);
    EXPECT_EQ(columnListColumns().front().size, 30);
}

// Boolean, Memo and Blob columns are refused unless anyType is passed. A column whose third field
// is false is refused when the second argument is true, and one whose fourth field is true is
// refused when the third argument is true.
TEST(FilterColumns, WhichColumnsAreOffered)
{
    const FilterColumnInfo text{"name", FieldType::String, true, false};
    const FilterColumnInfo hidden{"secret", FieldType::Integer, false, false};
    const FilterColumnInfo image{"pic", FieldType::Integer, true, true};
    const FilterColumnInfo flag{"flag", FieldType::Boolean, true, false};
    const FilterColumnInfo memo{"memo", FieldType::Memo, true, false};

    EXPECT_TRUE(isFilterColumnOffered(text, true, true, "", ""));
    EXPECT_FALSE(isFilterColumnOffered(flag, true, true, "", ""));
    EXPECT_FALSE(isFilterColumnOffered(memo, false, false, "", ""));
    EXPECT_FALSE(isFilterColumnOffered({"b", FieldType::Blob}, false, false, "", ""));
    EXPECT_TRUE(isFilterColumnOffered(flag, true, true, "", "", /*anyType*/ true));
    EXPECT_FALSE(isFilterColumnOffered(hidden, true, false, "", ""));
    EXPECT_TRUE(isFilterColumnOffered(hidden, false, false, "", ""));
    EXPECT_FALSE(isFilterColumnOffered(image, false, true, "", ""));
    EXPECT_TRUE(isFilterColumnOffered(image, false, false, "", ""));
    // Exclude-list lines match the column name with letter case ignored: "NAME" removes "name".
    EXPECT_FALSE(isFilterColumnOffered(text, false, false, "", "other\nNAME"));
    // A non-empty include list alone decides, hidden or not.
    EXPECT_TRUE(isFilterColumnOffered(hidden, true, true, "x\r\nsecret\r\n", "secret"));
    // With a non-empty include list, a column missing from it is refused.
    EXPECT_FALSE(isFilterColumnOffered(text, true, true, "secret", ""));
    // Being listed does not lift the type rule: a Boolean column stays refused without anyType.
    EXPECT_FALSE(isFilterColumnOffered(flag, true, true, "flag", ""));
}

// Only exact duplicates merge, so "B" and "b" both stay. The result sorts "a", "B", "b" before the
// Cyrillic "А", and empty input gives an empty list.
TEST(FilterDistinct, SortedWithoutDuplicates)
{
    EXPECT_EQ(filterDistinctValues({"b", "А", "a", "b", "B", "a"}), QStringList({"a", "B", "b", "А"}));
    EXPECT_TRUE(filterDistinctValues({}).isEmpty());
}

// pressedTag -1 means no operator button pressed; operAfter is the operator the row must hold
// after the check.
struct CheckCase
{
    const char *name;
    FilterCondition condition;
    FilterPage page;
    int pressedTag;
    const char *message;  // empty: accepted
    int operAfter;
};

void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class CheckCondition : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckCondition, OkCheck)
{
    const CheckCase &c = GetParam();
    // The condition is copied because checkFilterCondition may rewrite its operator.
    FilterCondition condition = c.condition;
    EXPECT_EQ(checkFilterCondition(condition, c.page, c.pressedTag), QString::fromUtf8(c.message));
    EXPECT_EQ(condition.filterOper, c.operAfter);
}

// A failed check leaves the operator as it was. Simple needs a first value even for tag 6, and
// adopts the pressed tag when there is one. Range needs both ends and sets 9 whatever tag is
// pressed. List needs at least one non-blank line ("\n\r\n" counts as none) and sets 10.
INSTANTIATE_TEST_SUITE_P(Pages, CheckCondition, ::testing::Values(
    CheckCase{"simple needs a column", cond("", 0, "v"), FilterPage::Simple, 3, "Укажите колонку фильтра", 0},
    CheckCase{"simple needs a value", cond("F", 0, ""), FilterPage::Simple, 3, "Укажите значение", 0},
    CheckCase{"empty needs a value too", cond("F", 0, ""), FilterPage::Simple, 6, "Укажите значение", 0},
    CheckCase{"simple takes the pressed tag", cond("F", 0, "v"), FilterPage::Simple, 7, "", 7},
    CheckCase{"simple keeps the operator when none pressed", cond("F", 4, "v"), FilterPage::Simple, -1, "", 4},
    CheckCase{"range needs a start", cond("F", 0, "", "5"), FilterPage::Range, -1, "Укажите начальное значение", 0},
    CheckCase{"range needs an end", cond("F", 0, "1", ""), FilterPage::Range, -1, "Укажите конечное значение", 0},
    CheckCase{"range sets between", cond("F", 0, "1", "5"), FilterPage::Range, 2, "", 9},
    CheckCase{"range needs a column", cond("", 0, "1", "5"), FilterPage::Range, -1, "Укажите колонку фильтра", 0},
    CheckCase{"list needs a value", cond("F", 0), FilterPage::List, -1, "Добавьте хотя бы одно значение", 0},
    CheckCase{"list of blank lines is empty", cond("F", 0, "", "", false, true, "\n\r\n"), FilterPage::List, -1,
              "Добавьте хотя бы одно значение", 0},
    CheckCase{"list sets in a list", cond("F", 0, "", "", false, true, "A"), FilterPage::List, -1, "", 10}));

} // namespace
