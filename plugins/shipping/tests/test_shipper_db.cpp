// Whose cargo a load order ships and which vessel call's orders a bill or an
// underload list holds, kept by the save procedures over the embedded
// database: two desks on one document and every procedure that could tie an
// order to another shipper's cargo, or a bill or list to another call's order,
// end in a refusal that names the documents and both shippers or calls, and
// leave the documents as they were. Act 1201 and order П-101 of the demo
// belong to shipper 3 and to call 2 (HAI YANG 7), as does bill ZRL-001;
// shipper 4 gets an act and an order of its own, call 3 (PAN HOPE) an order.
#include "embeddedtest.h"
#include "forms.h"
#include "shipping.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QtTest/QTest>


inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

const char *const kShipper3 = "ООО «Уголь-Экспорт»";
const char *const kShipper4 = "Korea Trading Co";

class ShipperDb : public EmbeddedDbTest
{
protected:
    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        m_desks[0] = db->gate();
        m_desks[1] = db->secondDesk();
        ASSERT_NE(m_desks[1], nullptr);
        // Shipper 3's empty order, shipper 4's order, and shipper 4's act of one item.
        m_order3 = saved(0, u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=null, @arrival_code=2, @shipper_code=3, "
                              "@loadOrder_number='SH', @loadOrder_status=1"));
        m_order4 = saved(0, u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=null, @arrival_code=2, @shipper_code=4, "
                              "@loadOrder_number='SH-4', @loadOrder_status=1"));
        m_act4 = saved(0, u("exec frwd.dbo.expRecAct_save @recAct_id=null, @recAct_number='А-4', @shipper_code=4"));
        m_act3 = saved(0, u("exec frwd.dbo.expRecAct_save @recAct_id=null, @recAct_number='А-3', @shipper_code=3"));
        m_act4Item = saved(0, u("exec frwd.dbo.expRecActItem_save @raItem_id=null, @recAct_code=%1, @raItem_SN=1, "
                                "@raiComWghtGr=5000, @raiComWghtNt=4900, @raiComPktCnt=5, @raiComPkgCnt=1")
                                  .arg(m_act4));
        // Shipper 3's second act, one item as large as the demo act's first.
        m_act3Item = saved(0, u("exec frwd.dbo.expRecActItem_save @raItem_id=null, @recAct_code=%1, @raItem_SN=1, "
                                "@cargo_code=2, @raiComWghtGr=68500, @raiComWghtNt=68250, @raiComPktCnt=24, "
                                "@raiComPkgCnt=4")
                                  .arg(m_act3));
    }

    // One desk's save of one statement; the error of a refusal, empty when committed.
    QString run(int desk, const QString &sql, int *key = nullptr) { return saveOnDesk(m_desks[desk], {sql}, key); }
    int saved(int desk, const QString &sql)
    {
        int key = 0;
        const QString error = run(desk, sql, &key);
        EXPECT_TRUE(error.isEmpty()) << sql.toStdString() << ": " << error.toStdString();
        return key;
    }
    // Every document that ties cargo to a shipper, as it stands.
    QByteArray documents()
    {
        QByteArray all;
        for (const char *t : {"expRecAct", "expRaItem", "expLoadOrder", "expLoadOrderItem"})
            all += nav->list(u("select * from frwd.dbo.%1 order by 1").arg(u(t)));
        return all;
    }

    static QString orderHeader(int order, int shipper, const char *number)
    {
        return u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=%1, @arrival_code=2, @shipper_code=%2, "
                 "@loadOrder_number='%3', @loadOrder_status=1")
            .arg(order)
            .arg(shipper)
            .arg(u(number));
    }
    static QString orderItem(const QString &id, int order, int raItem, int sn, double gross)
    {
        return u("exec frwd.dbo.expLoadOrderItem_save  @loItem_id=%1, @loadOrder_code = %2, @raItem_code=%3, "
                 "@loItem_SN=%4, @loiWghtGr=%5, @loiWghtNt=0, @loiPktCnt=0, @loiPkgCnt=0, @loiTtlLng=0, @loiTtlVlm=0")
            .arg(id)
            .arg(order)
            .arg(raItem)
            .arg(sn)
            .arg(gross);
    }
    // An act item of 68 500 kg (the demo act's first, or act А-3's) saved
    // under the act given, its quantities kept.
    static QString actItemUnder(int raItem, int act)
    {
        return u("exec frwd.dbo.expRecActItem_save @raItem_id=%1, @recAct_code=%2, @raItem_SN=1, @cargo_code=2, "
                 "@raiComWghtGr=68500, @raiComWghtNt=68250, @raiComPktCnt=24, @raiComPkgCnt=4")
            .arg(raItem)
            .arg(act);
    }

    IDbGate *m_desks[2] = {nullptr, nullptr};
    int m_order3 = 0, m_order4 = 0, m_act3 = 0, m_act4 = 0, m_act3Item = 0, m_act4Item = 0;
};

