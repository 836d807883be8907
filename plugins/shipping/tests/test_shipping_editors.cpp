// The loading document forms over a recording host: the statements of each
// command, status masks, the header pickers and what follows them, the bill's
// two item lists in one transaction and the print hand-over.
#include "fakehost.h"
#include "forms.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Lets gtest show a QString in its messages as readable text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// Converts UTF-8 literals, so the Cyrillic texts compare as written.
QString u(const char *t) { return QString::fromUtf8(t); }

// A navigator whose pickers answer per picked entity.
class PickNavigator : public RecordingNavigator
{
public:
    // When set, answers each picker: it gets the picked entity, fills the packet bytes and returns
    // the result.
    std::function<int32_t(const TGUID &, QByteArray &)> onPick;
    // Holds the bytes of the last pick, so the data pointer handed back stays valid until the next
    // pick.
    QByteArray lastPick;
    int32_t SelectFromFolder(const TGUID &entity, const TRefExecuteParam *param, int32_t commands, IQvExtention *caller,
                             const char *&data) override
    {
        // The base call runs first, so the pick is still recorded in picks even when onPick
        // answers it.
        const int32_t r = RecordingNavigator::SelectFromFolder(entity, param, commands, caller, data);
        // Without onPick, the base navigator's own answer stands.
        if (!onPick)
            return r;
        lastPick.clear();
        const int32_t result = onPick(entity, lastPick);
        // A packet is handed back only with resOk and non-empty bytes; any other result gives a
        // null pointer.
        data = result == resOk && !lastPick.isEmpty() ? lastPick.constData() : nullptr;
        return result;
    }
    // The vessel call opened for editing: answered with this result and packet.
    int32_t execResult = resUnsupported;
    // Owned here, so the pointer given back as data stays valid after the call.
    QByteArray execPacket;
    // The key the command was given, or a null value when no parameter came.
    QVariant execKey;
    TGUID execEntity{};
    // Still -1 when no command has been sent.
    int32_t execCmd = -1;
    // Does not call the base navigator, so these commands are not recorded among the statements;
    // it only keeps what it was given and answers the preset result.
    int32_t ExecFolderCommand(const TGUID &entity, int32_t cmd, const TRefExecuteParam *param, int32_t, IQvUnknown *,
                              const char *&data) override
    {
        execEntity = entity;
        execCmd = cmd;
        execKey = param ? param->KeyValue : QVariant();
        // An empty packet answers no data.
        data = execPacket.isEmpty() ? nullptr : execPacket.constData();
        return execResult;
    }
};

QByteArray orderHeader(int key)
{
    // Order 8 with status 4, vessel call 2, shipper 5 and a remark; the copy test expects the
    // status and shipper to be kept and the remark to be cleared.
    return packet({intField("loadOrder_id"), textField("loadOrder_number", 10), intField("loadOrder_status"),
                   intField("arrival_code"), intField("shipper_code"), textField("cstmRemark1", 200)},
                  {{key, u("П-1"), 4, 2, 5, u("Оригиналы")}});
}

QByteArray orderItems(int order, int count)
{
    std::vector<std::vector<QVariant>> rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back({100 + n, order, n, 40 + n, 10.5 * n});
    return packet({intField("loItem_id"), intField("loadOrder_code"), intField("loItem_SN"), intField("raItem_code"),
                   qv::Field(u("loiWghtGr"), qv::FieldType::Float)},
                  rows);
}

// Edits load order 8 over a navigator that answers each procedure by name.
class OrderTest : public ::testing::Test
{
protected:
    PickNavigator nav;
    FakeFolder folder{&nav};
    ScriptedForm<shipping::LoadOrderEditor> form;
    // When not empty, any statement containing this text fails.
    QString failOn;
    // Each item save replies with the next key, counting from 500.
    int nextItem = 500;

    void SetUp() override
    {
        // Answers go by a piece of the statement text; none of the names matched below is part of
        // another, so their order does not matter.
        nav.answer = [this](const QString &sql) -> Answer {
            // Checked first, so a failing name overrides every other answer.
            if (!failOn.isEmpty() && sql.contains(failOn))
                return {false, {}};
            if (sql.contains(u("expLoadOrder_defVal")))
                return {true, packet({intField("loadOrder_status")}, {{1}})};
            if (sql.contains(u("expLoadOrder_get")))
                return {true, orderHeader(8)};
            if (sql.contains(u("expLoadOrderItems_list")))
                return {true, orderItems(8, 2)};
            if (sql.contains(u("expLoadOrder_save")))
                return {true, saveReply("loadOrder_id", 9)};
            if (sql.contains(u("expLoadOrderItem_save")))
                return {true, saveReply("loItem_id", nextItem++)};
            if (sql.contains(u("expLoadOrderItem_drop")))
                return {true, saveReply("loItem_id", 0)};
            if (sql.contains(u("expLoadOrder_drop")))
                return {true, dropReply(1)};
            // Any other statement gets the default empty answer.
            return {};
        };
    }
    // Selects order 8, the key that the header answer carries.
    void selectOrder() { folder.select(packet({intField("loadOrder_id")}, {{8}})); }
    qv::ClientDataSet &head() { return form.editor.document(); }
    qv::ClientDataSet &items() { return form.editor.items(); }
    // True only when OK closes the form.
    bool ok() { return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok; }
};

} // namespace

