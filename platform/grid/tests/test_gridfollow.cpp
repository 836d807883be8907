// A shown grid follows every change of its dataset's rows made in code, with
// no call of its own: whatever the dataset was told, once control is back in
// the event loop the grid shows exactly the dataset's rows, in its order, with
// its values, and never a blank or stale row.
#include "focuskeys.h"
#include "gridcolumnfixture.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

const char *const kNames[] = {"alpha", "beta", "gamma", "delta", "epsilon"};

void fillFive(ClientDataSet &ds)
{
    ASSERT_TRUE(ds.createDataSet({Field("id", FieldType::Integer), Field("name", FieldType::String, 20)}));
    int id = 0;
    for (const char *name : kNames) {
        ASSERT_TRUE(ds.append());
        ds.setValue(0, ++id);
        ds.setValue(1, QString::fromLatin1(name));
        ASSERT_TRUE(ds.post());
    }
    ds.mergeChangeLog();
    ds.first();
}

// "id:name" of every row the grid shows.
QStringList shown(DataGrid &grid)
{
    QStringList rows;
    const QAbstractItemModel *m = grid.model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 0).data().toString() + u':' + m->index(r, 1).data().toString();
    return rows;
}

// The same of every row the dataset shows, read without moving its cursor; a
// new row not yet posted stands where the dataset puts it, with its buffer.
QStringList held(ClientDataSet &ds)
{
    QStringList rows;
    if (!ds.isActive())
        return rows;
    ClientDataSet reader;
    reader.cloneCursor(ds, true);
    for (reader.first(); !reader.eof(); reader.next())
        rows << reader.text(0) + u':' + reader.text(1);
    if (ds.state() == DataSetState::Insert)
        rows.insert(ds.insertRecNo() - 1, ds.text(0) + u':' + ds.text(1));
    return rows;
}

// The grid of the suite's two columns shown over the dataset.
void showOver(DataGrid &grid, ClientDataSet &ds)
{
    grid.resize(400, 300);
    grid.setColumns({col("id", "№"), col("name", "имя")});
    grid.setDataSet(&ds);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
}

} // namespace

// The case as it was met: a row deleted in code in browse state changes no
// state, and the grid kept five rows, four of them blank.
TEST(GridFollowsDataSet, ARowDeletedInBrowseStateLeavesTheGrid)
{
    ClientDataSet ds;
    fillFive(ds);
    DataGrid grid;
    ASSERT_NO_FATAL_FAILURE(showOver(grid, ds));

    ds.first();
    ds.next();
    ASSERT_TRUE(ds.remove());
    QCoreApplication::processEvents();

    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(shown(grid), QStringList({"1:alpha", "3:gamma", "4:delta", "5:epsilon"}));
    EXPECT_EQ(grid.model()->bookmarkAt(grid.currentRow()), ds.bookmark());
}