// Beside the demo's ZRL-001 (call 2, 10 000 kg of П-101's first item): list
// UL-1 of call 2 holding 1 000 kg of П-101's second item, the empty bill
// ZRL-E and list UL-E of call 2, and order П-301 of call 3 with 1 000 kg of
// act 1201's first item that nothing holds. The empty order SH of call 2 comes
// from the shipper fixture.
class VesselCallDb : public ShipperDb
{
protected:
    void SetUp() override
    {
        ShipperDb::SetUp();
        m_list = saved(0, u("exec frwd.dbo.expUnderloadList_save @underloadList_id=null, @underloadList_number='UL-1', "
                            "@arrival_code=2"));
        m_listItem = saved(0, listItem(u("null"), QString::number(m_list), u("2"), 1000));
        m_emptyList = saved(0, u("exec frwd.dbo.expUnderloadList_save @underloadList_id=null, "
                                 "@underloadList_number='UL-E', @arrival_code=2"));
        m_emptyBill = saved(0, billHeader(u("null"), 2, "ZRL-E"));
        m_order301 = saved(0, orderOn(u("null"), 3, "П-301"));
        m_item301 = saved(0, orderItem(u("null"), m_order301, 1, 1, 1000));
    }

    // A step's statement: the short names of the documents made above put
    // in as their keys, {last} as the latest order item.
    QString fill(QString sql)
    {
        const std::pair<const char *, int> keys[] = {
            {"{list}", m_list},       {"{emptyList}", m_emptyList}, {"{emptyBill}", m_emptyBill},
            {"{order301}", m_order301}, {"{item301}", m_item301},    {"{orderSH}", m_order3},
            {"{listItem}", m_listItem}};
        for (const auto &[name, key] : keys)
            sql.replace(u(name), QString::number(key));
        if (sql.contains(u("{last}")))
            sql.replace(u("{last}"), scalar(u("select max(loItem_id) as n from frwd.dbo.expLoadOrderItem")).toString());
        return sql;
    }
    // Every document that ties a bill or a list to a load order, as it stands.
    QByteArray documents()
    {
        QByteArray all = ShipperDb::documents();
        for (const char *t : {"expBillOfLading", "expBll2loItem", "expUnderloadList", "expUnderloadListItem"})
            all += nav->list(u("select * from frwd.dbo.%1 order by 1").arg(u(t)));
        return all;
    }
    // Bills and lists that hold an order of another call, from the tables.
    int breaches()
    {
        return scalar(u("select count(*) as n from frwd.dbo.expBll2loItem l "
                        "join frwd.dbo.expBillOfLading b on b.bll_id = l.bll_code "
                        "join frwd.dbo.expLoadOrderItem i on i.loItem_id = l.loItem_code "
                        "join frwd.dbo.expLoadOrder o on o.loadOrder_id = i.loadOrder_code "
                        "where b.arrival_code is not o.arrival_code"))
                   .toInt()
               + scalar(u("select count(*) as n from frwd.dbo.expUnderloadListItem l "
                          "join frwd.dbo.expUnderloadList s on s.underloadList_id = l.underloadList_code "
                          "join frwd.dbo.expLoadOrderItem i on i.loItem_id = l.loItem_code "
                          "join frwd.dbo.expLoadOrder o on o.loadOrder_id = i.loadOrder_code "
                          "where s.arrival_code is not o.arrival_code"))
                     .toInt();
    }