TEST(ShippingStatus, EachFormOffersItsCommands)
{
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    TfLoadInstr instr;
    TfLoadOrder order;
    TfExpBll bill;
    TfUL_list list;
    struct Case
    {
        const char *what;
        qv::DocExtension *form;
        int rows;
        int32_t commands;
    };
    // With one row selected, a form offers new, edit, delete and copy.
    const int32_t oneRow = cmdDocNew | cmdDocEdit | cmdDocDelete | cmdDocCopy;
    // With two rows the instruction and the bill offer only New, while the order keeps print and
    // save-to-file; the underload list never offers copy or print.
    const Case cases[] = {
        {"instruction, one", &instr, 1, oneRow | cmdDocPrint},
        {"instruction, two", &instr, 2, cmdDocNew},
        {"order, none", &order, 0, cmdDocNew},
        {"order, one", &order, 1, oneRow | cmdDocPrint | cmdDocSaveToFile},
        {"order, two", &order, 2, cmdDocNew | cmdDocPrint | cmdDocSaveToFile},
        {"bill, one", &bill, 1, oneRow | cmdDocPrint},
        {"bill, two", &bill, 2, cmdDocNew},
        {"underload, one", &list, 1, cmdDocNew | cmdDocEdit | cmdDocDelete},
        {"underload, two", &list, 2, cmdDocNew},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The selection has c.rows rows, keyed 1 to n.
        std::vector<std::vector<QVariant>> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back({i + 1});
        folder.select(packet({intField("key_id")}, rows));
        const char *res = nullptr;
        // The status reply is read through qvStatusOf, and its Commands mask must match the case.
        EXPECT_EQ(c.form->Execute(cmdGetStatus, 0, 0, &folder, res), resOk);
        EXPECT_EQ(qvStatusOf(res)->Commands, c.commands);
    }
    // The instruction's print is offered but answered as unsupported.
    folder.select(packet({intField("loadInst_id")}, {{1}}));
    const char *res = nullptr;
    // Print is in the instruction's mask, but the command itself answers unsupported and sends
    // nothing.
    EXPECT_EQ(instr.Execute(cmdDocPrint, 0, 0, &folder, res), resUnsupported);
    EXPECT_TRUE(nav.statements.isEmpty());
}

TEST(ShippingPrint, MissingPrintLibrariesAnswerOkSilently)
{
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    // A library file that does not exist, with the entry name the print call would look up.
    qv::CommandLibrary missing(u("qv_no_such_print.dll"), "LoadOrderExtExecute");
    TfLoadOrder order;
    TfExpBll bill;
    // Both forms print through the missing library instead of their own.
    order.setPrintLibrary(&missing);
    bill.setPrintLibrary(&missing);
    folder.select(packet({intField("key_id")}, {{1}}));
    const char *res = nullptr;
    // Print and save-to-file still answer resOk, with no message.
    EXPECT_EQ(order.Execute(cmdDocPrint, 0, 0, &folder, res), resOk);
    EXPECT_EQ(order.Execute(cmdDocSaveToFile, 0, 0, &folder, res), resOk);
    EXPECT_EQ(bill.Execute(cmdDocPrint, 0, 0, &folder, res), resOk);
    // The library was never loaded.
    EXPECT_FALSE(missing.isBound());
    // The default print libraries, in the platform's form of their file names.
    EXPECT_EQ(shipping::orderPrintLibrary().fileName(), qv::CommandLibrary::nativeName(u("qv_orderform.dll")));
    EXPECT_EQ(shipping::billPrintLibrary().fileName(), qv::CommandLibrary::nativeName(u("qv_billform.dll")));
}

