// Model and widget behaviour, offscreen.
#include "focuskeys.h"
#include "gridfixture.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"
#include "layoutcheck.h"
#include "timezonescope.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

void showGrid(QWidget *w)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
}

GridColumn col(const QString &field, const QString &title, int width = 80)
{
    GridColumn c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    return c;
}

class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillLots(ds);
        grid = std::make_unique<DataGrid>();
        grid->resize(600, 300);
        grid->setColumns({col("id", "№"), col("port", "груз|порт"), col("weight", "груз|вес"),
                          col("pieces", "штук")});
        grid->setDataSet(&ds);
    }
    void TearDown() override
    {
        grid.reset();
    }

    QList<int> idsOf(const QList<Bookmark> &bms)
    {
        QList<int> out;
        ClientDataSet c;
        c.cloneCursor(ds);
        for (Bookmark bm : bms)
            if (c.gotoBookmark(bm))
                out.append(c.value(0).toInt());
        return out;
    }
    QString cell(int row, int column) { return grid->model()->index(row, column).data().toString(); }

    // Clicks the lowest title row of a column.
    void clickTitle(int column, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView *h = grid->view()->horizontalHeader();
        const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() - 4);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, p);
    }

    ClientDataSet ds;
    std::unique_ptr<DataGrid> grid;
};

} // namespace

TEST_F(GridTest, ShowsVisibleRowsThroughDisplayFormats)
{
    DataSetModel *m = grid->model();
    EXPECT_EQ(m->rowCount(), 6);
    EXPECT_EQ(cell(0, 2), "1000,5");
    GridColumn w = grid->columns()[2];
    w.displayFormat = "### ##0.00";
    grid->setColumn(2, w);
    EXPECT_EQ(cell(0, 2), "1 000,50");
    EXPECT_EQ(m->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(m->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    // The grid shows what the dataset's filter lets through, after a refresh.
    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(3).toInt() > 2; });
    ds.setFiltered(true);
    grid->refresh();
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(cell(2, 0), "5");
}

// The style follows the row it was asked for, also after the rows are filtered
// and while the row is being edited.
TEST_F(GridTest, RowStyleColoursTheRowsItMarks)
{
    DataSetModel *m = grid->model();
    auto bg = [m](int row, int col = 0) { return m->index(row, col).data(Qt::BackgroundRole).value<QColor>(); };
    EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
    grid->setRowStyle([](const ClientDataSet &row) {
        RowStyle st;
        if (row.value(u"weight").toDouble() > 500) {
            st.background = Qt::yellow;
            st.foreground = Qt::darkRed;
            st.bold = true;
        }
        return st;
    });
    const QList<bool> marked = {true, false, true, false, true, false};
    for (int r = 0; r < marked.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(bg(r, 3).isValid(), marked[r]);
        EXPECT_EQ(m->index(r, 1).data(Qt::ForegroundRole).value<QColor>().isValid(), marked[r]);
        EXPECT_EQ(m->index(r, 2).data(Qt::FontRole).value<QFont>().bold(), marked[r]);
    }
    EXPECT_EQ(bg(0), QColor(Qt::yellow));
    EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkRed));

    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(0).toInt() >= 4; });
    ds.setFiltered(true);
    grid->refresh();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_FALSE(bg(0).isValid()); // lot 4
    EXPECT_TRUE(bg(1).isValid());  // lot 5

    // An edit in progress shows in the style before it is posted.
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), {4}));
    ASSERT_TRUE(ds.edit());
    ds.setValue(u"weight", 900.0);
    EXPECT_TRUE(bg(0).isValid());
    ds.cancel();
    EXPECT_FALSE(bg(0).isValid());

    grid->setRowStyle(nullptr);
    EXPECT_FALSE(bg(1).isValid());
    EXPECT_FALSE(m->index(1, 0).data(Qt::FontRole).isValid());
}

TEST_F(GridTest, HiddenDuplicates)
{
    GridColumn port = grid->columns()[1];
    port.hideDuplicates = true;
    port.sortMarker = SortMarker::Down;
    port.sortIndex = 1;
    grid->setColumn(1, port);
    ASSERT_TRUE(grid->sortByMarks());
    // Kotka, Riga, Riga, Riga, Tallinn, Tallinn
    const QStringList shown = {cell(0, 1), cell(1, 1), cell(2, 1), cell(3, 1), cell(4, 1), cell(5, 1)};
    EXPECT_EQ(shown, (QStringList{"Kotka", "Riga", "", "", "Tallinn", ""}));
    EXPECT_EQ(cell(2, 0), idsOf({grid->model()->bookmarkAt(2)}).value(0) ? cell(2, 0) : QString("x"));
    EXPECT_FALSE(cell(2, 0).isEmpty()); // other columns are not affected
}

TEST_F(GridTest, TitleClicksSortInTheDataSet)
{
    showGrid(grid.get());
    QSignalSpy marks(grid.get(), &DataGrid::sortMarkersChanged);
    grid->setCurrentRow(2);
    clickTitle(1);
    EXPECT_EQ(marks.count(), 1);
    EXPECT_EQ(grid->selectedBookmarks().size(), 1); // a title click selects no column
    EXPECT_EQ(ds.indexName(), "mainSort");
    EXPECT_EQ(cell(0, 1), "Kotka");
    clickTitle(2, Qt::ControlModifier);
    clickTitle(2, Qt::ControlModifier); // turned over: descending weight within a port
    const IndexDef def = ds.indexDefs().value(0);
    EXPECT_EQ(def.fields, "port;weight;");
    EXPECT_EQ(def.descFields, "weight;");
    QList<int> shownIds;
    for (int r = 0; r < 6; ++r)
        shownIds.append(cell(r, 0).toInt());
    EXPECT_EQ(shownIds, (QList<int>{4, 3, 1, 6, 5, 2}));
    EXPECT_EQ(grid->columns()[2].sortIndex, 2);
    // A column whose title is not a button ignores clicks.
    GridColumn pieces = grid->columns()[3];
    pieces.titleButton = false;
    grid->setColumn(3, pieces);
    clickTitle(3);
    EXPECT_EQ(grid->columns()[3].sortMarker, SortMarker::None);
    EXPECT_EQ(marks.count(), 3);
}

TEST_F(GridTest, ClickOnAGroupCellDoesNotSort)
{
    showGrid(grid.get());
    QHeaderView *h = grid->view()->horizontalHeader();
    const QPoint p(h->sectionViewportPosition(1) + 5, 3); // the "груз" row
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(grid->columns()[1].sortMarker, SortMarker::None);
    EXPECT_FALSE(ds.hasIndex("mainSort"));
}

TEST_F(GridTest, SelectionSurvivesResort)
{
    const QList<Bookmark> picked = {grid->model()->bookmarkAt(1), grid->model()->bookmarkAt(4),
                                    grid->model()->bookmarkAt(5)};
    grid->selectBookmarks(picked);
    EXPECT_EQ(idsOf(grid->selectedBookmarks()), (QList<int>{2, 5, 6}));
    GridColumns cols = grid->columns();
    cols[2].sortMarker = SortMarker::Up;
    cols[2].sortIndex = 1;
    grid->setColumn(2, cols[2]);
    ASSERT_TRUE(SortGridByMarks(*grid));
    // Weight descending: 3, 1, 5, 2, 4, 6 — the same rows, now in grid order.
    EXPECT_EQ(idsOf(grid->selectedBookmarks()), (QList<int>{5, 2, 6}));
    grid->clearSelection();
    EXPECT_TRUE(grid->selectedBookmarks().isEmpty());
    grid->selectAll();
    EXPECT_EQ(grid->selectedBookmarks().size(), 6);
}