    // П-101's item 1 or 2 with the demo's quantities, saved under the order given.
    static QString demoItemUnder(int loItem, const char *order)
    {
        return loItem == 1 ? u("exec frwd.dbo.expLoadOrderItem_save @loItem_id=1, @loadOrder_code=%1, @raItem_code=1, "
                               "@loItem_SN=1, @loiWghtGr=25000, @loiWghtNt=24900, @loiPktCnt=10, @loiPkgCnt=2, "
                               "@loiTtlLng=0, @loiTtlVlm=0")
                                 .arg(u(order))
                           : u("exec frwd.dbo.expLoadOrderItem_save @loItem_id=2, @loadOrder_code=%1, @raItem_code=2, "
                               "@loItem_SN=2, @loiWghtGr=12000, @loiWghtNt=11950, @loiPktCnt=5, @loiPkgCnt=2, "
                               "@loiTtlLng=0, @loiTtlVlm=0")
                                 .arg(u(order));
    }
    static QString billHeader(const QString &id, int call, const char *number)
    {
        return u("exec frwd.dbo.expBillOfLading_save @bll_id=%1, @arrival_code=%2, @loadInst_code=1, @bll_type='B', "
                 "@bllNumber='%3', @bllRefNo='П-101', @bllShipper='METALL-EXPORT LLC', "
                 "@loadPort_descr='ZARELMSK BLACKSEA PORT', @freightPay_code=1")
            .arg(id)
            .arg(call)
            .arg(u(number));
    }
    static QString billLink(const QString &id, const QString &bill, const QString &loItem, double gross)
    {
        return u("exec frwd.dbo.expBll2loItem_save @exp_bll_items_id=%1, @bll_code=%2, @loItem_code=%3, @bliWghtGr=%4, "
                 "@bliWghtNt=0, @bliPktCnt=0, @bliPkgCnt=0, @bliTtlLng=0, @bliTtlVlm=0")
            .arg(id, bill, loItem)
            .arg(gross);
    }
    static QString listHeader(const QString &id, int call, const char *number)
    {
        return u("exec frwd.dbo.expUnderloadList_save @underloadList_id=%1, @underloadList_number='%2', "
                 "@underloadList_date='20261220', @arrival_code=%3")
            .arg(id, u(number))
            .arg(call);
    }
    static QString listItem(const QString &id, const QString &list, const QString &loItem, double gross)
    {
        return u("exec frwd.dbo.expUnderloadListItem_save @ulItem_id=%1, @underloadList_code = %2, @loItem_code=%3, "
                 "@uliWghtGr=%4, @uliWghtNt=0, @uliTtlLng=0, @uliTtlVlm=0, @uliPktCnt=0, @uliPkgCnt=0")
            .arg(id, list, loItem)
            .arg(gross);
    }
    // A header of a shipper 3 order on the call given.
    static QString orderOn(const QString &id, int call, const char *number)
    {
        return u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=%1, @arrival_code=%2, @shipper_code=3, "
                 "@loadOrder_number='%3', @loadOrder_status=1")
            .arg(id)
            .arg(call)
            .arg(u(number));
    }

    int m_list = 0, m_listItem = 0, m_emptyList = 0, m_emptyBill = 0, m_order301 = 0, m_item301 = 0;
};

} // namespace