TEST_F(OrderTest, NewOrderUnderAVesselCallTakesDefaultsAndTheCall)
{
    RecordingNavigator parentNav;
    FakeFolder parent{&parentNav};
    // The parent folder is the vessel call list, so a new order takes its call and vessel fields
    // from the parent's selected row.
    parent.entityGuid = DocID_VesselArrivals.text;
    parent.select(packet({intField("arrival_id"), textField("vehicle_ename", 30), textField("vehicle_rname", 30),
                          textField("flag_ename", 100), textField("driverName", 100)},
                         {{2, u("HAI YANG 7"), u("ХАЙ ЯН 7"), u("China"), u("Li Wei")}}));
    folder.parent = &parent;
    form.user.script = [this] {
        EXPECT_EQ(head().value(u"loadOrder_status").toInt(), 1);
        EXPECT_EQ(head().value(u"arrival_code").toInt(), 2);
        EXPECT_EQ(head().value(u"vehicle_ename").toString(), u("HAI YANG 7"));
        EXPECT_EQ(head().value(u"flag_ename").toString(), u("China"));
        // The default date is today at midnight, tagged UTC.
        EXPECT_EQ(head().value(u"loadOrder_date").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
        head().setValue(u"loadOrder_number", u("П-5"));
        head().setValue(u"loadOrder_date", QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
        items().append();
        items().setValue(u"raItem_code", 41);
        items().setValue(u"loItem_SN", 1);
        items().setValue(u"loiWghtGr", 1000.5);
        items().post();
        return ok();
    };
    const char *res = nullptr;
    EXPECT_EQ(form.run(&folder, cmdDocNew, &res), resChanged);
    EXPECT_EQ(keysOf(res, "loadOrder_id"), QList<int>{9});
    // The defaults read, then a transaction around the header save and the item save.
    ASSERT_EQ(nav.statements.size(), 5);
    EXPECT_EQ(nav.statements[0], u("exec frwd.dbo.expLoadOrder_defVal"));
    EXPECT_EQ(nav.statements[1], u("begin tran"));
    // Every header parameter in a fixed order, null for each unset one; the call comes from the
    // parent, and the date is sent as yyyyMMdd hh:mm.
    EXPECT_EQ(nav.statements[2],
              u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=null, @arrival_code=2, @loadInst_code=null, "
                "@frwdAgr_code=null, @stvdAgr_code=null, @shipper_code=null, @loadOrder_number='П-5', "
                "@loadOrder_date='20261214 00:00', @loadOrder_status=1, @inCstmNumber=null, @cstmShipper=null, "
                "@cstmConsignee=null, @cstmCargoDescr=null, @cargoTNVEDcodes=null, @cstmDepatment=null, "
                "@bllShipper=null, @bllConsignee=null, @bllGoodsDescr=null, @bllNotifyAddress=null, @vesselLot=null, "
                "@deliveryTerm_code=null, @deliveryPlace=null, @loadPort_descr=null, @dischargePort_code=null, "
                "@dischargePort_descr=null, @intermedPort_code=null, @cstmRemark1=null, @cstmRemark2=null, "
                "@stvdRemark1=null, @stvdRemark2=null, @loConfigName=null"));
    // The item is saved under the key 9 of the header's reply, its gross with three decimals and
    // every unset quantity as null.
    EXPECT_EQ(nav.statements[3],
              u("exec frwd.dbo.expLoadOrderItem_save @loItem_id=null, @loadOrder_code = 9, @raItem_code=41, "
                "@loItem_SN=1, @loiWghtGr=1000.500, @loiWghtNt=null, @loiPktCnt=null, @loiPkgCnt=null, "
                "@loiTtlLng=null, @loiTtlVlm=null"));
    EXPECT_EQ(nav.statements[4], u("commit"));
}

TEST_F(OrderTest, CopyHasNoKeyNumberAttachedTextOrItems)
{
    selectOrder();
    form.user.script = [this] {
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"loadOrder_id")));
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"loadOrder_number")));
        // The attached text is cleared along with key and number.
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"cstmRemark1")));
        // The status and the shipper are kept from the source order.
        EXPECT_EQ(head().value(u"loadOrder_status").toInt(), 4);
        EXPECT_EQ(head().value(u"shipper_code").toInt(), 5);
        EXPECT_EQ(items().recordCount(), 0);
        return ok();
    };
    const char *res = nullptr;
    EXPECT_EQ(form.run(&folder, cmdDocCopy, &res), resChanged);
    // The source is read first; the save sends no item since the copy has none, and then the
    // commit.
    ASSERT_EQ(nav.statements.size(), 5);
    EXPECT_TRUE(nav.statements[3].startsWith(u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=null, @arrival_code=2")));
    EXPECT_EQ(nav.statements[4], u("commit"));
}

TEST_F(OrderTest, DeletedKeyedItemIsDroppedAfterTheSavesAndAFailureRollsBack)
{
    selectOrder();
    form.user.script = [this] {
        items().first();
        items().remove(); // keyed: one drop
        items().append();
        items().setValue(u"raItem_code", 77);
        items().post();
        items().remove(); // never saved: nothing
        items().first();
        items().edit();
        items().setValue(u"loiWghtGr", 3.0);
        items().post();
        return ok();
    };
    EXPECT_EQ(form.run(&folder, cmdDocEdit), resChanged);
    // The order of statements: the saves of the remaining items come before the drop of the
    // removed keyed one, and the never-saved row sends nothing.
    ASSERT_EQ(nav.statements.size(), 6);
    // Item 102, the one edited, is saved under order 8.
    EXPECT_TRUE(nav.statements[3].startsWith(u("exec frwd.dbo.expLoadOrderItem_save @loItem_id=102, @loadOrder_code = 8")));
    EXPECT_EQ(nav.statements[4], u("exec frwd.dbo.expLoadOrderItem_drop @loItem_id=101"));

    nav.statements.clear();
    // Every item save now fails.
    failOn = u("expLoadOrderItem_save");
    form.user.script = [this] {
        items().first();
        items().edit();
        items().setValue(u"loiWghtGr", 4.0);
        items().post();
        // The failed apply keeps the edited weight in the form.
        EXPECT_FALSE(form.editor.pressApply(form.user));
        EXPECT_DOUBLE_EQ(items().value(u"loiWghtGr").toDouble(), 4.0) << "the user's data stays";
        return false;
    };
    form.user.answers = {true};
    // Closing after the failure answers cancelled, and the last statement sent is the rollback.
    EXPECT_EQ(form.run(&folder, cmdDocEdit), resCancelled);
    EXPECT_EQ(nav.statements.last(), u("rollback"));
}

TEST_F(OrderTest, ShipperIsRefusedWhileItemsExistAndItsDefaultsFollow)
{
    selectOrder();
    int setsPicked = 0;
    // The partner picker answers partner 6; every other picker, the one for remembered sets, is
    // cancelled and counted.
    nav.onPick = [&](const TGUID &entity, QByteArray &data) -> int32_t {
        if (entity == DocID_Partners.guid) {
            data = packet({intField("partner_id"), textField("partner_rname", 100)}, {{6, u("ООО Новый")}});
            return resOk;
        }
        ++setsPicked;
        return resCancelled;
    };
    int sets = 3;
    // Wraps the fixture's answer, kept by value as base, and answers the remembered sets with as
    // many rows as sets says.
    nav.answer = [&, base = nav.answer](const QString &sql) -> Answer {
        if (sql.contains(u("exp_vrefLoQuadSet"))) {
            std::vector<std::vector<QVariant>> rows;
            for (int i = 0; i < sets; ++i)
                rows.push_back({u("ООО %1").arg(i), u("FOB"), u("Место"), u("Таможня")});
            return {true, packet({textField("cstmShipper", 200), textField("deliveryTerm_code", 3),
                                  textField("deliveryPlace", 100), textField("cstmDepatment", 255)},
                                 rows)};
        }
        return base(sql);
    };
    form.user.script = [&] {
        // With items present the change is refused before any picker opens.
        EXPECT_EQ(form.editor.pickShipper(form.user, &form), resCancelled);
        EXPECT_EQ(form.user.errors.value(0), u("Изменение отправителя возможно в \"пустом\" поручении. Удалите все позиции!"));
        EXPECT_TRUE(nav.picks.isEmpty());
        // Removes every item so the order is empty and the shipper may change.
        while (!items().isEmpty())
            items().remove();
        head().edit();
        head().setValue(u"cstmShipper", u("прежний"));
        // Three remembered sets: the picker opens with the shipper's condition; cancelling keeps the fields.
        EXPECT_EQ(form.editor.pickShipper(form.user, &form), resCancelled);
        // The new shipper is taken even though the sets picker was cancelled.
        EXPECT_EQ(head().value(u"shipper_code").toInt(), 6);
        EXPECT_EQ(setsPicked, 1);
        EXPECT_EQ(nav.picks.last().entity, DocID_ShipperLoadOrderDefaults.guid);
        EXPECT_EQ(nav.picks.last().condition, u("@shipper_code=6"));
        // Cancelling the sets picker leaves the earlier text in place.
        EXPECT_EQ(head().value(u"cstmShipper").toString(), u("прежний"));
        sets = 1; // one set: filled without a picker
        EXPECT_EQ(form.editor.pickShipper(form.user, &form), resOk);
        EXPECT_EQ(head().value(u"cstmShipper").toString(), u("ООО 0"));
        EXPECT_EQ(head().value(u"deliveryTerm_code").toString(), u("FOB"));
        sets = 0; // none: emptied
        EXPECT_EQ(form.editor.pickShipper(form.user, &form), resOk);
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"cstmShipper")));
        // Still 1: with one set or none, no picker opens.
        EXPECT_EQ(setsPicked, 1);
        return false;
    };
    form.user.answers = {true};
    form.run(&folder, cmdDocEdit);
}

