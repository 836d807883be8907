// The bill of lading's goods grid as a clerk uses it: the ellipsis buttons of
// the packing and unit columns pick onto the line they were clicked on, and
// the other lines keep what they hold.
#include "fakehost.h"
#include "forms.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QTest>

// Lets gtest print QString values as text when an EXPECT_EQ on them fails.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

// Shorthand for a QString from UTF-8 text.
QString u(const char *t) { return QString::fromUtf8(t); }

// The goods packet the host answers the list query with: count lines of bill 1, ids from 41 and
// cargo marks L1, L2, and so on, which the check below uses to tell the lines apart.
QByteArray goods(int count)
{
    qv::ClientDataSet ds;
    ds.createDataSet(shipping::billGoodsSpec().fields);
    for (int n = 1; n <= count; ++n) {
        ds.append();
        ds.setValue(u"bllGood_id", 40 + n);
        ds.setValue(u"bll_code", 1);
        ds.setValue(u"cargoMark", u("L%1").arg(n));
        ds.post();
    }
    return ds.packet();
}

// The header packet of bill 1 that the host answers the get query with.
QByteArray bill()
{
    qv::ClientDataSet ds;
    ds.createDataSet(shipping::billSpec().fields);
    ds.append();
    ds.setValue(u"bll_id", 1);
    ds.setValue(u"bllNumber", u("ZRL-001"));
    ds.post();
    return ds.packet();
}

} // namespace

TEST(BillWindow, GoodsButtonsPickOntoTheLineClicked)
{
    // Each case is the clicked column, the entity the picker must be asked for, the packet the
    // picker answers with, and the field the clicked line must then hold with its text. In the
    // package_ename case the line takes package_code, 6, from the packet_id of the answer.
    const struct
    {
        const char *column;
        TGUID entity;
        QByteArray reply;
        const char *field; // what the line takes
        const char *value;
    } cases[] = {
        {"packet_ename", DocID_Packings, packet({intField("packet_id"), textField("packet_ename")}, {{5, u("BUNDLE")}}),
         "packet_ename", "BUNDLE"},
        {"package_ename", DocID_Packings, packet({intField("packet_id"), textField("packet_ename")}, {{6, u("COIL")}}),
         "package_code", "6"},
        {"unitOfQuantity", DocID_QuantityUnits, packet({textField("unitOfQuantity", 10)}, {{u("MT")}}), "unitOfQuantity",
         "MT"},
    };
    // Each case gets its own navigator, folder and form, so picks and edits of one case do not
    // reach the next.
    for (const auto &c : cases) {
        RecordingNavigator nav;
        FakeFolder folder{&nav};
        // The bill and its three lines come from these two queries; any other statement succeeds
        // with an empty packet.
        nav.answer = [](const QString &sql) -> Answer {
            if (sql.contains(u("expBillOfLading_get")))
                return {true, bill()};
            if (sql.contains(u("expBllGoods_list")))
                return {true, goods(3)};
            return {true, {}};
        };
        nav.pickPacket = c.reply;
        // The folder's selected row names bill 1, the document the edit command opens.
        folder.select(packet({intField("bll_id")}, {{1}}));
        ScriptedDialogs user;
        TfExpBll form;
        form.setDialogs(&user);
        user.script = [&] {
            form.window()->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form.window()));
            qv::DataGrid *grid = form.itemsGrid();
            grid->view()->setFocus();
            // Row 1 is the second line, L2, the only one the expected texts below give a value.
            grid->setCurrentRow(1);
            const QModelIndex at = grid->model()->index(1, grid->columnIndex(u(c.column)));
            grid->view()->scrollTo(at);
            const QRect cell = grid->view()->visualRect(at);
            // The click lands 4 pixels inside the cell's right edge, where the column's ellipsis
            // button sits.
            QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
            EXPECT_EQ(nav.picks.size(), 1) << c.column;
            if (!nav.picks.isEmpty())
                EXPECT_TRUE(nav.picks[0].entity == c.entity) << c.column;
            // The pick must leave the grid on the line that was clicked.
            EXPECT_EQ(grid->currentRow(), 1) << c.column;
            qv::ClientDataSet rows;
            // A cloned cursor walks all the lines without moving the grid's current row.
            rows.cloneCursor(form.editor().goods(), true);
            QStringList got;
            for (rows.first(); !rows.eof(); rows.next())
                got << rows.value(u"cargoMark").toString() + u("=") + rows.value(u(c.field)).toString();
            EXPECT_EQ(got, QStringList({u("L1="), u("L2=") + u(c.value), u("L3=")})) << c.column;
            form.window()->hide();
            return false;
        };
        user.answers = {true};
        const char *res = nullptr;
        form.Execute(cmdDocEdit, 0, 0, &folder, res);
        // The form must not have shown any error during the run.
        EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();
    }
}
