// Cargo quantities over the embedded database: the save procedures refuse
// whatever would let load orders take more than an act item holds, bills and
// underload lists more than an order item holds, a quantity shrink below what
// is taken or drop below zero; every refusal names the document, the item and
// the quantities, and leaves nothing written.
#include "embeddedtest.h"

#include <gtest/gtest.h>

#include <QStringList>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// The quantities of one save, in the order the procedures take them.
struct Qty
{
    double gr = 0, nt = 0;
    int pkt = 0, pkg = 0;
    double lng = 0, vlm = 0;
};

QString num(double v) { return QString::number(v, 'g', 15); }

class QuantityDb : public EmbeddedDbTest
{
protected:
    // Runs the statements inside "begin tran" as the editors do; the error
    // text of the first that fails (rolled back), empty when all were accepted.
    QString save(const QStringList &statements, int *key = nullptr)
    {
        nav->errors.clear();
        const char *data = nullptr, *error = nullptr;
        if (!nav->OpenQuery("begin tran", data, error, 0, true, false))
            return errors();
        for (const QString &sql : statements) {
            if (!nav->OpenQuery(sql.toUtf8().constData(), data, error, 1, true, false)) {
                nav->OpenQuery("rollback", data, error, 0, false, false);
                return errors().isEmpty() ? u("refused without a message") : errors();
            }
            if (key) {
                qv::ClientDataSet reply;
                if (reply.loadPacket(QByteArray(data)) && reply.fieldCount() > 1)
                    *key = reply.value(1).toInt();
            }
        }
        if (!nav->OpenQuery("commit", data, error, 0, true, false))
            return errors();
        return {};
    }
    int saved(const QString &sql)
    {
        int key = 0;
        const QString error = save({sql}, &key);
        EXPECT_TRUE(error.isEmpty()) << sql.toStdString() << ": " << error.toStdString();
        return key;
    }
    // The rows of every table that holds cargo, as they stand.
    QByteArray ledger()
    {
        QByteArray all;
        for (const char *t : {"expRecAct", "expRaItem", "expLoadOrder", "expLoadOrderItem", "expBll2loItem",
                              "expUnderloadListItem"})
            all += nav->list(u("select * from frwd.dbo.%1 order by 1").arg(u(t)));
        return all;
    }
    // As the admin, who may write a table directly: data from before the rules.
    void writeDirectly(const QString &sql)
    {
        IDbGate *admin = db->adminGate();
        ASSERT_NE(admin, nullptr);
        const char *data = nullptr, *error = nullptr;
        ASSERT_TRUE(admin->Execute(sql.toUtf8().constData(), data, error, 0, true)) << (error ? error : "");
    }

