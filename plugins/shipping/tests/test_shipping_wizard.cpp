// The choice of load order items for bills and underload lists: the pages of
// the choice, its filter, its window, and what the bill and the underload list
// make of a finished choice.
#include "actitemsfixture.h"
#include "choicewindow.h"
#include "embeddedtest.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"
#include "FlshCtrl.h"
#include "conditionspanel.h"
#include "filterpacket.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest/QTest>

// Lets gtest print QString values in failure messages as UTF-8 text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using shipping::ItemChoice;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// Vessel call 2 of the demo: load order П-101 with item 1 (25000 ordered,
// 10000 of it on bill 1) and item 2 (12000), both from receiving act 1201.
class Choice : public EmbeddedDbTest
{
protected:
    // Picks the last recorded statement that calls a loItemsAvailable procedure, so tests can
    // check which one the item page ran for the bill or the underload kind. Returns an empty
    // string if none was run.
    QString lastItemsCall() const
    {
        const QStringList calls = nav->statements.filter(u("loItemsAvailable"));
        return calls.isEmpty() ? QString() : calls.last();
    }
    // The load orders of the vessel call as the bill form reads them.
    void loadOrders(ItemChoice &c)
    {
        // The choice's SQL is attached to the test folder before any page reads through it. The
        // orders packet for vessel call 2 must hold exactly the one demo order, which becomes
        // current.
        c.sql().attach(folder.get());
        ASSERT_TRUE(c.orders().loadPacket(nav->list(u("exec frwd.dbo.expBillOfLading_lOrdersAvailable @arrival_code =2"))));
        ASSERT_EQ(c.orders().recordCount(), 1);
        c.orders().first();
    }
};

// Records the warnings instead of showing them.
class RecordingPrompter : public qv::UiPrompter
{
public:
    QStringList warnings;
    void warning(QWidget *, const QString &text) override { warnings << text; }
};

} // namespace