// Each row from the same start: the steps before the last are accepted; the
// last meets the message (empty: accepted) and, refused, changes nothing.
TEST_F(ShipperDb, AnOrderShipsOnlyItsOwnShippersCargo)
{
    const QString changeRefused = u("Поручение SH содержит позиции: сменить отправителя нельзя. Отправитель поручения — "
                                    "%1, выбран — %2. Изменение отправителя возможно в \"пустом\" поручении. Удалите все "
                                    "позиции!")
                                      .arg(u(kShipper3), u(kShipper4));
    const struct
    {
        const char *name;
        // desk, statement in short: header:order:shipper, item:id:order:raItem:SN:gross,
        // actitem:raItem:act, act:id:shipper, drop:last (the latest order item);
        // order3, order4, act3, act4, act3item and act4item stand for the keys made in SetUp.
        std::vector<std::pair<int, QString>> steps;
        QString expected;
    } cases[] = {
        {"desk B adds shipper 3's cargo, then desk A's still empty form picks shipper 4",
         {{1, u("item:null:order3:1:1:1000")}, {0, u("header:order3:4")}},
         changeRefused},
        {"desk A picks shipper 4 first, then desk B's form of shipper 3 adds its cargo",
         {{0, u("header:order3:4")}, {1, u("item:null:order3:1:1:1000")}},
         u("Поручение SH, позиция 1: груз приемного акта 1201 другого отправителя. Отправитель поручения — %1, "
           "отправитель приемного акта — %2.")
             .arg(u(kShipper4), u(kShipper3))},
        {"a procedure call puts shipper 3's act item on shipper 4's order",
         {{0, u("item:null:order4:2:1:1000")}},
         u("Поручение SH-4, позиция 1: груз приемного акта 1201 другого отправителя. Отправитель поручения — %1, "
           "отправитель приемного акта — %2.")
             .arg(u(kShipper4), u(kShipper3))},
        {"П-101's item moved onto shipper 4's order", {{0, u("item:1:order4:1:1:25000")}},
         u("Поручение SH-4, позиция 1: груз приемного акта 1201 другого отправителя. Отправитель поручения — %1, "
           "отправитель приемного акта — %2.")
             .arg(u(kShipper4), u(kShipper3))},
        {"the act item П-101 holds moved to shipper 4's act", {{0, u("actitem:1:act4")}},
         u("Приемный акт 1201, позиция 1 включена в поручение П-101: перенести ее в приемный акт А-4 нельзя. "
           "Отправитель поручения — %1, отправитель приемного акта А-4 — %2.")
             .arg(u(kShipper3), u(kShipper4))},
        {"desk B's act form moves an item desk A has just ordered",
         {{0, u("item:null:order3:act3item:1:1000")}, {1, u("actitem:act3item:act4")}},
         u("Приемный акт А-3, позиция 1 включена в поручение SH: перенести ее в приемный акт А-4 нельзя. "
           "Отправитель поручения — %1, отправитель приемного акта А-4 — %2.")
             .arg(u(kShipper3), u(kShipper4))},
        {"the act of П-101's cargo passed to shipper 4", {{0, u("act:1:4")}},
         u("Приемный акт 1201: позиция 1 включена в поручение П-101 отправителя %1, сменить отправителя акта нельзя.")
             .arg(u(kShipper3))},
        // What stays allowed.
        {"an empty order changes its shipper", {{0, u("header:order3:4")}}, {}},
        {"an order's other fields saved with its shipper kept", {{0, u("item:null:order3:1:1:1000")}, {1, u("header:order3:3")}}, {}},
        {"shipper 4's cargo on shipper 4's order", {{1, u("item:null:order4:act4item:1:5000")}}, {}},
        {"the act item moved to another act of shipper 3", {{0, u("actitem:1:act3")}}, {}},
        {"an order emptied, then its shipper changed", {{0, u("item:null:order3:2:1:1000")}, {0, u("drop:last")}, {1, u("header:order3:4")}}, {}},
    };
    for (const auto &c : cases) {
        SetUp();
        // The statement of a step, from its short form.
        auto statement = [&](const QString &shortForm) {
            QStringList p = shortForm.split(u':');
            for (QString &part : p) {
                if (part == u"order3")
                    part = QString::number(m_order3);
                else if (part == u"order4")
                    part = QString::number(m_order4);
                else if (part == u"act3")
                    part = QString::number(m_act3);
                else if (part == u"act4")
                    part = QString::number(m_act4);
                else if (part == u"act3item")
                    part = QString::number(m_act3Item);
                else if (part == u"act4item")
                    part = QString::number(m_act4Item);
            }
            const QString number = p.value(1).toInt() == m_order4 ? u("SH-4") : u("SH");
            if (p[0] == u"header")
                return orderHeader(p[1].toInt(), p[2].toInt(), number.toUtf8().constData());
            if (p[0] == u"item")
                return orderItem(p[1], p[2].toInt(), p[3].toInt(), p[4].toInt(), p[5].toDouble());
            if (p[0] == u"actitem")
                return actItemUnder(p[1].toInt(), p[2].toInt());
            if (p[0] == u"act")
                return u("exec frwd.dbo.expRecAct_save @recAct_id=%1, @recAct_number='1201', @shipper_code=%2").arg(p[1], p[2]);
            const int last = scalar(u("select max(loItem_id) as n from frwd.dbo.expLoadOrderItem")).toInt();
            return u("exec frwd.dbo.expLoadOrderItem_drop @loItem_id=%1").arg(last);
        };
        QString error;
        QByteArray before;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const QString sql = statement(c.steps[k].second);
            before = documents();
            error = run(c.steps[k].first, sql);
            if (k + 1 < c.steps.size())
                ASSERT_TRUE(error.isEmpty()) << c.name << ": step " << k + 1 << ": " << error.toStdString();
        }
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        } else {
            EXPECT_TRUE(error.contains(c.expected)) << c.name << "\n expected: " << c.expected.toStdString()
                                                    << "\n got: " << error.toStdString();
            EXPECT_TRUE(documents() == before) << c.name << ": the refused save wrote something";
        }
        // Whatever was accepted, no order holds another shipper's cargo.
        EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem i "
                           "join frwd.dbo.expLoadOrder o on o.loadOrder_id = i.loadOrder_code "
                           "join frwd.dbo.expRaItem r on r.raItem_id = i.raItem_code "
                           "join frwd.dbo.expRecAct a on a.recAct_id = r.recAct_code "
                           "where a.shipper_code is not o.shipper_code"))
                      .toInt(),
                  0)
            << c.name;
    }
}