    int newAct(const char *number, int shipper = 3)
    {
        return saved(u("exec frwd.dbo.expRecAct_save @recAct_id=null, @recAct_number='%1', @shipper_code=%2")
                         .arg(u(number))
                         .arg(shipper));
    }
    static QString actItemSave(const QString &id, int act, int sn, const Qty &q)
    {
        return u("exec frwd.dbo.expRecActItem_save @raItem_id=%1, @recAct_code=%2, @raItem_SN=%3, @cargo_code=2, "
                 "@raiComWghtGr=%4, @raiComWghtNt=%5, @raiComPktCnt=%6, @raiComPkgCnt=%7, @raiComTtlLng=%8, "
                 "@raiComTtlVlm=%9")
            .arg(id)
            .arg(act)
            .arg(sn)
            .arg(num(q.gr), num(q.nt))
            .arg(q.pkt)
            .arg(q.pkg)
            .arg(num(q.lng), num(q.vlm));
    }
    int newActItem(int act, int sn, const Qty &q) { return saved(actItemSave(u("null"), act, sn, q)); }
    int newOrder(const char *number, int shipper = 3)
    {
        return saved(u("exec frwd.dbo.expLoadOrder_save @loadOrder_id=null, @arrival_code=2, @shipper_code=%2, "
                       "@loadOrder_number='%1', @loadOrder_status=1")
                         .arg(u(number))
                         .arg(shipper));
    }
    static QString orderItemSave(const QString &id, int order, const QString &raItem, int sn, const Qty &q)
    {
        return u("exec frwd.dbo.expLoadOrderItem_save  @loItem_id=%1, @loadOrder_code = %2, @raItem_code=%3, "
                 "@loItem_SN=%4, @loiWghtGr=%5, @loiWghtNt=%6, @loiPktCnt=%7, @loiPkgCnt=%8, @loiTtlLng=%9, "
                 "@loiTtlVlm=%10")
            .arg(id)
            .arg(order)
            .arg(raItem)
            .arg(sn)
            .arg(num(q.gr), num(q.nt))
            .arg(q.pkt)
            .arg(q.pkg)
            .arg(num(q.lng), num(q.vlm));
    }
    static QString linkSave(const QString &id, int bill, int loItem, const Qty &q)
    {
        return u("exec frwd.dbo.expBll2loItem_save @exp_bll_items_id=%1, @bll_code=%2, @loItem_code=%3, "
                 "@bliWghtGr=%4, @bliWghtNt=%5, @bliPktCnt=%6, @bliPkgCnt=%7, @bliTtlLng=%8, @bliTtlVlm=%9")
            .arg(id)
            .arg(bill)
            .arg(loItem)
            .arg(num(q.gr), num(q.nt))
            .arg(q.pkt)
            .arg(q.pkg)
            .arg(num(q.lng), num(q.vlm));
    }
    static QString underloadSave(const QString &id, int list, int loItem, const Qty &q)
    {
        return u("exec frwd.dbo.expUnderloadListItem_save @ulItem_id=%1, @underloadList_code = %2, "
                 "@loItem_code=%3, @uliWghtGr=%4, @uliWghtNt=%5, @uliTtlLng=%6, @uliTtlVlm=%7, @uliPktCnt=%8, "
                 "@uliPkgCnt=%9")
            .arg(id)
            .arg(list)
            .arg(loItem)
            .arg(num(q.gr), num(q.nt), num(q.lng), num(q.vlm))
            .arg(q.pkt)
            .arg(q.pkg);
    }
    int newBill(const char *number)
    {
        return saved(u("exec frwd.dbo.expBillOfLading_save @bll_id=null, @arrival_code=2, @bll_type='B', "
                       "@bllNumber='%1'")
                         .arg(u(number)));
    }
    int newUnderloadList(const char *number)
    {
        return saved(u("exec frwd.dbo.expUnderloadList_save @underloadList_id=null, @underloadList_number='%1', "
                       "@arrival_code=2")
                         .arg(u(number)));
    }
};

// One refusal or acceptance of a save: the message expected (empty: accepted),
// and for a refusal nothing written.
void expectOutcome(const QString &error, const char *expected, const QByteArray &before, const QByteArray &after,
                   const std::string &where)
{
    if (!*expected) {
        EXPECT_TRUE(error.isEmpty()) << where << ": " << error.toStdString();
        return;
    }
    EXPECT_TRUE(error.contains(u(expected))) << where << "\n expected: " << expected << "\n got: " << error.toStdString();
    EXPECT_EQ(before, after) << where << ": a refused save wrote something";
}

} // namespace

