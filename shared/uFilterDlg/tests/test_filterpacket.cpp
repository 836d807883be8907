/*
 * Tests the conditions packet functions. A round trip through packet text must keep all eight
 * condition fields, and empty or malformed texts must give the results the header promises.
 * Expressions built from packets must match exact text. Reading a dataset must leave the caller's
 * row where it was, and list-value line edits must handle \r\n input and out-of-range lines.
 */
#include "filterpacket.h"

#include "qv/clientdataset.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// The defaults give a used, not reversed condition with empty second and list values. The title is
// derived from the field name, so each condition carries a distinct title through the round trip.
FilterCondition cond(const char *field, int oper, const char *v1, bool used = true, bool reverse = false,
                     const char *v2 = "", const char *list = "")
{
    FilterCondition c;
    c.fldName = QString::fromUtf8(field);
    c.colTitle = QStringLiteral("Колонка ") + c.fldName;
    c.filterOper = oper;
    c.firstValue = QString::fromUtf8(v1);
    c.secondValue = QString::fromUtf8(v2);
    c.listOfValue = QString::fromUtf8(list);
    c.used = used;
    c.reverse = reverse;
    return c;
}

// Compares the eight fields the packet carries, one by one.
bool same(const FilterCondition &a, const FilterCondition &b)
{
    return a.fldName == b.fldName && a.colTitle == b.colTitle && a.reverse == b.reverse
        && a.filterOper == b.filterOper && a.firstValue == b.firstValue && a.secondValue == b.secondValue
        && a.listOfValue == b.listOfValue && a.used == b.used;
}

} // namespace

TEST(ConditionsPacket, RoundTripKeepsEveryField)
{
    // Between them the cases give each field a non-default value: an apostrophe, reverse with used
    // off, a list holding an empty line, and a range.
    const std::vector<FilterCondition> in = {
        cond("price", foGreater, "100"),
        cond("name", foBeginsWith, "O'Brien", false, true),
        cond("code", foInList, "", true, false, "", "A\nB\n\nC"),
        cond("dt", foBetween, "01.01.2026", true, false, "31.12.2026"),
    };
    const QString xml = conditionsToPacket(in);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_TRUE(xml.contains("fldName"));
    EXPECT_TRUE(xml.contains("listOfValue"));
    std::vector<FilterCondition> out;
    ASSERT_TRUE(conditionsFromPacket(xml, &out));
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_TRUE(same(in[i], out[i])) << i;
}

TEST(ConditionsPacket, EmptyAndMalformedTexts)
{
    // out starts non-empty to show that an empty text clears it.
    std::vector<FilterCondition> out = {cond("x", 0, "1")};
    EXPECT_TRUE(conditionsFromPacket(QString(), &out));
    EXPECT_TRUE(out.empty());
    QString error;
    EXPECT_FALSE(conditionsFromPacket(QStringLiteral("<DATAPACKET"), &out, &error));
    EXPECT_FALSE(error.isEmpty());

    // Filter starts as "old" to show that a failure clears it.
    QString filter = QStringLiteral("old");
    EXPECT_FALSE(BuildFilterExpr(QStringLiteral("not a packet"), filter));
    EXPECT_TRUE(filter.isEmpty());
    EXPECT_TRUE(BuildFilterExpr(QString(), filter));
    EXPECT_TRUE(filter.isEmpty());
}

TEST(ConditionsPacket, ExpressionFromThePacket)
{
    struct Case { std::vector<FilterCondition> conditions; const char *expected; };
    // The unused x condition drops out of the first expression. Reverse turns foEmpty into "is not
    // null" but leaves foLess as "<". Empty list lines are skipped, and an apostrophe is doubled
    // inside quotes.
    const Case cases[] = {
        {{cond("price", foGreater, "100"), cond("name", foBeginsWith, "Ab"), cond("x", foEqual, "1", false)},
         "price > '100' and name like 'Ab%'"},
        {{cond("f", foEmpty, "", true, true)}, "f is not null"},
        {{cond("f", foLess, "V1", true, true)}, "f < 'V1'"},
        {{cond("f", foBetween, "1", true, false, "5")}, "(f >= '1' and f <= '5')"},
        {{cond("f", foInList, "", true, false, "", "\nB")}, "f in ('B')"},
        {{cond("f", foInList, "", true, false, "", "A\n\nB")}, "f in ('A', 'B')"},
        {{cond("f", foEqual, "d'Art")}, "f = 'd''Art'"},
    };
    for (const auto &c : cases) {
        QString filter;
        ASSERT_TRUE(BuildFilterExpr(conditionsToPacket(c.conditions), filter));
        EXPECT_EQ(filter, QString::fromUtf8(c.expected));
    }
}

// The cursor is put on the last row before reading, and recNo 2 afterwards shows that the reading
// moved a clone, not ds.
TEST(ConditionsPacket, DataSetOfTheFolderPageReadsAlike)
{
    ClientDataSet ds;
    ASSERT_TRUE(conditionsToDataSet({cond("a", foEqual, "1"), cond("b", foContains, "x", true, true)}, ds));
    ds.last();
    const auto out = conditionsFromDataSet(ds);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].fldName, "b");
    EXPECT_TRUE(out[1].reverse);
    EXPECT_EQ(ds.recNo(), 2); // the caller's row is left where it was
}

// Each case runs one edit. An out-of-range line returns the input as given, and \r\n input comes
// back joined with \n.
TEST(ListValueLines, MemoLineEdits)
{
    struct Case { const char *text; const char *op; int line; const char *value; const char *expected; };
    const Case cases[] = {
        {"", "add", 0, "A", "A"},
        {"A", "add", 0, "B", "A\nB"},
        {"A\r\nB\r\n", "add", 0, "C", "A\nB\nC"},
        {"A\nB\nC", "replace", 1, "X", "A\nX\nC"},
        {"A\nB", "replace", 5, "X", "A\nB"},
        {"A\nB\nC", "delete", 0, "", "B\nC"},
        {"A\nB", "delete", 2, "", "A\nB"},
        {"A", "delete", 0, "", ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text), value = QString::fromUtf8(c.value);
        const QString op = QString::fromLatin1(c.op);
        const QString got = op == "add" ? listValueAdd(text, value)
            : op == "replace"           ? listValueReplace(text, c.line, value)
                                        : listValueDelete(text, c.line);
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.op << " " << c.text;
    }
}