TEST_F(Choice, PagesOfABillChoice)
{
    ItemChoice c(ItemChoice::Kind::Bill);
    loadOrders(c);
    // An order read while another user billed the rest of it: its items are gone.
    const int empty = scalar(u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=null, @arrival_code=2, @loadInst_code=null, "
                               "@frwdAgr_code=null, @stvdAgr_code=null, @shipper_code=null, @loadOrder_number='П-EMPTY', "
                               "@loadOrder_date=null, @loadOrder_status=1, @inCstmNumber=null, @cstmShipper=null, "
                               "@cstmConsignee=null, @cstmCargoDescr=null, @cargoTNVEDcodes=null, @cstmDepatment=null, "
                               "@bllShipper=null, @bllConsignee=null, @bllGoodsDescr=null, @bllNotifyAddress=null, "
                               "@vesselLot=null, @deliveryTerm_code=null, @deliveryPlace=null, @loadPort_descr=null, "
                               "@dischargePort_code=null, @dischargePort_descr=null, @intermedPort_code=null, "
                               "@cstmRemark1=null, @cstmRemark2=null, @stvdRemark1=null, @stvdRemark2=null, "
                               "@loConfigName=null"))
                          .toInt();
    ASSERT_NE(empty, 0) << errors().toStdString();
    // start opens page 0, the order page, with no back button.
    c.start();
    EXPECT_EQ(c.nextCaption(), u("Далее >>"));
    EXPECT_FALSE(c.backVisible());
    const qv::Bookmark demo = c.orders().bookmark();
    // A new row pointing at the highest order id, the empty order just saved, becomes the current
    // order. Next must stay on page 0 and warn instead of opening an empty item page.
    c.orders().append();
    c.orders().setValue(u"loadOrder_code", scalar(u("select max(loadOrder_id) as n from frwd.dbo.expLoadOrder")));
    c.orders().post();
    EXPECT_EQ(c.next({}), ItemChoice::Step::Stay);
    EXPECT_EQ(c.warning(), u("Для указанного поручения нет позиций на списание!"));
    // The empty order is dropped and the cursor goes back to the demo order by its bookmark, so
    // the rest of the test runs on П-101.
    nav->list(u("exec frwd.dbo.expLoadOrder_drop @loadOrder_id =%1").arg(c.orders().value(u"loadOrder_code").toInt()));
    c.orders().gotoBookmark(demo);
    ASSERT_EQ(c.next({}), ItemChoice::Step::Moved);
    // For a bill the item page is read with expBll2loItem_loItemsAvailable for order code 1.
    EXPECT_EQ(lastItemsCall(), u("exec frwd.dbo.expBll2loItem_loItemsAvailable @loadOrder_code = 1"));
    EXPECT_EQ(c.page(), 1);
    ASSERT_EQ(c.items().recordCount(), 2);
    // The act, waybill, carrier, customs document and contract of each item.
    c.items().first();
    EXPECT_EQ(c.items().value(u"recAct_number").toString(), u("1201"));
    EXPECT_EQ(c.items().value(u"waybillNumber").toString(), u("ЭА100200"));
    EXPECT_EQ(c.items().value(u"carrierNumber").toString(), u("52011122"));
    EXPECT_EQ(c.items().value(u"contractNo").toString(), u("CE-2026/11"));
    EXPECT_FALSE(c.items().value(u"cstmDocNumber").toString().isEmpty());
    EXPECT_FALSE(c.items().isNull(c.items().fieldIndex(u"recAct_date")));
    // Item 1 orders 25000 and bill 1 holds 10000 of it, so 25000 - 10000 = 15000 is offered.
    EXPECT_DOUBLE_EQ(c.items().value(u"bliWghtGr").toDouble(), 15000.0) << "what bill 1 holds is not offered again";
    // The filter keeps the items of act 1201, hides them for another act; blank edits show them all.
    const struct
    {
        const char *ra, *waybill, *carrier;
        int rows;
    } filters[] = {{"1201", "", " ", 2}, {"12", "ЭА", "5201", 2}, {"99", "", "", 0}, {"", "ЭБ", "", 0}, {"", "", "", 2}};
    for (const auto &f : filters) {
        c.filterItems(u(f.ra), u(f.waybill), u(f.carrier));
        EXPECT_EQ(c.items().recordCount(), f.rows) << f.ra << "/" << f.waybill << "/" << f.carrier;
    }
    // The selected rows move; the current row alone when none is selected.
    c.items().first();
    const qv::Bookmark a = c.items().bookmark();
    // With a bookmark only that row moves to the chosen page, leaving one item. The last page
    // labels the button Ok.
    ASSERT_EQ(c.next({a}), ItemChoice::Step::Moved);
    EXPECT_EQ(c.chosen().recordCount(), 1);
    EXPECT_EQ(c.items().recordCount(), 1);
    EXPECT_EQ(c.nextCaption(), u("Ok"));
    c.back();
    EXPECT_EQ(c.page(), 1);
    // Back returns to the item page. Next with no bookmarks moves the current row, and next on the
    // last page finishes the choice.
    EXPECT_EQ(c.next({}), ItemChoice::Step::Moved);
    EXPECT_EQ(c.chosen().recordCount(), 2);
    EXPECT_EQ(c.next({}), ItemChoice::Step::Finished);
    EXPECT_TRUE(c.finished());
}