// Load orders of a fresh act item of 100 kg gross, 90 kg net, 10 pieces, 4
// packages, 50 m and 8 m³: each row saves its orders in turn, each a new item.
TEST_F(QuantityDb, LoadOrdersNeverTakeMoreThanTheActItemHolds)
{
    const Qty full{100, 90, 10, 4, 50, 8};
    const struct
    {
        const char *name;
        std::vector<Qty> orders;
        const char *last; // the message the last order meets; empty: all accepted
    } cases[] = {
        {"three orders pass the item", {{40}, {30}, {50}}, "Приемный акт А-%1, позиция 1: в поручениях уже 70 кг из 100 кг, доступно 30 кг."},
        {"three orders fill it exactly", {{40}, {30}, {30, 90, 10, 4, 50, 8}}, ""},
        {"one order typed far past it", {{999999}}, "Приемный акт А-%1, позиция 1: в поручениях уже 0 кг из 100 кг, доступно 100 кг."},
        {"net weight", {{50, 60}, {40, 31}}, "Приемный акт А-%1, позиция 1: нетто в поручениях уже 60 кг из 90 кг, доступно 30 кг."},
        {"pieces", {{0, 0, 11}}, "Приемный акт А-%1, позиция 1: штук в поручениях уже 0 из 10, доступно 10."},
        {"packages", {{0, 0, 0, 3}, {0, 0, 0, 2}}, "Приемный акт А-%1, позиция 1: упаковок в поручениях уже 3 из 4, доступно 1."},
        {"length", {{0, 0, 0, 0, 50.5}}, "Приемный акт А-%1, позиция 1: общей длины в поручениях уже 0 м из 50 м, доступно 50 м."},
        {"volume", {{0, 0, 0, 0, 0, 7.5}, {0, 0, 0, 0, 0, 0.501}},
         "Приемный акт А-%1, позиция 1: общего объема в поручениях уже 7,5 м³ из 8 м³, доступно 0,5 м³."},
        {"fractions that add up exactly", {{33.3}, {33.3}, {33.4}}, ""},
        {"one gram too many", {{33.3}, {33.3}, {33.401}}, "Приемный акт А-%1, позиция 1: в поручениях уже 66,6 кг из 100 кг, доступно 33,4 кг."},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QByteArray number = QByteArray("А-") + QByteArray::number(++n);
        const int act = newAct(number.constData());
        const int item = newActItem(act, 1, full);
        const int order = newOrder("П-Q");
        ASSERT_GT(item, 0);
        QString error;
        QByteArray before;
        for (size_t k = 0; k < c.orders.size(); ++k) {
            before = ledger();
            error = save({orderItemSave(u("null"), order, QString::number(item), int(k) + 1, c.orders[k])});
            if (k + 1 < c.orders.size())
                ASSERT_TRUE(error.isEmpty()) << c.name << ": order " << k + 1 << ": " << error.toStdString();
        }
        const QByteArray expected = *c.last ? QString::fromUtf8(c.last).arg(n).toUtf8() : QByteArray();
        expectOutcome(error, expected.constData(), before, ledger(), c.name);
    }
}

// The issue's own case on the demo: act 1201's first item (68 500 kg) is on
// П-101 with 25 000 kg; a second order takes 15 000 and a third asks 30 000.
TEST_F(QuantityDb, TheDemoActRefusesTheThirdOrder)
{
    const int order = newOrder("П-300");
    ASSERT_TRUE(save({orderItemSave(u("null"), order, u("1"), 1, {15000})}).isEmpty());
    const QByteArray before = ledger();
    expectOutcome(save({orderItemSave(u("null"), order, u("1"), 2, {30000})}),
                  "Приемный акт 1201, позиция 1: в поручениях уже 40 000 кг из 68 500 кг, доступно 28 500 кг.", before,
                  ledger(), "third order");
    EXPECT_TRUE(save({orderItemSave(u("null"), order, u("1"), 2, {28500})}).isEmpty()) << "what is left fits";
}

