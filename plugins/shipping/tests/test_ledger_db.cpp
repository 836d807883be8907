// The cargo ledger under a random sequence of saves, edits, drops, shipper and
// vessel call changes and item moves from two desks on one database: after
// every step a computation of its own over the base tables finds no document
// holding more than its source, no quantity below zero, no load order holding
// another shipper's cargo and no bill or underload list holding another vessel
// call's order, and a refused step has written nothing.
#include "embeddedtest.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <random>

using namespace qvtest;

namespace {

// Shorthand for a QString from UTF-8 text.
QString u(const char *t) { return QString::fromUtf8(t); }

// What every act item and every load order item holds against what is taken
// of it, read from the tables alone (no view, no procedure): one row per
// breach of the ledger.
const char *const kBreaches = R"(
select 'act item ' || r.raItem_id as breach
from expRaItem r
join (select raItem_code, sum(ifnull(loiWghtGr, 0)) as gr, sum(ifnull(loiWghtNt, 0)) as nt,
             sum(ifnull(loiPktCnt, 0)) as pkt, sum(ifnull(loiPkgCnt, 0)) as pkg,
             sum(ifnull(loiTtlLng, 0)) as lng, sum(ifnull(loiTtlVlm, 0)) as vlm
      from expLoadOrderItem group by raItem_code) o on o.raItem_code = r.raItem_id
where round(o.gr, 3) > round(ifnull(r.raiComWghtGr, 0), 3) or round(o.nt, 3) > round(ifnull(r.raiComWghtNt, 0), 3)
   or o.pkt > ifnull(r.raiComPktCnt, 0) or o.pkg > ifnull(r.raiComPkgCnt, 0)
   or round(o.lng, 3) > round(ifnull(r.raiComTtlLng, 0), 3) or round(o.vlm, 3) > round(ifnull(r.raiComTtlVlm, 0), 3)
union all
select 'order item ' || i.loItem_id
from expLoadOrderItem i
join (select loItem_code, sum(gr) as gr, sum(nt) as nt, sum(pkt) as pkt, sum(pkg) as pkg, sum(lng) as lng,
             sum(vlm) as vlm
      from (select loItem_code, ifnull(bliWghtGr, 0) as gr, ifnull(bliWghtNt, 0) as nt, ifnull(bliPktCnt, 0) as pkt,
                   ifnull(bliPkgCnt, 0) as pkg, ifnull(bliTtlLng, 0) as lng, ifnull(bliTtlVlm, 0) as vlm
            from expBll2loItem
            union all
            select loItem_code, ifnull(uliWghtGr, 0), ifnull(uliWghtNt, 0), ifnull(uliPktCnt, 0),
                   ifnull(uliPkgCnt, 0), ifnull(uliTtlLng, 0), ifnull(uliTtlVlm, 0)
            from expUnderloadListItem)
      group by loItem_code) b on b.loItem_code = i.loItem_id
where round(b.gr, 3) > round(ifnull(i.loiWghtGr, 0), 3) or round(b.nt, 3) > round(ifnull(i.loiWghtNt, 0), 3)
   or b.pkt > ifnull(i.loiPktCnt, 0) or b.pkg > ifnull(i.loiPkgCnt, 0)
   or round(b.lng, 3) > round(ifnull(i.loiTtlLng, 0), 3) or round(b.vlm, 3) > round(ifnull(i.loiTtlVlm, 0), 3)
union all
select 'order item without its act item ' || i.loItem_id
from expLoadOrderItem i
left join expRaItem r on r.raItem_id = i.raItem_code
where i.raItem_code is not null and (r.raItem_id is null or r.deleteRowDate is not null)
union all
select 'negative act item ' || raItem_id from expRaItem
where min(ifnull(raiComWghtGr, 0), ifnull(raiComWghtNt, 0), ifnull(raiComPktCnt, 0), ifnull(raiComPkgCnt, 0),
          ifnull(raiComTtlLng, 0), ifnull(raiComTtlVlm, 0)) < 0
union all
select 'negative order item ' || loItem_id from expLoadOrderItem
where min(ifnull(loiWghtGr, 0), ifnull(loiWghtNt, 0), ifnull(loiPktCnt, 0), ifnull(loiPkgCnt, 0),
          ifnull(loiTtlLng, 0), ifnull(loiTtlVlm, 0)) < 0
union all
select 'negative bill link ' || exp_bll_items_id from expBll2loItem
where min(ifnull(bliWghtGr, 0), ifnull(bliWghtNt, 0), ifnull(bliPktCnt, 0), ifnull(bliPkgCnt, 0),
          ifnull(bliTtlLng, 0), ifnull(bliTtlVlm, 0)) < 0
union all
select 'negative underload item ' || ulItem_id from expUnderloadListItem
where min(ifnull(uliWghtGr, 0), ifnull(uliWghtNt, 0), ifnull(uliPktCnt, 0), ifnull(uliPkgCnt, 0),
          ifnull(uliTtlLng, 0), ifnull(uliTtlVlm, 0)) < 0
union all
select 'order item of another shipper ' || i.loItem_id
from expLoadOrderItem i
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
join expRaItem r on r.raItem_id = i.raItem_code
join expRecAct a on a.recAct_id = r.recAct_code
where a.shipper_code is not o.shipper_code
union all
select 'bill link of another call ' || l.exp_bll_items_id
from expBll2loItem l
join expBillOfLading b on b.bll_id = l.bll_code
join expLoadOrderItem i on i.loItem_id = l.loItem_code
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
where b.arrival_code is not o.arrival_code
union all
select 'underload item of another call ' || l.ulItem_id
from expUnderloadListItem l
join expUnderloadList u on u.underloadList_id = l.underloadList_code
join expLoadOrderItem i on i.loItem_id = l.loItem_code
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
where u.arrival_code is not o.arrival_code
)";