// Every call of the dataset that changes the rows it shows, each on a fresh
// dataset of five rows under a shown grid.
TEST(GridFollowsDataSet, EveryCallThatChangesTheRowsIsFollowed)
{
    using Call = std::function<void(ClientDataSet &)>;
    const auto keepOdd = [](const ClientDataSet &d) { return d.value(0).toInt() % 2 == 1; };
    const struct
    {
        const char *name;
        Call call;
        QStringList expected;
    } cases[] = {
        {"post of an edit",
         [](ClientDataSet &d) {
             d.first();
             d.next();
             ASSERT_TRUE(d.edit());
             d.setValue(1, QStringLiteral("BETA"));
             ASSERT_TRUE(d.post());
         },
         {"1:alpha", "2:BETA", "3:gamma", "4:delta", "5:epsilon"}},
        {"delete of the last row",
         [](ClientDataSet &d) {
             d.last();
             ASSERT_TRUE(d.remove());
         },
         {"1:alpha", "2:beta", "3:gamma", "4:delta"}},
        {"delete of every row",
         [](ClientDataSet &d) {
             while (!d.isEmpty())
                 ASSERT_TRUE(d.remove());
         },
         {}},
        {"insert", [](ClientDataSet &d) { d.setRecNo(3); ASSERT_TRUE(d.insert()); },
         {"1:alpha", "2:beta", ":", "3:gamma", "4:delta", "5:epsilon"}},
        {"insert and post",
         [](ClientDataSet &d) {
             d.setRecNo(3);
             ASSERT_TRUE(d.insert());
             d.setValue(0, 9);
             d.setValue(1, QStringLiteral("nu"));
             ASSERT_TRUE(d.post());
         },
         {"1:alpha", "2:beta", "9:nu", "3:gamma", "4:delta", "5:epsilon"}},
        {"insert and cancel",
         [](ClientDataSet &d) {
             ASSERT_TRUE(d.insert());
             d.cancel();
         },
         {"1:alpha", "2:beta", "3:gamma", "4:delta", "5:epsilon"}},
        {"append", [](ClientDataSet &d) { ASSERT_TRUE(d.append()); },
         {"1:alpha", "2:beta", "3:gamma", "4:delta", "5:epsilon", ":"}},
        {"append and post",
         [](ClientDataSet &d) {
             ASSERT_TRUE(d.append());
             d.setValue(0, 6);
             d.setValue(1, QStringLiteral("zeta"));
             ASSERT_TRUE(d.post());
         },
         {"1:alpha", "2:beta", "3:gamma", "4:delta", "5:epsilon", "6:zeta"}},
        {"filter on",
         [keepOdd](ClientDataSet &d) {
             d.setFilterCallback(keepOdd);
             d.setFiltered(true);
         },
         {"1:alpha", "3:gamma", "5:epsilon"}},
        {"filter on, then off",
         [keepOdd](ClientDataSet &d) {
             d.setFilterCallback(keepOdd);
             d.setFiltered(true);
             QCoreApplication::processEvents();
             d.setFiltered(false);
         },
         {"1:alpha", "2:beta", "3:gamma", "4:delta", "5:epsilon"}},
        {"filter expression set while filtered",
         [](ClientDataSet &d) {
             d.setFiltered(true);
             QCoreApplication::processEvents();
             ASSERT_TRUE(d.setFilterText(QStringLiteral("id > 3")));
         },
         {"4:delta", "5:epsilon"}},
        {"filter narrowed",
         [](ClientDataSet &d) {
             ASSERT_TRUE(d.setFilterText(QStringLiteral("id > 1")));
             d.setFiltered(true);
             QCoreApplication::processEvents();
             ASSERT_TRUE(d.setFilterText(QStringLiteral("id > 2")));
             d.narrowFilter();
         },
         {"3:gamma", "4:delta", "5:epsilon"}},
        {"index set",
         [](ClientDataSet &d) {
             ASSERT_TRUE(d.addIndex({QStringLiteral("byName"), QStringLiteral("name"), QString(), 0}));
             ASSERT_TRUE(d.setIndexName(QStringLiteral("byName")));
         },
         {"1:alpha", "2:beta", "4:delta", "5:epsilon", "3:gamma"}},
        {"index deleted",
         [](ClientDataSet &d) {
             ASSERT_TRUE(d.addIndex({QStringLiteral("byName"), QStringLiteral("name"), QString(), 0}));
             ASSERT_TRUE(d.setIndexName(QStringLiteral("byName")));
             QCoreApplication::processEvents();
             ASSERT_TRUE(d.deleteIndex(QStringLiteral("byName")));
         },
         {"1:alpha", "2:beta", "3:gamma", "4:delta", "5:epsilon"}},
        {"deleted rows shown",
         [](ClientDataSet &d) {
             d.first();
             ASSERT_TRUE(d.remove());
             QCoreApplication::processEvents();
             d.setStatusFilter(ShowDeleted);
         },
         {"1:alpha"}},
        {"changes taken back",
         [](ClientDataSet &d) {
             const int point = d.savePoint();
             d.first();
             ASSERT_TRUE(d.remove());
             ASSERT_TRUE(d.append());
             d.setValue(0, 6);
             ASSERT_TRUE(d.post());
             QCoreApplication::processEvents();
             ASSERT_TRUE(d.restoreSavePoint(point));
         },
         {"1:alpha", "2:beta", "3:gamma", "4:delta", "5:epsilon"}},
        {"other rows loaded",
         [](ClientDataSet &d) {
             ClientDataSet other;
             ASSERT_TRUE(other.createDataSet(d.fieldDefs()));
             ASSERT_TRUE(other.append());
             other.setValue(0, 7);
             other.setValue(1, QStringLiteral("eta"));
             ASSERT_TRUE(other.post());
             ASSERT_TRUE(d.loadPacket(other.packet()));
         },
         {"7:eta"}},
        {"made anew, empty", [](ClientDataSet &d) { ASSERT_TRUE(d.createDataSet(d.fieldDefs())); }, {}},
        {"closed", [](ClientDataSet &d) { d.close(); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSet ds;
        fillFive(ds);
        DataGrid grid;
        ASSERT_NO_FATAL_FAILURE(showOver(grid, ds));
        ASSERT_EQ(shown(grid), held(ds));

        c.call(ds);
        QCoreApplication::processEvents();

        EXPECT_EQ(held(ds), c.expected);
        EXPECT_EQ(shown(grid), c.expected);
        if (ds.isActive() && !ds.isEmpty() && ds.state() == DataSetState::Browse) {
            EXPECT_EQ(grid.model()->bookmarkAt(grid.currentRow()), ds.bookmark());
        }
    }
}

namespace {

// What becomes of the dataset under a grid while calls the grid set off are
// still waiting for the event loop.
enum class Fate { Closed, MadeAnew, LoadedOther, Destroyed, WindowClosedThenClosed, WindowGoneThenDestroyed };

// The rows the other fields hold: "name" alone, so that the grid's "id"
// names no field and its "name" has moved.
void fillOther(ClientDataSet &ds)
{
    ASSERT_TRUE(ds.createDataSet({Field("name", FieldType::String, 20)}));
    for (const char *name : {"one", "two"}) {
        ASSERT_TRUE(ds.append());
        ds.setValue(0, QString::fromLatin1(name));
        ASSERT_TRUE(ds.post());
    }
    ds.first();
}

void turnEventLoop()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace

// A grid's calls that wait for the event loop (the follow of a change made in
// code, and the follow a cell committed by a click elsewhere leaves for the
// next turn) run after the dataset was closed, made anew or loaded with other
// fields, or destroyed, and after the window went: none reads a field that is
// gone (the host died so after "Ок", when the folder's next command closed
// the form's datasets), and the grid shows the dataset's rows at every
// moment, never a stale or a blank one.
TEST(GridFollowsDataSet, CallsLeftForTheEventLoopOutliveTheDataSetsRows)
{
    const struct
    {
        const char *name;
        Fate fate;
        QStringList expected; // shown once control is back in the event loop
    } cases[] = {
        {"closed", Fate::Closed, {}},
        {"made anew with other fields", Fate::MadeAnew, {":one", ":two"}},
        {"loaded with other fields", Fate::LoadedOther, {":one", ":two"}},
        {"destroyed", Fate::Destroyed, {}},
        {"closed after its window closed", Fate::WindowClosedThenClosed, {}},
        {"destroyed after its window went", Fate::WindowGoneThenDestroyed, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = std::make_unique<ClientDataSet>();
        fillFive(*ds);
        auto window = std::make_unique<QDialog>();
        auto *lay = new QVBoxLayout(window.get());
        auto *grid = new DataGrid;
        grid->setColumns({col("id", "№"), col("name", "имя")});
        grid->setDataSet(ds.get());
        grid->setEditable(true);
        lay->addWidget(grid);
        auto *other = new QLineEdit;
        lay->addWidget(other);
        window->resize(400, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QPointer<DataGrid> alive(grid);

        // Line 2 marked and typed into; the click elsewhere commits the cell
        // and leaves the rows' follow for the next turn of the event loop.
        grid->view()->setFocus();
        grid->setCurrentRow(1);
        grid->view()->setCurrentIndex(grid->model()->index(1, 1));
        qv::testing::typeText(QStringLiteral("typed"));
        ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), other);
        QTest::mouseClick(other, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), other);
        ASSERT_EQ(ds->value(1).toString(), QStringLiteral("typed"));
        // A change in code, followed once control is back in the event loop.
        ds->last();
        ASSERT_TRUE(ds->edit());
        ds->setValue(1, QStringLiteral("EPSILON"));
        ASSERT_TRUE(ds->post());

        switch (c.fate) {
        case Fate::Closed: ds->close(); break;
        case Fate::MadeAnew: fillOther(*ds); break;
        case Fate::LoadedOther: {
            ClientDataSet source;
            fillOther(source);
            ASSERT_TRUE(ds->loadPacket(source.packet()));
            break;
        }
        case Fate::Destroyed: ds.reset(); break;
        case Fate::WindowClosedThenClosed:
            window->close();
            ds->close();
            break;
        case Fate::WindowGoneThenDestroyed:
            window.reset();
            ds.reset();
            break;
        }
        // At once no row of the rows gone shows (a new row added in code
        // follows once control is back in the event loop).
        if (alive)
            for (const QString &row : shown(*alive))
                EXPECT_TRUE(c.expected.contains(row)) << row.toStdString() << " before the event loop";
        turnEventLoop();
        if (!alive)
            continue;
        EXPECT_EQ(shown(*alive), c.expected);
        // The grid works on: the dataset (or another) opened with its rows again.
        if (!ds)
            ds = std::make_unique<ClientDataSet>();
        fillFive(*ds);
        alive->setDataSet(ds.get());
        turnEventLoop();
        EXPECT_EQ(shown(*alive), held(*ds));
    }
}