// Sorting by the marks reads the rows again only when their order may change:
// with no column marked the views are left as they are.
TEST_F(GridTest, SortingWithNoMarkLeavesTheViewsAlone)
{
    auto shownIds = [this] {
        QList<Bookmark> rows;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            rows.append(grid->model()->bookmarkAt(r));
        return idsOf(rows);
    };
    int resets = 0;
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    // Marks the weight column (or takes its mark away), sorts, and answers how
    // often the views read the rows again.
    auto sortByWeight = [&](SortMarker marker) {
        GridColumn weight = grid->columns()[2];
        weight.sortMarker = marker;
        weight.sortIndex = marker == SortMarker::None ? 0 : 1;
        grid->setColumn(2, weight);
        resets = 0;
        EXPECT_TRUE(SortGridByMarks(*grid));
        return resets;
    };
    ASSERT_TRUE(SortGridByMarks(*grid));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(shownIds(), (QList<int>{1, 2, 3, 4, 5, 6}));

    EXPECT_EQ(sortByWeight(SortMarker::Up), 1);
    EXPECT_EQ(shownIds(), (QList<int>{3, 1, 5, 2, 4, 6}));
    // The mark taken away: back in the natural order.
    EXPECT_EQ(sortByWeight(SortMarker::None), 1);
    EXPECT_EQ(shownIds(), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(GridTest, SelectsManyBookmarks)
{
    QList<Bookmark> all;
    for (int r = 5; r >= 0; --r)
        all.append(grid->model()->bookmarkAt(r));
    all.append(Bookmark()); // unknown ones are skipped
    grid->selectBookmarks(all);
    EXPECT_EQ(idsOf(grid->selectedBookmarks()), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(GridTest, RefreshAfterRowsRemovedAndAdded)
{
    grid->selectBookmarks({grid->model()->bookmarkAt(0), grid->model()->bookmarkAt(2), grid->model()->bookmarkAt(3)});
    ds.setRecNo(3);
    ASSERT_TRUE(ds.remove());
    ASSERT_TRUE(ds.append());
    ds.setValue(0, 7);
    ASSERT_TRUE(ds.post());
    ds.mergeChangeLog();
    // Before the refresh, rows that moved show nothing rather than their neighbours' values.
    EXPECT_EQ(cell(1, 0), "2");
    EXPECT_EQ(cell(2, 0), "");
    grid->refresh();
    EXPECT_EQ(grid->model()->rowCount(), 6);
    EXPECT_EQ(cell(5, 0), "7");
    EXPECT_EQ(idsOf(grid->selectedBookmarks()), (QList<int>{1, 4}));
    EXPECT_EQ(grid->currentRow(), ds.recNo() - 1);
}

TEST_F(GridTest, CurrentRowFollowsBothWays)
{
    grid->setCurrentRow(3);
    EXPECT_EQ(ds.recNo(), 4);
    ds.setRecNo(2);
    EXPECT_EQ(grid->currentRow(), 1);
    ds.last();
    EXPECT_EQ(grid->currentRow(), 5);
    // The row stays current across a re-sort.
    GridColumn id = grid->columns()[0];
    id.sortMarker = SortMarker::Up;
    grid->setColumn(0, id);
    grid->sortByMarks();
    EXPECT_EQ(ds.value(0).toInt(), 6);
    EXPECT_EQ(grid->currentRow(), 0);
}

TEST_F(GridTest, AnEarlierScrollHandlerStillRuns)
{
    ClientDataSet other;
    fillLots(other);
    int calls = 0;
    other.events().afterScroll = [&](ClientDataSet &) { ++calls; };
    DataGrid g;
    g.setColumns({col("id", "id")});
    g.setDataSet(&other);
    other.setRecNo(3);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(g.currentRow(), 2);
}

TEST_F(GridTest, FooterFollowsFilter)
{
    GridColumns cols = grid->columns();
    cols[2].footer = FooterKind::Sum;
    cols[2].footerFormat = "### ### ###";
    cols[0].footer = FooterKind::Count;
    grid->setColumns(cols);
    EXPECT_EQ(grid->footerTexts(), (QStringList{"6", "", "4 006", ""}));
    ds.setFilterCallback([](const ClientDataSet &d) { return d.value(1).toString() == "Tallinn"; });
    ds.setFiltered(true);
    grid->refresh();
    EXPECT_EQ(grid->footerTexts(), (QStringList{"2", "", "990", ""}));
}

// A search key that finds what the last one found leaves the grid alone; any
// other change of the rows, their order or their values is shown.
TEST_F(GridTest, RefilterResetsOnlyWhenTheRowsShownChange)
{
    GridColumns cols = grid->columns();
    cols[2].footer = FooterKind::Sum;
    cols[2].footerFormat = "### ### ###";
    grid->setColumns(cols);
    QString search;
    ds.setFilterCallback([&search](const ClientDataSet &d) { return d.value(1).toString().contains(search); });
    ds.setFiltered(true);
    grid->refresh();
    ASSERT_TRUE(ds.addIndex({"byWeight", "weight", "", 0}));
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(grid->model(), &QAbstractItemModel::layoutChanged);

    struct Case {
        const char *what;
        std::function<void()> change;
        bool reset;
        QList<int> ids;
        QString footer;
    } cases[] = {
        {"a filter that keeps every row", [&] { search = "a"; }, false, {1, 2, 3, 4, 5, 6}, "4 006"},
        {"a filter that keeps fewer rows", [&] { search = "Riga"; }, true, {1, 3, 6}, "3 006"},
        {"the same filter again", [] {}, false, {1, 3, 6}, "3 006"},
        {"a value changed, same rows",
         [&] {
             ds.first();
             ds.edit();
             ds.setValue(2, 1.5);
             ds.post();
         },
         true, {1, 3, 6}, "2 007"},
        {"the same rows loaded again",
         [&] {
             const QByteArray packet = ds.packet();
             ASSERT_TRUE(ds.loadPacket(packet));
             ASSERT_TRUE(ds.addIndex({"byWeight", "weight", "", 0}));
         },
         true, {1, 3, 6}, "2 007"},
        {"the same rows in another order", [&] { ds.setIndexName("byWeight"); }, true, {1, 6, 3}, "2 007"},
    };
    for (const Case &c : cases) {
        resets.clear();
        layouts.clear();
        c.change();
        ds.setFiltered(true);
        grid->refilter();
        EXPECT_EQ(resets.size(), c.reset ? 1 : 0) << c.what;
        EXPECT_TRUE(layouts.isEmpty()) << c.what;
        QList<int> shown;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << cell(r, 0).toInt();
        EXPECT_EQ(shown, c.ids) << c.what;
        EXPECT_EQ(grid->footerTexts().value(2), c.footer) << c.what;
        EXPECT_EQ(grid->currentRow(), ds.recNo() - 1) << c.what;
    }
}

// Columns are sized when the rows come, from the first rows shown; a new
// filter shows other rows but moves no column while the clerk types. A reload
// sizes them again.
TEST_F(GridTest, ANewFilterKeepsTheColumnWidths)
{
    // Far down the list, past the rows measured, a number wider than any before it.
    ds.last();
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(ds.append());
        ds.setValue(0, 100 + i);
        ds.setValue(1, i == 149 ? QStringLiteral("1234567890 1234567890 12345") : QStringLiteral("Riga"));
        ds.setValue(2, 1.0);
        ds.setValue(3, 1);
        ASSERT_TRUE(ds.post());
    }
    ds.first();
    QString search;
    ds.setFilterCallback([&search](const ClientDataSet &d) { return d.value(1).toString().contains(search); });
    ds.setFiltered(true);
    grid->refresh();
    showGrid(grid.get());
    auto widths = [&] {
        QList<int> out;
        for (int c = 0; c < 4; ++c)
            out << grid->view()->columnWidth(c);
        return out;
    };
    const QList<int> opened = widths();
    const int wide = QFontMetrics(grid->view()->font()).horizontalAdvance(QStringLiteral("1234567890 1234567890 12345"));
    ASSERT_LT(opened[1], wide) << "the wide number is not among the rows measured";
    for (const char *typed : {"1", "12345", "", "Kot", "zzz", ""}) {
        search = QString::fromLatin1(typed);
        ds.setFiltered(true);
        grid->refilter();
        QApplication::processEvents();
        EXPECT_EQ(widths(), opened) << typed;
        EXPECT_FALSE(grid->view()->isColumnHidden(1)) << typed;
    }
    search = QStringLiteral("12345");
    ds.setFiltered(true);
    grid->refresh();
    EXPECT_GT(grid->view()->columnWidth(1), wide) << "rows loaded again are measured again";
}

// The grid's scroll bars paint in bands of their own; what they show is what
// Qt's own scroll bar shows in their place, pixel for pixel.
TEST_F(GridTest, ScrollBarsLookLikeQtsOwn)
{
    ds.last();
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(ds.append());
        ds.setValue(0, 100 + i);
        ASSERT_TRUE(ds.post());
    }
    grid->refresh();
    struct Case {
        const char *what;
        Qt::Orientation orientation;
        QSize gridSize;
        int rowsDown; // -1: to the end
        bool enabled;
    } cases[] = {
        {"tall, at the top", Qt::Vertical, {600, 700}, 0, true},
        {"tall, in the middle", Qt::Vertical, {600, 700}, 90, true},
        {"tall, at the end", Qt::Vertical, {600, 700}, -1, true},
        {"a long handle", Qt::Vertical, {600, 3600}, 2, true},
        {"a band and a bit", Qt::Vertical, {600, 110}, 50, true},
        {"disabled", Qt::Vertical, {600, 300}, 10, false},
        {"wide", Qt::Horizontal, {150, 300}, 0, true},
    };
    showGrid(grid.get());
    auto qtsBeside = [](QScrollBar *ours) {
        auto qts = std::make_unique<QScrollBar>(ours->orientation(), ours->parentWidget());
        qts->setGeometry(ours->geometry());
        qts->setRange(ours->minimum(), ours->maximum());
        qts->setPageStep(ours->pageStep());
        qts->setSingleStep(ours->singleStep());
        qts->setValue(ours->value());
        return qts;
    };
    for (const Case &c : cases) {
        grid->setEnabled(c.enabled);
        grid->resize(c.gridSize);
        QApplication::processEvents();
        QScrollBar *ours = c.orientation == Qt::Vertical ? grid->view()->verticalScrollBar()
                                                         : grid->view()->horizontalScrollBar();
        ours->setValue(c.rowsDown < 0 ? ours->maximum() : c.rowsDown);
        if (c.orientation == Qt::Horizontal)
            ours->setValue(ours->maximum() / 2);
        QApplication::processEvents();
        ASSERT_TRUE(ours->isVisible()) << c.what;
        ASSERT_GT(ours->maximum(), 0) << c.what;
        // Qt's, beside ours: the same window, palette, style and state.
        EXPECT_TRUE(ours->grab().toImage() == qtsBeside(ours)->grab().toImage()) << c.what;
    }
    grid->setEnabled(true);

    // Every place of the handle, and what stays on screen when the range
    // changes: not painted again where nothing seen changed, painted where
    // the handle moved or grew.
    grid->resize(600, 700);
    QApplication::processEvents();
    QScrollBar *bar = grid->view()->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += 7) {
        bar->setValue(value);
        EXPECT_TRUE(bar->grab().toImage() == qtsBeside(bar)->grab().toImage()) << value;
    }
}

// A search that keeps thousands of rows leaves the handle of the scroll bar
// as small and where it was: the bar is not painted again. Where the rows
// found make the handle grow, it is.
TEST_F(GridTest, AScrollBarIsPaintedAgainOnlyWhenItLooksOtherwise)
{
    ds.last();
    for (int i = 0; i < 5000; ++i) {
        ASSERT_TRUE(ds.append());
        ds.setValue(0, 100 + i);
        ASSERT_TRUE(ds.post());
    }
    int every = 1;
    ds.setFilterCallback([&every](const ClientDataSet &d) { return d.value(0).toInt() % every == 0; });
    ds.setFiltered(true);
    grid->refresh();
    grid->resize(600, 700);
    showGrid(grid.get());
    QScrollBar *bar = grid->view()->verticalScrollBar();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    bar->installEventFilter(&counter);
    struct Case {
        int every;
        bool painted;
    };
    for (const Case c : {Case{2, false}, Case{5, false}, Case{1, false}, Case{50, true}, Case{40, true}}) {
        const QImage before = bar->grab().toImage();
        counter.paints = 0;
        every = c.every;
        ds.setFiltered(true);
        grid->refilter();
        QApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, c.painted) << c.every;
        // Left as it was only where it looks as it did.
        if (counter.paints == 0)
            EXPECT_TRUE(bar->grab().toImage() == before) << c.every;
        EXPECT_TRUE(bar->isVisible()) << c.every;
    }
    bar->removeEventFilter(&counter);
}