// The quantities of one line.
struct Qty
{
    // The quantities mirror the WghtGr, WghtNt, PktCnt, PkgCnt, TtlLng and TtlVlm columns of every
    // table. The two counts are whole numbers, and the other four are compared rounded to three
    // decimals.
    double gr = 0, nt = 0;
    int pkt = 0, pkg = 0;
    double lng = 0, vlm = 0;
};

// Fifteen significant digits keep the three decimals a save sends. The default of six would turn
// 1234.567 into 1234.57.
QString num(double v) { return QString::number(v, 'g', 15); }

// The two desks are two connections to one database, so each step may come from either side.
class Ledger : public EmbeddedDbTest
{
protected:
    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        // Desk 0 is the test database's own gate and desk 1 a second connection. Without the
        // second desk the test cannot run, so SetUp stops there.
        m_desks[0] = db->gate();
        m_desks[1] = db->secondDesk();
        ASSERT_NE(m_desks[1], nullptr);
    }

    // One step of a desk: its statements inside "begin tran"; the error of the
    // first refused one (the transaction rolled back), empty when committed.
    QString run(int desk, const QStringList &statements, int *key = nullptr)
    {
        // key receives the key a save returns, which is how new documents are learned below.
        return saveOnDesk(m_desks[desk], statements, key);
    }
    // Each of the eight tables is dumped in the order of its first column, and the dumps are
    // joined into one block. A refused step must leave this block byte for byte the same.
    QByteArray tables()
    {
        QByteArray all;
        for (const char *t : {"expRecAct", "expRaItem", "expLoadOrder", "expLoadOrderItem", "expBillOfLading",
                              "expBll2loItem", "expUnderloadList", "expUnderloadListItem"})
            all += nav->list(u("select * from frwd.dbo.%1 order by 1").arg(u(t)));
        return all;
    }
    // Read straight from the database file, beside both desks' connections:
    // nothing of the server's own translation or procedures takes part.
    QStringList breaches()
    {
        // The check opens the file read-only through SQLite itself, so a breach shows up even when
        // the server's own views or procedures would hide it.
        sqlite3 *file = nullptr;
        const QByteArray path = qv::sql::demoCatalogFile(db->folder(), u("frwd")).toUtf8();
        // Failing to open counts as a breach, so the assertion after the step fails instead of
        // passing on an empty list.
        if (sqlite3_open_v2(path.constData(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(file);
            return {u("the database file does not open")};
        }
        QStringList out;
        sqlite3_stmt *st = nullptr;
        // A statement that does not prepare leaves st null, which skips the loop and the second
        // error check. sqlite3_finalize on null does nothing.
        if (sqlite3_prepare_v2(file, kBreaches, -1, &st, nullptr) != SQLITE_OK)
            out << u("the check failed: ") + QString::fromUtf8(sqlite3_errmsg(file));
        int rc = SQLITE_DONE;
        // Each row of the check is one breach text.
        while (st && (rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // A step that ends in an error rather than SQLITE_DONE is reported, so a half-read check
        // is not taken as clean.
        if (st && rc != SQLITE_DONE)
            out << u("the check failed: ") + QString::fromUtf8(sqlite3_errmsg(file));
        sqlite3_finalize(st);
        sqlite3_close(file);
        return out;
    }
    // The first column of each row, read as a key; a query that does not load fails the test but
    // still returns the keys read so far.
    QList<int> keys(const char *sql)
    {
        qv::ClientDataSet ds;
        EXPECT_TRUE(ds.loadPacket(nav->list(u(sql))));
        QList<int> out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.value(0).toInt();
        return out;
    }

    // Indexed by the desk number that run takes.
    IDbGate *m_desks[2] = {nullptr, nullptr};
};

} // namespace

TEST_F(Ledger, RandomSavesFromTwoDesksKeepEveryQuantityInItsSource)
{
    // The seed is fixed, so a failing step comes back with the same sequence of statements on the
    // next run.
    std::mt19937 rng(20261215);
    // A uniform whole number from 0 to n - 1; n must be at least 1.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    // True in about percent cases out of 100.
    auto chance = [&](int percent) { return pick(100) < percent; };
    // A share of a source's quantities: mostly what fits beside other lines,
    // now and then more than all of it, a stray fraction or a negative.
    auto share = [&](const Qty &of) {
        // In 15% of cases f runs from 0.8 to 1.39, which can pass all of the source. Otherwise it
        // runs from 0 to 0.44, so that two or three lines fit. For example, pick(60) = 50 gives
        // 1.3 times the source.
        const double f = chance(15) ? 0.8 + pick(60) / 100.0 : pick(45) / 100.0;
        // Rounding to three decimals matches the rounding the breach check compares with.
        auto part = [&](double v) { return std::round(v * f * 1000.0) / 1000.0; };
        Qty q{part(of.gr), part(of.nt), int(std::lround(of.pkt * f)), int(std::lround(of.pkg * f)), part(of.lng),
              part(of.vlm)};
        // A stray thousandth can push a line that exactly fitted just past its source.
        if (chance(5))
            q.gr += 0.001;
        // A negative count the saves must refuse.
        if (chance(3))
            q.pkt = -1;
        return q;
    };
    // A new act item's quantities.
    auto received = [&] {
        Qty q;
        // The gross weight runs from 100 to 2099. The net weight is mostly up to 19 below it,
        // otherwise a whole percentage of it.
        q.gr = 100 + pick(2000);
        q.nt = chance(70) ? q.gr - pick(20) : q.gr * pick(100) / 100.0;
        q.pkt = pick(60);
        q.pkg = pick(20);
        q.lng = chance(50) ? 0 : pick(300) / 10.0;
        q.vlm = chance(50) ? 0 : pick(200) / 10.0;
        // A negative net weight the act item save must refuse.
        if (chance(4))
            q.nt = -0.5;
        return q;
    };
    // What a line of the table holds, read as a desk's form reads it.
    auto holds = [&](const QString &sql) {
        qv::ClientDataSet ds;
        Qty q;
        if (ds.loadPacket(nav->list(sql)) && !ds.isEmpty())
            q = Qty{ds.value(0).toDouble(), ds.value(1).toDouble(), ds.value(2).toInt(), ds.value(3).toInt(),
                    ds.value(4).toDouble(), ds.value(5).toDouble()};
        return q;
    };
    auto actItemHolds = [&](int id) {
        return holds(u("select raiComWghtGr, raiComWghtNt, raiComPktCnt, raiComPkgCnt, raiComTtlLng, raiComTtlVlm "
                       "from frwd.dbo.expRaItem where raItem_id = %1").arg(id));
    };
    auto orderItemHolds = [&](int id) {
        return holds(u("select loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm "
                       "from frwd.dbo.expLoadOrderItem where loItem_id = %1").arg(id));
    };
    // This builds the six named parameters of one line. For example, ("loi", {1, 2, 3, 4, 5, 6})
    // gives "@loiWghtGr=1, @loiWghtNt=2, @loiPktCnt=3, @loiPkgCnt=4, @loiTtlLng=5, @loiTtlVlm=6".
    // lengthFirst sends the same parameters with the lengths and volumes ahead of the counts.
    auto quantities = [](const char *p, const Qty &q, bool lengthFirst = false) {
        const QString weights = u("@%1WghtGr=%2, @%1WghtNt=%3").arg(u(p), num(q.gr), num(q.nt));
        const QString counts = u("@%1PktCnt=%2, @%1PkgCnt=%3").arg(u(p)).arg(q.pkt).arg(q.pkg);
        const QString sizes = u("@%1TtlLng=%2, @%1TtlVlm=%3").arg(u(p), num(q.lng), num(q.vlm));
        return weights + u(", ") + (lengthFirst ? sizes + u(", ") + counts : counts + u(", ") + sizes);
    };

    // Documents the desks put their lines on: acts and orders of shippers 3 and
    // 4; orders, bills and lists of calls 2 and 3.
    auto shipperOf = [&](int n) { return n % 3 == 2 ? 4 : 3; };
    // Even numbers go to call 2 and odd ones to call 3.
    auto callOf = [&](int n) { return n % 2 == 0 ? 2 : 3; };
    // The list starts with act 1, beside the three acts saved below.
    QList<int> actKeys = {1};
    // Acts 1 to 3 get shippers 3, 4 and 3 from shipperOf.
    for (int n = 1; n <= 3; ++n) {
        int key = 0;
        ASSERT_TRUE(run(0, {u("exec frwd.dbo.expRecAct_save @recAct_id=null, @recAct_number='Л-%1', @shipper_code=%2")
                                .arg(n)
                                .arg(shipperOf(n))},
                        &key)
                        .isEmpty());
        actKeys << key;
    }
    QList<int> orders = {1}, bills = {1}, lists;
    // Four orders, bills and lists are saved, alternating between the desks. Orders n = 0 to 3 get
    // shippers 3, 3, 4, 3 and calls 2, 3, 2, 3.
    for (int n = 0; n < 4; ++n) {
        int key = 0;
        ASSERT_TRUE(run(n % 2, {u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=null, @arrival_code=%3, @shipper_code=%2, "
                                  "@loadOrder_number='Л-%1', @loadOrder_status=1").arg(n).arg(shipperOf(n)).arg(callOf(n))},
                        &key)
                        .isEmpty());
        orders << key;
        ASSERT_TRUE(run(n % 2, {u("exec frwd.dbo.expBillOfLading_save @bll_id=null, @arrival_code=%2, @bll_type='B', "
                                  "@bllNumber='Л-%1'").arg(n).arg(callOf(n))},
                        &key)
                        .isEmpty());
        bills << key;
        ASSERT_TRUE(run(n % 2, {u("exec frwd.dbo.expUnderloadList_save @underloadList_id=null, "
                                  "@underloadList_number='Л-%1', @arrival_code=%2").arg(n).arg(callOf(n))},
                        &key)
                        .isEmpty());
        lists << key;
    }
    // The call a header has, and the one it is saved with: mostly the other.
    auto callNow = [&](const char *table, const char *key, int id) {
        return scalar(u("select arrival_code from frwd.dbo.%1 where %2 = %3").arg(u(table), u(key)).arg(id)).toInt();
    };
    // In 60% of cases the header's save asks for the other of calls 2 and 3, so most header steps
    // try to move it.
    auto callFor = [&](const char *table, const char *key, int id) {
        const int now = callNow(table, key, id);
        return chance(60) ? (now == 2 ? 3 : 2) : now;
    };

    // What each desk last read as available of an act item: a desk that
    // orders from it later sends that, whatever the other desk did meanwhile.
    std::map<int, double> seen[2];

    // The counters show that the random steps took both outcomes, as the final expectations
    // require.
    int accepted = 0, refused = 0;
    // Refusals, shipper changes and call changes are counted per kind of step, keyed by the what
    // text.
    QMap<QString, int> refusals, shipperChanges, callChanges;
    const int steps = 2500;
    // Each step first reads every key again, so items created or dropped by earlier steps are
    // picked from.
    for (int step = 0; step < steps; ++step) {
        const int desk = pick(2);
        const QList<int> raItems = keys("select raItem_id from frwd.dbo.expRaItem order by 1");
        const QList<int> loItems = keys("select loItem_id from frwd.dbo.expLoadOrderItem order by 1");
        const QList<int> links = keys("select exp_bll_items_id from frwd.dbo.expBll2loItem order by 1");
        const QList<int> ulItems = keys("select ulItem_id from frwd.dbo.expUnderloadListItem order by 1");
        // When the list is empty, 999999 is used, so the statement still names a key.
        auto any = [&](const QList<int> &from) { return from.isEmpty() ? 999999 : from[pick(int(from.size()))]; };
        // In 40% of cases, or when there is nothing to pick, the key is null, and the save creates
        // a new row.
        auto anyOrNew = [&](const QList<int> &from) { return chance(40) || from.isEmpty() ? u("null") : QString::number(any(from)); };

        QStringList statements;
        QString what;
        bool changesShipper = false, changesCall = false;
        // The draw runs from 0 to 14. Case 11 has no label of its own and lands in default.
        switch (pick(15)) {
        case 0:
        case 1: { // an act item entered or corrected
            // A new item, or a correction of one to part of what it holds (often below what is ordered).
            const QString id = anyOrNew(raItems);
            Qty q = received();
            if (id != u("null")) {
                const Qty was = actItemHolds(id.toInt());
                // A correction scales what the item holds by 0.5 to 1.29, rounded to whole
                // numbers. Scaling down often takes it below what load orders already hold of it.
                const double f = 0.5 + pick(80) / 100.0;
                q = Qty{std::round(was.gr * f), std::round(was.nt * f), int(std::lround(was.pkt * f)),
                        int(std::lround(was.pkg * f)), std::round(was.lng * f), std::round(was.vlm * f)};
            }
            // The act is any of the known ones, so a correction can also move the item to an act
            // of another shipper. raItem_SN runs from 1 to 9.
            statements << u("exec frwd.dbo.expRecActItem_save @raItem_id=%1, @recAct_code=%2, @raItem_SN=%3, %4")
                              .arg(id)
                              .arg(actKeys[pick(int(actKeys.size()))])
                              .arg(pick(9) + 1)
                              .arg(quantities("raiCom", q));
            what = u("act item");
            break;
        }
        case 2:
            statements << u("exec frwd.dbo.expRecActItem_drop @raItem_id=%1").arg(any(raItems));
            what = u("act item drop");
            break;
        // Only what this desk saw as the available gross weight is recorded. continue skips the
        // save and the checks of the step.
        case 3: { // a desk reads what an act item has left, as its picker does
            const int item = any(raItems);
            qv::ClientDataSet ds;
            ds.loadPacket(nav->list(u("select exstWghtGr from frwd.dbo.vexpRaItemCandidate where raItem_code = %1").arg(item)));
            if (!ds.isEmpty())
                seen[desk][item] = ds.value(0).toDouble();
            continue;
        }
        case 4:
        case 5:
        case 6: { // an order with one or two items, in one transaction
            // The item and its quantities are drawn from fresh reads, unless the desk is replaying
            // an old read below.
            const int order = orders[pick(int(orders.size()))];
            // Mostly what the order's picker offers, its shipper's cargo; now and then any.
            const QList<int> own = keys(u("select r.raItem_id from frwd.dbo.expRaItem r "
                                          "join frwd.dbo.expRecAct a on a.recAct_id = r.recAct_code "
                                          "join frwd.dbo.expLoadOrder o on o.loadOrder_id = %1 "
                                          "where a.shipper_code is o.shipper_code order by 1")
                                            .arg(order)
                                            .toUtf8()
                                            .constData());
            // One or two saves in one transaction, so a refusal of either must roll back both.
            for (int n = pick(2) + 1; n > 0; --n) {
                // In 75% of cases the item belongs to one of the order's shipper's acts. Otherwise
                // it is any act item, which the shipper check must refuse.
                int item = chance(75) && !own.isEmpty() ? any(own) : any(raItems);
                Qty q = share(actItemHolds(item));
                // Half the time the desk orders the whole gross weight it read earlier and nothing
                // else. If the other desk ordered from the item since then, this passes what is
                // left and must be refused.
                if (!seen[desk].empty() && chance(50)) { // what the picker offered a while ago
                    auto it = seen[desk].begin();
                    std::advance(it, pick(int(seen[desk].size())));
                    item = it->first;
                    q = Qty{it->second, 0, 0, 0, 0, 0};
                }
                statements << u("exec frwd.dbo.expLoadOrderItem_save  @loItem_id=%1, @loadOrder_code = %2, "
                                "@raItem_code=%3, @loItem_SN=%4, %5")
                                  .arg(anyOrNew(loItems))
                                  .arg(order)
                                  .arg(item)
                                  .arg(pick(9) + 1)
                                  .arg(quantities("loi", q));
            }
            what = u("order item");
            break;
        }
        case 7:
            statements << u("exec frwd.dbo.expLoadOrderItem_drop @loItem_id=%1").arg(any(loItems));
            what = u("order item drop");
            break;
        case 8:
        // Up to two link saves in one transaction, each on a bill drawn anew.
        case 9: // a bill's link, sometimes two from one wizard run
            for (int n = pick(2) + 1; n > 0; --n) {
                // Mostly an item the wizard offers, one of an order of the bill's call; now and then any.
                const int bill = bills[pick(int(bills.size()))];
                const QList<int> own = keys(u("select i.loItem_id from frwd.dbo.expLoadOrderItem i "
                                              "join frwd.dbo.expLoadOrder o on o.loadOrder_id = i.loadOrder_code "
                                              "join frwd.dbo.expBillOfLading b on b.bll_id = %1 "
                                              "where o.arrival_code is b.arrival_code order by 1")
                                                .arg(bill)
                                                .toUtf8()
                                                .constData());
                // In 75% of cases the item belongs to an order of the bill's call. Otherwise it is
                // any order item, which may be of another call.
                const int loItem = chance(75) && !own.isEmpty() ? any(own) : any(loItems);
                statements << u("exec frwd.dbo.expBll2loItem_save @exp_bll_items_id=%1, @bll_code=%2, @loItem_code=%3, %4")
                                  .arg(anyOrNew(links))
                                  .arg(bill)
                                  .arg(loItem)
                                  .arg(quantities("bli", share(orderItemHolds(loItem))));
            }
            what = u("bill link");
            break;
        case 10: { // an underload list's item, mostly one its wizard offers
            const int list = lists[pick(int(lists.size()))];
            const QList<int> own = keys(u("select i.loItem_id from frwd.dbo.expLoadOrderItem i "
                                          "join frwd.dbo.expLoadOrder o on o.loadOrder_id = i.loadOrder_code "
                                          "join frwd.dbo.expUnderloadList l on l.underloadList_id = %1 "
                                          "where o.arrival_code is l.arrival_code order by 1")
                                            .arg(list)
                                            .toUtf8()
                                            .constData());
            // The same choice as for bills, against the list's call.
            const int loItem = chance(75) && !own.isEmpty() ? any(own) : any(loItems);
            statements << u("exec frwd.dbo.expUnderloadListItem_save @ulItem_id=%1, @underloadList_code = %2, "
                            "@loItem_code=%3, %4")
                              .arg(anyOrNew(ulItems))
                              .arg(list)
                              .arg(loItem)
                              .arg(quantities("uli", share(orderItemHolds(loItem)), true));
            what = u("underload item");
            break;
        }
        // A new order gets shipper 3 or 4 and call 2 or 3. A saved one may be refused when its
        // items belong to another shipper's acts or are taken by documents of its old call.
        case 12: { // an order's header saved with a shipper and a call: a new order, or another shipper or call for one
            const int shipper = chance(50) ? 3 : 4;
            const QString id = chance(20) ? u("null") : QString::number(orders[pick(int(orders.size()))]);
            const int call = id == u("null") ? 2 + pick(2) : callFor("expLoadOrder", "loadOrder_id", id.toInt());
            // Only an accepted save of an existing order with a shipper other than its current one
            // counts as a shipper change.
            changesShipper = id != u("null")
                             && scalar(u("select shipper_code from frwd.dbo.expLoadOrder where loadOrder_id = %1").arg(id))
                                        .toInt()
                                    != shipper;
            changesCall = id != u("null") && callNow("expLoadOrder", "loadOrder_id", id.toInt()) != call;
            statements << u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=%1, @arrival_code=%4, @shipper_code=%2, "
                            "@loadOrder_number='Л-%3', @loadOrder_status=1")
                              .arg(id)
                              .arg(shipper)
                              .arg(step)
                              .arg(call);
            what = u("order header");
            break;
        }
        case 14: { // a bill's or an underload list's vessel picker
            const bool bill = chance(50);
            const char *table = bill ? "expBillOfLading" : "expUnderloadList";
            const char *key = bill ? "bll_id" : "underloadList_id";
            const int id = bill ? bills[pick(int(bills.size()))] : lists[pick(int(lists.size()))];
            // The call drawn here is compared with the current one, so an accepted save that keeps
            // the call is not counted as a change.
            const int call = callFor(table, key, id);
            changesCall = callNow(table, key, id) != call;
            statements << (bill ? u("exec frwd.dbo.expBillOfLading_save @bll_id=%1, @arrival_code=%2, @bll_type='B', "
                                    "@bllNumber='Л-%3'")
                                : u("exec frwd.dbo.expUnderloadList_save @underloadList_id=%1, @arrival_code=%2, "
                                    "@underloadList_number='Л-%3'"))
                              .arg(id)
                              .arg(call)
                              .arg(step);
            what = bill ? u("bill header") : u("list header");
            break;
        }
        // The act switches between shippers 3 and 4, which orders that hold its items may refuse.
        case 13: { // an act passed to the other shipper
            const int act = actKeys[pick(int(actKeys.size()))];
            const int shipper = scalar(u("select shipper_code from frwd.dbo.expRecAct where recAct_id = %1").arg(act)).toInt() == 3 ? 4 : 3;
            changesShipper = true;
            statements << u("exec frwd.dbo.expRecAct_save @recAct_id=%1, @recAct_number='Л-%2', @shipper_code=%3")
                              .arg(act)
                              .arg(step)
                              .arg(shipper);
            what = u("act header");
            break;
        }
        // Reached only by draw 11. With no links, an underload item is dropped instead, possibly
        // under key 999999.
        default:
            if (chance(50) && !links.isEmpty())
                statements << u("exec frwd.dbo.expBll2loItem_drop @exp_bll_items_id=%1").arg(any(links));
            else
                statements << u("exec frwd.dbo.expUnderloadListItem_drop @ulItem_id=%1").arg(any(ulItems));
            what = u("link drop");
            break;
        }

        // Snapshot taken just before the step, for comparison when the step is refused.
        const QByteArray before = tables();
        int key = 0;
        // key receives the key of the last save of the step, which is a new order's key for an
        // accepted header save.
        const QString error = run(desk, statements, &key);
        if (error.isEmpty()) {
            ++accepted;
            if (changesShipper)
                ++shipperChanges[what];
            if (changesCall)
                ++callChanges[what];
            // An accepted new order joins the pool, so later steps can put lines on it.
            if (what == u"order header" && !orders.contains(key))
                orders << key;
        } else {
            ++refused;
            ++refusals[what];
            // A refused step must not have written anything, even when its first statement
            // succeeded before the second was refused.
            ASSERT_EQ(tables(), before) << "step " << step << ", desk " << desk << ": the refused " << what.toStdString()
                                        << " wrote something:\n" << statements.join(u'\n').toStdString() << "\n"
                                        << error.toStdString();
        }
        // Every step is checked against the breach rules, whether it was accepted or refused.
        const QStringList found = breaches();
        ASSERT_TRUE(found.isEmpty()) << "step " << step << ", desk " << desk << ", " << what.toStdString() << ":\n"
                                     << statements.join(u'\n').toStdString() << "\n" << found.join(u", ").toStdString();
    }
    QString tally;
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it)
        tally += u("%1: %2; ").arg(it.key()).arg(it.value());
    // The tally is attached to any failure below, so a miss shows how often each kind was refused.
    SCOPED_TRACE(u("accepted %1, refused %2 (%3)").arg(accepted).arg(refused).arg(tally).toStdString());
    // Both ways were taken often enough to mean something.
    EXPECT_GT(accepted, steps / 5);
    EXPECT_GT(refused, steps / 10);
    // Each listed kind must have been refused at least once, so that each of its refusal rules was
    // exercised.
    for (const char *kind : {"act item", "order item", "bill link", "underload item", "act item drop", "order item drop",
                             "order header", "act header", "bill header", "list header"})
        EXPECT_GT(refusals.value(u(kind)), 0) << kind << " was never refused";
    // Shippers and calls did change where nothing held them.
    for (const char *kind : {"order header", "act header"})
        EXPECT_GT(shipperChanges.value(u(kind)), 0) << kind << ": no shipper ever changed";
    for (const char *kind : {"order header", "bill header", "list header"})
        EXPECT_GT(callChanges.value(u(kind)), 0) << kind << ": no vessel call ever changed";
    // The ledger must have grown to more than 10 order items and 5 bill links. Otherwise nearly
    // every save was refused and the checks above proved little.
    EXPECT_GT(keys("select loItem_id from frwd.dbo.expLoadOrderItem").size(), 10) << "orders barely grew";
    EXPECT_GT(keys("select exp_bll_items_id from frwd.dbo.expBll2loItem").size(), 5) << "bills barely grew";
}