TEST_F(OrderTest, ConditionedTextPickersSendTheirField)
{
    selectOrder();
    form.user.script = [this] {
        // pickerOf finds the picker by its name in the header spec.
        form.editor.pick(shipping::pickerOf(form.editor.headerSpec(), u("pick_bllShipper")), &form);
        form.editor.pick(shipping::pickerOf(form.editor.headerSpec(), u("pick_cstmShipper")), &form);
        return false;
    };
    // Every pick is cancelled, so only the conditions sent are checked.
    nav.pickResult = resCancelled;
    form.run(&folder, cmdDocEdit);
    ASSERT_EQ(nav.picks.size(), 2);
    EXPECT_EQ(nav.picks[0].entity, DocID_BllShippers.guid);
    // The shippers' list is narrowed by the header's contract, null here; the customs shipper
    // picker is narrowed by shipper 5.
    EXPECT_EQ(nav.picks[0].condition, u("@frwdAgr_code=null"));
    EXPECT_EQ(nav.picks[1].condition, u("@shipper_code=5"));
}

TEST_F(OrderTest, CandidatesAreAskedOnceAndChosenRowsMerge)
{
    selectOrder();
    int asked = 0;
    nav.answer = [&, base = nav.answer](const QString &sql) -> Answer {
        if (sql.contains(u("expLoadOrderItems_contendersFind"))) {
            ++asked;
            // The statement carries the header's shipper 5 and order 8.
            EXPECT_EQ(sql, u("exec frwd.dbo.expLoadOrderItems_contendersFind @shipper_code =5, @loadOrder_code = 8"));
            return {true, packet({intField("raItem_code"), qv::Field(u("loiWghtGr"), qv::FieldType::Float)},
                                 {{41, 2.0}, {60, 3.0}, {61, 4.0}})};
        }
        return base(sql);
    };
    form.user.script = [&] {
        QString message;
        EXPECT_TRUE(form.editor.loadCandidates(&message));
        // The second call is served from the first answer: asked stays 1.
        EXPECT_TRUE(form.editor.loadCandidates(&message));
        qv::ClientDataSet chosen, rest;
        // 41 and 60 are chosen, 61 is left.
        chosen.loadPacket(packet({intField("raItem_code"), qv::Field(u("loiWghtGr"), qv::FieldType::Float)}, {{41, 2.0}, {60, 3.0}}));
        // Only the unchosen 61 stays among the candidates; of the chosen, 60 becomes a new item
        // and 41 does not, as order 8 holds act item 41 already, so the items go from 2 to 3.
        EXPECT_TRUE(form.editor.takeChosen(chosen, packet({intField("raItem_code")}, {{61}})));
        EXPECT_EQ(form.editor.candidates().recordCount(), 1);
        EXPECT_EQ(items().recordCount(), 3) << "41 was an item already";
        return false;
    };
    form.user.answers = {true};
    form.run(&folder, cmdDocEdit);
    EXPECT_EQ(asked, 1);

    // Without a shipper nothing is asked.
    qv::ClientDataSet &doc = head();
    (void)doc;
    form.user.script = [&] {
        head().edit();
        // Clears the shipper with a null value.
        head().setValue(u"shipper_code", qv::nullVariant());
        QString message;
        EXPECT_FALSE(form.editor.loadCandidates(&message));
        EXPECT_EQ(message, u("Отправитель не выбран. Подбор груза не возможен"));
        return false;
    };
    form.run(&folder, cmdDocEdit);
    // The refusal asked nothing: still 1.
    EXPECT_EQ(asked, 1);
}