// The two desks as clerks meet them in the load order form: desk A's form of
// the empty order SH is open while desk B's form adds shipper 3's cargo and
// saves; desk A then picks shipper 4 and presses "Ок". The database refuses,
// the form stays with what the clerk chose, and SH keeps its shipper and item.
TEST_F(ShipperDb, TheSecondDeskCannotChangeTheShipperUnderTheFirstDesksCargo)
{
    GateNavigator otherNav(db->secondDesk());
    FakeFolder otherFolder(&otherNav);
    folder->select(packet({intField("loadOrder_id")}, {{m_order3}}));
    otherFolder.select(packet({intField("loadOrder_id")}, {{m_order3}}));
    ScriptedForm<shipping::LoadOrderEditor> deskA, deskB;
    deskB.user.script = [&] {
        qv::ClientDataSet &i = deskB.editor.items();
        i.append();
        i.setValue(u"loItem_SN", 1);
        i.setValue(u"raItem_code", 1);
        i.setValue(u"loiWghtGr", 1000);
        i.post();
        return deskB.editor.pressOk(deskB.user) == DocumentEditor::Close::Ok;
    };
    const QByteArray ordersBefore = nav->list(u("select * from frwd.dbo.expLoadOrder order by 1"));
    deskA.user.script = [&] {
        EXPECT_EQ(deskA.editor.items().recordCount(), 0) << "desk A opened SH empty";
        EXPECT_EQ(deskB.run(&otherFolder, cmdDocEdit), resChanged) << otherNav.errors.join(u';').toStdString();
        qv::ClientDataSet &d = deskA.editor.document();
        d.edit();
        d.setValue(u"shipper_code", 4);
        d.setValue(u"shipper_rname", u(kShipper4));
        nav->errors.clear();
        EXPECT_EQ(deskA.editor.pressOk(deskA.user), DocumentEditor::Close::Stay);
        EXPECT_EQ(d.value(u"shipper_code").toInt(), 4) << "the clerk's choice stays in the form";
        return false;
    };
    deskA.user.answers = {true};
    EXPECT_EQ(deskA.run(folder.get(), cmdDocEdit), resCancelled);
    ASSERT_EQ(nav->errors.size(), 1) << errors().toStdString();
    EXPECT_TRUE(nav->errors[0].contains(u("Поручение SH содержит позиции: сменить отправителя нельзя. Отправитель "
                                          "поручения — %1, выбран — %2.")
                                            .arg(u(kShipper3), u(kShipper4))))
        << errors().toStdString();
    EXPECT_EQ(nav->list(u("select * from frwd.dbo.expLoadOrder order by 1")), ordersBefore);
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem where loadOrder_code = %1").arg(m_order3)).toInt(), 1);
}

