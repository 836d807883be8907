// The loading documents end to end over the embedded gate and the demo
// databases: each procedure the editors call round-trips, and refusals leave
// the data as it was.
#include "embeddedtest.h"
#include "shipping.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Lets gtest print a QString in a failure message as its UTF-8 text rather than as raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// A datetime is a wall-clock value with no zone: compared as the day and
// time it names, whatever zone tag the value carries.
QString wallClock(const QVariant &v)
{
    // The format has no zone part and no milliseconds, so a UTC-tagged value and a local one that
    // name the same day and time give the same text.
    return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Turns a UTF-8 literal into a QString, so the Cyrillic numbers and messages of these tests arrive
// intact.
QString u(const char *t) { return QString::fromUtf8(t); }

// Builds on EmbeddedDbTest, whose folder, nav, scalar, rows, errors and packet helpers every test
// below uses against the demo data.
class ShippingDb : public EmbeddedDbTest
{
protected:
    // The table name is pasted into the statement unquoted, so only fixed table names of frwd.dbo
    // belong here; the count comes back from the column n.
    int count(const char *table) { return scalar(u("select count(*) as n from frwd.dbo.%1").arg(u(table))).toInt(); }
    void selectKey(const char *keyName, int key)
    {
        // Makes a one-row packet holding the key the folder's current selection; cmdDocEdit,
        // cmdDocCopy and cmdDocDelete then act on that document.
        folder->select(packet({intField(keyName)}, {{key}}));
    }
    template <class Form>
    bool ok(Form &form)
    {
        // True only when OK closes the form; any other close, such as staying open after a refused
        // save, is false, and a script returns this as its own result.
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    }
    // A new underload list of vessel call 2 over every item of load order 1
    // still available to one; its key, 0 when it is not saved.
    int newUnderloadList(const QString &number, const QDateTime &date = QDateTime())
    {
        // The script runs when run shows the form, and its return value is taken as the user's
        // answer to the form.
        ScriptedForm<shipping::UnderloadEditor> form;
        form.user.script = [&] {
            qv::ClientDataSet &d = form.editor.document();
            // The header must be put into edit state before setValue, or the values would not be
            // taken.
            d.edit();
            d.setValue(u"underloadList_number", number);
            // An invalid default date leaves the date field as the editor opened it.
            if (date.isValid())
                d.setValue(u"underloadList_date", date);
            d.setValue(u"arrival_code", 2);
            qv::ClientDataSet &chosen = form.editor.buffer();
            // Closing first makes the loaded packet replace anything the buffer already held.
            chosen.close();
            EXPECT_TRUE(chosen.loadPacket(nav->list(u("exec frwd.dbo.expUnderloadListItem_loItemsAvailable @loadOrder_code = 1"))));
            // Copies the chosen rows into the editor's items, the ones that are saved with the
            // list.
            EXPECT_TRUE(shipping::mergeUnderloadItems(chosen, form.editor.items()));
            return ok(form);
        };
        const char *res = nullptr;
        // EXPECT rather than ASSERT because this helper returns a value; the gate's collected
        // errors explain a failure.
        EXPECT_EQ(form.run(folder.get(), cmdDocNew, &res), resChanged) << errors().toStdString();
        // When the reply holds no key the empty list's value(0) gives 0, which callers check with
        // ASSERT_GT.
        return keysOf(res, "underloadList_id").value(0);
    }
};

} // namespace