TEST(BillEditorTest, GoodsAndLinksAreSavedUnderTheNewKeyInOneTransaction)
{
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    ScriptedForm<shipping::BillEditor> form;
    bool failLinks = false;
    // Setting failLinks makes the link save fail.
    nav.answer = [&](const QString &sql) -> Answer {
        if (sql.contains(u("expBillOfLading_defVal")))
            return {true, packet({textField("bll_type", 3)}, {{u("B")}})};
        if (sql.contains(u("expBillOfLading_save")))
            return {true, saveReply("bll_id", 31)};
        if (sql.contains(u("expBllGood_save")))
            return {true, saveReply("bllGood_id", 41)};
        if (sql.contains(u("expBll2loItem_save")))
            return {!failLinks, saveReply("exp_bll_items_id", 51)};
        return {};
    };
    // A header number, one goods row and one link to order item 7 with 12 gross.
    auto fill = [&] {
        form.editor.document().setValue(u"bllNumber", u("ZRL-9"));
        form.editor.goods().append();
        form.editor.goods().setValue(u"bllGoodsDescr", u("STEEL"));
        form.editor.goods().post();
        form.editor.links().append();
        form.editor.links().setValue(u"loItem_code", 7);
        form.editor.links().setValue(u"bliWghtGr", 12.0);
        form.editor.links().post();
    };
    form.user.script = [&] {
        EXPECT_EQ(form.editor.document().value(u"bll_type").toString(), u("B"));
        fill();
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    EXPECT_EQ(form.run(&folder, cmdDocNew, &res), resChanged);
    EXPECT_EQ(keysOf(res, "bll_id"), QList<int>{31});
    // The defaults read, then a transaction around the bill, goods and link saves.
    ASSERT_EQ(nav.statements.size(), 6);
    EXPECT_EQ(nav.statements[1], u("begin tran"));
    EXPECT_TRUE(nav.statements[2].startsWith(u("exec frwd.dbo.expBillOfLading_save @bll_id=null, @arrival_code=null, "
                                               "@loadInst_code=null, @bll_type='B', @bllNumber='ZRL-9'")));
    // The goods and link saves carry key 31, returned by the bill save in the same transaction.
    EXPECT_TRUE(nav.statements[3].startsWith(u("exec frwd.dbo.expBllGood_save @bllGood_id=null, @bll_code = 31, "
                                               "@bllGoodsDescr='STEEL'")));
    EXPECT_EQ(nav.statements[4], u("exec frwd.dbo.expBll2loItem_save @exp_bll_items_id=null, @bll_code = 31, @loItem_code=7, "
                                   "@bliWghtGr=12.000, @bliWghtNt=null, @bliPktCnt=null, @bliPkgCnt=null, "
                                   "@bliTtlLng=null, @bliTtlVlm=null"));
    EXPECT_EQ(nav.statements[5], u("commit"));

    // A failing link rolls everything back and keeps the user's rows.
    nav.statements.clear();
    failLinks = true;
    form.user.script = [&] {
        fill();
        // The failed apply keeps both rows, and the key 31 of the rolled-back save is not kept in
        // the header.
        EXPECT_FALSE(form.editor.pressApply(form.user));
        EXPECT_EQ(form.editor.links().recordCount(), 1);
        EXPECT_EQ(form.editor.goods().recordCount(), 1);
        EXPECT_TRUE(form.editor.document().isNull(form.editor.document().fieldIndex(u"bll_id")));
        return false;
    };
    form.user.answers = {true};
    EXPECT_EQ(form.run(&folder, cmdDocNew), resCancelled);
    // The last statement sent is the rollback.
    EXPECT_EQ(nav.statements.last(), u("rollback"));
}

TEST(BillEditorTest, AvailableOrdersNeedAVesselCall)
{
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    ScriptedForm<shipping::BillEditor> form;
    nav.answer = [&](const QString &sql) -> Answer {
        if (sql.contains(u("lOrdersAvailable")))
            return {true, packet({intField("loadOrder_code")}, {})};
        // Every statement but the available-orders list fails.
        return {false, {}};
    };
    form.user.script = [&] {
        QString message;
        // Without a vessel call nothing is asked and the message says none is set.
        EXPECT_FALSE(form.editor.fetchAvailableOrders(&message));
        EXPECT_EQ(message, shipping::kNoVesselCall);
        form.editor.document().edit();
        form.editor.document().setValue(u"arrival_code", 2);
        EXPECT_FALSE(form.editor.fetchAvailableOrders(&message));
        // An empty answer gives a message that no suitable orders were found.
        EXPECT_EQ(message, u("Подходящих поручений не найденно"));
        return false;
    };
    form.user.answers = {true};
    form.run(&folder, cmdDocNew);
    // The list is asked with the vessel call the script set.
    EXPECT_EQ(nav.statements.last(), u("exec frwd.dbo.expBillOfLading_lOrdersAvailable @arrival_code =2"));
}

TEST(UnderloadEditorTest, ItemSaveOrderAndANewListUnderAVesselCall)
{
    RecordingNavigator nav, parentNav;
    FakeFolder folder{&nav}, parent{&parentNav};
    parent.entityGuid = DocID_VesselArrivals.text;
    parent.select(packet({intField("arrival_id"), textField("vehicle_rname", 30), textField("vehicle_ename", 30)},
                         {{2, u("ХАЙ ЯН 7"), u("HAI YANG 7")}}));
    folder.parent = &parent;
    ScriptedForm<shipping::UnderloadEditor> form;
    nav.answer = [&](const QString &sql) -> Answer {
        if (sql.contains(u("expUnderloadList_save")))
            return {true, saveReply("underloadList_id", 3)};
        // Every other statement is answered as an item save with key 4.
        return {true, saveReply("ulItem_id", 4)};
    };
    form.user.script = [&] {
        EXPECT_EQ(form.editor.document().value(u"vehicle_rname").toString(), u("ХАЙ ЯН 7"));
        form.editor.items().append();
        // All values go in as doubles; the statement sends the item key as 9 and the counts as
        // integers, but the weights and sizes with three decimals.
        for (auto [f, v] : {std::pair{"loItem_code", 9.0}, {"uliWghtGr", 1.0}, {"uliWghtNt", 2.0}, {"uliTtlLng", 3.0},
                            {"uliTtlVlm", 4.0}, {"uliPktCnt", 5.0}, {"uliPkgCnt", 6.0}})
            form.editor.items().setValue(u(f), v);
        form.editor.items().post();
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(form.run(&folder, cmdDocNew), resChanged);
    ASSERT_EQ(nav.statements.size(), 4);
    // Number and date stay null, and the vessel call 2 comes from the parent.
    EXPECT_EQ(nav.statements[1], u("exec frwd.dbo.expUnderloadList_save @underloadList_id=null, @underloadList_number=null, "
                                   "@underloadList_date=null, @arrival_code=2"));
    // The item is saved under key 3, returned by the header save.
    EXPECT_EQ(nav.statements[2], u("exec frwd.dbo.expUnderloadListItem_save @ulItem_id=null, @underloadList_code = 3, "
                                   "@loItem_code=9, @uliWghtGr=1.000, @uliWghtNt=2.000, @uliTtlLng=3.000, "
                                   "@uliTtlVlm=4.000, @uliPktCnt=5, @uliPkgCnt=6"));
}

TEST_F(OrderTest, VesselCallOpensForEditingAndAChangedCallIsTakenOver)
{
    selectOrder();
    form.user.script = [&] {
        head().edit();
        head().setValue(u"arrival_code", qv::nullVariant());
        // With no vessel call it is refused with the no-call message.
        EXPECT_EQ(shipping::openVesselCall(form.editor, form.user, &form, shipping::vesselCallColumns()), resCancelled);
        EXPECT_EQ(form.user.errors.value(0), shipping::kNoVesselCall);
        head().setValue(u"arrival_code", 2);
        nav.execPacket = packet({intField("arrival_id"), textField("vehicle_ename", 30), textField("driverName", 100)},
                                {{2, u("HAI YANG 8"), u("Li Wei")}});
        nav.execResult = resOk; // not changed: nothing taken
        shipping::openVesselCall(form.editor, form.user, &form, shipping::vesselCallColumns());
        // The call is opened for editing by its key 2, in the vessel call entity.
        EXPECT_EQ(nav.execKey.toInt(), 2);
        EXPECT_EQ(nav.execEntity, DocID_VesselArrivals.guid);
        EXPECT_EQ(nav.execCmd, cmdDocEdit);
        // A result that is not resChanged copies nothing from the packet.
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"driverName")));
        nav.execResult = resChanged;
        // resChanged copies the columns of vesselCallColumns from the packet into the header.
        EXPECT_EQ(shipping::openVesselCall(form.editor, form.user, &form, shipping::vesselCallColumns()), resChanged);
        EXPECT_EQ(head().value(u"vehicle_ename").toString(), u("HAI YANG 8"));
        EXPECT_EQ(head().value(u"driverName").toString(), u("Li Wei"));
        return false;
    };
    form.user.answers = {true};
    form.run(&folder, cmdDocEdit);
}