// An order item edited in place: its own earlier quantity is not counted twice,
// a rise past the act item is refused, an item without a live act item is refused.
TEST_F(QuantityDb, AnOrderItemIsCheckedAgainstItsActItemWhenEdited)
{
    const int act = newAct("А-E");
    const int item = newActItem(act, 1, {100, 90, 10, 4});
    const int other = newActItem(act, 2, {100, 90, 10, 4});
    const int order = newOrder("П-E");
    int loItem = 0;
    ASSERT_TRUE(save({orderItemSave(u("null"), order, QString::number(item), 1, {40})}, &loItem).isEmpty());
    ASSERT_GT(loItem, 0);
    ASSERT_TRUE(save({orderItemSave(u("null"), order, QString::number(item), 2, {30})}).isEmpty());
    const QString id = QString::number(loItem);
    const struct
    {
        const char *name;
        QString raItem;
        Qty q;
        const char *expected;
    } cases[] = {
        {"raised to what is left", QString::number(item), {70}, ""},
        {"raised past it", QString::number(item), {71}, "Приемный акт А-E, позиция 1: в поручениях уже 30 кг из 100 кг, доступно 70 кг."},
        {"lowered", QString::number(item), {10}, ""},
        {"moved to another act item", QString::number(other), {100}, ""},
        {"no act item but a quantity", u("null"), {1},
         "Поручение П-E, позиция 1: не указана позиция приемного акта, из которой берется груз."},
        {"an act item that never was", u("999999"), {1}, "Позиция приемного акта не найдена: возможно, её удалил другой пользователь."},
    };
    for (const auto &c : cases) {
        const QByteArray before = ledger();
        expectOutcome(save({orderItemSave(id, order, c.raItem, 1, c.q)}), c.expected, before, ledger(), c.name);
    }
    // Another desk takes an act item off its act while this order's picker
    // still offers it: the order's save is refused.
    const int gone = newActItem(act, 3, {100});
    ASSERT_TRUE(save({u("exec frwd.dbo.expRecActItem_drop @raItem_id=%1").arg(gone)}).isEmpty());
    const QByteArray before = ledger();
    expectOutcome(save({orderItemSave(u("null"), order, QString::number(gone), 3, {1})}),
                  "Позиция приемного акта не найдена: возможно, её удалил другой пользователь.", before, ledger(),
                  "deleted act item");
}

// Data from before the rules: an act item already over-ordered may still be
// cut back towards what it holds, but nothing may grow.
TEST_F(QuantityDb, AnOverOrderedItemCanOnlyShrink)
{
    writeDirectly(u("update frwd.dbo.expLoadOrderItem set loiWghtGr = 70000 where loItem_id = 1"));
    const struct
    {
        const char *name;
        double gross;
        const char *expected;
    } cases[] = {
        {"kept as it is", 70000, ""},
        {"cut back, still over", 69000, ""},
        {"grown again", 69500, "Приемный акт 1201, позиция 1: в поручениях уже 0 кг из 68 500 кг, доступно 68 500 кг."},
    };
    for (const auto &c : cases) {
        const QByteArray before = ledger();
        expectOutcome(save({orderItemSave(u("1"), 1, u("1"), 1, {c.gross, 24900, 10, 2})}), c.expected, before,
                      ledger(), c.name);
    }
    // The candidates offer nothing below zero for it.
    qv::ClientDataSet &cand = rows(u("exec frwd.dbo.expLoadOrderItems_contendersFind @shipper_code =3, @loadOrder_code = null"));
    for (cand.first(); !cand.eof(); cand.next())
        for (const char *f : {"loiWghtGr", "loiWghtNt", "loiPktCnt", "loiPkgCnt", "loiTtlLng", "loiTtlVlm"})
            EXPECT_GE(cand.value(u(f)).toDouble(), 0.0) << f << " of act item " << cand.value(u"raItem_code").toInt();
}