TEST_F(Choice, TheSameOrderChosenAgainOffersOnlyWhatIsLeft)
{
    ItemChoice c(ItemChoice::Kind::Bill);
    loadOrders(c);
    c.start();
    ASSERT_EQ(c.next({}), ItemChoice::Step::Moved);
    // The first next opens the item page and the second moves item 1, the current row, in full.
    ASSERT_EQ(c.next({}), ItemChoice::Step::Moved); // item 1 chosen in full
    c.back();
    c.back();
    ASSERT_EQ(c.page(), 0);
    ASSERT_EQ(c.next({}), ItemChoice::Step::Moved);
    // Going back to the order page and choosing the same order again offers only item 2, because
    // item 1 is already chosen in full.
    ASSERT_EQ(c.items().recordCount(), 1) << "item 1 is chosen in full already";
    EXPECT_EQ(c.items().value(u"loItem_code").toInt(), 2);
    ASSERT_EQ(c.next({}), ItemChoice::Step::Moved);
    c.back();
    c.back();
    // Once item 2 is chosen too, the order has nothing left. Next stays on page 0 with the
    // warning, and the two chosen rows stay.
    EXPECT_EQ(c.next({}), ItemChoice::Step::Stay);
    EXPECT_EQ(c.warning(), u("Для указанного поручения нет позиций на списание!"));
    EXPECT_EQ(c.chosen().recordCount(), 2);
}

TEST_F(Choice, AnUnderloadChoiceEndsOnItsItemPage)
{
    ItemChoice c(ItemChoice::Kind::Underload);
    loadOrders(c);
    c.start();
    ASSERT_EQ(c.next({}), ItemChoice::Step::Moved);
    // An underload choice reads its items with expUnderloadListItem_loItemsAvailable, and its item
    // page is the last page.
    EXPECT_EQ(lastItemsCall(), u("exec frwd.dbo.expUnderloadListItem_loItemsAvailable @loadOrder_code = 1"));
    EXPECT_EQ(c.items().value(u"recAct_number").toString(), u("1201"));
    EXPECT_EQ(c.nextCaption(), u("Ok"));
    EXPECT_EQ(c.next({}), ItemChoice::Step::Finished);
    // With no selection only the current item is chosen.
    EXPECT_EQ(c.chosen().recordCount(), 1);
}

TEST_F(Choice, BillTakesTheChosenItemsAndItsRules)
{
    ScriptedForm<shipping::BillEditor> form;
    // The script runs while the bill form is open. Returning false from it at the end finishes the
    // scripted run.
    form.user.script = [&] {
        qv::ClientDataSet &head = form.editor.document();
        form.editor.addOrders(form.user, [](ItemChoice &, shipping::BillRuleChoice &) { return true; });
        // Without an arrival_code on the header the choice cannot start, and kNoVesselCall is
        // reported as an error.
        EXPECT_EQ(form.user.errors.value(0), shipping::kNoVesselCall);
        head.edit();
        head.setValue(u"arrival_code", 2);
        head.setValue(u"bllNumber", u("OLD"));
        // Cancelled: nothing changes.
        EXPECT_FALSE(form.editor.addOrders(form.user, [](ItemChoice &, shipping::BillRuleChoice &) { return false; }));
        EXPECT_EQ(form.editor.links().recordCount(), 0);
        // Three nexts: page 0 to the item page, the current item to the chosen page, then Ok,
        // which must finish.
        auto chooseFirst = [](ItemChoice &c, shipping::BillRuleChoice &) {
            c.next({});
            c.next({});
            return c.next({}) == ItemChoice::Step::Finished;
        };
        EXPECT_TRUE(form.editor.addOrders(form.user, chooseFirst));
        // The same item chosen in a second run: the bill holds all that is free of it already.
        EXPECT_TRUE(form.editor.addOrders(form.user, chooseFirst));
        qv::ClientDataSet &links = form.editor.links();
        EXPECT_EQ(links.recordCount(), 1);
        // One link with the 15000 left of item 1 after bill 1, not 30000, after two runs. The link
        // carries the act and waybill numbers of its item.
        EXPECT_DOUBLE_EQ(links.value(u"bliWghtGr").toDouble(), 15000.0);
        EXPECT_EQ(links.value(u"bliPkgCnt").toInt(), 1);
        EXPECT_EQ(links.value(u"recAct_number").toString(), u("1201"));
        EXPECT_EQ(links.value(u"waybillNumber").toString(), u("ЭА100200"));
        // The header takes the order number П-101 as both bllNumber and bllRefNo, replacing OLD.
        // The single goods line gets the order's description and the 15000 kg.
        EXPECT_EQ(head.value(u"bllNumber").toString(), u("П-101"));
        EXPECT_EQ(head.value(u"bllRefNo").toString(), u("П-101"));
        EXPECT_EQ(form.editor.goods().recordCount(), 1);
        EXPECT_EQ(form.editor.goods().value(u"bllGoodsDescr").toString(), u("STEEL PRODUCTS"));
        EXPECT_DOUBLE_EQ(form.editor.goods().value(u"blgWghtGr").toDouble(), 15000.0);
        return false;
    };
    form.user.answers = {true};
    form.run(folder.get(), cmdDocNew);
    // A successful run shows no information messages.
    EXPECT_TRUE(form.user.infos.isEmpty());
}

