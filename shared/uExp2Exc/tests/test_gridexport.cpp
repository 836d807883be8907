/*
 * Checks the grid export from column titles to the written workbook. Columns are made from "A|b"
 * style titles, where a leading "-" marks a hidden column. They go through buildExportTitleTree
 * and planExportHeader to give header rows, merged ranges and the sheet columns to export. Other
 * tests check the header border and font format, the text length that sets each column width, and
 * the whole writeExportWorkbook call. Each workbook test reads its file back through the readback
 * helpers, and a test that needs unzip skips itself when unzip is missing.
 */
#include "gridexport.h"
#include "qv/xlsxwriter.h"
#include "xlsxreadback.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Splits each title on "|" into title levels, so "G|a" gives a column under group "G", and also
// keeps the whole title as the field name.
std::vector<ExportColumn> columnsOf(std::initializer_list<const char *> titles)
{
    std::vector<ExportColumn> cols;
    for (const char *t : titles) {
        ExportColumn c;
        QString title = QString::fromUtf8(t);
        if (title.startsWith(u'-')) { // a hidden column
            c.visible = false;
            title.remove(0, 1);
        }
        c.fieldName = title;
        c.titleLevels = title.split(u'|');
        cols.push_back(c);
    }
    return cols;
}

// One parameter set: the columns, the expected header row count, the ranges in the order the plan
// lists them, and the sheet column indices to export.
struct PlanCase
{
    const char *name;
    std::vector<ExportColumn> columns;
    int rows;
    std::vector<HeaderRange> ranges;
    // These indices point into the sheet's columns, while range columns count workbook columns.
    // That is why a hidden first column gives {1, 2} here but ranges starting at column 0.
    std::vector<int> exported;
};

class HeaderPlanTest : public ::testing::TestWithParam<PlanCase> {};

} // namespace

TEST_P(HeaderPlanTest, MergesAndColumns)
{
    const PlanCase &c = GetParam();
    const HeaderPlan plan = planExportHeader(buildExportTitleTree(c.columns));
    EXPECT_EQ(plan.rows, c.rows);
    EXPECT_EQ(plan.columns, c.exported);
    // A size check first, so the loop below never reads past either vector.
    ASSERT_EQ(plan.ranges.size(), c.ranges.size());
    for (size_t i = 0; i < c.ranges.size(); ++i) {
        const auto &a = plan.ranges[i];
        const auto &e = c.ranges[i];
        // The message prints first row, first column, last row and last column, the same order the
        // expected ranges are written in.
        EXPECT_EQ(a, e) << i << ": " << a.text.toStdString() << " " << a.firstRow << "," << a.firstColumn
                        << "-" << a.lastRow << "," << a.lastColumn;
    }
}

