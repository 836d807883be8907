/*
 * Unit tests for the grid's layout helpers, each fed GridColumn lists built in the test: title
 * layouts built from "|"-split titles, sort markers turned into an index definition and applied to
 * a dataset, footer texts that follow the dataset's filter, display formatting, per-column layout
 * info, column search and fitting widths to a room. Tests that need rows use fillLots, and their
 * expectations take it to give six rows with ids 1 to 6 in natural order.
 */
#include "gridfixture.h"
#include "qv/gridlayout.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Columns carrying only a title; every other member keeps its default value.
GridColumns titled(const QStringList &titles)
{
    GridColumns cols;
    for (const QString &t : titles) {
        GridColumn c;
        c.title = t;
        cols.append(c);
    }
    return cols;
}

// One expected title cell in tree order: level counts from 0 at the top band, span is how many
// levels the cell covers downward, first and last bound the columns under it, and column is the
// leaf's column index or -1 for a group cell.
struct CellExpect
{
    QString text;
    int level, span, first, last, column;
};

} // namespace

TEST(TitleLayout, GroupsAdjacentColumnsAndSpansDown)
{
    // The three parts of "h|p|q" set the depth to three; shorter titles reach the bottom by
    // spanning down, as "a" spans all three levels and "x" spans levels 1 and 2.
    const TitleLayout l = buildTitleLayout(
        titled({"a", "g|x", "g|y", "h|p|q", "h|p|r", "h|s", "g|z", "g", "g|w"}));
    EXPECT_EQ(l.levels, 3);
    const QList<CellExpect> expected = {
        {"a", 0, 3, 0, 0, 0},  {"g", 0, 1, 1, 2, -1}, {"x", 1, 2, 1, 1, 1}, {"y", 1, 2, 2, 2, 2},
        {"h", 0, 1, 3, 5, -1}, {"p", 1, 1, 3, 4, -1}, {"q", 2, 1, 3, 3, 3}, {"r", 2, 1, 4, 4, 4},
        {"s", 1, 2, 5, 5, 5},
        // Not adjacent to the first "g" group: a group of its own.
        {"g", 0, 1, 6, 6, -1}, {"z", 1, 2, 6, 6, 6},
        // A single-level "g" column is a column title, never joined to a group.
        {"g", 0, 3, 7, 7, 7},  {"g", 0, 1, 8, 8, -1}, {"w", 1, 2, 8, 8, 8},
    };
    // treeOrder lists each cell before its children, left to right, so the expected list reads
    // every root followed by its subtree.
    const QList<int> order = l.treeOrder();
    ASSERT_EQ(order.size(), expected.size());
    for (int i = 0; i < order.size(); ++i) {
        const TitleCell &c = l.cells[order[i]];
        const CellExpect &e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.text, e.text);
        EXPECT_EQ(c.level, e.level);
        EXPECT_EQ(c.levelSpan, e.span);
        EXPECT_EQ(c.first, e.first);
        EXPECT_EQ(c.last, e.last);
        EXPECT_EQ(c.column, e.column);
    }
    for (int col = 0; col < 9; ++col)
        EXPECT_EQ(l.cells[l.columnCell[col]].column, col);
    // Roots are "a", "g" over columns 1 to 2, "h" over 3 to 5, and the separate "g" cells at
    // columns 6, 7 and 8.
    EXPECT_EQ(l.roots.size(), 6);
}

TEST(TitleLayout, SingleLevelAndEmpty)
{
    // With no "|" anywhere one level is enough and each title covers just that level; no columns
    // give zero levels and no cells.
    const TitleLayout one = buildTitleLayout(titled({"a", "b"}));
    EXPECT_EQ(one.levels, 1);
    ASSERT_EQ(one.cells.size(), 2);
    EXPECT_EQ(one.cells[1].levelSpan, 1);
    const TitleLayout none = buildTitleLayout({});
    EXPECT_EQ(none.levels, 0);
    EXPECT_TRUE(none.cells.isEmpty());
}