TEST_F(Choice, NoOrderLeftIsInformation)
{
    ScriptedForm<shipping::BillEditor> form;
    form.user.script = [&] {
        form.editor.document().edit();
        form.editor.document().setValue(u"arrival_code", 1); // no load orders
        // Vessel call 1 has no load orders, so addOrders returns false.
        EXPECT_FALSE(form.editor.addOrders(form.user, [](ItemChoice &, shipping::BillRuleChoice &) { return true; }));
        return false;
    };
    form.user.answers = {true};
    form.run(folder.get(), cmdDocNew);
    // The empty result is reported once as information, not as an error.
    EXPECT_EQ(form.user.infos, QStringList{shipping::kNoOrdersFound});
    EXPECT_TRUE(form.user.errors.isEmpty()) << form.user.errors.join(u';').toStdString();
}

TEST_F(Choice, UnderloadListKeepsItemsAlreadyListed)
{
    ScriptedForm<shipping::UnderloadEditor> form;
    form.user.script = [&] {
        form.editor.document().edit();
        form.editor.document().setValue(u"arrival_code", 2);
        // Two nexts for an underload: page 0 to the item page, then Ok on that last page moves the
        // current item and finishes.
        auto chooseFirst = [](ItemChoice &c) {
            c.next({});
            return c.next({}) == ItemChoice::Step::Finished;
        };
        EXPECT_TRUE(form.editor.addItems(form.user, chooseFirst));
        form.editor.items().edit();
        form.editor.items().setValue(u"uliWghtGr", 5.0);
        form.editor.items().post();
        // The weight typed on the listed item (5.0) survives choosing the same item again. The
        // list still has one row, and the item's waybill number came with it.
        EXPECT_TRUE(form.editor.addItems(form.user, chooseFirst));
        EXPECT_EQ(form.editor.items().recordCount(), 1);
        EXPECT_DOUBLE_EQ(form.editor.items().value(u"uliWghtGr").toDouble(), 5.0);
        EXPECT_EQ(form.editor.items().value(u"waybillNumber").toString(), u("ЭА100200"));
        return false;
    };
    form.user.answers = {true};
    form.run(folder.get(), cmdDocNew);
}