// A plain cell's text is laid out once by the grid's own delegate: every cell
// must look as Qt's delegate paints it, whatever the row's look, its state,
// the text's width or the row's height.
TEST_F(GridTest, CellsLookAsQtsDelegatePaintsThem)
{
    ds.last();
    ASSERT_TRUE(ds.append());
    ds.setValue(0, 7);
    ds.setValue(1, QStringLiteral("Петропавловск-Камчатский, причал 12"));
    ds.setValue(2, -0.25);
    ASSERT_TRUE(ds.post());
    grid->resize(600, 300);
    showGrid(grid.get());
    QTableView *view = grid->view();
    QAbstractItemDelegate *ours = view->itemDelegate();
    QStyledItemDelegate qts;
    // The viewport as ours paints it, then as Qt's does.
    auto both = [&] {
        QApplication::processEvents();
        const QImage mine = view->viewport()->grab().toImage();
        view->setItemDelegate(&qts);
        const QImage theirs = view->viewport()->grab().toImage();
        view->setItemDelegate(ours);
        return std::make_pair(mine, theirs);
    };
    struct Case {
        const char *what;
        std::function<void()> set;
    } cases[] = {
        {"plain rows", [] {}},
        {"a row bold, coloured and on a background",
         [&] {
             grid->setRowStyle([](const ClientDataSet &row) {
                 RowStyle st;
                 if (row.value(0).toInt() % 2) {
                     st.bold = true;
                     st.foreground = QColor(Qt::darkRed);
                     st.background = QColor(255, 255, 200);
                 }
                 return st;
             });
         }},
        {"rows selected, the current cell focused",
         [&] {
             view->setFocus();
             grid->selectBookmarks({ds.bookmark()});
             view->selectRow(2);
         }},
        {"a column too narrow for its texts", [&] { view->setColumnWidth(1, 40); }},
        {"a disabled grid", [&] { grid->setEnabled(false); }},
        {"rows of two lines", [&] {
             grid->setEnabled(true);
             view->setColumnWidth(1, 90);
             grid->setRowLines(2);
         }},
    };
    for (const Case &c : cases) {
        c.set();
        const auto [mine, theirs] = both();
        EXPECT_TRUE(mine == theirs) << c.what;
    }
}