// One form, one save: every item deleted, another shipper picked and that
// shipper's cargo added. The deleted items go before the header that changes
// the shipper, so the database takes it; without a change of shipper the
// deleted items still go last.
TEST_F(ShipperDb, AnOrderEmptiedAndGivenAnotherShipperInOneSave)
{
    ASSERT_TRUE(run(0, orderItem(u("null"), m_order3, 2, 1, 1000)).isEmpty());
    folder->select(packet({intField("loadOrder_id")}, {{m_order3}}));
    ScriptedForm<shipping::LoadOrderEditor> form;
    form.user.script = [&] {
        qv::ClientDataSet &i = form.editor.items();
        EXPECT_EQ(i.recordCount(), 1);
        i.first();
        i.remove();
        qv::ClientDataSet &d = form.editor.document();
        d.edit();
        d.setValue(u"shipper_code", 4);
        i.append();
        i.setValue(u"loItem_SN", 1);
        i.setValue(u"raItem_code", m_act4Item);
        i.setValue(u"loiWghtGr", 5000);
        i.post();
        nav->statements.clear();
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(form.run(folder.get(), cmdDocEdit), resChanged) << errors().toStdString();
    QStringList kinds;
    for (const QString &sql : nav->statements)
        for (const char *proc : {"expLoadOrderItem_drop", "expLoadOrder_save", "expLoadOrderItem_save"})
            if (sql.contains(u(proc) + u' '))
                kinds << u(proc);
    EXPECT_EQ(kinds, (QStringList{u("expLoadOrderItem_drop"), u("expLoadOrder_save"), u("expLoadOrderItem_save")}));
    EXPECT_EQ(scalar(u("select shipper_code from frwd.dbo.expLoadOrder where loadOrder_id = %1").arg(m_order3)).toInt(), 4);
    // Its one line is the new shipper's item (in functions the server answers).
    auto &lines = rows(u("select count(*) as n, min(raItem_code) as item from frwd.dbo.expLoadOrderItem "
                         "where loadOrder_code = %1")
                           .arg(m_order3));
    EXPECT_EQ(lines.value(u"n").toInt(), 1);
    EXPECT_EQ(lines.value(u"item").toInt(), m_act4Item);

    // The same shipper kept: the drop goes after the item saves, as always.
    form.user.script = [&] {
        qv::ClientDataSet &i = form.editor.items();
        i.first();
        i.remove();
        i.append();
        i.setValue(u"loItem_SN", 1);
        i.setValue(u"raItem_code", m_act4Item);
        i.setValue(u"loiWghtGr", 0);
        i.post();
        form.editor.document().edit();
        form.editor.document().setValue(u"stvdRemark1", u("переложено"));
        nav->statements.clear();
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(form.run(folder.get(), cmdDocEdit), resChanged) << errors().toStdString();
    kinds.clear();
    for (const QString &sql : nav->statements)
        for (const char *proc : {"expLoadOrderItem_drop", "expLoadOrder_save", "expLoadOrderItem_save"})
            if (sql.contains(u(proc) + u' '))
                kinds << u(proc);
    EXPECT_EQ(kinds, (QStringList{u("expLoadOrder_save"), u("expLoadOrderItem_save"), u("expLoadOrderItem_drop")}));
}

// Each row from the same start: the steps before the last are accepted; the
// last meets the message (empty: accepted) and, refused, changes nothing.
// Whatever was accepted, no bill or list holds another call's order.
TEST_F(VesselCallDb, ABillAndAListHoldOnlyTheirOwnCallsOrders)
{
    const QString hai = u("HAI YANG 7 от 10.12.2026"), pan = u("PAN HOPE от 18.12.2026");
    const QString haiRu = u("ХАЙ ЯН 7 от 10.12.2026"), panRu = u("ПАН ХОУП от 18.12.2026");
    const QString billMoved = u("Коносамент ZRL-001 содержит позиции поручения П-101: сменить судозаход нельзя. "
                                "Судозаход коносамента — %1, выбран — %2.")
                                  .arg(hai, pan);
    const struct
    {
        const char *name;
        std::vector<std::pair<int, QString>> steps; // desk, statement
        QString expected;
    } cases[] = {
        {"the bill window's vessel picker moves ZRL-001 to PAN HOPE", {{0, billHeader(u("1"), 3, "ZRL-001")}}, billMoved},
        {"desk B links П-101 to the empty ZRL-E, then desk A's still empty form moves it to PAN HOPE",
         {{1, billLink(u("null"), u("{emptyBill}"), u("2"), 1000)}, {0, billHeader(u("{emptyBill}"), 3, "ZRL-E")}},
         u("Коносамент ZRL-E содержит позиции поручения П-101: сменить судозаход нельзя. Судозаход коносамента — %1, "
           "выбран — %2.")
             .arg(hai, pan)},
        {"the load order window's vessel picker moves П-101, which ZRL-001 holds",
         {{0, orderOn(u("1"), 3, "П-101")}},
         u("Поручение П-101 включено в коносамент ZRL-001: сменить судозаход нельзя. Судозаход коносамента — %1, "
           "выбран — %2.")
             .arg(hai, pan)},
        {"the load order window moves SH, which only UL-1 holds",
         {{0, u("exec frwd.dbo.expLoadOrderItem_save @loItem_id=null, @loadOrder_code={orderSH}, @raItem_code=1, "
                "@loItem_SN=1, @loiWghtGr=1000, @loiWghtNt=0, @loiPktCnt=0, @loiPkgCnt=0, @loiTtlLng=0, @loiTtlVlm=0")},
          {1, listItem(u("null"), u("{list}"), u("{last}"), 500)},
          {0, orderOn(u("{orderSH}"), 3, "SH")}},
         u("Поручение SH включено в справку о недогрузе UL-1: сменить судозаход нельзя. Судозаход справки — %1, "
           "выбран — %2.")
             .arg(hai, pan)},
        {"a procedure call links PAN HOPE's П-301 to ZRL-001", {{0, billLink(u("null"), u("1"), u("{item301}"), 500)}},
         u("Коносамент ZRL-001: поручение П-301 другого судозахода. Судозаход коносамента — %1, судозаход поручения — "
           "%2.")
             .arg(hai, pan)},
        {"ZRL-001's link moved by its key onto П-301's item", {{0, billLink(u("1"), u("1"), u("{item301}"), 500)}},
         u("Коносамент ZRL-001: поручение П-301 другого судозахода. Судозаход коносамента — %1, судозаход поручения — "
           "%2.")
             .arg(hai, pan)},
        {"a procedure call puts PAN HOPE's П-301 on UL-1",
         {{0, listItem(u("null"), u("{list}"), u("{item301}"), 500)}},
         u("Справка о недогрузе UL-1: поручение П-301 другого судозахода. Судозаход справки — %1, судозаход поручения — "
           "%2.")
             .arg(haiRu, panRu)},
        {"the underload list window's vessel picker moves UL-1 to PAN HOPE",
         {{0, listHeader(u("{list}"), 3, "UL-1")}},
         u("Справка о недогрузе UL-1 содержит позиции поручения П-101: сменить судозаход нельзя. Судозаход справки — "
           "%1, выбран — %2. Изменение судозахода возможно в \"пустой\" справке. Удалите все позиции!")
             .arg(haiRu, panRu)},
        {"П-101's billed item 1 moved by its key onto П-301", {{0, demoItemUnder(1, "{order301}")}},
         u("Поручение П-101, позиция 1 включена в коносамент ZRL-001: перенести ее в поручение П-301 нельзя. "
           "Судозаход коносамента — %1, судозаход поручения П-301 — %2.")
             .arg(hai, pan)},
        {"П-101's item 2, which UL-1 holds, moved by its key onto П-301",
         {{0, demoItemUnder(2, "{order301}")}},
         u("Поручение П-101, позиция 2 включена в справку о недогрузе UL-1: перенести ее в поручение П-301 нельзя. "
           "Судозаход справки — %1, судозаход поручения П-301 — %2.")
             .arg(hai, pan)},
        // What stays allowed.
        {"the empty bill ZRL-E changes its call", {{0, billHeader(u("{emptyBill}"), 3, "ZRL-E")}}, {}},
        {"the empty list UL-E changes its call", {{0, listHeader(u("{emptyList}"), 3, "UL-E")}}, {}},
        {"the empty order SH changes its call",
         {{0, orderOn(u("{orderSH}"), 3, "SH")}},
         {}},
        {"П-301, whose item nothing holds, changes its call",
         {{0, orderOn(u("{order301}"), 2, "П-301")}},
         {}},
        {"ZRL-E links its own call's П-101", {{1, billLink(u("null"), u("{emptyBill}"), u("2"), 1000)}}, {}},
        {"UL-E holds its own call's П-101",
         {{1, listItem(u("null"), u("{emptyList}"), u("1"), 1000)}},
         {}},
        {"ZRL-001's other fields saved with its call kept", {{0, billHeader(u("1"), 2, "ZRL-001A")}}, {}},
        {"П-101's billed item 1 moved onto SH of the same call",
         {{0, demoItemUnder(1, "{orderSH}")}},
         {}},
        {"UL-1 emptied, then its call changed",
         {{0, u("exec frwd.dbo.expUnderloadListItem_drop @ulItem_id={listItem}")}, {1, listHeader(u("{list}"), 3, "UL-1")}},
         {}},
    };
    for (const auto &c : cases) {
        SetUp();
        QString error;
        QByteArray before;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const QString sql = fill(c.steps[k].second);
            before = documents();
            error = run(c.steps[k].first, sql);
            if (k + 1 < c.steps.size()) {
                ASSERT_TRUE(error.isEmpty()) << c.name << ": step " << k + 1 << ": " << error.toStdString();
            }
        }
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        } else {
            EXPECT_TRUE(error.contains(c.expected)) << c.name << "\n expected: " << c.expected.toStdString()
                                                    << "\n got: " << error.toStdString();
            EXPECT_TRUE(documents() == before) << c.name << ": the refused save wrote something";
        }
        EXPECT_EQ(breaches(), 0) << c.name;
    }
}