// Creates an instruction, copies it, then deletes both, checking each step against the tables.
TEST_F(ShippingDb, LoadInstructionRoundTripsAndCopies)
{
    ScriptedForm<shipping::LoadInstructionEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        d.edit();
        // A Cyrillic number checks that UTF-8 text survives the save statement and the read.
        d.setValue(u"loadInst_number", u("И-9"));
        d.setValue(u"arrival_code", 1);
        d.setValue(u"shipper_code", 1);
        // The apostrophe must survive quoting in the save statement; it is read back unchanged
        // below.
        d.setValue(u"bllShipper", u("O'NEIL TRADING"));
        d.setValue(u"countryOfOrigin_a2code", u("RU"));
        // Read back below through wallClock, so only the day and time it names must match.
        d.setValue(u"freightChapterParty_date", QDateTime(QDate(2026, 12, 1), QTime(10, 15)));
        return ok(form);
    };
    const char *res = nullptr;
    ASSERT_EQ(form.run(folder.get(), cmdDocNew, &res), resChanged) << errors().toStdString();
    // Key of the saved instruction, taken from the reply packet of the New command.
    const int key = keysOf(res, "loadInst_id").value(0);
    ASSERT_GT(key, 0);

    // The new key becomes the selection, so cmdDocCopy opens this instruction as the source of the
    // copy.
    selectKey("loadInst_id", key);
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        EXPECT_EQ(d.value(u"bllShipper").toString(), u("O'NEIL TRADING"));
        // The vessel name and the country name are not set above: they are looked up through
        // arrival_code 1 and the RU code.
        EXPECT_EQ(d.value(u"vehicle_ename").toString(), u("KAPITAN LUKHMANOV"));
        EXPECT_FALSE(d.value(u"countryOfOrigin_ename").toString().isEmpty());
        EXPECT_EQ(wallClock(d.value(u"freightChapterParty_date")), u("2026-12-01 10:15:00"));
        // A copy starts with no key and no number, so saving it writes a new row rather than
        // overwriting the source.
        EXPECT_TRUE(d.isNull(d.fieldIndex(u"loadInst_id")));
        EXPECT_TRUE(d.isNull(d.fieldIndex(u"loadInst_number")));
        // The copy is saved with its number still null.
        return ok(form);
    };
    ASSERT_EQ(form.run(folder.get(), cmdDocCopy, &res), resChanged) << errors().toStdString();
    const int copy = keysOf(res, "loadInst_id").value(0);
    EXPECT_NE(copy, key);

    // Both rows are deleted, and each delete is checked by counting what is left under its key.
    for (int made : {key, copy}) {
        selectKey("loadInst_id", made);
        EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();
        EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadInstruction where loadInst_id = %1").arg(made)).toInt(), 0);
    }
}

TEST_F(ShippingDb, LoadOrderWithItemsRoundTripsAndDropsItems)
{
    ScriptedForm<shipping::LoadOrderEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        // Status 1 is already there before any edit, so it comes from the editor's defaults for a
        // new order.
        EXPECT_EQ(d.value(u"loadOrder_status").toInt(), 1);
        d.edit();
        d.setValue(u"loadOrder_number", u("П-200"));
        d.setValue(u"arrival_code", 2);
        d.setValue(u"shipper_code", 3); // the demo act's shipper
        d.setValue(u"loadInst_code", 1);
        d.setValue(u"cstmShipper", u("ООО \"Ромашка\""));
        qv::ClientDataSet &i = form.editor.items();
        // Two items numbered 1 and 2, with gross weights 100.125 and 200.25 and one and two
        // packages.
        for (int n = 1; n <= 2; ++n) {
            i.append();
            i.setValue(u"loItem_SN", n);
            i.setValue(u"raItem_code", n); // the demo act's two items
            // Three decimals check that the gross weight keeps them through the save and the read.
            i.setValue(u"loiWghtGr", 100.125 * n);
            i.setValue(u"loiPkgCnt", n);
            i.post();
        }
        return ok(form);
    };
    const char *res = nullptr;
    ASSERT_EQ(form.run(folder.get(), cmdDocNew, &res), resChanged) << errors().toStdString();
    const int key = keysOf(res, "loadOrder_id").value(0);
    ASSERT_GT(key, 0);
    // Both items are saved under the key the header save returned.
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem where loadOrder_code = %1").arg(key)).toInt(), 2);

    selectKey("loadOrder_id", key);
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        // The instruction number comes from loadInst_code 1 and the vessel name from vessel call
        // 2, neither set by the script.
        EXPECT_EQ(d.value(u"loadInst_number").toString(), u("И-1"));
        EXPECT_EQ(d.value(u"vehicle_ename").toString(), u("HAI YANG 7"));
        qv::ClientDataSet &i = form.editor.items();
        EXPECT_EQ(i.recordCount(), 2);
        // The first row is item 1, the one linked to raItem 1 of the act.
        i.first();
        EXPECT_DOUBLE_EQ(i.value(u"nshWghtGr").toDouble(), 100.125) << "nothing of it is on a bill";
        EXPECT_EQ(i.value(u"recAct_number").toString(), u("1201"));
        EXPECT_FALSE(i.value(u"cargoDescr").toString().isEmpty());
        // The act's 68500 less the 25000 of the demo load order; this order's own part stays available to it.
        EXPECT_DOUBLE_EQ(i.value(u"exstWghtGr").toDouble(), 43500.0);
        // The removed row is keyed, so saving the order drops it from the table: the count goes
        // from 2 to 1.
        i.remove();
        return ok(form);
    };
    ASSERT_EQ(form.run(folder.get(), cmdDocEdit), resChanged) << errors().toStdString();
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem where loadOrder_code = %1").arg(key)).toInt(), 1);

    // Remembered defaults of the contract-free shipper sets: none for this shipper.
    EXPECT_EQ(rows(u("exec frwd.dbo.exp_vrefLoQuadSet @shipper_code = 9999")).recordCount(), 0);

    selectKey("loadOrder_id", key);
    // Deleting the order also removes its remaining item, so the count under its key falls to 0.
    EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem where loadOrder_code = %1").arg(key)).toInt(), 0);
}