TEST_F(GridTest, EditingWritesTheDataSet)
{
    DataSetModel *m = grid->model();
    EXPECT_FALSE(m->flags(m->index(0, 3)) & Qt::ItemIsEditable);
    grid->setEditable(true);
    GridColumn id = grid->columns()[0];
    id.readOnly = true;
    grid->setColumn(0, id);
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    ASSERT_TRUE(m->flags(m->index(2, 3)) & Qt::ItemIsEditable);
    EXPECT_EQ(m->index(2, 2).data(Qt::EditRole).toString(), "2000");
    ASSERT_TRUE(m->setData(m->index(2, 3), QStringLiteral("12")));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.value(0).toInt(), 3);
    EXPECT_EQ(ds.value(3).toInt(), 12);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(grid->currentRow(), 2);
    // An emptied number is no value.
    ASSERT_TRUE(m->setData(m->index(2, 3), QString()));
    EXPECT_TRUE(ds.isNull(3));
    // A value the field refuses: a message, the row unchanged, the dataset browsing.
    QSignalSpy errors(grid.get(), &DataGrid::dataSetError);
    EXPECT_FALSE(m->setData(m->index(1, 3), QStringLiteral("много")));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(grid->errorText().isEmpty());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ds.setRecNo(2);
    EXPECT_EQ(ds.value(3).toInt(), 1);
}

TEST_F(GridTest, RowBeingEditedShowsTheEditBuffer)
{
    ds.setRecNo(2);
    ASSERT_TRUE(ds.edit());
    ASSERT_TRUE(ds.setValue(3, 99));
    EXPECT_EQ(cell(1, 3), "99");
    EXPECT_EQ(cell(2, 3), "7");
    ds.cancel();
    grid->model()->rowsChanged();
    EXPECT_EQ(cell(1, 3), "1");
}

TEST_F(GridTest, EditedSortFieldMovesTheRowAndTheCursorFollows)
{
    grid->setEditable(true);
    GridColumn id = grid->columns()[3];
    id.sortMarker = SortMarker::Down;
    grid->setColumn(3, id);
    grid->sortByMarks(); // pieces: 1,1,2,3,4,7
    DataSetModel *m = grid->model();
    grid->selectBookmarks({m->bookmarkAt(0), m->bookmarkAt(2)}); // ids 2 and 4
    ASSERT_TRUE(m->setData(m->index(0, 3), QStringLiteral("100")));
    EXPECT_EQ(cell(5, 3), "100");
    EXPECT_EQ(grid->currentRow(), 5);
    EXPECT_EQ(idsOf(grid->selectedBookmarks()), (QList<int>{4, 2}));
}

TEST_F(GridTest, EllipsisButtonEmitsTheField)
{
    GridColumn port = grid->columns()[1];
    port.editButton = true;
    grid->setColumn(1, port);
    showGrid(grid.get());
    QTableView *v = grid->view();
    QSignalSpy clicks(grid.get(), &DataGrid::editButtonClicked);
    const QRect cellRect = v->visualRect(grid->model()->index(2, 1));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(cellRect.right() - 3, cellRect.center().y()));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toString(), "port");
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(ds.recNo(), 3);
    // A click elsewhere in the cell is not a button click.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(cellRect.left() + 3, cellRect.center().y()));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(GridTest, ActivatedOnEnterAndDoubleClickWhenReadOnly)
{
    showGrid(grid.get());
    QSignalSpy act(grid.get(), &DataGrid::activated);
    grid->setCurrentRow(1);
    QTest::keyClick(grid->view(), Qt::Key_Return);
    EXPECT_EQ(act.count(), 1);
    const QRect r = grid->view()->visualRect(grid->model()->index(0, 0));
    // Item views take a double click as a second press on the pressed item.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(act.count(), 2);
}

namespace {

// The warnings Qt prints while a test runs.
QStringList g_warnings;
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

} // namespace

TEST(GridInADialog, EnterInACellCommitsItAndStaysInTheGrid)
{
    // A typed cell ends with Enter or keypad Enter; with or without frozen
    // columns (a second view over the same rows); the window's default button
    // must never be pressed by it.
    struct Case {
        const char *what;
        Qt::Key key;
        int frozen;
    };
    const Case cases[] = {{"Return", Qt::Key_Return, 0},
                          {"keypad Enter", Qt::Key_Enter, 0},
                          {"Return, frozen columns", Qt::Key_Return, 1}};
    for (const Case &c : cases) {
        ClientDataSet ds;
        fillLots(ds);
        QDialog window;
        auto *lay = new QVBoxLayout(&window);
        auto *grid = new DataGrid;
        grid->setColumns({col("id", "№"), col("port", "порт"), col("pieces", "штук")});
        grid->setDataSet(&ds);
        grid->setEditable(true);
        lay->addWidget(grid);
        auto *ok = new QPushButton(QStringLiteral("Ок"));
        ok->setDefault(true);
        lay->addWidget(ok);
        QSignalSpy pressed(ok, &QPushButton::clicked);
        window.resize(500, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        grid->setFrozenColumns(c.frozen);

        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
        const QModelIndex cell = grid->model()->index(1, 2);
        grid->view()->setCurrentIndex(cell);
        grid->view()->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << c.what;
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("42"));
        QTest::keyClick(editor, c.key);
        QApplication::processEvents();
        qInstallMessageHandler(previous);

        EXPECT_EQ(pressed.count(), 0) << c.what;
        EXPECT_TRUE(window.isVisible()) << c.what;
        EXPECT_EQ(ds.value(u"pieces").toInt(), 42) << c.what;
        EXPECT_EQ(ds.state(), DataSetState::Browse) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), grid->view()) << c.what; // the editor closed, the grid kept the keys
        EXPECT_TRUE(g_warnings.isEmpty()) << c.what << ": " << g_warnings.join(u'\n').toStdString();
    }
}

TEST_F(GridTest, TitlesAndNumbersAreShownWholeAtAnyWidthAndTheGridScrolls)
{
    // Designed for a narrower font: 20 px for titles and values that need more.
    GridColumn weight = col("weight", "груз|вес", 20);
    weight.displayFormat = "### ### ##0.000";
    grid->setColumns({col("id", "№", 20), col("port", "груз|порт назначения", 20), weight, col("pieces", "штук", 20)});
    showGrid(grid.get());
    const QFontMetrics fm(grid->view()->horizontalHeader()->font());
    const QFontMetrics cells(grid->view()->font());
    for (int width : {600, 120, 600}) {
        grid->resize(width, 300);
        QApplication::processEvents();
        EXPECT_GE(grid->view()->columnWidth(1), fm.horizontalAdvance(QStringLiteral("порт назначения"))) << width;
        EXPECT_GE(grid->view()->columnWidth(3), fm.horizontalAdvance(QStringLiteral("штук"))) << width;
        EXPECT_GT(grid->view()->columnWidth(2), cells.horizontalAdvance(QStringLiteral("2 000,000"))) << width;
        EXPECT_EQ(grid->columns()[1].width, 20) << width << ": the designed width is kept";
    }
    grid->resize(120, 300);
    QApplication::processEvents();
    EXPECT_GT(grid->view()->horizontalScrollBar()->maximum(), 0) << "a grid too narrow scrolls sideways";
    EXPECT_TRUE(qv::testing::layoutProblems(grid.get(), 0).isEmpty())
        << qv::testing::layoutProblems(grid.get(), 0).join(u'\n').toStdString();
}