TEST(SortMarkers, ClicksSetMarkersAndOrder)
{
    GridColumns cols = titled({"a", "b", "c"});
    // A plain click (false) on an unmarked column marks it Down.
    toggleSortMarker(cols, 1, false);
    EXPECT_EQ(cols[1].sortMarker, SortMarker::Down);
    toggleSortMarker(cols, 1, false); // the only marked column: turned over
    EXPECT_EQ(cols[1].sortMarker, SortMarker::Up);
    toggleSortMarker(cols, 0, true);  // joins the end
    EXPECT_EQ(sortedMarkedColumns(cols), (QList<int>{1, 0}));
    EXPECT_EQ(cols[0].sortMarker, SortMarker::Down);
    toggleSortMarker(cols, 0, true);  // already marked: turned over, order kept
    EXPECT_EQ(cols[0].sortMarker, SortMarker::Up);
    EXPECT_EQ(sortedMarkedColumns(cols), (QList<int>{1, 0}));
    toggleSortMarker(cols, 2, false); // plain click: the only marked one again
    EXPECT_EQ(sortedMarkedColumns(cols), (QList<int>{2}));
    EXPECT_EQ(cols[2].sortMarker, SortMarker::Down);
    EXPECT_EQ(cols[1].sortMarker, SortMarker::None);
}

TEST(SortMarkers, IndexDefFollowsSortIndexAndUpMarkers)
{
    GridColumns cols = titled({"a", "b", "c"});
    cols[0].fieldName = "port";
    cols[1].fieldName = "weight";
    cols[2].fieldName = "id";
    cols[0].sortMarker = SortMarker::Up;
    cols[0].sortIndex = 2;
    cols[2].sortMarker = SortMarker::Down;
    cols[2].sortIndex = 1;
    // Fields are ordered by sortIndex, each followed by ";", so id (index 1) comes before port
    // (index 2), and the unmarked column is left out; only the Up-marked port lands in descFields.
    const IndexDef def = sortIndexDef(cols);
    EXPECT_EQ(def.name, "mainSort");
    EXPECT_EQ(def.fields, "id;port;");
    EXPECT_EQ(def.descFields, "port;");
    EXPECT_EQ(def.options, 0);
}