// The vessel picker of each editor as a clerk uses it on a document that holds
// the demo's cargo: PAN HOPE picked with the ellipsis button, then "Ок". The
// database refuses, the window stays open with the clerk's choice, the error
// window shows the refusal, and nothing is stored. Pictures of the refused
// windows land in the build folder's "vessel-call" folder.
TEST_F(VesselCallDb, EachEditorsVesselPickerIsRefusedOnADocumentThatHoldsOrders)
{
    const QString hai = u("HAI YANG 7 от 10.12.2026"), pan = u("PAN HOPE от 18.12.2026");
    QDir().mkpath(u("vessel-call"));
    // One editor: the document selected, the vessel name its window shows, the refusal.
    auto pickAndSave = [&]<class Form>(Form &form, const char *name, const QByteArray &selected, const char *shown,
                                       const QString &shownAfter, const QString &refusal) {
        SCOPED_TRACE(name);
        const QByteArray before = documents();
        ScriptedDialogs clerk;
        form.setDialogs(&clerk);
        folder->select(selected);
        // The row the host's vessel call picker hands back.
        nav->pickPacket = nav->list(u("select * from frwd.dbo.vdspVesselArrival where arrival_id = 3"));
        clerk.script = [&] {
            QDialog *w = form.window();
            w->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            auto *picker = w->findChild<QToolButton *>(u("dbeVesselNameButton"));
            EXPECT_NE(picker, nullptr);
            if (!picker)
                return false;
            QTest::mouseClick(picker, Qt::LeftButton);
            EXPECT_EQ(form.docEditor().document().value(u"arrival_code").toInt(), 3) << "the clerk's pick";
            QPushButton *ok = nullptr;
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text() == u("Ок"))
                    ok = b;
            EXPECT_NE(ok, nullptr);
            if (!ok)
                return false;
            nav->errors.clear();
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(nav->errors.size(), 1) << errors().toStdString();
            EXPECT_TRUE(nav->errors.value(0).contains(refusal)) << errors().toStdString();
            EXPECT_TRUE(w->isVisible()) << "the window stays open";
            EXPECT_EQ(w->result(), 0);
            EXPECT_EQ(form.docEditor().document().value(u(shown)).toString(), shownAfter)
                << "the clerk's choice stays in the form";
            w->grab().save(u("vessel-call/%1-refused.png").arg(u(name)));
            return false;
        };
        clerk.answers = {true, true};
        const char *res = nullptr;
        EXPECT_EQ(form.Execute(cmdDocEdit, 0, 0, folder.get(), res), resCancelled) << errors().toStdString();
        EXPECT_EQ(clerk.runs, 1);
        EXPECT_TRUE(documents() == before) << "the refused save wrote something";
        EXPECT_EQ(breaches(), 0);
    };
    TfExpBll bill;
    pickAndSave(bill, "bill", packet({intField("bll_id")}, {{1}}), "vehicle_ename", u("PAN HOPE"),
                u("Коносамент ZRL-001 содержит позиции поручения П-101: сменить судозаход нельзя. Судозаход "
                  "коносамента — %1, выбран — %2.")
                    .arg(hai, pan));
    TfLoadOrder order;
    pickAndSave(order, "load-order", packet({intField("loadOrder_id")}, {{1}}), "vehicle_ename", u("PAN HOPE"),
                u("Поручение П-101 включено в коносамент ZRL-001: сменить судозаход нельзя. Судозаход коносамента — "
                  "%1, выбран — %2.")
                    .arg(hai, pan));
    TfUL_list list;
    pickAndSave(list, "underload-list", packet({intField("underloadList_id")}, {{m_list}}), "vehicle_rname",
                u("ПАН ХОУП"),
                u("Справка о недогрузе UL-1 содержит позиции поручения П-101: сменить судозаход нельзя. Судозаход "
                  "справки — ХАЙ ЯН 7 от 10.12.2026, выбран — ПАН ХОУП от 18.12.2026. Изменение судозахода возможно "
                  "в \"пустой\" справке. Удалите все позиции!"));
}