// Names take the width left over once titles, dates and numbers are whole;
// what is cut of them where there is no room is cut last.
TEST_F(GridTest, FreeTextTakesTheWidthLeftOver)
{
    ds.first();
    ASSERT_TRUE(ds.edit() && ds.setValue(1, QStringLiteral("Korea Trading Company Ltd")) && ds.post());
    grid->setColumns({col("id", "№", 40), col("port", "порт", 60), col("weight", "вес", 60), col("pieces", "штук", 60)});
    grid->refresh();
    showGrid(grid.get());
    const QFontMetrics cells(grid->view()->font());
    const int name = cells.horizontalAdvance(QStringLiteral("Korea Trading Company Ltd"));
    grid->resize(600, 300);
    QApplication::processEvents();
    EXPECT_GT(grid->view()->columnWidth(1), name) << "room to spare: the name whole";
    EXPECT_EQ(grid->view()->columnWidth(3), 60) << "what is left stays right of the columns";
    EXPECT_TRUE(qv::testing::layoutProblems(grid.get(), 0).isEmpty())
        << qv::testing::layoutProblems(grid.get(), 0).join(u'\n').toStdString();
    grid->resize(260, 300);
    QApplication::processEvents();
    EXPECT_LT(grid->view()->columnWidth(1), name);
    EXPECT_GE(grid->view()->columnWidth(1), 60) << "never below its given width";
    EXPECT_TRUE(qv::testing::layoutProblems(grid.get(), 0).isEmpty())
        << qv::testing::layoutProblems(grid.get(), 0).join(u'\n').toStdString();
}

// A filling grid: the description takes what titles and numbers leave, and a
// grid too narrow for them scrolls instead of cutting them.
TEST_F(GridTest, AutoFitGivesTheSpareWidthToFreeTextLast)
{
    grid->setColumns({col("id", "№№ товара", 60), col("port", "описание груза по ТД", 260),
                      col("weight", "вес (кг)|брутто", 90), col("pieces", "кол-во мест", 80)});
    grid->setAutoFitColumns(true);
    showGrid(grid.get());
    const QFontMetrics fm(grid->view()->horizontalHeader()->font());
    struct Case {
        int width;
        bool scrolls;
    };
    for (const Case c : {Case{700, false}, Case{450, false}, Case{150, true}, Case{700, false}}) {
        grid->resize(c.width, 300);
        QApplication::processEvents();
        int total = 0;
        for (int i = 0; i < 4; ++i)
            total += grid->view()->columnWidth(i);
        EXPECT_GE(grid->view()->columnWidth(0), fm.horizontalAdvance(QStringLiteral("№№ товара"))) << c.width;
        EXPECT_GE(grid->view()->columnWidth(3), fm.horizontalAdvance(QStringLiteral("кол-во мест"))) << c.width;
        if (c.scrolls) {
            EXPECT_GT(total, grid->view()->viewport()->width()) << c.width;
            EXPECT_GT(grid->view()->horizontalScrollBar()->maximum(), 0) << c.width;
        } else {
            EXPECT_EQ(total, grid->view()->viewport()->width()) << c.width;
        }
        EXPECT_TRUE(qv::testing::layoutProblems(grid.get(), 0).isEmpty())
            << c.width << ": " << qv::testing::layoutProblems(grid.get(), 0).join(u'\n').toStdString();
    }
    EXPECT_GT(grid->view()->columnWidth(1), grid->view()->columnWidth(0)) << "the description the widest";
}

// A date column is as wide as its format's whole text before a row is read:
// a picker opens with its dates whole.
TEST_F(GridTest, DateColumnsHaveRoomForTheirFormatBeforeAnyRow)
{
    ClientDataSet calls;
    Field arrived("arrived", FieldType::DateTime);
    arrived.displayFormat = "dd.mm.yyyy hh:nn";
    ASSERT_TRUE(calls.createDataSet({Field("vessel", FieldType::String, 40), arrived}));
    grid->setDataSet(&calls);
    grid->setColumns({col("vessel", "судно", 200), col("arrived", "приход", 40)});
    showGrid(grid.get());
    const QFontMetrics cells(grid->view()->font());
    EXPECT_GT(grid->view()->columnWidth(1), cells.horizontalAdvance(QStringLiteral("28.12.2026 23:58")));
    grid->setDataSet(&ds);
}

// A column the user sized by hand keeps his width; the other columns still fit.
TEST_F(GridTest, AColumnSizedByHandKeepsItsWidth)
{
    grid->setColumns({col("id", "№", 40), col("port", "порт назначения", 40), col("weight", "вес", 60)});
    showGrid(grid.get());
    QHeaderView *h = grid->view()->horizontalHeader();
    h->resizeSection(1, 30); // as a drag of its edge does
    grid->resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(grid->view()->columnWidth(1), 30);
    EXPECT_EQ(grid->columns()[1].width, 30);
}

// A title over several columns widens them when they are too narrow for it.
TEST_F(GridTest, ATitleOverColumnsIsShownWhole)
{
    grid->setColumns({col("weight", "количество по документу|брутто", 40),
                      col("pieces", "количество по документу|мест", 40)});
    showGrid(grid.get());
    const QFontMetrics fm(grid->view()->horizontalHeader()->font());
    EXPECT_GE(grid->view()->columnWidth(0) + grid->view()->columnWidth(1),
              fm.horizontalAdvance(QStringLiteral("количество по документу")));
    EXPECT_TRUE(qv::testing::layoutProblems(grid.get(), 0).isEmpty())
        << qv::testing::layoutProblems(grid.get(), 0).join(u'\n').toStdString();
}

// Sums in the footer and numbers typed into a row are shown whole, as loaded ones are.
TEST_F(GridTest, FooterSumsAndTypedNumbersWidenTheirColumn)
{
    GridColumn weight = col("weight", "вес", 40);
    weight.footer = FooterKind::Sum;
    weight.displayFormat = "### ### ##0.000";
    grid->setColumns({col("id", "№", 40), weight, col("pieces", "штук", 40)});
    grid->setEditable(true);
    showGrid(grid.get());
    const QFontMetrics cells(grid->view()->font());
    EXPECT_GT(grid->view()->columnWidth(1), cells.horizontalAdvance(grid->footerTexts()[1]));

    const QModelIndex cell = grid->model()->index(1, 2);
    grid->view()->setCurrentIndex(cell);
    grid->view()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid->view());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("1234567890"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ds.value(u"pieces").toInt(), 1234567890);
    EXPECT_GT(grid->view()->columnWidth(2), cells.horizontalAdvance(QStringLiteral("1234567890")));
}

TEST_F(GridTest, TitleHeightGrowsWithLevelsAndVerticalTitles)
{
    QHeaderView *h = grid->view()->horizontalHeader();
    const int twoLevels = h->sizeHint().height();
    grid->setColumns({col("id", "№")});
    const int oneLevel = h->sizeHint().height();
    EXPECT_GT(twoLevels, oneLevel);
    GridColumn v = col("id", "очень длинный заголовок колонки");
    v.verticalTitle = true;
    grid->setColumns({v});
    EXPECT_GT(h->sizeHint().height(), twoLevels);
}

TEST_F(GridTest, FrozenColumnsStayOnTheLeft)
{
    showGrid(grid.get());
    grid->setFrozenColumns(2);
    QTableView *frozen = nullptr;
    for (QTableView *t : grid->findChildren<QTableView *>())
        if (t != grid->view())
            frozen = t;
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), 160);
    EXPECT_TRUE(frozen->isColumnHidden(2));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    // A frozen column's width change moves the overlay's edge.
    grid->view()->setColumnWidth(0, 100);
    EXPECT_EQ(frozen->width(), 180);
    EXPECT_EQ(grid->columns()[0].width, 100);
    grid->setFrozenColumns(0);
    EXPECT_FALSE(frozen->isVisible());
}

