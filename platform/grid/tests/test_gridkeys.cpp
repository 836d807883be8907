// The keys that take a clerk out of a grid, with real key events in a window
// of a field, a grid, another field and "Ок": Ctrl+Tab and Shift+Ctrl+Tab
// leave from any cell, open or not; Tab and Shift+Tab walk the cells and leave
// from the last cell of the last line (the first of the first), never
// wrapping round onto another line.
#include "focuskeys.h"
#include "gridcolumnfixture.h"
#include "gridfixture.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

struct Window : QDialog
{
    Window(ClientDataSet &ds, bool hiddenLast)
    {
        auto *lay = new QVBoxLayout(this);
        head = new QLineEdit(this);
        head->setObjectName(QStringLiteral("head"));
        grid = new DataGrid(this);
        GridColumn hidden = col("pieces", "мест");
        hidden.visible = !hiddenLast;
        grid->setColumns({col("id", "№"), col("port", "порт"), col("weight", "вес"), hidden});
        grid->setDataSet(&ds);
        grid->setEditable(true);
        tail = new QLineEdit(this);
        tail->setObjectName(QStringLiteral("tail"));
        ok = new QPushButton(QStringLiteral("Ок"), this);
        ok->setDefault(true);
        lay->addWidget(head);
        lay->addWidget(grid);
        lay->addWidget(tail);
        lay->addWidget(ok);
        resize(500, 400);
    }
    QLineEdit *head;
    DataGrid *grid;
    QLineEdit *tail;
    QPushButton *ok;
};

using qv::testing::press;

// The last shown column of the grid.
int lastColumn(DataGrid &grid)
{
    int last = 0;
    for (int c = 0; c < grid.columns().size(); ++c)
        if (grid.columns()[c].visible)
            last = c;
    return last;
}

} // namespace

// From every cell kind (first, middle, last of a line; a closed cell or an
// open one), with and without a hidden last column: Ctrl+Tab goes to the
// field after the grid, Shift+Ctrl+Tab to the one before; an open cell's text
// is kept.
TEST(GridKeys, ControlTabLeavesTheGridFromAnyCell)
{
    enum class Cell { FirstOfFirstLine, Middle, LastOfLastLine };
    for (const bool hiddenLast : {false, true})
    for (const Cell cell : {Cell::FirstOfFirstLine, Cell::Middle, Cell::LastOfLastLine})
    for (const bool open : {false, true})
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "hidden last column " << hiddenLast << ", cell " << int(cell)
                                          << ", open " << open << ", forward " << forward);
        ClientDataSet ds;
        fillLots(ds);
        Window w(ds, hiddenLast);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        const int rows = w.grid->model()->rowCount();
        const QModelIndex at = cell == Cell::FirstOfFirstLine ? w.grid->model()->index(0, 0)
            : cell == Cell::Middle ? w.grid->model()->index(2, 1)
                                   : w.grid->model()->index(rows - 1, lastColumn(*w.grid));
        w.grid->view()->setFocus();
        w.grid->view()->setCurrentIndex(at);
        if (open) {
            press(Qt::Key_F2);
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("77"));
        }
        press(Qt::Key_Tab, forward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), forward ? static_cast<QWidget *>(w.tail) : w.head);
        EXPECT_TRUE(w.isVisible()) << "the window's default button was not pressed";
        if (open) {
            EXPECT_EQ(w.grid->model()->index(at.row(), at.column()).data(Qt::EditRole).toString(), QStringLiteral("77"));
        }
        // And back into the grid with Shift+Tab (Tab) from that field: the current cell is kept.
        press(Qt::Key_Tab, forward ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.grid->view());
        EXPECT_EQ(w.grid->view()->currentIndex(), at);
    }
}

// A line typed cell by cell with Tab: Tab goes on to the next line's first
// cell inside the grid, and from the last cell of the last line it leaves the
// grid for the next field; line 1 is never touched again. Shift+Tab walks back
// and leaves from the first cell of line 1 for the field before.
TEST(GridKeys, TabLeavesFromTheLastCellAndNeverWrapsOntoLineOne)
{
    for (const bool open : {true, false})
    for (const bool hiddenLast : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "open " << open << ", hidden last column " << hiddenLast);
        ClientDataSet ds;
        fillLots(ds);
        Window w(ds, hiddenLast);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        const int rows = w.grid->model()->rowCount();
        const auto line = [&](int r) {
            QStringList out;
            for (int c = 0; c < w.grid->columns().size(); ++c)
                out << w.grid->model()->index(r, c).data(Qt::EditRole).toString();
            return out;
        };
        const QStringList lineOne = line(0);
        ASSERT_EQ(lineOne.value(1), QStringLiteral("Riga"));

        // Tab inside the grid still walks the cells, line after line.
        w.grid->view()->setFocus();
        w.grid->view()->setCurrentIndex(w.grid->model()->index(rows - 2, lastColumn(*w.grid)));
        press(Qt::Key_Tab);
        EXPECT_EQ(w.grid->view()->currentIndex(), w.grid->model()->index(rows - 1, 0));

        // The last line typed cell by cell.
        const QStringList typed = {"60", "Ventspils", "9", "8"};
        for (int c = 0; c <= lastColumn(*w.grid); ++c) {
            ASSERT_EQ(w.grid->view()->currentIndex(), w.grid->model()->index(rows - 1, c));
            if (open) {
                if (QApplication::focusWidget() == w.grid->view())
                    press(Qt::Key_F2);
                auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                ASSERT_NE(editor, nullptr) << c;
                editor->selectAll();
                QTest::keyClicks(editor, typed[c]);
            }
            press(Qt::Key_Tab);
        }
        EXPECT_EQ(QApplication::focusWidget(), w.tail);
        EXPECT_EQ(w.grid->view()->currentIndex().row(), rows - 1) << "the current cell stays on the last line";
        EXPECT_EQ(line(0), lineOne) << "line 1 is unchanged";
        if (open) {
            for (int c = 0; c <= lastColumn(*w.grid); ++c)
                EXPECT_EQ(line(rows - 1)[c], typed[c]);
        }
        // Typing on goes to the field after the grid, not to line 1.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        EXPECT_EQ(w.tail->text(), QStringLiteral("x"));
        EXPECT_EQ(line(0), lineOne);
        EXPECT_EQ(w.grid->model()->rowCount(), rows) << "Tab adds no line";
        EXPECT_TRUE(w.isVisible());

        // Backwards from the first cell of line 1.
        w.grid->view()->setFocus();
        w.grid->view()->setCurrentIndex(w.grid->model()->index(0, 1));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(w.grid->view()->currentIndex(), w.grid->model()->index(0, 0));
        if (open) {
            press(Qt::Key_F2);
            ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
        }
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.head);
        EXPECT_EQ(w.grid->view()->currentIndex(), w.grid->model()->index(0, 0));
        EXPECT_EQ(line(rows - 1)[0], open ? typed[0] : QStringLiteral("6"));
    }
}