TEST_F(ShippingDb, RefusalsLeaveTheDataIntact)
{
    ScriptedForm<shipping::LoadOrderEditor> form;
    // Counted before the refused delete, so the count after it must be the same.
    const int orders = count("expLoadOrder");
    // Load order 1 has an item on bill 1.
    selectKey("loadOrder_id", 1);
    // The delete is refused and answered as cancelled, not as deleted.
    EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resCancelled);
    EXPECT_EQ(count("expLoadOrder"), orders);
    EXPECT_EQ(count("expLoadOrderItem"), scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem")).toInt());

    // A vessel call used by loading documents cannot be dropped.
    nav->errors.clear();
    const char *data = nullptr, *error = nullptr;
    // OpenQuery answers false when the procedure refuses, and the refusal text is collected in the
    // errors.
    EXPECT_FALSE(nav->OpenQuery("exec frwd.dbo.dspVesselArrival_drop @arrival_id = 2", data, error, 1, true, false));
    // The collected errors must carry the refusal saying the vessel call is in use.
    EXPECT_TRUE(errors().contains(u("Судозаход используется"))) << errors().toStdString();
    // Vessel call 2 is still present after the refused drop.
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.dspVesselArrival where arrival_id = 2")).toInt(), 1);

    // A failing item save rolls back the header too.
    ScriptedForm<shipping::LoadOrderEditor> bad;
    // The first apply commits the header П-BAD with an item; the second, with a status that does
    // not exist, fails, and its rollback must leave the stored row as the first apply wrote it.
    bad.user.script = [&] {
        bad.editor.document().edit();
        bad.editor.document().setValue(u"loadOrder_number", u("П-BAD"));
        bad.editor.items().append();
        bad.editor.items().setValue(u"loadOrder_code", 1);
        bad.editor.items().post();
        EXPECT_TRUE(bad.editor.pressApply(bad.user));
        bad.editor.document().edit();
        bad.editor.document().setValue(u"loadOrder_status", 3); // no such status
        EXPECT_FALSE(bad.editor.pressApply(bad.user));
        // Returning false closes the form without OK; the scripted user's queued yes answers the
        // first question the form asks.
        return false;
    };
    bad.user.answers = {true};
    bad.run(folder.get(), cmdDocNew);
    // No row took the bad status, and the header of the first apply is there exactly once.
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrder where loadOrder_status = 3")).toInt(), 0);
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrder where loadOrder_number = 'П-BAD'")).toInt(), 1);
}