TEST(InstructionPickers, DischargePortFillsThePortTextOnlyWhileEmpty)
{
    PickNavigator nav;
    FakeFolder folder{&nav};
    ScriptedForm<shipping::LoadInstructionEditor> form;
    // Every pick answers port 3 with its name and country.
    nav.pickPacket = packet({intField("dockPlace_id"), textField("dockPlace_ename", 60), textField("country_a2code", 2)},
                            {{3, u("SHANGHAI"), u("CN")}});
    // The picker is found in the editor's description by its control name.
    const qv::PickerSpec port = shipping::pickerOf(form.editor.desc(), u("dbeDischPort"));
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        // While the port text is empty, the pick fills it with the port's name.
        EXPECT_EQ(shipping::pickDischargePort(form.editor, port, &form), resOk);
        EXPECT_EQ(d.value(u"dischargePort_code").toInt(), 3);
        EXPECT_EQ(d.value(u"dischargePort_descr").toString(), u("SHANGHAI"));
        d.edit();
        // Once the user has written a text, a later pick changes the code but leaves the text.
        EXPECT_TRUE(d.setValue(u"dischargePort_descr", u("SHANGHAI, CHINA")));
        EXPECT_EQ(shipping::pickDischargePort(form.editor, port, &form), resOk);
        EXPECT_EQ(d.value(u"dischargePort_descr").toString(), u("SHANGHAI, CHINA"));
        return false;
    };
    form.user.answers = {true};
    form.run(&folder, cmdDocNew);
    ASSERT_FALSE(nav.picks.isEmpty());
    EXPECT_TRUE(nav.picks[0].filter.isEmpty()) << "an instruction offers every port";
}

TEST(InstructionEditor, NewUnderAVesselCallTakesItsNameDateFlagCodeMasterAndOwners)
{
    RecordingNavigator nav, parentNav;
    FakeFolder folder{&nav}, parent{&parentNav};
    parent.entityGuid = DocID_VesselArrivals.text;
    parent.select(packet({intField("arrival_id"), textField("vehicle_ename", 30), textField("vehicle_rname", 30),
                          textField("flag_a2code", 2), textField("flag_ename", 100), textField("driverName", 100),
                          textField("vehicleOwner_ename", 100)},
                         {{2, u("HAI YANG 7"), u("ХАЙ ЯН 7"), u("CN"), u("China"), u("Li Wei"), u("COSCO")}}));
    folder.parent = &parent;
    ScriptedForm<shipping::LoadInstructionEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        // The new instruction takes the call, the English name, flag code, master and owner from
        // the parent row.
        EXPECT_EQ(d.value(u"arrival_code").toInt(), 2);
        EXPECT_EQ(d.value(u"vehicle_ename").toString(), u("HAI YANG 7"));
        EXPECT_EQ(d.value(u"flag_a2code").toString(), u("CN"));
        EXPECT_EQ(d.value(u"driverName").toString(), u("Li Wei"));
        EXPECT_EQ(d.value(u"vehicleOwner_ename").toString(), u("COSCO"));
        // The Russian vessel name and the flag name are not taken.
        EXPECT_TRUE(d.isNull(d.fieldIndex(u"vehicle_rname")));
        EXPECT_TRUE(d.isNull(d.fieldIndex(u"flag_ename")));
        return false;
    };
    form.user.answers = {true};
    EXPECT_EQ(form.run(&folder, cmdDocNew), resCancelled);
    // A new instruction sends no statements at all, not even a defaults read.
    EXPECT_TRUE(nav.statements.isEmpty()) << "no defaults are asked for";
}

