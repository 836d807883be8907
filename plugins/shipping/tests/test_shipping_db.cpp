// The loading documents end to end over the embedded gate and the demo
// databases: each procedure the editors call round-trips, and refusals leave
// the data as it was.
#include "embeddedtest.h"
#include "shipping.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QDateTime>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

class ShippingDb : public EmbeddedDbTest
{
protected:
    int count(const char *table) { return scalar(u("select count(*) as n from frwd.dbo.%1").arg(u(table))).toInt(); }
    void selectKey(const char *keyName, int key)
    {
        folder->select(packet({intField(keyName)}, {{key}}));
    }
    template <class Form>
    bool ok(Form &form)
    {
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    }
};

} // namespace

TEST_F(ShippingDb, LoadInstructionRoundTripsAndCopies)
{
    ScriptedForm<shipping::LoadInstructionEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        d.edit();
        d.setValue(u"loadInst_number", u("И-9"));
        d.setValue(u"arrival_code", 1);
        d.setValue(u"shipper_code", 1);
        d.setValue(u"bllShipper", u("O'NEIL TRADING"));
        d.setValue(u"countryOfOrigin_a2code", u("RU"));
        d.setValue(u"freightChapterParty_date", QDateTime(QDate(2026, 12, 1), QTime(10, 15)));
        return ok(form);
    };
    const char *res = nullptr;
    ASSERT_EQ(form.run(folder.get(), cmdDocNew, &res), resChanged) << errors().toStdString();
    const int key = keysOf(res, "loadInst_id").value(0);
    ASSERT_GT(key, 0);

    selectKey("loadInst_id", key);
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        EXPECT_EQ(d.value(u"bllShipper").toString(), u("O'NEIL TRADING"));
        EXPECT_EQ(d.value(u"vehicle_ename").toString(), u("KAPITAN LUKHMANOV"));
        EXPECT_FALSE(d.value(u"countryOfOrigin_ename").toString().isEmpty());
        EXPECT_EQ(d.value(u"freightChapterParty_date").toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(10, 15)));
        EXPECT_TRUE(d.isNull(d.fieldIndex(u"loadInst_id")));
        EXPECT_TRUE(d.isNull(d.fieldIndex(u"loadInst_number")));
        return ok(form);
    };
    ASSERT_EQ(form.run(folder.get(), cmdDocCopy, &res), resChanged) << errors().toStdString();
    EXPECT_NE(keysOf(res, "loadInst_id").value(0), key);

    selectKey("loadInst_id", key);
    EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadInstruction where loadInst_id = %1").arg(key)).toInt(), 0);
}

TEST_F(ShippingDb, LoadOrderWithItemsRoundTripsAndDropsItems)
{
    ScriptedForm<shipping::LoadOrderEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        EXPECT_EQ(d.value(u"loadOrder_status").toInt(), 1);
        d.edit();
        d.setValue(u"loadOrder_number", u("П-200"));
        d.setValue(u"arrival_code", 2);
        d.setValue(u"loadInst_code", 1);
        d.setValue(u"cstmShipper", u("ООО \"Ромашка\""));
        qv::ClientDataSet &i = form.editor.items();
        for (int n = 1; n <= 2; ++n) {
            i.append();
            i.setValue(u"loItem_SN", n);
            i.setValue(u"raItem_code", n); // the demo act's two items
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
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem where loadOrder_code = %1").arg(key)).toInt(), 2);

    selectKey("loadOrder_id", key);
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        EXPECT_EQ(d.value(u"loadInst_number").toString(), u("И-1"));
        EXPECT_EQ(d.value(u"vehicle_ename").toString(), u("HAI YANG 7"));
        qv::ClientDataSet &i = form.editor.items();
        EXPECT_EQ(i.recordCount(), 2);
        i.first();
        EXPECT_DOUBLE_EQ(i.value(u"nshWghtGr").toDouble(), 100.125) << "nothing of it is on a bill";
        EXPECT_EQ(i.value(u"recAct_number").toString(), u("1201"));
        EXPECT_FALSE(i.value(u"cargoDescr").toString().isEmpty());
        // The act's 68500 less the 25000 of the demo load order; this order's own part stays available to it.
        EXPECT_DOUBLE_EQ(i.value(u"exstWghtGr").toDouble(), 43500.0);
        i.remove();
        return ok(form);
    };
    ASSERT_EQ(form.run(folder.get(), cmdDocEdit), resChanged) << errors().toStdString();
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem where loadOrder_code = %1").arg(key)).toInt(), 1);

    // Remembered defaults of the contract-free shipper sets: none for this shipper.
    EXPECT_EQ(rows(u("exec frwd.dbo.exp_vrefLoQuadSet @shipper_code = 9999")).recordCount(), 0);

    selectKey("loadOrder_id", key);
    EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem where loadOrder_code = %1").arg(key)).toInt(), 0);
}