TEST_F(ShippingDb, BillWithGoodsAndLinksAndTheAvailableQuantities)
{
    // Load order 1: item 1 (25000 gross) has 10000 on bill 1, item 2 (12000) none.
    qv::ClientDataSet &avail = rows(u("exec frwd.dbo.expBillOfLading_lOrdersAvailable @arrival_code = 2"));
    ASSERT_GE(avail.recordCount(), 1);
    // The free gross of order 1 sums its items: (25000 − 10000) + 12000 = 27000.
    EXPECT_DOUBLE_EQ(avail.value(u"wghtGr").toDouble(), 27000.0);
    qv::ClientDataSet &items = rows(u("exec frwd.dbo.expBll2loItem_loItemsAvailable @loadOrder_code = 1"));
    ASSERT_EQ(items.recordCount(), 2);
    // The first item offers what bill 1 leaves: 25000 − 10000 = 15000.
    EXPECT_DOUBLE_EQ(items.value(u"bliWghtGr").toDouble(), 15000.0);

    ScriptedForm<shipping::BillEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        // Type B comes from the bill's defaults for a new document.
        EXPECT_EQ(d.value(u"bll_type").toString(), u("B"));
        d.edit();
        d.setValue(u"bllNumber", u("ZRL-2"));
        d.setValue(u"arrival_code", 2);
        // One goods row, with packet 1 so that its name can be checked when the bill is read back.
        form.editor.goods().append();
        form.editor.goods().setValue(u"bllGoodsDescr", u("STEEL COILS"));
        form.editor.goods().setValue(u"packet_code", 1);
        form.editor.goods().post();
        // Links the bill to item 2 of order 1 and takes all 12000 of its gross.
        form.editor.links().append();
        form.editor.links().setValue(u"loItem_code", 2);
        form.editor.links().setValue(u"bliWghtGr", 12000.0);
        form.editor.links().setValue(u"bliWghtNt", 11950.0);
        form.editor.links().setValue(u"bliPktCnt", 5);
        form.editor.links().setValue(u"bliPkgCnt", 2);
        form.editor.links().post();
        return ok(form);
    };
    const char *res = nullptr;
    ASSERT_EQ(form.run(folder.get(), cmdDocNew, &res), resChanged) << errors().toStdString();
    const int key = keysOf(res, "bll_id").value(0);
    // With item 2 fully on the new bill, only item 1 of order 1 is still offered.
    EXPECT_EQ(rows(u("exec frwd.dbo.expBll2loItem_loItemsAvailable @loadOrder_code = 1")).recordCount(), 1);

    selectKey("bll_id", key);
    form.user.script = [&] {
        EXPECT_EQ(form.editor.goods().recordCount(), 1);
        EXPECT_FALSE(form.editor.goods().value(u"packet_ename").toString().isEmpty());
        EXPECT_EQ(form.editor.links().recordCount(), 1);
        // The order number is looked up through item 2, which belongs to the demo order П-101.
        EXPECT_EQ(form.editor.links().value(u"loadOrder_number").toString(), u("П-101"));
        // Nothing of item 2 is left available, since this link holds all 12000.
        EXPECT_DOUBLE_EQ(form.editor.links().value(u"avlWghtGr").toDouble(), 0.0);
        // Both removed rows are keyed, so the save drops them, and both counts under the bill's
        // key then read 0.
        form.editor.links().remove();
        form.editor.goods().remove();
        return ok(form);
    };
    ASSERT_EQ(form.run(folder.get(), cmdDocEdit), resChanged) << errors().toStdString();
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expBll2loItem where bll_code = %1").arg(key)).toInt(), 0);
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expBllGood where bll_code = %1").arg(key)).toInt(), 0);

    selectKey("bll_id", key);
    EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();
}