TEST_F(GridTest, LayoutInfoReadsTheShownWidths)
{
    GridColumns cols = grid->columns();
    cols[3].visible = false;
    grid->setColumns(cols);
    grid->view()->setColumnWidth(1, 120);
    const GridLayoutInfo info = grid->layoutInfo();
    ASSERT_EQ(info.columns.size(), 4);
    EXPECT_EQ(info.columns[1].widthPixels, 120);
    EXPECT_GT(info.columns[1].widthChars, 0);
    EXPECT_EQ(info.visibleColumns(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(info.levels(), 2);
}

TEST_F(GridTest, AutoFitFillsTheWidth)
{
    showGrid(grid.get());
    grid->setAutoFitColumns(true);
    int total = 0;
    for (int c = 0; c < 4; ++c)
        total += grid->view()->columnWidth(c);
    EXPECT_EQ(total, grid->view()->viewport()->width());
    EXPECT_EQ(grid->columns()[0].width, 80); // the columns' own widths are kept
}

TEST_F(GridTest, DetachedDataSetShowsNothing)
{
    grid->setDataSet(nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(grid->selectedBookmarks().isEmpty());
    EXPECT_TRUE(grid->sortByMarks());
    ClientDataSet closed;
    grid->setDataSet(&closed);
    EXPECT_EQ(grid->model()->rowCount(), 0);
}


namespace {

// An editable grid takes new rows with Insert and drops the current one with
// Ctrl+Delete; a read-only grid ignores both keys.
TEST_F(GridTest, InsertAndCtrlDeleteEditRowsOfEditableGrids)
{
    const int before = ds.recordCount();
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds.recordCount(), before) << "read-only grid";

    grid->setEditable(true);
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.setValue(0, 99);
    ASSERT_TRUE(ds.post());
    grid->refresh(); // a post made in code, as the grid's callers do
    EXPECT_EQ(ds.recordCount(), before + 1);
    EXPECT_EQ(grid->model()->rowCount(), before + 1);

    QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds.recordCount(), before);
    EXPECT_FALSE(idsInOrder(ds).contains(99));

    // A new row dropped before it is posted leaves nothing behind.
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), before);
}

} // namespace

namespace {

// Where Insert is pressed, where the new row shows and what the row under the
// cursor reads before anything is typed.
struct NewRowCase
{
    const char *what;
    int rows;     // rows kept from the six lots (0: an empty dataset)
    int currentRow; // grid row the cursor is on before Insert
};

class NewRowTest : public GridTest, public ::testing::WithParamInterface<NewRowCase>
{
};

} // namespace

// The new row is drawn and current at once, shows the defaults the owner gave
// it, and every other row keeps its place.
TEST_P(NewRowTest, InsertedRowIsDrawnAndCurrentAtOnce)
{
    const NewRowCase c = GetParam();
    while (ds.recordCount() > c.rows) {
        ds.last();
        ds.remove();
    }
    ds.mergeChangeLog();
    if (c.rows > 0)
        ds.setRecNo(c.currentRow + 1);
    ds.events().afterInsert = [](ClientDataSet &d) { d.setValue(3, 0); };
    grid->setEditable(true);
    grid->refresh();
    showGrid(grid.get());
    const QList<int> before = idsInOrder(ds);

    QTest::keyClick(grid->view(), Qt::Key_Insert);
    ASSERT_EQ(ds.state(), DataSetState::Insert);
    DataSetModel *m = grid->model();
    EXPECT_EQ(m->rowCount(), c.rows + 1);
    EXPECT_EQ(grid->currentRow(), c.currentRow);
    EXPECT_TRUE(grid->view()->selectionModel()->isRowSelected(c.currentRow, QModelIndex()));
    EXPECT_EQ(grid->view()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(cell(c.currentRow, 0), "");
    EXPECT_EQ(cell(c.currentRow, 3), "0") << "the default shows";
    for (int r = 0; r < c.rows; ++r) {
        const int shown = r < c.currentRow ? r : r + 1;
        EXPECT_EQ(cell(shown, 0), QString::number(before[r])) << "row " << r;
    }

    // A value typed into the new row stores it where it was drawn.
    ASSERT_TRUE(m->setData(m->index(c.currentRow, 0), QStringLiteral("77")));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(m->rowCount(), c.rows + 1);
    EXPECT_EQ(cell(c.currentRow, 0), "77");
    EXPECT_EQ(grid->currentRow(), c.currentRow);
    EXPECT_EQ(ds.value(0).toInt(), 77);
}

INSTANTIATE_TEST_SUITE_P(Places, NewRowTest,
                         ::testing::Values(NewRowCase{"empty", 0, 0}, NewRowCase{"first", 6, 0},
                                           NewRowCase{"third of four", 4, 2}, NewRowCase{"last", 6, 5}),
                         [](const ::testing::TestParamInfo<NewRowCase> &i) {
                             return std::string(i.param.rows == 0 ? "Empty" : "Rows") + std::to_string(i.param.rows)
                                    + "At" + std::to_string(i.param.currentRow);
                         });

// A new row nobody typed into goes away when the cursor leaves it, from the
// grid or from code, and leaves no blank row behind.
TEST_F(GridTest, UntouchedNewRowIsDroppedWhenLeft)
{
    grid->setEditable(true);
    showGrid(grid.get());
    const int before = ds.recordCount();
    ds.setRecNo(3);
    grid->refresh();

    QTest::keyClick(grid->view(), Qt::Key_Insert);
    ASSERT_EQ(grid->model()->rowCount(), before + 1);
    QTest::keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), before);
    EXPECT_EQ(ds.changeCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), before);
    EXPECT_EQ(grid->model()->bookmarkAt(grid->currentRow()), ds.bookmark());

    // Inserted and dropped in code: the grid follows once control is back.
    ASSERT_TRUE(ds.insert());
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), before + 1);
    EXPECT_EQ(grid->currentRow(), ds.insertRecNo() - 1);
    ds.first();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), before);
    EXPECT_EQ(ds.changeCount(), 0);

    // Ctrl+Delete on the new row of an empty dataset drops it too.
    while (!ds.isEmpty())
        ds.remove();
    grid->refresh();
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

// How the new row looks between the others: a picture to look at, and nothing
// cut or squeezed.
TEST_F(GridTest, NewRowLooksLikeTheOthers)
{
    grid->setEditable(true);
    ds.events().afterInsert = [](ClientDataSet &d) { d.setValue(3, 0); };
    ds.setRecNo(3);
    grid->refresh();
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    ASSERT_EQ(grid->model()->rowCount(), 7);
    EXPECT_EQ(qv::testing::checkWindowAtOpeningSize(grid.get(), QStringLiteral("datagrid-new-row")), QStringList());
}

namespace {

using qv::testing::press;
using qv::testing::typeText;

struct TypedRowCase
{
    int rows;
    int at;      // grid row Insert is pressed on; rows: Down on the last row
    bool tab;    // Tab between cells (else Enter, then Right)
};

void PrintTo(const TypedRowCase &c, std::ostream *os)
{
    *os << c.rows << " rows, at " << c.at << (c.tab ? ", Tab" : ", Enter");
}

std::string typedRowName(const ::testing::TestParamInfo<TypedRowCase> &i)
{
    return "Rows" + std::to_string(i.param.rows) + (i.param.at == i.param.rows ? std::string("Down") : "At" + std::to_string(i.param.at))
           + (i.param.tab ? "Tab" : "Enter");
}

std::vector<TypedRowCase> typedRowCases()
{
    std::vector<TypedRowCase> out;
    for (int rows : {1, 2, 3, 6})
        for (int at = 0; at <= rows; ++at)
            for (bool tab : {false, true})
                out.push_back({rows, at, tab});
    return out;
}

class TypedRowTest : public GridTest, public ::testing::WithParamInterface<TypedRowCase>
{
};

} // namespace

