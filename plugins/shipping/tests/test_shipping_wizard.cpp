// The choice of load order items for bills and underload lists: the pages of
// the choice, its filter, its window, and what the bill and the underload list
// make of a finished choice.
#include "choicewindow.h"
#include "fakehost.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"
#include "FlshCtrl.h"
#include "conditionspanel.h"
#include "filterpacket.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using shipping::ItemChoice;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

QByteArray ordersPacket()
{
    return packet({intField("loadOrder_code"), textField("loadOrder_number", 10)}, {{1, u("П-101")}, {2, u("П-102")}});
}

QByteArray itemsPacket(int order, int count)
{
    std::vector<std::vector<QVariant>> rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back({order * 10 + n, order, u("П-10%1").arg(order), u(n == 1 ? "12/3" : "45/6"), 100.0 * n, 100.0 * n});
    return packet({intField("loItem_code"), intField("loadOrder_code"), textField("loadOrder_number", 10),
                   textField("recAct_number", 15), qv::Field(u("bliWghtGr"), qv::FieldType::Float),
                   qv::Field(u("avlWghtGr"), qv::FieldType::Float)},
                  rows);
}

class Choice : public ::testing::Test
{
protected:
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    int itemsOfOrder2 = 0;
    void SetUp() override
    {
        nav.answer = [this](const QString &sql) -> Answer {
            if (sql.contains(u("lOrdersAvailable")))
                return {true, ordersPacket()};
            if (sql.contains(u("loItemsAvailable @loadOrder_code = 1")))
                return {true, itemsPacket(1, 3)};
            if (sql.contains(u("loItemsAvailable @loadOrder_code = 2")))
                return {true, itemsPacket(2, itemsOfOrder2)};
            if (sql.contains(u("expLoadOrder_get")))
                return {true, packet({textField("loadOrder_number", 10), textField("bllShipper", 50), textField("bllGoodsDescr", 50)},
                                     {{u("П-101"), u("SHIPPER"), u("STEEL")}})};
            return {false, {}};
        };
    }
};

} // namespace

TEST_F(Choice, PagesOfABillChoice)
{
    ItemChoice c(ItemChoice::Kind::Bill);
    c.sql().attach(&folder);
    c.orders().loadPacket(ordersPacket());
    c.start();
    EXPECT_EQ(c.nextCaption(), u("Далее >>"));
    EXPECT_FALSE(c.backVisible());
    // An order without items warns and stays.
    c.orders().last();
    EXPECT_EQ(c.next({}), ItemChoice::Step::Stay);
    EXPECT_EQ(c.warning(), u("Для указанного поручения нет позиций на списание!"));
    c.orders().first();
    ASSERT_EQ(c.next({}), ItemChoice::Step::Moved);
    EXPECT_EQ(nav.statements.last(), u("exec frwd.dbo.expBll2loItem_loItemsAvailable @loadOrder_code = 1"));
    EXPECT_EQ(c.page(), 1);
    // The filter hides items by their act number; blank edits show them all.
    c.filterItems(u("12/3"), u(""), u(" "));
    EXPECT_EQ(c.items().recordCount(), 1);
    c.filterItems(u(""), u(""), u(""));
    EXPECT_EQ(c.items().recordCount(), 3);
    // Two selected rows move; the current row alone when none is selected.
    c.items().first();
    const qv::Bookmark a = c.items().bookmark();
    c.items().last();
    const qv::Bookmark b = c.items().bookmark();
    ASSERT_EQ(c.next({a, b}), ItemChoice::Step::Moved);
    EXPECT_EQ(c.chosen().recordCount(), 2);
    EXPECT_EQ(c.items().recordCount(), 1);
    EXPECT_EQ(c.nextCaption(), u("Ok"));
    c.back();
    EXPECT_EQ(c.page(), 1);
    EXPECT_EQ(c.next({}), ItemChoice::Step::Moved);
    EXPECT_EQ(c.chosen().recordCount(), 3);
    EXPECT_EQ(c.next({}), ItemChoice::Step::Finished);
    EXPECT_TRUE(c.finished());
}

TEST_F(Choice, AnUnderloadChoiceEndsOnItsItemPage)
{
    ItemChoice c(ItemChoice::Kind::Underload);
    c.sql().attach(&folder);
    c.orders().loadPacket(ordersPacket());
    c.start();
    ASSERT_EQ(c.next({}), ItemChoice::Step::Moved);
    EXPECT_EQ(nav.statements.last(), u("exec frwd.dbo.expUnderloadListItem_loItemsAvailable @loadOrder_code = 1"));
    EXPECT_EQ(c.nextCaption(), u("Ok"));
    EXPECT_EQ(c.next({}), ItemChoice::Step::Finished);
    EXPECT_EQ(c.chosen().recordCount(), 1);
}