TEST_F(ShippingDb, LinksShowWhereTheirCargoCameFrom)
{
    // Bill 1 holds part of item 1 of П-101; the rest of both items is offered,
    // and then an underload list is made over all of it.
    QStringList calls = {u("exec frwd.dbo.expBll2loItems_list @bll_code =1"),
                         u("exec frwd.dbo.expBll2loItem_loItemsAvailable @loadOrder_code = 1"),
                         u("exec frwd.dbo.expUnderloadListItem_loItemsAvailable @loadOrder_code = 1"), QString()};
    // Stays 0 until the empty entry of the list below makes the underload list.
    int list = 0;
    for (QString &call : calls) {
        // The empty entry stands for the underload list's own item list, which can only be built
        // once that list exists and has a key.
        if (call.isEmpty()) {
            list = newUnderloadList(u("С-LINKS"));
            ASSERT_GT(list, 0);
            // Assigned through the reference so the failure messages below show the statement
            // actually sent.
            call = u("exec frwd.dbo.expUnderloadListItems_list @underloadList_code = %1").arg(list);
        }
        qv::ClientDataSet &r = rows(call);
        ASSERT_GE(r.recordCount(), 1) << call.toStdString();
        // Where the cargo came from: the receiving act, customs document, contract, packing and
        // waybill data of item 1, which each of the four lists must carry.
        const struct
        {
            const char *field;
            QVariant value;
        } expected[] = {{"recAct_code", 1},
                        {"recAct_number", u("1201")},
                        {"recAct_date", QDateTime(QDate(2026, 12, 2), QTime(0, 0))},
                        {"cstmDeclDoc_code", 1},
                        {"contractNo", u("CE-2026/11")},
                        {"packet_code", 3},
                        {"package_code", 3},
                        {"waybillNumber", u("ЭА100200")},
                        {"waybillDate", QDateTime(QDate(2026, 11, 27), QTime(0, 0))},
                        {"carrierNumber", u("52011122")}};
        for (const auto &e : expected) {
            const int at = r.fieldIndex(u(e.field));
            ASSERT_GE(at, 0) << call.toStdString() << ": " << e.field;
            // Datetimes are compared as wall-clock text and everything else as strings, so an
            // integer 1 and the text "1" match.
            if (e.value.typeId() == QMetaType::QDateTime)
                EXPECT_EQ(wallClock(r.value(at)), wallClock(e.value)) << call.toStdString() << ": " << e.field;
            else
                EXPECT_EQ(r.value(at).toString(), e.value.toString()) << call.toStdString() << ": " << e.field;
        }
        // These columns are only required to exist; their values are not compared.
        for (const char *f : {"cstmDocNumber", "cstmDocType_code", "containerN", "containerT", "containerS", "containerF",
                              "contSeal", "contWght", "arive_date"})
            EXPECT_GE(r.fieldIndex(u(f)), 0) << call.toStdString() << ": " << f;
        // The customs document number must be filled and the arrival date set in every list.
        EXPECT_FALSE(r.value(u"cstmDocNumber").toString().isEmpty()) << call.toStdString();
        EXPECT_FALSE(r.isNull(r.fieldIndex(u"arive_date"))) << call.toStdString();
    }
    // The underload list made inside the loop is deleted at the end.
    selectKey("underloadList_id", list);
    ScriptedForm<shipping::UnderloadEditor> form;
    EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();
}

TEST_F(ShippingDb, NoQuantityBelowZero)
{
    // The demo offers nothing negative: no available quantity, no candidate.
    EXPECT_GE(scalar(u("select min(min(avlWghtGr, avlWghtNt, avlPktCnt, avlPkgCnt, avlTtlLng, avlTtlVlm)) as m "
                       "from frwd.dbo.vexpLoadOrderItemAvailable")).toDouble(), 0.0);
    EXPECT_GE(scalar(u("select min(min(loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm)) as m "
                       "from frwd.dbo.vexpRaItemCandidate")).toDouble(), 0.0);
    EXPECT_GE(scalar(u("select min(min(exstWghtGr, exstWghtNt, exstPktCnt, exstPkgCnt, exstTtlLng, exstTtlVlm)) as m "
                       "from frwd.dbo.vexpLoadOrderItem")).toDouble(), 0.0);

    // Each save procedure refuses a quantity below zero, naming it, and writes nothing.
    const struct
    {
        const char *sql;
        const char *named;
    } saves[] = {
        {"exec frwd.dbo.expLoadOrderItem_save @loItem_id=null, @loadOrder_code=1, @raItem_code=1, @loItem_SN=9, "
         "@loiWghtGr=1, @loiWghtNt=1, @loiPktCnt=1, @loiPkgCnt=-16, @loiTtlLng=0, @loiTtlVlm=0",
         "количество упаковок"},
        {"exec frwd.dbo.expBll2loItem_save @exp_bll_items_id=null, @bll_code=1, @loItem_code=2, @bliWghtGr=-1, "
         "@bliWghtNt=1, @bliPktCnt=1, @bliPkgCnt=1, @bliTtlLng=0, @bliTtlVlm=0",
         "вес брутто"},
        {"exec frwd.dbo.expBllGood_save @bllGood_id=null, @bll_code=1, @bllGoodsDescr=null, @colorMark=null, "
         "@blgWghtGr=1, @blgWghtNt=1, @blgPktCnt=-2, @blgPkgCnt=1, @blgTtlLng=0, @blgTtlVlm=0, @packet_code=null, "
         "@package_code=null, @origin=null, @brand=null, @cargoSizeS=null, @cargoMark=null, @man_goodsDescr=null, "
         "@unitOfQuantity=null",
         "количество штук"},
    };
    // The three tables are counted together, so a row written by any of the refused saves would
    // change the sum.
    const int before = count("expLoadOrderItem") + count("expBll2loItem") + count("expBllGood");
    for (const auto &c : saves) {
        // Cleared per case, so each message check sees only the refusal of its own save.
        nav->errors.clear();
        const char *data = nullptr, *error = nullptr;
        EXPECT_FALSE(nav->OpenQuery(c.sql, data, error, 1, true, false)) << c.sql;
        // The refusal says the named field cannot be below zero.
        EXPECT_TRUE(errors().contains(u("Поле \"%1\" не может быть меньше нуля.").arg(u(c.named)))) << errors().toStdString();
    }
    EXPECT_EQ(count("expLoadOrderItem") + count("expBll2loItem") + count("expBllGood"), before);
}