TEST(BillEditorTest, TheInstructionButtonTakesOnlyTheReference)
{
    PickNavigator nav;
    FakeFolder folder{&nav};
    ScriptedForm<shipping::BillEditor> form;
    nav.answer = [](const QString &sql) -> Answer {
        if (sql.contains(u("expLoadInstruction_get")))
            return {true, packet({intField("loadInst_id"), textField("loadInst_number", 10), textField("bllShipper", 50)},
                                 {{7, u("И-7"), u("FROM INSTRUCTION")}})};
        return {false, {}};
    };
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        // With no instruction reference, it refuses with a message and answers cancelled.
        EXPECT_EQ(form.editor.openInstruction(form.user, &form), resCancelled);
        EXPECT_EQ(form.user.errors.value(0), u("Инструкция не выбрана.\r\nИнформация не доступна"));
        d.edit();
        d.setValue(u"loadInst_code", 3);
        d.setValue(u"bllShipper", u("KEPT"));
        EXPECT_EQ(form.editor.openInstruction(form.user, &form), resUnsupported); // the host serves no command 0
        // The instruction entity gets command 0 from the host.
        EXPECT_EQ(nav.execCmd, 0);
        EXPECT_EQ(nav.execEntity, DocID_LoadInstructions.guid);
        // An unsupported answer leaves the reference as it was.
        EXPECT_EQ(d.value(u"loadInst_code").toInt(), 3);
        nav.execResult = resOk;
        // This time the host answers with instruction 7, which is then read.
        nav.execPacket = packet({intField("loadInst_id")}, {{7}});
        form.editor.openInstruction(form.user, &form);
        EXPECT_EQ(d.value(u"loadInst_code").toInt(), 7);
        EXPECT_EQ(d.value(u"loadInst_number").toString(), u("И-7"));
        // Even with yes answered to the question whether to replace existing data, only the
        // reference and number change: the shipper text stays.
        EXPECT_EQ(d.value(u"bllShipper").toString(), u("KEPT"));
        EXPECT_EQ(form.user.questions.value(0), u("Заменить имеющиеся данные?"));
        return false;
    };
    form.user.answers = {true, true};
    form.run(&folder, cmdDocNew);
}

TEST(UnderloadEditorTest, AListWithoutItsHeaderRowStillOpensEmpty)
{
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    ScriptedForm<shipping::UnderloadEditor> form;
    nav.answer = [](const QString &sql) -> Answer {
        // The header read answers no row.
        if (sql.contains(u("expUnderloadList_get")))
            return {true, packet({intField("underloadList_id")}, {})};
        return {true, packet({intField("ulItem_id")}, {})};
    };
    folder.select(packet({intField("underloadList_id")}, {{4}}));
    form.user.script = [&] { return false; };
    // The form still opens once, and the close answers cancelled.
    EXPECT_EQ(form.run(&folder, cmdDocEdit), resCancelled);
    EXPECT_EQ(form.user.runs, 1);
    // Only the header read and the item list read are sent.
    EXPECT_EQ(nav.statements, (QStringList{u("exec frwd.dbo.expUnderloadList_get @underloadList_id = 4"),
                                           u("exec frwd.dbo.expUnderloadListItems_list @underloadList_code = 4")}));
}

TEST(DocumentReads, EachFormSendsItsOwnReadTexts)
{
    const struct
    {
        const char *keyName;
        std::function<int(FakeFolder &)> open;
        QStringList reads;
    } cases[] = {
        {"loadOrder_id",
         [](FakeFolder &f) {
             ScriptedForm<shipping::LoadOrderEditor> form;
             return form.run(&f, cmdDocEdit);
         },
         {u("exec frwd.dbo.expLoadOrder_get @loadOrder_id =1"), u("exec frwd.dbo.expLoadOrderItems_list @loadOrder_code =1")}},
        {"bll_id",
         [](FakeFolder &f) {
             ScriptedForm<shipping::BillEditor> form;
             return form.run(&f, cmdDocEdit);
         },
         {u("exec frwd.dbo.expBillOfLading_get @bll_id =1"), u("exec frwd.dbo.expBllGoods_list @bll_code =1"),
          u("exec frwd.dbo.expBll2loItems_list @bll_code =1")}},
        {"underloadList_id",
         [](FakeFolder &f) {
             ScriptedForm<shipping::UnderloadEditor> form;
             return form.run(&f, cmdDocEdit);
         },
         {u("exec frwd.dbo.expUnderloadList_get @underloadList_id = 1"),
          u("exec frwd.dbo.expUnderloadListItems_list @underloadList_code = 1")}},
    };
    // Each editor sends its reads in its own order and spacing, "=1" or "= 1"; only the first
    // statements, as many as expected, are compared.
    for (const auto &c : cases) {
        RecordingNavigator nav;
        FakeFolder folder{&nav};
        // Every statement gets a one-row packet.
        nav.answer = [](const QString &) -> Answer { return {true, packet({intField("x")}, {{1}})}; };
        folder.select(packet({intField(c.keyName)}, {{1}}));
        c.open(folder);
        EXPECT_EQ(nav.statements.mid(0, c.reads.size()), c.reads) << c.keyName;
    }
}