// Bills and underload lists of the demo's П-101 item 1 (25 000 kg ordered,
// 10 000 on bill ZRL-001): together they never pass the order item.
TEST_F(QuantityDb, BillsAndUnderloadListsNeverTakeMoreThanTheOrderItemHolds)
{
    const char *const full = "Поручение П-101, позиция 1: в коносаментах и справках о недогрузе уже 25 000 кг из 25 000 кг, доступно 0 кг.";
    const struct
    {
        const char *name;
        std::vector<std::pair<char, double>> lines; // 'B' a new bill's link, 'U' a new underload list's item
        const char *last;
    } cases[] = {
        {"two desks' wizards on one order", {{'B', 15000}, {'B', 15000}}, full},
        {"a bill takes what is left", {{'B', 15000}}, ""},
        {"an underload list past it", {{'U', 20000}},
         "Поручение П-101, позиция 1: в коносаментах и справках о недогрузе уже 10 000 кг из 25 000 кг, доступно 15 000 кг."},
        {"a bill after the underload list", {{'U', 15000}, {'B', 1}}, full},
        {"an underload list after the bill", {{'B', 15000}, {'U', 0.5}}, full},
    };
    for (const auto &c : cases) {
        SetUp(); // each case from the demo as it stands
        QString error;
        QByteArray before;
        for (size_t k = 0; k < c.lines.size(); ++k) {
            const auto &[kind, gross] = c.lines[k];
            const QByteArray number = QByteArray("Q-") + QByteArray::number(int(k));
            const QString sql = kind == 'B' ? linkSave(u("null"), newBill(number.constData()), 1, {gross})
                                            : underloadSave(u("null"), newUnderloadList(number.constData()), 1, {gross});
            before = ledger();
            error = save({sql});
            if (k + 1 < c.lines.size())
                ASSERT_TRUE(error.isEmpty()) << c.name << ": line " << k + 1 << ": " << error.toStdString();
        }
        expectOutcome(error, c.last, before, ledger(), c.name);
    }
}

// Every quantity of a bill link is checked, and a link edited in place counts
// its own earlier quantity once.
TEST_F(QuantityDb, ABillLinkIsCheckedForEveryQuantity)
{
    // Link 1 holds 10 000 / 9 950 kg, 4 pieces, 1 package of the 25 000 / 24 900 kg, 10, 2 ordered.
    const struct
    {
        const char *name;
        Qty q;
        const char *expected;
    } cases[] = {
        {"all of the item", {25000, 24900, 10, 2}, ""},
        {"gross", {25001, 24900, 10, 2}, "Поручение П-101, позиция 1: в коносаментах и справках о недогрузе уже 0 кг из 25 000 кг, доступно 25 000 кг."},
        {"net", {100, 24901}, "Поручение П-101, позиция 1: нетто в коносаментах и справках о недогрузе уже 0 кг из 24 900 кг, доступно 24 900 кг."},
        {"pieces", {100, 100, 11}, "Поручение П-101, позиция 1: штук в коносаментах и справках о недогрузе уже 0 из 10, доступно 10."},
        {"packages", {100, 100, 1, 3}, "Поручение П-101, позиция 1: упаковок в коносаментах и справках о недогрузе уже 0 из 2, доступно 2."},
        {"length", {100, 100, 1, 1, 0.001}, "Поручение П-101, позиция 1: общей длины в коносаментах и справках о недогрузе уже 0 м из 0 м, доступно 0 м."},
        {"volume", {100, 100, 1, 1, 0, 1}, "Поручение П-101, позиция 1: общего объема в коносаментах и справках о недогрузе уже 0 м³ из 0 м³, доступно 0 м³."},
    };
    for (const auto &c : cases) {
        const QByteArray before = ledger();
        expectOutcome(save({linkSave(u("1"), 1, 1, c.q)}), c.expected, before, ledger(), c.name);
    }
}