TEST_F(Choice, TheWindowWalksItsPages)
{
    ItemChoice c(ItemChoice::Kind::Bill);
    loadOrders(c);
    TfBll_selLO w(c, nullptr);
    RecordingPrompter prompter;
    w.setPrompter(&prompter);
    // A zero-delay timer runs the script once runWizard has started the window's own loop. accept
    // at the end lets runWizard return.
    QTimer::singleShot(0, &w, [&] {
        EXPECT_EQ(w.pages()->currentIndex(), 0);
        EXPECT_FALSE(w.btnBack()->isVisibleTo(&w));
        w.pressNext();
        EXPECT_EQ(w.pages()->currentIndex(), 1);
        EXPECT_TRUE(w.btnBack()->isVisibleTo(&w));
        // Enter in "номер ПА" filters and stays on the page.
        w.recActFilter()->setFocus();
        w.recActFilter()->setText(u("99"));
        // Return and Enter in the act number edit only apply the filter. The page stays at 1 while
        // the row count follows the typed prefix: none for 99, both for 1201.
        QTest::keyClick(w.recActFilter(), Qt::Key_Return);
        EXPECT_EQ(w.pages()->currentIndex(), 1);
        EXPECT_EQ(c.items().recordCount(), 0);
        w.recActFilter()->setText(u("1201"));
        QTest::keyClick(w.recActFilter(), Qt::Key_Enter);
        EXPECT_EQ(w.pages()->currentIndex(), 1);
        EXPECT_EQ(c.items().recordCount(), 2);
        // All rows are selected, so next moves both items and reaches the chosen page with Ok.
        w.itemsGrid()->selectAll();
        w.pressNext();
        EXPECT_EQ(w.pages()->currentIndex(), 2);
        EXPECT_EQ(w.btnNext()->text(), u("Ok"));
        w.pressBack();
        EXPECT_EQ(w.btnNext()->text(), u("Далее >>"));
        EXPECT_EQ(c.items().recordCount(), 0) << "a bill proposes every item: all were chosen";
        // Next on an empty item page stays on page 1 instead of moving nothing.
        w.pressNext(); // nothing left on the item page: it stays
        EXPECT_EQ(w.pages()->currentIndex(), 1);
        w.pressBack();
        EXPECT_FALSE(w.btnBack()->isVisibleTo(&w));
        // The same order again: next stays on page 0, and the warning goes to the recording
        // prompter instead of a message box.
        w.pressNext(); // the same order again: nothing of it is left
        EXPECT_EQ(w.pages()->currentIndex(), 0);
        EXPECT_EQ(prompter.warnings, QStringList{u("Для указанного поручения нет позиций на списание!")});
        w.accept();
    });
    EXPECT_TRUE(w.runWizard());
    EXPECT_EQ(c.chosen().recordCount(), 2) << "the same order chosen twice adds nothing twice";
    // These rules were never changed in the window, so they hold its starting rule choice: fill
    // all, make reference numbers, one goods line.
    const shipping::BillRuleChoice r = w.rules();
    EXPECT_EQ(r.header, shipping::HeaderRule::FillAll);
    EXPECT_TRUE(r.makeRefNo);
    EXPECT_EQ(r.cargo, shipping::CargoRule::MakeSingle);
}

TEST_F(Choice, TheItemPageStartsSortedByOrderContractDocumentAndAct)
{
    ItemChoice c(ItemChoice::Kind::Bill);
    loadOrders(c);
    TfBll_selLO w(c, nullptr);
    QStringList marked;
    for (const qv::GridColumn &col : w.itemsGrid()->columns())
        if (col.sortMarker != qv::SortMarker::None)
            marked << col.fieldName;
    // The item grid starts with sort markers on exactly these four columns, in this order.
    EXPECT_EQ(marked, QStringList({u("loadOrder_number"), u("contractNo"), u("cstmDocNumber"), u("recAct_number")}));
    EXPECT_NE(w.findChild<QWidget *>(u("pnRule_lft")), nullptr);
}