TEST(ShippingGrids, EveryColumnOfTheItemGridsIsThere)
{
    auto fields = [](const qv::GridColumns &cols) {
        QStringList out;
        for (const qv::GridColumn &c : cols)
            out << c.fieldName;
        return out;
    };
    const qv::GridColumns items = shipping::loadOrderItemColumns();
    // The item grid has 84 columns.
    EXPECT_EQ(items.size(), 84);
    const QStringList itemFields = fields(items);
    const QStringList expected = {u("markingFactory"), u("deliveryLot"), u("cargoSizeS"), u("damageDescr"),
                                  u("markingClient"), u("markingBarCode"), u("markingOnBoard"), u("maikingPlace"),
                                  u("maikingPart"), u("cargoStandart"), u("cargoQuality"), u("cargoMark"),
                                  u("tareWeight"), u("refuseWeight"), u("refusePercent"), u("waybillWeight"),
                                  u("cargoSizeT1"), u("cargoSizeT2"), u("cargoSizeW1"), u("cargoSizeW2"),
                                  u("cargoSizeL1"), u("cargoSizeL2"), u("comerCargo_nativeCode"), u("comerCargo_name"),
                                  u("contractAppendix"), u("specificationNo"), u("orderNo"), u("orderDate"), u("orderRow"),
                                  u("certificateNo"), u("certificateDate"), u("certificateRow")};
    for (const QString &f : expected)
        EXPECT_TRUE(itemFields.contains(f)) << f.toStdString();
    // Every column shows a field the item list answers.
    const qv::ItemSpec itemSpec = shipping::loadOrderItemSpec();
    // Each column must name a field in the item spec's fields.
    for (const QString &f : itemFields)
        EXPECT_TRUE(std::any_of(itemSpec.fields.begin(), itemSpec.fields.end(), [&](const qv::Field &d) { return d.name == f; }))
            << f.toStdString();
    // The first "брутто|поручение" has no footer; the summed one follows later.
    EXPECT_EQ(itemFields.count(u("loiWghtGr")), 2);
    // The first occurrence has no footer; the last one sums.
    EXPECT_EQ(items[itemFields.indexOf(u("loiWghtGr"))].footer, qv::FooterKind::None);
    EXPECT_EQ(items[itemFields.lastIndexOf(u("loiWghtGr"))].footer, qv::FooterKind::Sum);

    // The load order item grid shows its weight with two decimals, the other three grids with
    // three.
    const struct
    {
        const char *grid;
        qv::GridColumns columns;
        const char *quantity;
        const char *format;
    } formats[] = {
        {"bill goods", shipping::billGoodsColumns(), "blgWghtGr", "### ### ##0.###"},
        {"bill links", shipping::billLinkColumns(), "bliWghtGr", "### ### ##0.###"},
        {"underload items", shipping::underloadItemColumns(), "uliWghtGr", "### ### ##0.###"},
        {"load order items", shipping::loadOrderItemColumns(), "exstWghtGr", "### ### ##0.00"},
    };
    for (const auto &f : formats) {
        const QStringList names = fields(f.columns);
        ASSERT_GE(names.indexOf(u(f.quantity)), 0) << f.grid;
        EXPECT_EQ(f.columns[names.indexOf(u(f.quantity))].displayFormat, u(f.format)) << f.grid;
    }
    // The goods columns with a picker or the text editor behind their button.
    const QStringList goods = fields(shipping::billGoodsColumns());
    // These goods columns have a button.
    for (const char *f : {"packet_ename", "package_ename", "unitOfQuantity", "bllGoodsDescr", "man_goodsDescr"})
        EXPECT_TRUE(shipping::billGoodsColumns()[goods.indexOf(u(f))].editButton) << f;
    // Three of them open a picker; cargoMark has none.
    for (const char *f : {"packet_ename", "package_ename", "unitOfQuantity"})
        EXPECT_FALSE(shipping::billGoodsPicker(u(f)).name.isEmpty()) << f;
    EXPECT_TRUE(shipping::billGoodsPicker(u("cargoMark")).name.isEmpty());
}

// Both ways to a load instruction read the picked row's key; a row without one
// asks for "null", never for an empty value.
TEST(InstructionReads, APickedRowWithoutAKeyAsksForNull)
{
    for (const bool keyed : {true, false}) {
        // The unkeyed row holds a null key.
        const QByteArray picked = packet({intField("loadInst_id")}, {{keyed ? QVariant(7) : QVariant()}});
        const QString read = keyed ? u("exec frwd.dbo.expLoadInstruction_get @loadInst_id =7")
                                   : u("exec frwd.dbo.expLoadInstruction_get @loadInst_id =null");
        PickNavigator nav;
        FakeFolder folder{&nav};
        // Every read answers an empty packet.
        nav.answer = [](const QString &) -> Answer { return {true, packet({intField("loadInst_id")}, {})}; };
        // The picker and the opened command both answer with the same picked row.
        nav.onPick = [&](const TGUID &, QByteArray &out) {
            out = picked;
            return int32_t(resOk);
        };
        nav.execResult = resOk;
        nav.execPacket = picked;

        ScriptedForm<shipping::LoadOrderEditor> order;
        order.user.script = [&] {
            nav.statements.clear();
            // Picking an instruction for the order sends exactly one read.
            order.editor.pickInstruction(order.user, &order);
            EXPECT_EQ(nav.statements, QStringList{read}) << "load order, keyed " << keyed;
            return false;
        };
        order.user.answers = {true};
        order.run(&folder, cmdDocNew);

        ScriptedForm<shipping::BillEditor> bill;
        bill.user.script = [&] {
            bill.editor.document().edit();
            // The bill's reference is 7 in both runs, but the read uses the key of the row the
            // host answered, so the unkeyed run still asks for null.
            bill.editor.document().setValue(u"loadInst_code", 7);
            nav.statements.clear();
            bill.editor.openInstruction(bill.user, &bill);
            EXPECT_EQ(nav.statements, QStringList{read}) << "bill, keyed " << keyed;
            return false;
        };
        bill.user.answers = {true};
        bill.run(&folder, cmdDocNew);
    }
}
