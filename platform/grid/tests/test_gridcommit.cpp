// An open cell committed while its row leaves the grid's filter or moves
// under its index, in every way a clerk commits it: the value lands on its
// row, the grid shows the dataset's rows, and the views are told nothing they
// would warn about (an editor taken away in the middle of its commit left the
// view editing with no editor, so that the next keys went astray).
#include "focuskeys.h"
#include "gridfixture.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

QStringList g_warnings;
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
}

bool isViewWarning(const QString &text)
{
    return text.contains(u"does not belong") || text.contains(u"QAbstractItemModel")
        || text.contains(u"persistent model indexes");
}

GridColumn column(const char *field, const char *title)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = 90;
    return c;
}

using qv::testing::press;
using qv::testing::typeText;

enum class Commit { Enter, Tab, BackTab, CtrlTab, Down, Up, ClickOtherRow, FocusLeaves, CommitCellEdit };
enum class Order { Filter, Sort };

} // namespace

TEST(GridCommit, ACellCommittedAsItsRowLeavesOrMovesLandsOnItsRow)
{
    const struct
    {
        const char *what;
        Commit commit;
    } commits[] = {
        {"Enter", Commit::Enter},
        {"Tab", Commit::Tab},
        {"Shift+Tab", Commit::BackTab},
        {"Ctrl+Tab out of the grid", Commit::CtrlTab},
        {"Down", Commit::Down},
        {"Up", Commit::Up},
        {"a click on another row", Commit::ClickOtherRow},
        {"the focus leaving the grid", Commit::FocusLeaves},
        {"commitCellEdit before a command", Commit::CommitCellEdit},
    };
    for (const Order order : {Order::Filter, Order::Sort})
        for (const auto &c : commits) {
            const std::string what = std::string(c.what) + (order == Order::Filter ? ", filter" : ", sort");
            SCOPED_TRACE(what);
            ClientDataSet ds;
            fillLots(ds);
            // Lot 2 (Tallinn) is typed out of the filter, or to the top of the order.
            const QString typed = order == Order::Filter ? QStringLiteral("Kotka") : QStringLiteral("Abo");
            if (order == Order::Filter) {
                ds.setFilterCallback([](const ClientDataSet &d) { return d.value(1).toString() != u"Kotka"; });
                ds.setFiltered(true);
            } else {
                ASSERT_TRUE(ds.addIndex({"byPort", "port;id", "", 0})) << ds.errorText().toStdString();
                ASSERT_TRUE(ds.setIndexName("byPort"));
            }
            QDialog window;
            auto *lay = new QVBoxLayout(&window);
            auto *grid = new DataGrid;
            grid->setColumns({column("id", "№"), column("port", "порт"), column("weight", "вес"),
                              column("pieces", "штук")});
            grid->setDataSet(&ds);
            grid->setEditable(true);
            lay->addWidget(grid);
            auto *other = new QLineEdit;
            lay->addWidget(other);
            window.resize(500, 320);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            window.activateWindow();
            QAbstractItemModel *m = grid->model();
            QTableView *view = grid->view();
            const auto rowOfId = [&](int id) {
                for (int r = 0; r < m->rowCount(); ++r)
                    if (m->index(r, 0).data().toString() == QString::number(id))
                        return r;
                return -1;
            };
            const int at = rowOfId(2);
            ASSERT_GT(at, 0);
            ASSERT_LT(at, m->rowCount() - 1);
            // The row clicked is lot 6, below the edited one in both orders.
            const int clickedId = 6;

            g_warnings.clear();
            const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
            view->setFocus();
            view->setCurrentIndex(m->index(at, 1));
            typeText(typed); // the first key opens the cell editor
            ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
            switch (c.commit) {
            case Commit::Enter: press(Qt::Key_Return); break;
            case Commit::Tab: press(Qt::Key_Tab); break;
            case Commit::BackTab: press(Qt::Key_Backtab, Qt::ShiftModifier); break;
            case Commit::CtrlTab: press(Qt::Key_Tab, Qt::ControlModifier); break;
            case Commit::Down: press(Qt::Key_Down); break;
            case Commit::Up: press(Qt::Key_Up); break;
            case Commit::ClickOtherRow: {
                const QRect r = view->visualRect(m->index(rowOfId(clickedId), 0));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                break;
            }
            case Commit::FocusLeaves: QTest::mouseClick(other, Qt::LeftButton); break;
            case Commit::CommitCellEdit: EXPECT_TRUE(grid->commitCellEdit()); break;
            }
            QCoreApplication::processEvents();
            // An editor Tab opened on the next cell is left untouched.
            if (qobject_cast<QLineEdit *>(QApplication::focusWidget()) && QApplication::focusWidget() != other)
                press(Qt::Key_Escape);
            QCoreApplication::processEvents();
            qInstallMessageHandler(previous);

            for (const QString &w : g_warnings)
                EXPECT_FALSE(isViewWarning(w)) << w.toStdString();
            EXPECT_EQ(ds.state(), DataSetState::Browse);
            // The grid shows exactly the dataset's rows, in its order.
            const QList<int> ids = idsInOrder(ds);
            ASSERT_EQ(m->rowCount(), ids.size());
            for (int r = 0; r < ids.size(); ++r)
                EXPECT_EQ(m->index(r, 0).data().toString(), QString::number(ids[r])) << "row " << r;
            EXPECT_EQ(rowOfId(2) >= 0, order == Order::Sort);
            if (order == Order::Sort)
                EXPECT_EQ(m->index(rowOfId(2), 1).data().toString(), typed);
            // The grid's current row is the dataset's current record.
            const int current = view->currentIndex().row();
            if (current >= 0)
                EXPECT_EQ(m->index(current, 0).data().toString(), ds.value(0).toString());
            if (c.commit == Commit::ClickOtherRow)
                EXPECT_EQ(ds.value(0).toInt(), clickedId);
            // The typed value is on lot 2, and on no other lot.
            ds.setFiltered(false);
            ds.setIndexName(QString());
            for (ds.first(); !ds.eof(); ds.next()) {
                const int id = ds.value(0).toInt();
                EXPECT_EQ(ds.value(1).toString(), id == 2 ? typed : QString::fromUtf8(lots()[id - 1].port))
                    << "lot " << id;
            }
        }
}