TEST_F(ShippingDb, RefusalsLeaveTheDataIntact)
{
    ScriptedForm<shipping::LoadOrderEditor> form;
    const int orders = count("expLoadOrder");
    // Load order 1 has an item on bill 1.
    selectKey("loadOrder_id", 1);
    EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resCancelled);
    EXPECT_EQ(count("expLoadOrder"), orders);
    EXPECT_EQ(count("expLoadOrderItem"), scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem")).toInt());

    // A vessel call used by loading documents cannot be dropped.
    nav->errors.clear();
    const char *data = nullptr, *error = nullptr;
    EXPECT_FALSE(nav->OpenQuery("exec frwd.dbo.dspVesselArrival_drop @arrival_id = 2", data, error, 1, true, false));
    EXPECT_TRUE(errors().contains(u("Судозаход используется"))) << errors().toStdString();
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.dspVesselArrival where arrival_id = 2")).toInt(), 1);

    // A failing item save rolls back the header too.
    ScriptedForm<shipping::LoadOrderEditor> bad;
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
        return false;
    };
    bad.user.answers = {true};
    bad.run(folder.get(), cmdDocNew);
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrder where loadOrder_status = 3")).toInt(), 0);
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrder where loadOrder_number = 'П-BAD'")).toInt(), 1);
}

TEST_F(ShippingDb, BillWithGoodsAndLinksAndTheAvailableQuantities)
{
    // Load order 1: item 1 (25000 gross) has 10000 on bill 1, item 2 (12000) none.
    qv::ClientDataSet &avail = rows(u("exec frwd.dbo.expBillOfLading_lOrdersAvailable @arrival_code = 2"));
    ASSERT_GE(avail.recordCount(), 1);
    EXPECT_DOUBLE_EQ(avail.value(u"wghtGr").toDouble(), 27000.0);
    qv::ClientDataSet &items = rows(u("exec frwd.dbo.expBll2loItem_loItemsAvailable @loadOrder_code = 1"));
    ASSERT_EQ(items.recordCount(), 2);
    EXPECT_DOUBLE_EQ(items.value(u"bliWghtGr").toDouble(), 15000.0);

    ScriptedForm<shipping::BillEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        EXPECT_EQ(d.value(u"bll_type").toString(), u("B"));
        d.edit();
        d.setValue(u"bllNumber", u("ZRL-2"));
        d.setValue(u"arrival_code", 2);
        form.editor.goods().append();
        form.editor.goods().setValue(u"bllGoodsDescr", u("STEEL COILS"));
        form.editor.goods().setValue(u"packet_code", 1);
        form.editor.goods().post();
        form.editor.links().append();
        form.editor.links().setValue(u"loItem_code", 2);
        form.editor.links().setValue(u"bliWghtGr", 12000.0);
        form.editor.links().setValue(u"bliWghtNt", 11950.0);
        form.editor.links().setValue(u"bliPktCnt", 5);
        form.editor.links().setValue(u"bliPkgCnt", 10);
        form.editor.links().post();
        return ok(form);
    };
    const char *res = nullptr;
    ASSERT_EQ(form.run(folder.get(), cmdDocNew, &res), resChanged) << errors().toStdString();
    const int key = keysOf(res, "bll_id").value(0);
    EXPECT_EQ(rows(u("exec frwd.dbo.expBll2loItem_loItemsAvailable @loadOrder_code = 1")).recordCount(), 1);

    selectKey("bll_id", key);
    form.user.script = [&] {
        EXPECT_EQ(form.editor.goods().recordCount(), 1);
        EXPECT_FALSE(form.editor.goods().value(u"packet_ename").toString().isEmpty());
        EXPECT_EQ(form.editor.links().recordCount(), 1);
        EXPECT_EQ(form.editor.links().value(u"loadOrder_number").toString(), u("П-101"));
        EXPECT_DOUBLE_EQ(form.editor.links().value(u"avlWghtGr").toDouble(), 0.0);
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

TEST_F(ShippingDb, UnderloadListRoundTrips)
{
    ScriptedForm<shipping::UnderloadEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &d = form.editor.document();
        d.edit();
        d.setValue(u"underloadList_number", u("С-1"));
        d.setValue(u"arrival_code", 2);
        qv::ClientDataSet &chosen = form.editor.buffer();
        chosen.close();
        EXPECT_TRUE(chosen.loadPacket(nav->list(u("exec frwd.dbo.expUnderloadListItem_loItemsAvailable @loadOrder_code = 1"))));
        EXPECT_TRUE(shipping::mergeUnderloadItems(chosen, form.editor.items()));
        return ok(form);
    };
    const char *res = nullptr;
    ASSERT_EQ(form.run(folder.get(), cmdDocNew, &res), resChanged) << errors().toStdString();
    const int key = keysOf(res, "underloadList_id").value(0);
    qv::ClientDataSet &i = rows(u("exec frwd.dbo.expUnderloadListItems_list @underloadList_code = %1").arg(key));
    ASSERT_EQ(i.recordCount(), 2);
    EXPECT_EQ(i.value(u"loadOrder_number").toString(), u("П-101"));
    EXPECT_DOUBLE_EQ(i.value(u"uliWghtGr").toDouble(), 15000.0);
    selectKey("underloadList_id", key);
    EXPECT_EQ(form.run(folder.get(), cmdDocDelete), resDeleted) << errors().toStdString();
    EXPECT_EQ(count("expUnderloadListItem"), 0);
}