// One list form, one save: its item deleted and PAN HOPE picked. The deleted
// item goes before the header that changes the call, so the database takes it;
// with the call kept the deleted item still goes last.
TEST_F(VesselCallDb, AListEmptiedAndGivenAnotherCallInOneSave)
{
    auto kinds = [&] {
        QStringList out;
        for (const QString &sql : nav->statements)
            for (const char *proc : {"expUnderloadListItem_drop", "expUnderloadList_save", "expUnderloadListItem_save"})
                if (sql.contains(u(proc) + u' '))
                    out << u(proc);
        return out;
    };
    const struct
    {
        int call;
        QStringList order;
    } cases[] = {
        {3, {u("expUnderloadListItem_drop"), u("expUnderloadList_save")}},
        {2, {u("expUnderloadList_save"), u("expUnderloadListItem_drop")}},
    };
    for (const auto &c : cases) {
        SetUp();
        folder->select(packet({intField("underloadList_id")}, {{m_list}}));
        ScriptedForm<shipping::UnderloadEditor> form;
        form.user.script = [&] {
            qv::ClientDataSet &i = form.editor.items();
            EXPECT_EQ(i.recordCount(), 1);
            i.first();
            i.remove();
            qv::ClientDataSet &d = form.editor.document();
            d.edit();
            d.setValue(u"arrival_code", c.call);
            d.setValue(u"underloadList_number", u("UL-1/1"));
            nav->statements.clear();
            return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
        };
        EXPECT_EQ(form.run(folder.get(), cmdDocEdit), resChanged) << "call " << c.call << ": " << errors().toStdString();
        EXPECT_EQ(kinds(), c.order) << "call " << c.call;
        EXPECT_EQ(scalar(u("select arrival_code from frwd.dbo.expUnderloadList where underloadList_id = %1").arg(m_list))
                      .toInt(),
                  c.call);
        EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expUnderloadListItem where underloadList_code = %1")
                             .arg(m_list))
                      .toInt(),
                  0);
    }
}