// A quantity already taken cannot be cut from under its documents.
TEST_F(QuantityDb, ATakenQuantityCannotBeCut)
{
    const struct
    {
        const char *name;
        QString sql;
        const char *expected;
    } cases[] = {
        {"act item below its orders", actItemSave(u("1"), 1, 1, {20000, 68250, 24, 4}),
         "Приемный акт 1201, позиция 1: в поручениях уже 25 000 кг, указать меньше нельзя."},
        {"act item net below its orders", actItemSave(u("1"), 1, 1, {68500, 24000, 24, 4}),
         "Приемный акт 1201, позиция 1: нетто в поручениях уже 24 900 кг, указать меньше нельзя."},
        {"act item pieces below its orders", actItemSave(u("1"), 1, 1, {68500, 68250, 9, 4}),
         "Приемный акт 1201, позиция 1: штук в поручениях уже 10, указать меньше нельзя."},
        {"act item down to its orders", actItemSave(u("1"), 1, 1, {25000, 24900, 10, 2}), ""},
        {"order item below its bill", orderItemSave(u("1"), 1, u("1"), 1, {5000, 24900, 10, 2}),
         "Поручение П-101, позиция 1: в коносаментах и справках о недогрузе уже 10 000 кг, указать меньше нельзя."},
        {"order item packages below its bill", orderItemSave(u("1"), 1, u("1"), 1, {25000, 24900, 10, 0}),
         "Поручение П-101, позиция 1: упаковок в коносаментах и справках о недогрузе уже 1, указать меньше нельзя."},
        {"order item down to its bill", orderItemSave(u("1"), 1, u("1"), 1, {10000, 9950, 4, 1}), ""},
    };
    for (const auto &c : cases) {
        SetUp();
        const QByteArray before = ledger();
        expectOutcome(save({c.sql}), c.expected, before, ledger(), c.name);
    }
    // Taken by an underload list too.
    SetUp();
    const int list = newUnderloadList("Q-U");
    ASSERT_TRUE(save({underloadSave(u("null"), list, 2, {2000})}).isEmpty());
    const QByteArray before = ledger();
    expectOutcome(save({orderItemSave(u("2"), 1, u("2"), 2, {1999, 11950, 5, 2})}),
                  "Поручение П-101, позиция 2: в коносаментах и справках о недогрузе уже 2 000 кг, указать меньше нельзя.",
                  before, ledger(), "order item below its underload list");
}

// No act item quantity below zero.
TEST_F(QuantityDb, NoNegativeActItemQuantity)
{
    const int act = newAct("А-N");
    const struct
    {
        const char *name;
        Qty q;
        const char *expected;
    } cases[] = {
        {"gross -5", {-5, 1}, "Поле \"вес брутто\" не может быть меньше нуля."},
        {"gross -0,001", {-0.001, 1}, "Поле \"вес брутто\" не может быть меньше нуля."},
        {"net", {1, -1}, "Поле \"вес нетто\" не может быть меньше нуля."},
        {"pieces", {1, 1, -1}, "Поле \"количество штук\" не может быть меньше нуля."},
        {"packages", {1, 1, 1, -1}, "Поле \"количество упаковок\" не может быть меньше нуля."},
        {"length", {1, 1, 1, 1, -0.5}, "Поле \"общая длина\" не может быть меньше нуля."},
        {"volume", {1, 1, 1, 1, 0, -2}, "Поле \"общий объем\" не может быть меньше нуля."},
        {"all zero", {}, ""},
    };
    for (const auto &c : cases) {
        const QByteArray before = ledger();
        expectOutcome(save({actItemSave(u("null"), act, 1, c.q)}), c.expected, before, ledger(), c.name);
    }
}

// The act's shipper stays that of the orders that hold its items.
TEST_F(QuantityDb, AnActKeepsTheShipperOfItsOrders)
{
    const QString shipper3 = scalar(u("select partner_rname from frwd.dbo.refPartner where partner_id = 3")).toString();
    const struct
    {
        const char *name;
        QString sql;
        QString expected;
    } cases[] = {
        {"another shipper while П-101 holds both items",
         u("exec frwd.dbo.expRecAct_save @recAct_id=1, @recAct_number='1201', @shipper_code=4"),
         u("Приемный акт 1201: позиция 1 включена в поручение П-101 отправителя %1, сменить отправителя акта нельзя.")
             .arg(shipper3)},
        {"no shipper", u("exec frwd.dbo.expRecAct_save @recAct_id=1, @recAct_number='1201', @shipper_code=null"),
         u("Приемный акт 1201: позиция 1 включена в поручение П-101 отправителя %1, сменить отправителя акта нельзя.")
             .arg(shipper3)},
        {"the same shipper", u("exec frwd.dbo.expRecAct_save @recAct_id=1, @recAct_number='1201', @shipper_code=3"), {}},
    };
    for (const auto &c : cases) {
        const QByteArray before = ledger();
        const QByteArray expected = c.expected.toUtf8();
        expectOutcome(save({c.sql}), expected.constData(), before, ledger(), c.name);
    }
    // Once no order holds its items, the act may pass to another shipper.
    const int act = newAct("А-S");
    newActItem(act, 1, {100});
    EXPECT_TRUE(save({u("exec frwd.dbo.expRecAct_save @recAct_id=%1, @recAct_number='А-S', @shipper_code=4").arg(act)})
                    .isEmpty());
}