TEST_F(Choice, BillTakesTheChosenItemsAndItsRules)
{
    ScriptedForm<shipping::BillEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &head = form.editor.document();
        form.editor.addOrders(form.user, [](ItemChoice &, shipping::BillRuleChoice &) { return true; });
        EXPECT_EQ(form.user.errors.value(0), shipping::kNoVesselCall);
        head.edit();
        head.setValue(u"arrival_code", 2);
        head.setValue(u"bllNumber", u("OLD"));
        // Cancelled: nothing changes.
        EXPECT_FALSE(form.editor.addOrders(form.user, [](ItemChoice &, shipping::BillRuleChoice &) { return false; }));
        EXPECT_EQ(form.editor.links().recordCount(), 0);
        auto chooseAll = [](ItemChoice &c, shipping::BillRuleChoice &) {
            c.next({});
            c.next({});
            return c.next({}) == ItemChoice::Step::Finished;
        };
        EXPECT_TRUE(form.editor.addOrders(form.user, chooseAll));
        EXPECT_TRUE(form.editor.addOrders(form.user, chooseAll)); // the same item again adds up
        EXPECT_EQ(form.editor.links().recordCount(), 1);
        EXPECT_DOUBLE_EQ(form.editor.links().value(u"bliWghtGr").toDouble(), 200.0);
        EXPECT_EQ(head.value(u"bllNumber").toString(), u("П-101"));
        EXPECT_EQ(head.value(u"bllRefNo").toString(), u("П-101"));
        EXPECT_EQ(form.editor.goods().recordCount(), 1);
        EXPECT_EQ(form.editor.goods().value(u"bllGoodsDescr").toString(), u("STEEL"));
        EXPECT_DOUBLE_EQ(form.editor.goods().value(u"blgWghtGr").toDouble(), 200.0);
        return false;
    };
    nav.answer = [base = nav.answer](const QString &sql) -> Answer {
        if (sql.contains(u("expBillOfLading_defVal")))
            return {false, {}};
        return base(sql);
    };
    form.user.answers = {true};
    form.run(&folder, cmdDocNew);
}

TEST_F(Choice, UnderloadListKeepsItemsAlreadyListed)
{
    ScriptedForm<shipping::UnderloadEditor> form;
    form.user.script = [&] {
        form.editor.document().edit();
        form.editor.document().setValue(u"arrival_code", 2);
        auto chooseFirst = [](ItemChoice &c) {
            c.next({});
            return c.next({}) == ItemChoice::Step::Finished;
        };
        EXPECT_TRUE(form.editor.addItems(form.user, chooseFirst));
        form.editor.items().edit();
        form.editor.items().setValue(u"uliWghtGr", 5.0);
        form.editor.items().post();
        EXPECT_TRUE(form.editor.addItems(form.user, chooseFirst));
        EXPECT_EQ(form.editor.items().recordCount(), 1);
        EXPECT_DOUBLE_EQ(form.editor.items().value(u"uliWghtGr").toDouble(), 5.0);
        return false;
    };
    form.user.answers = {true};
    form.run(&folder, cmdDocNew);
}

TEST_F(Choice, TheWindowWalksItsPages)
{
    ItemChoice c(ItemChoice::Kind::Bill);
    c.sql().attach(&folder);
    c.orders().loadPacket(ordersPacket());
    TfBll_selLO w(c, nullptr);
    QTimer::singleShot(0, &w, [&] {
        EXPECT_EQ(w.pages()->currentIndex(), 0);
        EXPECT_FALSE(w.btnBack()->isVisibleTo(&w));
        w.pressNext();
        EXPECT_EQ(w.pages()->currentIndex(), 1);
        EXPECT_TRUE(w.btnBack()->isVisibleTo(&w));
        w.pressNext();
        EXPECT_EQ(w.pages()->currentIndex(), 2);
        EXPECT_EQ(w.btnNext()->text(), u("Ok"));
        w.pressBack();
        EXPECT_EQ(w.btnNext()->text(), u("Далее >>"));
        EXPECT_EQ(c.items().recordCount(), 0) << "a bill proposes every item: all were chosen";
        w.pressNext(); // nothing left on the item page: it stays
        EXPECT_EQ(w.pages()->currentIndex(), 1);
        w.pressBack();
        EXPECT_FALSE(w.btnBack()->isVisibleTo(&w));
        w.pressNext();
        w.pressNext();
        w.pressNext();
        if (w.isVisible())
            w.reject(); // never hang on a failed step
    });
    EXPECT_TRUE(w.runWizard());
    EXPECT_EQ(c.chosen().recordCount(), 6) << "the same order chosen twice adds its items twice";
    const shipping::BillRuleChoice r = w.rules();
    EXPECT_EQ(r.header, shipping::HeaderRule::FillAll);
    EXPECT_TRUE(r.makeRefNo);
    EXPECT_EQ(r.cargo, shipping::CargoRule::MakeSingle);
}