TEST(SortMarkers, DataSetSortedAndUnsorted)
{
    ClientDataSet ds;
    fillLots(ds);
    GridColumns cols = titled({"port", "weight"});
    cols[0].fieldName = "port";
    cols[1].fieldName = "weight";
    cols[0].sortMarker = SortMarker::Down;
    cols[0].sortIndex = 1;
    cols[1].sortMarker = SortMarker::Up;
    cols[1].sortIndex = 2;
    QString err;
    ASSERT_TRUE(sortDataSetByMarks(ds, cols, &err)) << err.toStdString();
    EXPECT_EQ(ds.indexName(), "mainSort");
    EXPECT_EQ(idsInOrder(ds), (QList<int>{4, 3, 1, 6, 5, 2}));
    // A second call replaces the index rather than failing on its name.
    cols[1].sortMarker = SortMarker::Down;
    ASSERT_TRUE(sortDataSetByMarks(ds, cols, &err)) << err.toStdString();
    // Only weight's direction changed, so each run of rows sharing a port reverses: 3, 1, 6
    // becomes 6, 1, 3 and 5, 2 becomes 2, 5, while 4 stays first.
    EXPECT_EQ(idsInOrder(ds), (QList<int>{4, 6, 1, 3, 2, 5}));
    // No marked column: natural order and no "mainSort" left.
    cols[0].sortMarker = cols[1].sortMarker = SortMarker::None;
    ASSERT_TRUE(sortDataSetByMarks(ds, cols, &err));
    EXPECT_FALSE(ds.hasIndex("mainSort"));
    EXPECT_EQ(ds.indexName(), "");
    EXPECT_EQ(idsInOrder(ds), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST(SortMarkers, UnknownFieldFailsWithText)
{
    ClientDataSet ds;
    fillLots(ds);
    GridColumns cols = titled({"x"});
    cols[0].fieldName = "nosuch";
    cols[0].sortMarker = SortMarker::Down;
    QString err;
    // A marked column naming a field the dataset lacks makes the call fail with a message and
    // leaves the natural order in place.
    EXPECT_FALSE(sortDataSetByMarks(ds, cols, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(idsInOrder(ds), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Footer, SumCountTextFollowFilter)
{
    ClientDataSet ds;
    fillLots(ds);
    DisplayFormatter fmt;
    GridColumn sum;
    sum.fieldName = "weight";
    sum.footer = FooterKind::Sum;
    sum.footerFormat = "### ### ###";
    GridColumn pieces;
    pieces.fieldName = "pieces";
    pieces.footer = FooterKind::Sum;
    GridColumn count;
    count.footer = FooterKind::Count;
    GridColumn text;
    text.footer = FooterKind::Text;
    text.footerText = "Итого";
    // "### ### ###" groups thousands with a space; the pieces column has no format, so its sum
    // prints plainly.
    EXPECT_EQ(footerText(ds, sum, fmt), "4 006");
    EXPECT_EQ(footerText(ds, pieces, fmt), "18");
    EXPECT_EQ(footerText(ds, count, fmt), "6");
    EXPECT_EQ(footerText(ds, text, fmt), "Итого");
    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(1).toString() == "Riga"; });
    ds.setFiltered(true);
    EXPECT_EQ(footerText(ds, sum, fmt), "3 006");
    EXPECT_EQ(footerText(ds, count, fmt), "3");
    ds.setFilterCallback([](const ClientDataSet &) { return false; });
    // The filter is already on, so refresh is what re-runs the new callback; with no row left the
    // sum is empty text while the count still prints 0.
    ds.refresh();
    EXPECT_EQ(footerText(ds, sum, fmt), "");
    EXPECT_EQ(footerText(ds, count, fmt), "0");
    EXPECT_TRUE(hasFooter({text}));
    EXPECT_FALSE(hasFooter({GridColumn()}));
}

TEST(DisplayFormatter, FormatsAsTheDataSetDoes)
{
    DisplayFormatter fmt;
    // A space groups thousands and a comma marks decimals, "mm" is the month in the date format, a
    // null value prints nothing and an empty format prints the plain number.
    EXPECT_EQ(fmt.format(1234.5, Field("x", FieldType::Float), "### ##0.00"), "1 234,50");
    EXPECT_EQ(fmt.format(QDate(2026, 3, 9), Field("x", FieldType::Date), "dd.mm.yyyy"), "09.03.2026");
    EXPECT_EQ(fmt.format(nullVariant(), Field("x", FieldType::Float), "0.00"), "");
    EXPECT_EQ(fmt.format(7, Field("x", FieldType::Integer), ""), "7");
}

TEST(LayoutInfo, ColumnsWidthsAndAlignment)
{
    ClientDataSet ds;
    fillLots(ds);
    GridColumns cols = titled({"груз|порт", "груз|вес", "скрыт"});
    cols[0].fieldName = "port";
    cols[0].width = 100;
    cols[1].fieldName = "weight";
    cols[1].width = 41;
    cols[1].displayFormat = "0.0";
    cols[2].fieldName = "id";
    cols[2].visible = false;
    // The expected character widths match each width divided by 7 and rounded up: 100 gives 15 and
    // 41 gives 6.
    const GridLayoutInfo info = gridLayoutInfo(cols, &ds, 7);
    ASSERT_EQ(info.columns.size(), 3);
    EXPECT_EQ(info.levels(), 2);
    // The hidden id column keeps its entry in columns but is left out of visibleColumns; the
    // string port aligns left and the numeric weight right.
    EXPECT_EQ(info.visibleColumns(), (QList<int>{0, 1}));
    EXPECT_EQ(info.columns[0].titleLevels, (QStringList{"груз", "порт"}));
    EXPECT_EQ(info.columns[0].widthChars, 15);
    EXPECT_EQ(info.columns[1].widthChars, 6);
    EXPECT_EQ(info.columns[0].alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(info.columns[1].alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(info.columns[1].displayFormat, "0.0");
    EXPECT_EQ(info.titles.cells[info.titles.roots[0]].text, "груз");
}

// Column search: the next row holding the text, letter case ignored, round again.
TEST(GridFind, NextRowHoldingTheTextWrappingRound)
{
    ClientDataSet rows;
    ASSERT_TRUE(rows.createDataSet({Field("containerN", FieldType::String, 30)}));
    for (const char *c : {"TKRU1", "MSKU2", "tkru3"}) {
        rows.append();
        rows.setValue(0, QString::fromLatin1(c));
        rows.post();
    }
    // Search starts after the current row, so from row 1 the first "TKRU" match is the lower-case
    // row 3, and the next search wraps round to row 1.
    rows.first();
    EXPECT_TRUE(findNextRow(rows, "containerN", "TKRU"));
    EXPECT_EQ(rows.recNo(), 3);
    EXPECT_TRUE(findNextRow(rows, "containerN", "TKRU"));
    EXPECT_EQ(rows.recNo(), 1);
    EXPECT_TRUE(findNextRow(rows, "containerN", "tkru1"));
    EXPECT_EQ(rows.recNo(), 1); // only the current row holds it
    rows.setRecNo(2);
    // A failed search leaves the current row where it was.
    EXPECT_FALSE(findNextRow(rows, "containerN", "XXX"));
    EXPECT_EQ(rows.recNo(), 2);
    EXPECT_FALSE(findNextRow(rows, "containerN", ""));
    EXPECT_FALSE(findNextRow(rows, "noSuchField", "T"));

    ClientDataSet names; // Cyrillic letters ignore case as Latin ones do
    ASSERT_TRUE(names.createDataSet({Field("name", FieldType::String, 20)}));
    for (const char *n : {"Сталь", "прокат", "СТАЛЬНОЙ лист"}) {
        names.append();
        names.setValue(0, QString::fromUtf8(n));
        names.post();
    }
    names.first();
    // From row 1 the search skips the current row and stops at row 3, whose "СТАЛЬНОЙ" holds the
    // text in another case.
    EXPECT_TRUE(findNextRow(names, "name", QStringLiteral("сталь")));
    EXPECT_EQ(names.recNo(), 3);
}

TEST(ColumnWidths, WholeOnlyTextsAreDatesNumbersAndDocumentNumbers)
{
    struct Case {
        const char *text;
        bool wholeOnly;
    };
    const Case cases[] = {{"02.10.2026 06:00", true}, {"10702030/011226/0012345", true}, {"1 250,500", true},
                          {"MSKU1234567", true},      {"Korea Trading", false},          {"ул. Ленина 5", false},
                          {"", false},                {"   ", false}};
    for (const Case &c : cases)
        EXPECT_EQ(readWholeOnly(QString::fromUtf8(c.text)), c.wholeOnly) << c.text;
}

TEST(ColumnWidths, LeastFirstThenFreeTextThenFill)
{
    // designed, least, whole, visible
    const QList<ColumnNeed> cols = {{40, 70, 70, true},    // a role flag, its title wider than designed
                                    {90, 60, 200, true},   // a partner name
                                    {60, 100, 100, true},  // a date
                                    {120, 80, 130, true},  // a short remark
                                    {30, 500, 500, false}}; // hidden: untouched
    struct Case {
        const char *what;
        int room;
        bool fill;
        QList<int> widths;
    };
    // The visible columns need 310 at least; without fill each gets the larger of designed and
    // least (380 in all), and only the free-text columns 1 and 3 grow toward their whole widths
    // when room is spare. With fill the 100 left splits as 100·40/310, 100·90/310 and 100·60/310
    // rounded down to 12, 29 and 19, and the last visible column takes the remaining 40.
    const Case cases[] = {
        {"too narrow: every title and date whole, the grid scrolls", 200, false, {70, 90, 100, 120, 30}},
        {"too narrow to fill: least widths", 200, true, {70, 60, 100, 80, 30}},
        // 380 used; 20 spare: the smaller want (10) served whole first.
        {"some room: the smaller free text want first", 400, false, {70, 100, 100, 130, 30}},
        {"room for all: free text whole, the rest left", 600, false, {70, 200, 100, 130, 30}},
        // least 310; free text takes 140 and 50; 100 left by designed 40:90:60:120.
        {"fill: what is left by designed widths", 600, true, {70 + 12, 200 + 29, 100 + 19, 130 + 40, 30}},
    };
    for (const Case &c : cases) {
        const QList<int> widths = fitColumnWidths(cols, c.room, c.fill);
        EXPECT_EQ(widths, c.widths) << c.what;
        // Whenever fill is on and the room covers the least widths, the visible columns add up
        // exactly to the room.
        if (c.fill && c.room >= 310)
            EXPECT_EQ(widths[0] + widths[1] + widths[2] + widths[3], c.room) << c.what;
    }
}