// What an item has given is read from one view per source kind: it counts every
// later document the guards count, reads like the tables under it, and no login
// writes through it.
TEST_F(QuantityDb, WhatAnItemHasGivenIsAReadOnlyView)
{
    const int raItem = newActItem(newAct("Q-1"), 1, {100, 90, 10, 4, 50, 8});
    const int loItem = saved(orderItemSave(u("null"), newOrder("Q-П1"), QString::number(raItem), 1, {40, 30, 4, 1, 20, 3}));
    saved(orderItemSave(u("null"), newOrder("Q-П2"), QString::number(raItem), 1, {30.5, 20, 3, 1, 10, 2}));
    saved(linkSave(u("null"), newBill("Q-B1"), loItem, {10.25, 5, 1, 0, 4, 1}));
    saved(underloadSave(u("null"), newUnderloadList("Q-U1"), loItem, {5, 5, 1, 1, 1, 0.5}));
    const struct
    {
        QString sql;
        std::vector<double> given;
    } reads[] = {
        {u("select wghtGr, wghtNt, pktCnt, pkgCnt, ttlLng, ttlVlm from frwd.dbo.vexpRaItemGiven where raItem_code = %1")
             .arg(raItem),
         {70.5, 50, 7, 2, 30, 5}},
        {u("select sum(wghtGr) as gr, sum(wghtNt) as nt, sum(pktCnt) as pkt, sum(pkgCnt) as pkg, sum(ttlLng) as lng, "
           "sum(ttlVlm) as vlm from frwd.dbo.vexpLoItemGiven where loItem_code = %1")
             .arg(loItem),
         {15.25, 10, 2, 1, 5, 1.5}},
    };
    for (const auto &r : reads) {
        qv::ClientDataSet &row = rows(r.sql);
        ASSERT_FALSE(row.eof()) << r.sql.toStdString();
        for (size_t k = 0; k < r.given.size(); ++k)
            EXPECT_DOUBLE_EQ(row.value(int(k)).toDouble(), r.given[k]) << r.sql.toStdString() << ", column " << k;
    }
    const QByteArray before = ledger();
    IDbGate *admin = db->adminGate();
    ASSERT_NE(admin, nullptr);
    for (const QString &sql : {u("update frwd.dbo.vexpRaItemGiven set wghtGr = 0 where raItem_code = %1").arg(raItem),
                               u("delete from frwd.dbo.vexpLoItemGiven where loItem_code = %1").arg(loItem),
                               u("insert into frwd.dbo.vexpLoItemGiven (loItem_code, wghtGr) values (%1, 1)").arg(loItem)}) {
        EXPECT_TRUE(save({sql}).contains(u("представление"))) << "operator: " << sql.toStdString();
        const char *data = nullptr, *error = nullptr;
        EXPECT_FALSE(admin->Execute(sql.toUtf8().constData(), data, error, 0, true)) << "admin: " << sql.toStdString();
        EXPECT_TRUE(QString::fromUtf8(error ? error : "").contains(u("представление"))) << "admin: " << sql.toStdString();
    }
    EXPECT_EQ(before, ledger());
}