TEST(ReceivingActPicker, MovesSelectedRowsOrTheCurrentOneAndOkNeedsAChoice)
{
    qv::ClientDataSet exst, slct;
    fillActItems(exst, {41, 42, 43, 44});
    TfSelRAItems picker(exst, slct, nullptr);
    // Ok with nothing chosen leaves the dialog's result at 0, not Accepted.
    picker.pressOk();
    EXPECT_EQ(picker.result(), 0) << "nothing chosen: the dialog stays";

    exst.first();
    QList<qv::Bookmark> three;
    for (int i = 0; i < 3; ++i, exst.next())
        three << exst.bookmark();
    picker.candidatesGrid()->selectBookmarks(three);
    // The three selected candidates move to the chosen grid, one candidate is left, and the
    // selection on the candidates grid is cleared.
    picker.append();
    EXPECT_EQ(slct.recordCount(), 3);
    EXPECT_EQ(exst.recordCount(), 1);
    EXPECT_TRUE(picker.candidatesGrid()->selectedBookmarks().isEmpty());

    slct.first();
    // With no selection in the chosen grid, its current row goes back to the candidates, leaving
    // two on each side.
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
    // A row counts as marked when its first cell has a background colour.
    auto marked = [](qv::DataGrid *g, int row) {
        return g->model()->index(row, 0).data(Qt::BackgroundRole).isValid();
    };
    // Row 0 orders 5.0 against 7.0 available and is marked; row 1 orders 7.0 against 7.0 and is
    // not.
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
    // The editing hook is replaced so that adding a condition needs no dialog. It records the row
    // number it was asked for and returns a packet with the TKRU prefix condition.
    picker.conditions()->editCondition = [&](QString &packet, int recNo) {
        asked << recNo;
        packet = qv::conditionsToPacket({c});
        return true;
    };
    picker.conditions()->addCondition();
    // A new condition is asked for with row number -1.
    EXPECT_EQ(asked, QList<int>{-1});
    // The condition hides MSCU7, leaving the two TKRU rows visible. Its value is kept in
    // cdsFilter.
    EXPECT_EQ(picker.candidatesGrid()->model()->rowCount(), 2);
    EXPECT_EQ(picker.cdsFilter.value(u"valueText").toString(), u("TKRU"));

    exst.first();
    picker.append(); // the current visible candidate
    EXPECT_EQ(picker.candidatesGrid()->model()->rowCount(), 1);
    qv::ClientDataSet back;
    // The candidate packet still holds two rows: the TKRU row not moved and the hidden MSCU7.
    // Hiding a row does not remove it from exst.
    ASSERT_TRUE(back.loadPacket(exst.packet()));
    EXPECT_EQ(back.recordCount(), 2) << "the hidden candidate goes back with the rest";

    // Turning the condition off shows MSCU7 again next to the remaining TKRU row.
    picker.conditions()->toggleUsed();
    EXPECT_EQ(picker.candidatesGrid()->model()->rowCount(), 2);
    picker.conditions()->deleteCondition();
    // After deleting the only condition, cdsFilter is closed or empty.
    EXPECT_FALSE(picker.cdsFilter.isActive() && picker.cdsFilter.recordCount() > 0);
}

TEST_F(Choice, CancelledCargoPickKeepsTheCandidatesAndChosenRowsAreNotOfferedAgain)
{
    ScriptedForm<shipping::LoadOrderEditor> form;
    form.user.script = [&] {
        form.editor.document().edit();
        form.editor.document().setValue(u"shipper_code", 3); // the demo act's shipper: two items with cargo left
        int offered = 0;
        // The picker callback returning false stands for Cancel. addCargo returns false, and the
        // callback saw the two candidates of shipper 3.
        EXPECT_FALSE(form.editor.addCargo(form.user, [&](qv::ClientDataSet &exst, qv::ClientDataSet &) {
            offered = exst.recordCount();
            return false;
        }));
        EXPECT_EQ(offered, 2);
        // Moving the first candidate with no bookmarks adds one load order item, which gets item
        // number 1.
        EXPECT_TRUE(form.editor.addCargo(form.user, [&](qv::ClientDataSet &exst, qv::ClientDataSet &chosen) {
            exst.first();
            return shipping::moveRows(exst, chosen, {});
        }));
        EXPECT_EQ(form.editor.items().recordCount(), 1);
        EXPECT_EQ(form.editor.items().value(u"loItem_SN").toInt(), 1) << "a picked item gets its number";
        EXPECT_FALSE(form.editor.addCargo(form.user, [&](qv::ClientDataSet &exst, qv::ClientDataSet &) {
            offered = exst.recordCount();
            return false;
        }));
        // Only the one candidate not yet picked is offered again.
        EXPECT_EQ(offered, 1);
        return false;
    };
    form.user.answers = {true};
    form.run(folder.get(), cmdDocNew);
    // The candidates are searched once for all three addCargo calls: later calls reuse the rows
    // kept from the first search and do not query again.
    EXPECT_EQ(nav->statements.filter(u("contendersFind")).size(), 1);
}