// In group_and_single the two leaves "a" and "b" fill row 1, and their group "G" merges row 0 over
// columns 0 to 1. The ungrouped "c" spans both rows in column 2. A group's range comes after its
// children's. The hidden cases show that hidden columns still count toward the row total but get
// no cell, and that a group with no visible child is not written. The same_title_apart case shows
// that only neighbouring titles share a group.
INSTANTIATE_TEST_SUITE_P(
    Titles, HeaderPlanTest,
    ::testing::Values(
        PlanCase{"single_level", columnsOf({"a", "b"}), 1, {{0, 0, 0, 0, "a"}, {0, 1, 0, 1, "b"}}, {0, 1}},
        PlanCase{"group_and_single", columnsOf({"G|a", "G|b", "c"}), 2,
                 {{1, 0, 1, 0, "a"}, {1, 1, 1, 1, "b"}, {0, 0, 0, 1, "G"}, {0, 2, 1, 2, "c"}}, {0, 1, 2}},
        PlanCase{"every_column_grouped", columnsOf({"A|x", "A|y"}), 2,
                 {{1, 0, 1, 0, "x"}, {1, 1, 1, 1, "y"}, {0, 0, 0, 1, "A"}}, {0, 1}},
        PlanCase{"three_levels", columnsOf({"A|B|x", "A|B|y", "A|z", "w"}), 3,
                 {{2, 0, 2, 0, "x"}, {2, 1, 2, 1, "y"}, {1, 0, 1, 1, "B"}, {1, 2, 2, 2, "z"}, {0, 0, 0, 2, "A"},
                  {0, 3, 2, 3, "w"}},
                 {0, 1, 2, 3}},
        PlanCase{"hidden_column_left_out", columnsOf({"-G|a", "G|b", "c"}), 2,
                 {{1, 0, 1, 0, "b"}, {0, 0, 0, 0, "G"}, {0, 1, 1, 1, "c"}}, {1, 2}},
        PlanCase{"group_of_hidden_columns_not_written", columnsOf({"-G|a", "-G|b", "c"}), 2,
                 {{0, 0, 1, 0, "c"}}, {2}},
        PlanCase{"same_title_apart_is_two_groups", columnsOf({"A|x", "b", "A|y"}), 2,
                 {{1, 0, 1, 0, "x"}, {0, 0, 0, 0, "A"}, {0, 1, 1, 1, "b"}, {1, 2, 1, 2, "y"}, {0, 2, 0, 2, "A"}},
                 {0, 1, 2}},
        PlanCase{"nothing_ticked", columnsOf({"-a", "-b"}), 1, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The plan follows the tree's order, not the columns' order. Moving "c" first and swapping the
// group's children exports sheet columns 2, 1, 0, and "G" then covers workbook columns 1 to 2.
TEST(ExportTitleTree, ReorderedNodesReorderTheWorkbook)
{
    auto tree = buildExportTitleTree(columnsOf({"G|a", "G|b", "c"}));
    ASSERT_EQ(tree.size(), 2u);
    std::swap(tree[0], tree[1]);                           // "c" before the group
    std::swap(tree[1].children[0], tree[1].children[1]);   // "b" before "a"
    const HeaderPlan plan = planExportHeader(tree);
    EXPECT_EQ(plan.columns, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(plan.ranges.back(), (HeaderRange{0, 1, 0, 2, "G"}));
}

// Each case is a range inside a header of rows × cols cells. An edge on the header's outside is
// thin and an edge between header cells is dashed. For example, {0,0,1,0} in 2×3 touches the left,
// top and bottom, so only its right edge is dashed.
TEST(ExportHeaderFormat, BordersThinOutsideDashedInside)
{
    using xls::Border;
    struct Case { HeaderRange range; int rows, cols; Border l, t, r, b; };
    const Case cases[] = {
        {{0, 0, 1, 0, ""}, 2, 3, Border::Thin, Border::Thin, Border::Dashed, Border::Thin},
        {{1, 1, 1, 1, ""}, 2, 3, Border::Dashed, Border::Dashed, Border::Dashed, Border::Thin},
        {{0, 1, 0, 2, ""}, 2, 3, Border::Dashed, Border::Thin, Border::Thin, Border::Dashed},
        {{0, 1, 0, 1, ""}, 1, 3, Border::Dashed, Border::Thin, Border::Dashed, Border::Thin},
        {{0, 0, 0, 0, ""}, 1, 1, Border::Thin, Border::Thin, Border::Thin, Border::Thin},
    };
    for (const auto &c : cases) {
        const auto f = headerRangeFormat(c.range, c.rows, c.cols);
        EXPECT_EQ(f.left, c.l);
        EXPECT_EQ(f.top, c.t);
        EXPECT_EQ(f.right, c.r);
        EXPECT_EQ(f.bottom, c.b);
        EXPECT_EQ(f.hAlign, xls::HAlign::Center);
        EXPECT_EQ(f.vAlign, xls::VAlign::Top);
        EXPECT_FALSE(f.wrap);
        EXPECT_EQ(f.fontName, "Microsoft Sans Serif");
        EXPECT_EQ(f.fontSize, 8);
    }
}

TEST(ExportColumnWidth, TextLengthsByKind)
{
    // The length is that of the value as written for its kind. Null and empty values count 0, and
    // text with a line break counts its longest line: 6 for the second line here, not the whole
    // string.
    struct Case { QVariant value; ExportValueKind kind; int length; };
    const Case cases[] = {
        {QVariant(), ExportValueKind::Text, 0},
        {QVariant::fromValue(nullptr), ExportValueKind::General, 0},
        {QStringLiteral("0012"), ExportValueKind::Text, 4},
        {QStringLiteral("две\nстроки"), ExportValueKind::Text, 6},
        {QDate(2026, 1, 2), ExportValueKind::Date, 10},
        {QDateTime(QDate(2026, 1, 2), QTime(10, 0)), ExportValueKind::DateTime, 10},
        {QTime(10, 0), ExportValueKind::Time, 5},
        {1234567.5, ExportValueKind::Currency, 14},  // "1 234 567,50р."
        {-5, ExportValueKind::Currency, 7},          // "-5,00р."
        {12345, ExportValueKind::General, 5},
        {2.5, ExportValueKind::General, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exportTextLength(c.value, c.kind), c.length) << c.value.toString().toStdString();

    // These checks require only that the width grows with the length and stays between 2 and 255.
    EXPECT_LT(fitColumnWidth(5), fitColumnWidth(20));
    EXPECT_GE(fitColumnWidth(0), 2.0);
    EXPECT_LE(fitColumnWidth(100000), 255.0);
}

namespace {

class ExportWorkbookTest : public ::testing::Test
{
protected:
    // Six columns with a two-level "Груз" group, so the header takes two rows and data starts at
    // row 3. The hidden "secret" column must never reach the workbook. The middle row is marked
    // filtered out, for the filter tests.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto col = [](const char *field, const char *title, ExportValueKind kind, bool visible = true) {
            ExportColumn c;
            c.fieldName = QString::fromUtf8(field);
            c.titleLevels = QString::fromUtf8(title).split(u'|');
            c.kind = kind;
            c.visible = visible;
            return c;
        };
        sheet.columns = {col("code", "Код", ExportValueKind::Text),
                         col("name", "Груз|Наименование", ExportValueKind::Text),
                         col("weight", "Груз|Вес", ExportValueKind::General),
                         col("secret", "Скрытое", ExportValueKind::Text, false),
                         col("arrived", "Прибыл", ExportValueKind::DateTime),
                         col("price", "Стоимость", ExportValueKind::Currency)};
        rows.rows = {
            {"007", "Уголь каменный длинное название", 12.5, "x", QDateTime(QDate(2026, 3, 1), QTime(9, 30)), 1500.0},
            {"010", "Лес", 3, "y", QVariant::fromValue(nullptr), QVariant()},
            {"011", "Металл", 7, "z", QDateTime(QDate(2026, 3, 2), QTime(0, 0)), 99.99},
        };
        rows.filteredOut = {false, true, false};
        sheet.rows = &rows;
    }

    // Writes to the same path each time and returns the parsed sheet. It fails through EXPECT
    // rather than ASSERT, so a failed write still returns the read-back result, whose ok flag the
    // callers assert.
    test::XlsxSheet write(bool applyFilter)
    {
        const QString path = dir.filePath(QStringLiteral("out.xlsx"));
        QString error;
        EXPECT_TRUE(writeExportWorkbook(path, sheet, buildExportTitleTree(sheet.columns), applyFilter, &error))
            << error.toStdString();
        EXPECT_TRUE(test::isZipFile(path));
        return test::readXlsx(path);
    }

    QTemporaryDir dir;
    ExportSheet sheet;
    VectorExportRows rows;
};

} // namespace

// The hidden column drops out, so "Прибыл" lands in D. The single-level titles merge down both
// header rows, and the group merges across B:C. The second-level cells are single and not merged,
// which gives 4 merges in all.
TEST_F(ExportWorkbookTest, TitlesMergesValuesAndFormats)
{
    if (!test::unzipAvailable())
        GTEST_SKIP() << "unzip is not installed";
    const auto x = write(false);
    ASSERT_TRUE(x.ok) << x.error.toStdString();
    EXPECT_EQ(x.value("A1"), "Код");
    EXPECT_EQ(x.value("B1"), "Груз");
    EXPECT_EQ(x.value("B2"), "Наименование");
    EXPECT_EQ(x.value("C2"), "Вес");
    EXPECT_EQ(x.value("D1"), "Прибыл");   // the hidden column is left out
    EXPECT_EQ(x.value("E1"), "Стоимость");
    EXPECT_TRUE(x.merges.contains("A1:A2"));
    EXPECT_TRUE(x.merges.contains("B1:C1"));
    EXPECT_TRUE(x.merges.contains("D1:D2"));
    EXPECT_TRUE(x.merges.contains("E1:E2"));
    EXPECT_EQ(x.merges.size(), 4);

    EXPECT_EQ(x.value("A3"), "007");      // leading zeros kept as text
    // Type "s" is a shared string cell, and the empty type on C3 is a plain number.
    EXPECT_EQ(x.cells["A3"].type, "s");
    EXPECT_EQ(x.value("C3"), "12.5");
    EXPECT_EQ(x.cells["C3"].type, "");
    // The time of day adds 9.5/24 of a day to the date's serial number.
    EXPECT_NEAR(x.value("D3").toDouble(), 46082.0 + 9.5 / 24, 1e-9);
    EXPECT_EQ(x.value("E3"), "1500");
    EXPECT_EQ(x.value("A4"), "010");      // every row without the filter
    EXPECT_FALSE(x.cells.contains("D4")); // null stays empty
    EXPECT_EQ(x.value("A5"), "011");
    // The hidden column's values "x" and "y" must appear in no cell.
    for (const auto &code : x.cells.keys())
        EXPECT_FALSE(x.cells[code].value == "x" || x.cells[code].value == "y");

    EXPECT_TRUE(x.numberFormats.contains("dd.mm.yyyy"));
    EXPECT_TRUE(x.numberFormats.contains("#,##0.00\"р.\""));
    EXPECT_TRUE(x.stylesXml.contains("numFmtId=\"49\"")); // "@" is Excel's built-in text format
    EXPECT_TRUE(x.stylesXml.contains("Microsoft Sans Serif"));
    EXPECT_TRUE(x.stylesXml.contains("style=\"dashed\""));
    EXPECT_TRUE(x.stylesXml.contains("style=\"thin\""));

    // the long name makes its column wider than the short code's
    EXPECT_GT(x.columnWidths.value(2), x.columnWidths.value(1));
    EXPECT_GT(x.columnWidths.value(2), 20);
}

// With the filter on, the filtered middle row is skipped and "011" moves up from row 5 to row 4.
TEST_F(ExportWorkbookTest, FilterBoxLeavesOutFilteredRows)
{
    if (!test::unzipAvailable())
        GTEST_SKIP() << "unzip is not installed";
    const auto x = write(true);
    ASSERT_TRUE(x.ok);
    EXPECT_EQ(x.value("A3"), "007");
    EXPECT_EQ(x.value("A4"), "011");
    EXPECT_FALSE(x.cells.contains("A5"));
}

// None of these reads a file back, so the test needs no unzip. Clearing two levels is enough,
// since this tree is at most two deep. The three refusals are: no ticked column, a sheet whose
// rows were never set, and a path in a folder that does not exist.
TEST_F(ExportWorkbookTest, RefusesWhatItCannotWrite)
{
    QString error;
    auto tree = buildExportTitleTree(sheet.columns);
    for (auto &n : tree) {
        n.exported = false;
        for (auto &c : n.children)
            c.exported = false;
    }
    const QString path = dir.filePath(QStringLiteral("none.xlsx"));
    EXPECT_FALSE(writeExportWorkbook(path, sheet, tree, false, &error));
    EXPECT_EQ(error, "Не выбрано ни одной колонки для экспорта");

    ExportSheet closed;
    closed.columns = sheet.columns;
    EXPECT_FALSE(writeExportWorkbook(path, closed, buildExportTitleTree(sheet.columns), false, &error));
    EXPECT_FALSE(error.isEmpty());

    EXPECT_FALSE(writeExportWorkbook(dir.filePath(QStringLiteral("no/dir/x.xlsx")), sheet,
                                     buildExportTitleTree(sheet.columns), false, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Clearing both vectors keeps the row values and their filter flags the same length.
TEST_F(ExportWorkbookTest, NoRowsGivesTheHeaderAlone)
{
    if (!test::unzipAvailable())
        GTEST_SKIP() << "unzip is not installed";
    rows.rows.clear();
    rows.filteredOut.clear();
    const auto x = write(false);
    ASSERT_TRUE(x.ok);
    EXPECT_EQ(x.value("A1"), "Код");
    EXPECT_FALSE(x.cells.contains("A3"));
}

// A currency that arrives as text is a number cell when it reads as one; a text
// "nan" or "inf" stays a text, as no workbook can hold such a number.
TEST_F(ExportWorkbookTest, CurrencyTextIsANumberOnlyWhenItIsOne)
{
    if (!test::unzipAvailable())
        GTEST_SKIP() << "unzip is not installed";
    rows.rows = {{"001", "a", 1, "x", QVariant(), QStringLiteral("1500.25")},
                 {"002", "b", 1, "x", QVariant(), QStringLiteral("nan")},
                 {"003", "c", 1, "x", QVariant(), QStringLiteral("-inf")}};
    rows.filteredOut = {false, false, false};
    const auto x = write(false);
    ASSERT_TRUE(x.ok) << x.error.toStdString();
    EXPECT_EQ(x.value("E3"), "1500.25");
    EXPECT_EQ(x.cells["E3"].type, "");
    EXPECT_EQ(x.value("E4"), "nan");
    EXPECT_EQ(x.cells["E4"].type, "s");
    EXPECT_EQ(x.value("E5"), "-inf");
    EXPECT_EQ(x.cells["E5"].type, "s");
}