TEST_F(ShippingDb, BillsPerLoadOrderForTheReports)
{
    qv::ClientDataSet &b = rows(u("select * from frwd.dbo.expBll where loadOrder_code = 1"));
    ASSERT_EQ(b.recordCount(), 1);
    EXPECT_EQ(b.value(u"bllNumber").toString(), u("ZRL-001"));
    EXPECT_DOUBLE_EQ(b.value(u"bllWghtGr").toDouble(), 10000.0);
    EXPECT_EQ(b.value(u"bllPkgCnt").toInt(), 1);
}

TEST_F(ShippingDb, CandidatesOfAShipperAreWhatNoLoadOrderHolds)
{
    qv::ClientDataSet &c = rows(u("exec frwd.dbo.expLoadOrderItems_contendersFind @shipper_code =3, @loadOrder_code = null"));
    ASSERT_EQ(c.recordCount(), 2);
    EXPECT_EQ(c.value(u"raItem_code").toInt(), 1);
    EXPECT_DOUBLE_EQ(c.value(u"loiWghtGr").toDouble(), 68500.0 - 25000.0);
    EXPECT_DOUBLE_EQ(c.value(u"exstWghtGr").toDouble(), 68500.0 - 25000.0);
    EXPECT_EQ(c.value(u"recAct_number").toString(), u("1201"));
    // The demo load order holds both items already.
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadOrderItems_contendersFind @shipper_code =3, @loadOrder_code = 1")).recordCount(), 0);
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadOrderItems_contendersFind @shipper_code =1, @loadOrder_code = null")).recordCount(), 0);
}

TEST_F(ShippingDb, PickerListsNarrowedByShipperContractOrVesselCall)
{
    // As a list folder sends them: the picker's condition after the procedure, or nothing.
    EXPECT_EQ(rows(u("exec frwd.dbo.expCustomsShippers_list @shipper_code=3")).recordCount(), 1);
    EXPECT_EQ(rows(u("exec frwd.dbo.expCustomsShippers_list @shipper_code=1")).recordCount(), 0);
    EXPECT_EQ(rows(u("exec frwd.dbo.expCustomsShippers_list")).recordCount(), 1);
    EXPECT_EQ(rows(u("exec frwd.dbo.expBllShippers_list @frwdAgr_code=null")).recordCount(), 1);
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadInstructions_list @arrival_code = 2")).recordCount(), 1);
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadInstructions_list @arrival_code = 1")).recordCount(), 0);
    EXPECT_EQ(rows(u("exec frwd.dbo.expLoadInstructions_list @loadInst_id = 1")).value(u"loadInst_number").toString(), u("И-1"));
    EXPECT_EQ(rows(u("exec frwd.dbo.exp_vrefLoQuadSet @shipper_code=3")).value(u"cstmShipper").toString(),
              u("ООО \"Металл-Экспорт\""));
    // Every entity of the plug-in names a list that answers.
    qv::ClientDataSet &e = rows(u("select entName, entType from service.dbo.qvEntities where entName like 'exp%' or entName like 'vexp%'"));
    ASSERT_GE(e.recordCount(), 19);
    QStringList lists;
    for (e.first(); !e.eof(); e.next())
        lists << (e.value(u"entType").toString() == u("PROC") ? u("exec frwd.dbo.") : u("select * from frwd.dbo."))
                     + e.value(u"entName").toString();
    for (const QString &sql : lists) {
        const char *data = nullptr, *error = nullptr;
        EXPECT_TRUE(nav->OpenQuery(sql.toUtf8().constData(), data, error, 1, true, false)) << sql.toStdString() << error;
    }
}