// A new line typed cell by cell with real keys lands where it was drawn, on
// any line: the post of the new row keeps the current cell and the cell
// editor, and no other line changes.
TEST_P(TypedRowTest, TypedNewRowLandsWhereItWasDrawn)
{
    const TypedRowCase c = GetParam();
    while (ds.recordCount() > c.rows) {
        ds.last();
        ds.remove();
    }
    ds.mergeChangeLog();
    QList<int> expected = idsInOrder(ds);
    grid->setEditable(true);
    grid->refresh();
    showGrid(grid.get());
    grid->activateWindow();
    grid->view()->setFocus();
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);

    if (c.at < c.rows) {
        grid->setCurrentRow(c.at);
        press(Qt::Key_Insert);
    } else {
        grid->setCurrentRow(c.rows - 1);
        press(Qt::Key_Down);
    }
    EXPECT_EQ(grid->currentRow(), c.at);
    grid->view()->setCurrentIndex(grid->model()->index(c.at, 0));
    const QStringList cells = {QStringLiteral("77"), QStringLiteral("Kemi"), QStringLiteral("12"), QStringLiteral("5")};
    for (int i = 0; i < cells.size(); ++i) {
        typeText(cells[i]);
        if (c.tab) {
            press(Qt::Key_Tab);
        } else {
            press(Qt::Key_Return);
            if (i + 1 < cells.size())
                press(Qt::Key_Right);
        }
    }
    if (c.tab)
        press(Qt::Key_Escape); // the editor Tab opened on the next line
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);

    expected.insert(c.at, 77);
    EXPECT_EQ(idsInOrder(ds), expected);
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), {77}));
    EXPECT_EQ(ds.value(1).toString(), QStringLiteral("Kemi"));
    EXPECT_EQ(ds.value(2).toDouble(), 12.0);
    EXPECT_EQ(ds.value(3).toInt(), 5);
    for (int r = 0; r < c.rows; ++r)
        EXPECT_EQ(cell(r < c.at ? r : r + 1, 1), QString::fromUtf8(lots()[r].port)) << "row " << r;
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, TypedRowTest, ::testing::ValuesIn(typedRowCases()), typedRowName);

// Esc on a new line nobody typed into takes the line back and goes no further.
TEST_F(GridTest, EscTakesBackAnUntouchedNewRow)
{
    QDialog window;
    auto *lay = new QVBoxLayout(&window);
    auto *g = new DataGrid;
    g->setColumns({col("id", "№"), col("port", "порт")});
    g->setDataSet(&ds);
    g->setEditable(true);
    lay->addWidget(g);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    g->view()->setFocus();
    const int before = ds.recordCount();
    g->setCurrentRow(2);
    press(Qt::Key_Insert);
    ASSERT_EQ(ds.state(), DataSetState::Insert);
    press(Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), before);
    EXPECT_EQ(g->model()->rowCount(), before);
    EXPECT_EQ(g->currentRow(), 2);
    // Down on the last line adds one; Down again on it adds no second.
    g->setCurrentRow(before - 1);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(g->model()->rowCount(), before + 1);
    EXPECT_EQ(g->currentRow(), before);
    press(Qt::Key_Escape);
    EXPECT_EQ(g->model()->rowCount(), before);
    EXPECT_EQ(g->currentRow(), before - 1);
    // Esc with no new line is the window's own.
    press(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// An edit that takes a row out of the dataset's filter takes it out of the
// grid too: the grid draws the rows the dataset holds, no blank ones.
TEST_F(GridTest, ARowEditedOutOfTheFilterLeavesNoBlankRow)
{
  for (bool byText : {false, true}) {
    SCOPED_TRACE(byText ? "filter text" : "filter callback");
    SetUp();
    if (byText)
        ASSERT_TRUE(ds.setFilterText("port = 'Tallinn'")) << ds.errorText().toStdString();
    else
        ds.setFilterCallback([](const ClientDataSet &d) { return d.value(1).toString() == "Tallinn"; });
    ds.setFiltered(true);
    grid->setEditable(true);
    grid->refresh();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    QAbstractItemModel *m = grid->model();
    const auto shownRows = [&] {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + ":" + m->index(r, 1).data().toString();
        return out;
    };
    EXPECT_TRUE(m->setData(m->index(0, 1), QStringLiteral("Riga"), Qt::EditRole));
    EXPECT_EQ(shownRows(), QStringList({"5:Tallinn"}));
    EXPECT_EQ(idsInOrder(ds), QList<int>({5}));
    // Typed through the cell editor, as a clerk does.
    ASSERT_TRUE(ds.locate("id", {5}));
    grid->syncCurrentFromDataSet();
    grid->view()->setCurrentIndex(m->index(0, 1));
    grid->view()->edit(m->index(0, 1));
    auto *editor = grid->view()->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Kotka"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(m->rowCount(), 0) << shownRows().join(' ').toStdString();
  }
}

// A date and time has no zone: in zones with summer time a time the local
// clocks skip, given in the forms a packet or an editor gives it, is held and
// shown by the grid as written.
TEST_F(GridTest, ATimeTheClocksSkipIsShownAsWritten)
{
    struct Zone
    {
        const char *tz;
        const char *iso;    // as a packet or the server writes it
        const char *typed;  // as the clerk types it
        const char *shown;
    };
    const Zone zones[] = {
        {"Europe/Riga", "2026-03-29T03:30:00", "29.03.2026 03:30", "29.03.2026 03:30"},
        {"America/New_York", "2026-03-08T02:30:00", "08.03.2026 02:30", "08.03.2026 02:30"},
        {"UTC", "2026-03-29T03:30:00", "29.03.2026 03:30", "29.03.2026 03:30"},
    };
    for (const Zone &zone : zones) {
        SCOPED_TRACE(zone.tz);
        qv::test::TimeZoneScope scope(zone.tz);
        ClientDataSet calls;
        Field arrived("arrived", FieldType::DateTime);
        arrived.displayFormat = "dd.mm.yyyy hh:nn";
        ASSERT_TRUE(calls.createDataSet({Field("vessel", FieldType::String, 40), arrived}));
        for (const char *value : {zone.iso, zone.typed}) {
            ASSERT_TRUE(calls.append());
            ASSERT_TRUE(calls.setValue(u"vessel", QString::fromLatin1(value)));
            ASSERT_TRUE(calls.setValue(u"arrived", QString::fromLatin1(value))) << calls.errorText().toStdString();
            ASSERT_TRUE(calls.post()) << calls.errorText().toStdString();
        }
        grid->setDataSet(&calls);
        grid->setColumns({col("vessel", "судно", 200), col("arrived", "приход", 120)});
        ASSERT_EQ(grid->model()->rowCount(), 2);
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(cell(row, 1), QString::fromLatin1(zone.shown));
        grid->setDataSet(&ds);
    }
}

// A row posted in code (a picker, a calculated field) that no longer passes
// the filter leaves the grid too: the grid shows what the dataset holds, not
// blank rows where the snapshot went stale.
TEST(GridFilterFollow, ARowPostedOutOfTheFilterLeavesTheGrid)
{
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet({Field("id", FieldType::Integer), Field("name", FieldType::String, 20)}));
    int id = 0;
    for (const char *name : {"alpha", "beta", "alpine", "gamma", "alto"}) {
        ASSERT_TRUE(ds.append());
        ds.setValue(0, ++id);
        ds.setValue(1, QString::fromLatin1(name));
        ASSERT_TRUE(ds.post());
    }
    ds.mergeChangeLog();
    ds.setFilterOptions(FilterCaseInsensitive);
    ASSERT_TRUE(ds.setFilterText(QStringLiteral("name < 'b'")));
    ds.setFiltered(true);
    DataGrid grid;
    grid.resize(400, 300);
    grid.setColumns({col("id", "№"), col("name", "имя")});
    grid.setDataSet(&ds);
    showGrid(&grid);

    const auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            rows << grid.model()->index(r, 0).data().toString() + u':' + grid.model()->index(r, 1).data().toString();
        return rows;
    };
    ASSERT_EQ(shown(), QStringList({"1:alpha", "3:alpine", "5:alto"}));

    ds.first();
    ds.next();
    ASSERT_TRUE(ds.edit());
    ASSERT_TRUE(ds.setValue(1, QStringLiteral("zeta")));
    ASSERT_TRUE(ds.post()) << ds.errorText().toStdString();
    QCoreApplication::processEvents();

    EXPECT_EQ(idsInOrder(ds), QList<int>({1, 5}));
    EXPECT_EQ(shown(), QStringList({"1:alpha", "5:alto"}));
    EXPECT_EQ(grid.model()->bookmarkAt(grid.currentRow()), ds.bookmark());

    // A change that keeps the row in the filter and its place shows at once too.
    ds.first();
    ASSERT_TRUE(ds.edit());
    ASSERT_TRUE(ds.setValue(1, QStringLiteral("Alps")));
    ASSERT_TRUE(ds.post());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({"1:Alps", "5:alto"}));
}