TEST(ReceivingActPicker, MovesSelectedRowsOrTheCurrentOneAndOkNeedsAChoice)
{
    qv::ClientDataSet exst, slct;
    exst.createDataSet(shipping::loadOrderItemSpec().fields);
    for (int ra : {41, 42, 43, 44}) {
        exst.append();
        exst.setValue(u"raItem_code", ra);
        exst.post();
    }
    TfSelRAItems picker(exst, slct, nullptr);
    picker.pressOk();
    EXPECT_EQ(picker.result(), 0) << "nothing chosen: the dialog stays";

    exst.first();
    QList<qv::Bookmark> three;
    for (int i = 0; i < 3; ++i, exst.next())
        three << exst.bookmark();
    picker.candidatesGrid()->selectBookmarks(three);
    picker.append();
    EXPECT_EQ(slct.recordCount(), 3);
    EXPECT_EQ(exst.recordCount(), 1);
    EXPECT_TRUE(picker.candidatesGrid()->selectedBookmarks().isEmpty());

    slct.first();
    picker.remove(); // no selection: the current row goes back
    EXPECT_EQ(slct.recordCount(), 2);
    EXPECT_EQ(exst.recordCount(), 2);
    picker.pressOk();
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
}

TEST(ReceivingActPicker, RowsWhoseOrderDiffersFromTheAvailableStandOutInBothGrids)
{
    qv::ClientDataSet exst, slct;
    exst.createDataSet(shipping::loadOrderItemSpec().fields);
    for (double ordered : {5.0, 7.0}) {
        exst.append();
        exst.setValue(u"loiWghtGr", ordered);
        exst.setValue(u"exstWghtGr", 7.0);
        exst.post();
    }
    TfSelRAItems picker(exst, slct, nullptr);
    auto marked = [](qv::DataGrid *g, int row) {
        return g->model()->index(row, 0).data(Qt::BackgroundRole).isValid();
    };
    EXPECT_TRUE(marked(picker.candidatesGrid(), 0));
    EXPECT_FALSE(marked(picker.candidatesGrid(), 1));
    exst.first();
    picker.append();
    EXPECT_TRUE(marked(picker.chosenGrid(), 0)) << "the chosen grid marks the same rule";
}

TEST(ReceivingActPicker, ConditionsHideCandidatesWithoutDroppingThem)
{
    qv::ClientDataSet exst, slct;
    exst.createDataSet(shipping::loadOrderItemSpec().fields);
    for (const char *box : {"TKRU1", "TKRU2", "MSCU7"}) {
        exst.append();
        exst.setValue(u"containerN", u(box));
        exst.post();
    }
    TfSelRAItems picker(exst, slct, nullptr);
    EXPECT_EQ(picker.filterPanel()->Caption().Text(), u("Параметры отбора"));
    qv::FilterCondition c;
    c.fldName = u("containerN");
    c.colTitle = u("контейнер");
    c.filterOper = qv::foBeginsWith;
    c.firstValue = u("TKRU");
    QList<int> asked;
    picker.conditions()->editCondition = [&](QString &packet, int recNo) {
        asked << recNo;
        packet = qv::conditionsToPacket({c});
        return true;
    };
    picker.conditions()->addCondition();
    EXPECT_EQ(asked, QList<int>{-1});
    EXPECT_EQ(picker.candidatesGrid()->model()->rowCount(), 2);
    EXPECT_EQ(picker.cdsFilter.value(u"valueText").toString(), u("TKRU"));

    exst.first();
    picker.append(); // the current visible candidate
    EXPECT_EQ(picker.candidatesGrid()->model()->rowCount(), 1);
    qv::ClientDataSet back;
    ASSERT_TRUE(back.loadPacket(exst.packet()));
    EXPECT_EQ(back.recordCount(), 2) << "the hidden candidate goes back with the rest";

    picker.conditions()->toggleUsed();
    EXPECT_EQ(picker.candidatesGrid()->model()->rowCount(), 2);
    picker.conditions()->deleteCondition();
    EXPECT_FALSE(picker.cdsFilter.isActive() && picker.cdsFilter.recordCount() > 0);
}

TEST_F(Choice, CancelledCargoPickKeepsTheCandidatesAndChosenRowsAreNotOfferedAgain)
{
    int asked = 0;
    nav.answer = [&](const QString &sql) -> Answer {
        if (sql.contains(u("contendersFind"))) {
            ++asked;
            return {true, packet({intField("raItem_code")}, {{41}, {42}})};
        }
        return {false, {}};
    };
    ScriptedForm<shipping::LoadOrderEditor> form;
    form.user.script = [&] {
        form.editor.document().edit();
        form.editor.document().setValue(u"shipper_code", 5);
        int offered = 0;
        EXPECT_FALSE(form.editor.addCargo(form.user, [&](qv::ClientDataSet &exst, qv::ClientDataSet &) {
            offered = exst.recordCount();
            return false;
        }));
        EXPECT_EQ(offered, 2);
        EXPECT_TRUE(form.editor.addCargo(form.user, [&](qv::ClientDataSet &exst, qv::ClientDataSet &chosen) {
            exst.first();
            return shipping::moveRows(exst, chosen, {});
        }));
        EXPECT_EQ(form.editor.items().recordCount(), 1);
        EXPECT_FALSE(form.editor.addCargo(form.user, [&](qv::ClientDataSet &exst, qv::ClientDataSet &) {
            offered = exst.recordCount();
            return false;
        }));
        EXPECT_EQ(offered, 1);
        return false;
    };
    form.user.answers = {true};
    form.run(&folder, cmdDocNew);
    EXPECT_EQ(asked, 1);
}