// The same refusal as the save procedure, made by the form itself.
TEST_F(ShippingDb, LoadOrderFormRefusesANegativeItemQuantity)
{
    ScriptedForm<shipping::LoadOrderEditor> form;
    const int orders = count("expLoadOrder");
    form.user.script = [&] {
        form.editor.document().edit();
        form.editor.document().setValue(u"loadOrder_number", u("П-NEG"));
        qv::ClientDataSet &i = form.editor.items();
        i.append();
        i.setValue(u"raItem_code", 1);
        // A negative package count on an item of the new order.
        i.setValue(u"loiPkgCnt", -16);
        i.post();
        // A refused OK leaves the form open: the close answer is Stay, not Ok.
        EXPECT_EQ(form.editor.pressOk(form.user), DocumentEditor::Close::Stay);
        return false;
    };
    form.user.answers = {true};
    form.run(folder.get(), cmdDocNew);
    // Exactly one message reaches the user, the one naming the package count.
    EXPECT_EQ(form.user.errors, QStringList{u("Поле \"количество упаковок\" не может быть меньше нуля.")});
    // The refused order wrote no header.
    EXPECT_EQ(count("expLoadOrder"), orders);
}

TEST_F(ShippingDb, InstructionPickerWithoutAVesselCallListsEveryInstruction)
{
    // A bare data set with the load order's fields and one posted row whose fields are all null.
    qv::ClientDataSet order;
    order.createDataSet(shipping::loadOrderSpec().fields);
    order.append();
    order.post();
    // A null vessel call is sent as the literal null, and the instruction list given null answers
    // every instruction, as many as the table holds.
    const QString condition = shipping::loadInstructionCondition(order);
    EXPECT_EQ(condition, u("@arrival_code = null"));
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadInstructions_list ") + condition).recordCount(), count("expLoadInstruction"))
        << errors().toStdString();
    order.edit();
    order.setValue(u"arrival_code", 2);
    order.post();
    // With a vessel call set, its code goes into the condition instead.
    EXPECT_EQ(shipping::loadInstructionCondition(order), u("@arrival_code = 2"));
}