// The picker key of the editors' fields presses a picker cell's "…" too; on a
// cell without one it does nothing.
TEST_F(GridTest, ThePickerKeyPressesTheCellButton)
{
    GridColumn port = col("port", "груз|порт");
    port.editButton = true;
    grid->setColumn(1, port);
    grid->setEditable(true);
    showGrid(grid.get());
    QSignalSpy clicks(grid.get(), &DataGrid::editButtonClicked);
    grid->view()->setFocus();
    grid->view()->setCurrentIndex(grid->model()->index(2, 1));
    QTest::keyClick(grid->view(), Qt::Key_F4);
    QTest::keyClick(grid->view(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0][0].toString(), QStringLiteral("port"));
    EXPECT_EQ(grid->currentRow(), 2) << "Alt+Down is the key, not a move";
    grid->view()->setCurrentIndex(grid->model()->index(2, 2));
    QTest::keyClick(grid->view(), Qt::Key_F4);
    EXPECT_EQ(clicks.size(), 2);
}

// A command run while a cell editor is open finds the typed text in the
// dataset; a text the dataset refuses stops it, naming the column.
TEST_F(GridTest, AnOpenCellIsCommittedBeforeACommand)
{
    grid->setEditable(true);
    showGrid(grid.get());
    QSignalSpy errors(grid.get(), &DataGrid::dataSetError);
    grid->view()->setFocus();
    grid->view()->setCurrentIndex(grid->model()->index(0, 3));
    QTest::keyClick(grid->view(), Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid->view());
    QTest::keyClicks(editor, "9");
    auto *line = qobject_cast<QLineEdit *>(editor);
    ASSERT_NE(line, nullptr);
    const int typed = line->text().toInt();
    EXPECT_TRUE(grid->commitCellEdit());
    ds.first();
    EXPECT_EQ(ds.value(3).toInt(), typed);
    EXPECT_TRUE(errors.isEmpty());

    grid->view()->setCurrentIndex(grid->model()->index(0, 3));
    QTest::keyClick(grid->view(), Qt::Key_F2);
    editor = QApplication::focusWidget();
    QTest::keyClicks(editor, "x");
    EXPECT_FALSE(grid->commitCellEdit());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0][0].toString().contains(QStringLiteral("штук"))) << errors[0][0].toString().toStdString();
    ds.first();
    EXPECT_EQ(ds.value(3).toInt(), typed);

    // Nothing open: nothing to do.
    EXPECT_TRUE(grid->commitCellEdit());
}

// A grid taken down while shown, as a window of its own or inside one, with
// any title layout and with a cell open or not: its parts go while what they
// read still lives (a grid shown as its own window once had its header
// measure titles already freed as it was hidden), and the dataset is left to
// the next grid, where typing goes on as before. The freed read shows under
// scripts/asan.sh.
TEST(GridTeardown, AGridTakenDownWhileShownLeavesItsDataSetToTheNextGrid)
{
    enum class Titles { Plain, GroupedVertical, Frozen };
    const struct
    {
        const char *name;
        Titles titles;
    } layouts[] = {
        {"plain titles", Titles::Plain},
        {"grouped titles, one written bottom-up", Titles::GroupedVertical},
        {"a frozen column", Titles::Frozen},
    };
    const auto makeGrid = [](ClientDataSet &ds, Titles titles) {
        auto *grid = new DataGrid;
        GridColumn weight = col("weight", titles == Titles::GroupedVertical ? "груз|вес" : "вес");
        weight.verticalTitle = titles == Titles::GroupedVertical;
        grid->setColumns({col("id", "№"), col("port", titles == Titles::GroupedVertical ? "груз|порт" : "порт"),
                          weight, col("pieces", "штук")});
        if (titles == Titles::Frozen)
            grid->setFrozenColumns(1);
        grid->setDataSet(&ds);
        grid->setEditable(true);
        return grid;
    };
    const auto openCell = [](DataGrid *grid, int row, const QString &text) {
        grid->window()->activateWindow();
        QApplication::setActiveWindow(grid->window());
        grid->view()->setFocus();
        grid->view()->setCurrentIndex(grid->model()->index(row, 1));
        qv::testing::typeText(text); // the first key opens the cell editor
        ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    };
    for (const bool ownWindow : {true, false})
    for (const auto &l : layouts)
    for (const bool cellOpen : {false, true}) {
        SCOPED_TRACE(std::string(ownWindow ? "its own window, " : "inside a window, ") + l.name
                     + (cellOpen ? ", a cell open" : ", nothing open"));
        ClientDataSet ds;
        fillLots(ds);
        {
            std::unique_ptr<QWidget> window;
            DataGrid *grid = makeGrid(ds, l.titles);
            if (ownWindow) {
                window.reset(grid);
            } else {
                window = std::make_unique<QDialog>();
                (new QVBoxLayout(window.get()))->addWidget(grid);
            }
            window->resize(500, 300);
            showGrid(window.get());
            if (cellOpen)
                openCell(grid, 1, QStringLiteral("Abo"));
        }
        QCoreApplication::processEvents();

        // The next document's grid over the same rows.
        std::unique_ptr<DataGrid> next(makeGrid(ds, l.titles));
        next->resize(500, 300);
        showGrid(next.get());
        ASSERT_EQ(next->model()->rowCount(), 6);
        openCell(next.get(), 2, QStringLiteral("Oulu"));
        qv::testing::press(Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(next->model()->index(2, 1).data().toString(), QStringLiteral("Oulu"));
        EXPECT_EQ(next->model()->index(2, 0).data().toString(), QStringLiteral("3"));
        EXPECT_EQ(ds.state(), DataSetState::Browse);
    }
}