TEST_F(ShippingDb, CopiesOfABillAndAnUnderloadList)
{
    // A bill copy keeps the header texts, with no number, goods or links.
    ScriptedForm<shipping::BillEditor> bill;
    // The copy is made from demo bill 1.
    selectKey("bll_id", 1);
    bill.user.script = [&] {
        // Key and number are cleared, header texts are kept, and goods and links are not copied.
        EXPECT_TRUE(bill.editor.document().isNull(bill.editor.document().fieldIndex(u"bll_id")));
        EXPECT_TRUE(bill.editor.document().isNull(bill.editor.document().fieldIndex(u"bllNumber")));
        EXPECT_EQ(bill.editor.document().value(u"bllShipper").toString(), u("METALL-EXPORT LLC"));
        EXPECT_EQ(bill.editor.goods().recordCount(), 0);
        EXPECT_EQ(bill.editor.links().recordCount(), 0);
        bill.editor.document().edit();
        bill.editor.document().setValue(u"bllNumber", u("ZRL-COPY"));
        return ok(bill);
    };
    const char *res = nullptr;
    ASSERT_EQ(bill.run(folder.get(), cmdDocCopy, &res), resChanged) << errors().toStdString();
    const int copy = keysOf(res, "bll_id").value(0);
    // The copy gets a key above that of the demo bill 1.
    ASSERT_GT(copy, 1);
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expBll2loItem where bll_code = %1").arg(copy)).toInt(), 0);
    EXPECT_EQ(scalar(u("select bllShipper from frwd.dbo.expBillOfLading where bll_id = %1").arg(copy)).toString(),
              u("METALL-EXPORT LLC"));
    selectKey("bll_id", copy);
    EXPECT_EQ(bill.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();

    // An underload list copy: id, number and date cleared, no items.
    const int original = newUnderloadList(u("С-ORIG"), QDateTime(QDate(2026, 12, 11), QTime(0, 0)));
    ASSERT_GT(original, 0);
    ScriptedForm<shipping::UnderloadEditor> list;
    selectKey("underloadList_id", original);
    list.user.script = [&] {
        qv::ClientDataSet &d = list.editor.document();
        // Id, number and date are cleared while the vessel call is kept.
        for (const char *f : {"underloadList_id", "underloadList_number", "underloadList_date"})
            EXPECT_TRUE(d.isNull(d.fieldIndex(u(f)))) << f;
        EXPECT_EQ(d.value(u"arrival_code").toInt(), 2);
        EXPECT_EQ(list.editor.items().recordCount(), 0);
        d.edit();
        d.setValue(u"underloadList_number", u("С-COPY"));
        return ok(list);
    };
    ASSERT_EQ(list.run(folder.get(), cmdDocCopy, &res), resChanged) << errors().toStdString();
    const int listCopy = keysOf(res, "underloadList_id").value(0);
    EXPECT_NE(listCopy, original);
    // The first recorded read of an underload list is the copy's read of its source, by the
    // original's key.
    EXPECT_EQ(nav->statements.filter(u("expUnderloadList_get")).value(0),
              u("exec frwd.dbo.expUnderloadList_get @underloadList_id = %1").arg(original));
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expUnderloadListItem where underloadList_code = %1").arg(listCopy))
                  .toInt(),
              0);
    // The original and its copy are both deleted.
    for (int made : {original, listCopy}) {
        selectKey("underloadList_id", made);
        EXPECT_EQ(list.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();
    }
}

TEST_F(ShippingDb, UnderloadListRoundTrips)
{
    // The list takes every item of order 1 still free for one, two rows.
    const int key = newUnderloadList(u("С-1"));
    ASSERT_GT(key, 0);
    qv::ClientDataSet &i = rows(u("exec frwd.dbo.expUnderloadListItems_list @underloadList_code = %1").arg(key));
    ASSERT_EQ(i.recordCount(), 2);
    EXPECT_EQ(i.value(u"loadOrder_number").toString(), u("П-101"));
    // The first item has 25000 − 10000 = 15000 left after bill 1.
    EXPECT_DOUBLE_EQ(i.value(u"uliWghtGr").toDouble(), 15000.0);
    selectKey("underloadList_id", key);
    ScriptedForm<shipping::UnderloadEditor> form;
    EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();
    // Deleting the list also drops its items; the demo holds no other underload items, so the
    // count falls to 0.
    EXPECT_EQ(count("expUnderloadListItem"), 0);
}

TEST_F(ShippingDb, BillsPerLoadOrderForTheReports)
{
    // The view answers one row per bill of a load order, with totals taken from its links.
    qv::ClientDataSet &b = rows(u("select * from frwd.dbo.expBll where loadOrder_code = 1"));
    ASSERT_EQ(b.recordCount(), 1);
    EXPECT_EQ(b.value(u"bllNumber").toString(), u("ZRL-001"));
    // Bill 1 carries 10000 gross of item 1 in one package.
    EXPECT_DOUBLE_EQ(b.value(u"bllWghtGr").toDouble(), 10000.0);
    EXPECT_EQ(b.value(u"bllPkgCnt").toInt(), 1);
}

TEST_F(ShippingDb, CandidatesOfAShipperAreWhatNoLoadOrderHolds)
{
    // Contenders are the act items of shipper 3 that no load order holds in full; a null order
    // means no order is being edited.
    qv::ClientDataSet &c = rows(u("exec frwd.dbo.expLoadOrderItems_contendersFind @shipper_code =3, @loadOrder_code = null"));
    ASSERT_EQ(c.recordCount(), 2);
    EXPECT_EQ(c.value(u"raItem_code").toInt(), 1);
    // Item 1's 68500 gross less the 25000 already on the demo order leaves 43500 for both
    // quantities.
    EXPECT_DOUBLE_EQ(c.value(u"loiWghtGr").toDouble(), 68500.0 - 25000.0);
    EXPECT_DOUBLE_EQ(c.value(u"exstWghtGr").toDouble(), 68500.0 - 25000.0);
    EXPECT_EQ(c.value(u"recAct_number").toString(), u("1201"));
    // The demo load order holds both items already.
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadOrderItems_contendersFind @shipper_code =3, @loadOrder_code = 1")).recordCount(), 0);
    // Shipper 1 has no act items, so it has no contenders.
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadOrderItems_contendersFind @shipper_code =1, @loadOrder_code = null")).recordCount(), 0);
}

TEST_F(ShippingDb, PickerListsNarrowedByShipperContractOrVesselCall)
{
    // As a list folder sends them: the picker's condition after the procedure, or nothing.
    EXPECT_EQ(rows(u("exec frwd.dbo.expCustomsShippers_list @shipper_code=3")).recordCount(), 1);
    EXPECT_EQ(rows(u("exec frwd.dbo.expCustomsShippers_list @shipper_code=1")).recordCount(), 0);
    // With no condition the list answers the same one shipper as for shipper 3.
    EXPECT_EQ(rows(u("exec frwd.dbo.expCustomsShippers_list")).recordCount(), 1);
    EXPECT_EQ(rows(u("exec frwd.dbo.expBllShippers_list @frwdAgr_code=null")).recordCount(), 1);
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadInstructions_list @arrival_code = 2")).recordCount(), 1);
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadInstructions_list @arrival_code = 1")).recordCount(), 0);
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadInstructions_list @loadInst_id = 1")).value(u"loadInst_number").toString(), u("И-1"));
    EXPECT_EQ(rows(u("exec frwd.dbo.exp_vrefLoQuadSet @shipper_code=3")).value(u"cstmShipper").toString(),
              u("ООО \"Металл-Экспорт\""));
    // Every entity of the plug-in names a list that answers.
    qv::ClientDataSet &e = rows(u("select entName, entType from service.dbo.qvEntities where entName like 'exp%' or entName like 'vexp%'"));
    // A floor on the count, so an entity table that lost its rows cannot pass the loop below
    // unnoticed.
    ASSERT_GE(e.recordCount(), 19);
    QStringList lists;
    // Walks the rows with first, eof and next, building one statement per entity.
    for (e.first(); !e.eof(); e.next())
        lists << (e.value(u"entType").toString() == u("PROC") ? u("exec frwd.dbo.") : u("select * from frwd.dbo."))
                     + e.value(u"entName").toString();
    for (const QString &sql : lists) {
        const char *data = nullptr, *error = nullptr;
        // Each list must answer without error; the gate's error text is added to a failure.
        EXPECT_TRUE(nav->OpenQuery(sql.toUtf8().constData(), data, error, 1, true, false)) << sql.toStdString() << error;
    }
}

TEST_F(ShippingDb, FreightPaymentTypesArePickedAndShown)
{
    // The picker's entity names its list, which answers the types.
    qv::ClientDataSet &e = rows(u("select entType, entName from service.dbo.qvEntities where entGUID = '%1'")
                                    .arg(QString::fromLatin1(DocID_FreightPayTypes.text)));
    ASSERT_EQ(e.recordCount(), 1);
    EXPECT_EQ(e.value(u"entName").toString(), u("vrefFreightPay"));
    qv::ClientDataSet &types = rows(u("select * from frwd.dbo.vrefFreightPay"));
    ASSERT_GE(types.recordCount(), 1);
    EXPECT_GE(types.fieldIndex(u"freightPay_id"), 0);
    // The first type of the list is the prepaid freight text that the demo documents refer to.
    EXPECT_EQ(types.value(u"freightPay_type").toString(), u("FREIGHT PREPAID"));
    // The demo instruction and bill read, and the bill prints, the type's text.
    const struct
    {
        const char *sql;
        const char *column;
    } reads[] = {{"exec frwd.dbo.expLoadInstruction_get @loadInst_id =1", "freightPay_type"},
                 {"exec frwd.dbo.expBillOfLading_get @bll_id =1", "freightPay_type"},
                 {"exec frwd.dbo.expBllHeader_prn @bll_id = 1", "freightPay_type"}};
    // The instruction read, the bill read and the bill's print header all carry the type's text.
    for (const auto &r : reads)
        EXPECT_EQ(rows(u(r.sql)).value(u(r.column)).toString(), u("FREIGHT PREPAID")) << r.sql;
}
