// The reports against the demo databases through the embedded gate: the menu
// entries, and every statement the windows send reaching its procedure with the
// arguments it takes.
#include "cargologic.h"
#include "cargostats.h"
#include "fakehost.h"
#include "pdfcheck.h"
#include "qvGate.h"
#include "qvSqlServer.h"
#include "qvUiPrompter.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstring>
#include <dlfcn.h>
#include <memory>

using namespace qvtest;
using namespace qv::cargo;

namespace {

constexpr const char *kGateGuid = "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}";

class CargoDb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        QString error;
        ASSERT_TRUE(qv::sql::createDemoDatabases(dir->path(), "admin-pw", "operator-pw", &error)) << error.toStdString();
        void *lib = dlopen(QV_SQLITEGATE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto alloc = reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate"));
        ASSERT_NE(alloc, nullptr);
        alloc(&gate, kGateGuid);
        ASSERT_NE(gate, nullptr);
        xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" dataDir=\"%1\" "
                             "catalogs=\"service;frwd\"/>")
                  .arg(dir->path())
                  .toUtf8();
        gate->SetConnectionXml(xml.constData());
        std::memset(static_cast<void *>(&login), 0, sizeof login);
        // The register rows are put in directly, which only an administrator may do.
        std::strcpy(login.UserName, "admin");
        std::strcpy(login.Password, "admin-pw");
        gate->SetLoginInfo(&login);
        const char *err = nullptr;
        ASSERT_TRUE(gate->Connect(err)) << (err ? err : "");
    }
    static void TearDownTestSuite()
    {
        if (gate)
            gate->Disconnect();
    }
    // The text of the failure, or "" when the call answered.
    static QString run(const QString &sql, QByteArray *data = nullptr)
    {
        const QByteArray text = sql.toUtf8();
        const char *out = nullptr, *err = nullptr;
        if (gate->Execute(text.constData(), out, err, gateModeOpen, true)) {
            if (data && out)
                *data = out;
            return QString();
        }
        return QString::fromUtf8(err ? err : "?");
    }

    // The key a save procedure answers with, 0 when it refused.
    static int saved(const QString &sql)
    {
        QByteArray data;
        const QString error = run(sql, &data);
        EXPECT_EQ(error, "") << sql.toStdString();
        qv::ClientDataSet reply;
        return error.isEmpty() && reply.loadPacket(data) && reply.fieldCount() > 1 ? reply.value(1).toInt() : 0;
    }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline IDbGate *gate = nullptr;
    static inline QByteArray xml;
    static inline TLoginInfo login;
};

// The navigator the host would give: every statement goes to the gate, whose
// errors the host shows.
// A user who reads every message and closes every dialog.
struct QuietPrompter : qv::UiPrompter
{
    void information(QWidget *, const QString &) override {}
    void error(QWidget *, const QString &) override {}
    int exec(QDialog &) override { return 0; }
};

struct GateNavigator : RecordingNavigator
{
    explicit GateNavigator(IDbGate *gate)
        : gate(gate)
    {
    }
    IDbGate *gate;
    QStringList errors;
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        statements << QString::fromUtf8(SQL);
        const bool ok = gate->Execute(SQL, Data, ErrorText, Mode, true);
        if (!ok)
            errors << QString::fromUtf8(ErrorText ? ErrorText : "");
        return ok;
    }
};

} // namespace

TEST_F(CargoDb, TwelveMenuEntriesOfTheLibrary)
{
    QByteArray data;
    ASSERT_EQ(run("exec service.dbo.getUserReports", &data), "");
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(data));
    QStringList guids;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.value(u"qvExtDll").toString() == "qv_cargostats.so")
            guids << ds.value(u"qvExtGUID").toString();
    QStringList expected;
    for (const ReportId &r : kReports)
        expected << QString::fromLatin1(r.guid);
    EXPECT_EQ(guids, expected);
}

// Each call reaches its procedure and takes its arguments; it runs through,
// or stops only at a table of a family whose module is not built in.
TEST_F(CargoDb, EveryStatementReachesItsProcedure)
{
    const QDate s(2026, 3, 1), e(2026, 3, 31);
    const QString texts[] = {
        vesselText("rptVessel_CstmDocLoadOrders", 1),
        vesselText("rptVessel_onBoardCargo", 1),
        vesselText("rptVessel_LoadOrderCargoes", 1),
        vesselText("rptVessel_bllMarkConsignee", 1),
        vesselText("rptVessel_loadOrderDT", 1),
        arrivalsByConsigneeText(s, e),
        stockOnDateText(e),
        manifestInfoText(s, e),
        loadInfoText(s, e),
        stockByShipperText(1, e),
        stockByShipperTermText(1, 60, s),
        cargoOnHandText(),
        declarationTotalsText(1),
        declarationBalanceText(1, s, e),
        declarationBalanceText(1, QDate(), QDate()),
    };
    for (const QString &t : texts) {
        QByteArray data;
        EXPECT_EQ(run(t, &data), "") << t.toStdString();
        // A reply the window can load, with the columns of its result set.
        qv::ClientDataSet ds;
        EXPECT_TRUE(ds.loadPacket(data)) << t.toStdString();
        EXPECT_GT(ds.fieldCount(), 0) << t.toStdString();
    }
    EXPECT_FALSE(run("exec frwd.dbo.rptVessel_onBoardCargo @arrival_code=1, @other=2").isEmpty());
}

TEST_F(CargoDb, RegisterDeclarationsWithTheirWeights)
{
    ASSERT_EQ(run("insert into frwd..shpdCargo (ID_SHPR, cstmDocNumber, wghtGr, wghtNt) values "
                  "('t-a', '99999999/050326/0001234', 1000.5, 990), ('t-b', '99999999/050326/0001234', 500, 490), "
                  "('t-c', '', 7, 7), ('t-d', null, 8, 8), ('t-e', 'Z-без номера', 1, 1)"),
              "");
    QByteArray data;
    ASSERT_EQ(run(shippedRegisterText(), &data), "");
    run("delete from frwd..shpdCargo where ID_SHPR like 't-%'");
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(data));
    ASSERT_TRUE(ds.locate("cstmDocNumber", {"99999999/050326/0001234"}));
    EXPECT_EQ(ds.value(u"cstmDocDate").toDateTime().date(), QDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(ds.value(u"sumGr").toDouble(), 1500.5);
    EXPECT_DOUBLE_EQ(ds.value(u"sumNt").toDouble(), 1480.0);
    ASSERT_TRUE(ds.locate("cstmDocNumber", {"Z-без номера"}));
    EXPECT_TRUE(ds.isNull(ds.fieldIndex(u"cstmDocDate")));
    for (ds.first(); !ds.eof(); ds.next())
        EXPECT_FALSE(ds.value(u"cstmDocNumber").toString().trimmed().isEmpty());
}

TEST_F(CargoDb, AFailedReportKeepsItsRowsAndTheWindowGoesOn)
{
    GateNavigator nav(gate);
    QuietPrompter quiet;
    TfNalichie w(&quiet);
    w.setNavigator(&nav);
    w.btZapros->click();
    ASSERT_TRUE(nav.errors.isEmpty()) << nav.errors.join('\n').toStdString();
    ASSERT_TRUE(w.cdsOtchet.isActive());
    const int rows = w.cdsOtchet.recordCount();
    ASSERT_GT(rows, 0);

    // The gate has lost its connection: it refuses the report.
    gate->Disconnect();
    w.btZapros->click();
    const char *err = nullptr;
    const bool reconnected = gate->Connect(err);
    EXPECT_EQ(nav.statements, QStringList(2, "exec frwd.dbo.rptCargo_existsAndShipped"));
    ASSERT_EQ(nav.errors.size(), 1);
    EXPECT_FALSE(nav.errors[0].isEmpty());
    EXPECT_TRUE(w.cdsOtchet.isActive());
    EXPECT_EQ(w.cdsOtchet.recordCount(), rows);

    // And the window goes on once the gate answers again.
    ASSERT_TRUE(reconnected) << (err ? err : "");
    w.btZapros->click();
    EXPECT_EQ(nav.errors.size(), 1);
    EXPECT_EQ(w.cdsOtchet.recordCount(), rows);
}

// The demo's receiving act 1 (2 December: 68,500 and 69,200 kg gross) and its
// load order П-101 (10 December: 25,000 and 12,000 kg of them): the stock
// reports show what lies in the warehouse on each date.
TEST_F(CargoDb, StockReportsShowWhatIsLeftOnTheDate)
{
    const struct
    {
        QDate date;
        int items;          // rows of the shipper's report
        double gross, net;  // left in all
        int pieces;         // PktCnt left in all
        bool onLoadOrder;   // the load order columns filled: П-101 (10.12.2026) is dated by then
    } cases[] = {
        {QDate(2026, 12, 1), 0, 0, 0, 0, false},
        {QDate(2026, 12, 2), 2, 137700, 137200, 44, false},
        {QDate(2026, 12, 9), 2, 137700, 137200, 44, false},
        {QDate(2026, 12, 10), 2, 100700, 100350, 29, true},
        {QDate(2026, 12, 14), 2, 100700, 100350, 29, true},
    };
    for (const auto &c : cases) {
        const std::string at = c.date.toString(Qt::ISODate).toStdString();
        QByteArray data;
        ASSERT_EQ(run(stockByShipperText(3, c.date), &data), "") << at;
        qv::ClientDataSet items;
        ASSERT_TRUE(items.loadPacket(data));
        EXPECT_EQ(items.recordCount(), c.items) << at;
        double gross = 0, net = 0;
        int pieces = 0;
        for (items.first(); !items.eof(); items.next()) {
            gross += items.value(u"WghtGr").toDouble();
            net += items.value(u"WghtNt").toDouble();
            pieces += items.value(u"PktCnt").toInt();
            EXPECT_EQ(items.value(u"loadOrder_number").toString(), c.onLoadOrder ? "П-101" : "") << at;
            EXPECT_EQ(items.isNull(items.fieldIndex(u"loiWghtGr")), !c.onLoadOrder) << at;
        }
        EXPECT_DOUBLE_EQ(gross, c.gross) << at;
        EXPECT_DOUBLE_EQ(net, c.net) << at;
        EXPECT_EQ(pieces, c.pieces) << at;

        // The whole warehouse on the date: one row per receiving act.
        ASSERT_EQ(run(stockOnDateText(c.date), &data), "") << at;
        qv::ClientDataSet acts;
        ASSERT_TRUE(acts.loadPacket(data));
        EXPECT_EQ(acts.recordCount(), c.items ? 1 : 0) << at;
        if (c.items) {
            acts.first();
            EXPECT_DOUBLE_EQ(acts.value(u"WghtGr").toDouble(), c.gross) << at;
            EXPECT_DOUBLE_EQ(acts.value(u"WghtNt").toDouble(), c.net) << at;
            EXPECT_EQ(acts.value(u"PktCnt").toInt(), c.pieces) << at;
            EXPECT_EQ(acts.value(u"srok").toInt(), QDate(2026, 12, 2).daysTo(c.date)) << at;
        }
    }
}

// An item loaded by two load orders of one call is one row of the call's
// declaration list: its quantities on record once, what both took together.
TEST_F(CargoDb, DeclarationListCountsEachItemOnce)
{
    ASSERT_EQ(run("insert into frwd..expLoadOrder (loadOrder_id, arrival_code, loadInst_code, shipper_code, "
                  "loadOrder_number, loadOrder_date, loadOrder_status) values (90, 2, 1, 3, 'П-190', "
                  "'2026-12-11 00:00:00', 4)"),
              "");
    ASSERT_EQ(run("insert into frwd..expLoadOrderItem (loItem_id, loadOrder_code, loItem_SN, raItem_code, loiWghtGr, "
                  "loiWghtNt, loiPktCnt, loiPkgCnt) values (90, 90, 1, 1, 5000, 4990, 2, 1)"),
              "");
    QByteArray data;
    const QString error = run(vesselText("rptVessel_loadOrderDT", 2), &data);
    run("delete from frwd..expLoadOrderItem where loItem_id = 90");
    run("delete from frwd..expLoadOrder where loadOrder_id = 90");
    ASSERT_EQ(error, "");
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(data));
    ASSERT_EQ(ds.recordCount(), 2); // the act's two items
    double exsGross = 0, loiGross = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        exsGross += ds.value(u"exsWghtGr").toDouble();
        loiGross += ds.value(u"loiWghtGr").toDouble();
    }
    EXPECT_DOUBLE_EQ(exsGross, 137700);
    EXPECT_DOUBLE_EQ(loiGross, 42000);
    ASSERT_TRUE(ds.locate("exsWghtGr", {68500.0}));
    EXPECT_EQ(ds.value(u"loadOrder_number").toString(), "П-101, П-190");
    EXPECT_DOUBLE_EQ(ds.value(u"loiWghtGr").toDouble(), 30000);
    EXPECT_EQ(ds.value(u"loadOrder_date").toDateTime().date(), QDate(2026, 12, 10));
    EXPECT_EQ(ds.value(u"bllNumber").toString(), "ZRL-001");
}

// The declaration list of a call and the declaration balance agree on what is
// left: both count the loads of every call up to the one shown, not only its
// own. П-101 of call 2 (10.12.2026) took 25 000 kg of act 1201's first item
// (68 500 kg); an order of call 1 (02.10.2026) took 26 000 kg before it.
TEST_F(CargoDb, TheDeclarationListAndTheBalanceLeaveTheSameRemainder)
{
    ASSERT_EQ(run("insert into frwd..expLoadOrder (loadOrder_id, arrival_code, shipper_code, loadOrder_number, "
                  "loadOrder_date, loadOrder_status) values (91, 1, 3, 'П-091', '2026-10-03 00:00:00', 8)"),
              "");
    ASSERT_EQ(run("insert into frwd..expLoadOrderItem (loItem_id, loadOrder_code, loItem_SN, raItem_code, loiWghtGr, "
                  "loiWghtNt, loiPktCnt, loiPkgCnt) values (91, 91, 1, 1, 26000, 25900, 8, 1)"),
              "");
    QByteArray list, balance;
    const QString listError = run(vesselText("rptVessel_loadOrderDT", 2), &list);
    const QString balanceError = run("exec frwd.dbo.rptBalansGTD @cstmDeclDoc_code=1, @date_end='10.12.2026'", &balance);
    run("delete from frwd..expLoadOrderItem where loItem_id = 91");
    run("delete from frwd..expLoadOrder where loadOrder_id = 91");
    ASSERT_EQ(listError, "");
    ASSERT_EQ(balanceError, "");

    // The list as the wagon sheet shows it, with its remainder columns.
    qv::ClientDataSet decl;
    ASSERT_TRUE(loadWithFields(decl, list, TfSudnoVagon::declFields(), true));
    ASSERT_TRUE(decl.locate("exsWghtGr", {68500.0}));
    EXPECT_DOUBLE_EQ(decl.value(u"loiWghtGr").toDouble(), 25000);
    EXPECT_DOUBLE_EQ(decl.value(u"osGr").toDouble(), 17500) << "68 500 less both calls' 26 000 and 25 000";
    EXPECT_DOUBLE_EQ(decl.value(u"osNt").toDouble(), 68250 - 25900 - 24900);
    EXPECT_EQ(decl.value(u"osPg").toInt(), 4 - 1 - 2);

    // The balance after call 2: received less every load order up to it.
    qv::ClientDataSet b;
    ASSERT_TRUE(b.loadPacket(balance));
    double loadedGross = 0;
    for (b.first(); !b.eof(); b.next())
        loadedGross += b.value(u"WeightGross").toDouble();
    double listLeft = 0, received = 0;
    for (decl.first(); !decl.eof(); decl.next()) {
        listLeft += decl.value(u"osGr").toDouble();
        received += decl.value(u"exsWghtGr").toDouble();
    }
    EXPECT_DOUBLE_EQ(received - loadedGross, listLeft);
}

// The shipper stock on a date names the latest load order dated by then, not
// one made later.
TEST_F(CargoDb, ShipperStockNamesNoLaterLoadOrder)
{
    ASSERT_EQ(run("insert into frwd..expLoadOrder (loadOrder_id, arrival_code, shipper_code, loadOrder_number, "
                  "loadOrder_date, loadOrder_status) values (92, 3, 3, 'П-102', '2027-01-02 00:00:00', 1)"),
              "");
    ASSERT_EQ(run("insert into frwd..expLoadOrderItem (loItem_id, loadOrder_code, loItem_SN, raItem_code, loiWghtGr, "
                  "loiWghtNt, loiPktCnt, loiPkgCnt) values (92, 92, 1, 1, 1000, 1000, 1, 0)"),
              "");
    QByteArray data;
    const QString error = run("exec frwd.dbo.rptOstatokPaShipper @shipper_code=3, @date_begin='31.12.2026'", &data);
    run("delete from frwd..expLoadOrderItem where loItem_id = 92");
    run("delete from frwd..expLoadOrder where loadOrder_id = 92");
    ASSERT_EQ(error, "");
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(data));
    ASSERT_GE(ds.recordCount(), 1);
    for (ds.first(); !ds.eof(); ds.next())
        EXPECT_NE(ds.value(u"loadOrder_number").toString(), "П-102") << "dated after the report date";
    ASSERT_TRUE(ds.locate("WghtGr", {43500.0}));
    EXPECT_EQ(ds.value(u"loadOrder_number").toString(), "П-101");
}

namespace {

// One load of a receiving-act item, as the tables hold it.
struct Load
{
    int call;
    QDateTime arrival; // invalid: the call has not arrived
    int raItem;
    double gross, net;
};

// Whether call a's loads count before or with call b's: dated calls by their
// arrival, one date by the order entered; a call without a date comes after
// every dated one.
bool countsBy(const Load &a, const Load &b)
{
    if (a.arrival.isValid() != b.arrival.isValid())
        return a.arrival.isValid();
    if (a.arrival.isValid() && a.arrival != b.arrival)
        return a.arrival < b.arrival;
    return a.call <= b.call;
}

double printedNumber(QString text) { return text.remove(u' ').replace(u',', u'.').toDouble(); }

} // namespace

// Load orders are made before a vessel arrives: the demo's planned call 4 has
// no arrival date. П-101 of call 2 (10.12.2026) takes 25 000 kg of act 1201's
// first item (68 500 kg), П-301 of call 3 (18.12.2026) 1 000 kg and П-401 of
// the planned call 2 000 kg. The declaration list of each call and the
// declaration balance leave what the loads of the calls up to it leave, the
// planned call's last; the expected remainders are computed here from the
// tables alone.
TEST_F(CargoDb, APlannedCallComesAfterEveryDatedCall)
{
    QList<int> made;
    struct Cleanup
    {
        QList<int> &orders;
        ~Cleanup()
        {
            for (int o : orders) {
                run(QStringLiteral("delete from frwd..expLoadOrderItem where loadOrder_code = %1").arg(o));
                run(QStringLiteral("delete from frwd..expLoadOrder where loadOrder_id = %1").arg(o));
            }
        }
    } cleanup{made};
    const struct
    {
        int call;
        const char *number;
        double gross, net;
    } orders[] = {{3, "П-301", 1000, 990}, {4, "П-401", 2000, 1990}};
    for (const auto &o : orders) {
        const int key = saved(QStringLiteral("exec frwd.dbo.expLoadOrder_save @loadOrder_id=null, @arrival_code=%1, "
                                             "@shipper_code=3, @loadOrder_number='%2', @loadOrder_status=1")
                                  .arg(o.call)
                                  .arg(QString::fromUtf8(o.number)));
        ASSERT_GT(key, 0);
        made << key;
        ASSERT_GT(saved(QStringLiteral("exec frwd.dbo.expLoadOrderItem_save @loItem_id=null, @loadOrder_code=%1, "
                                       "@raItem_code=1, @loItem_SN=1, @loiWghtGr=%2, @loiWghtNt=%3, @loiPktCnt=1, "
                                       "@loiPkgCnt=0")
                            .arg(key)
                            .arg(o.gross)
                            .arg(o.net)),
                  0);
    }

    // Every load of the declaration's goods and the calls' dates, from the tables.
    QByteArray data;
    ASSERT_EQ(run("select o.arrival_code, a.arive_date, i.raItem_code, i.loiWghtGr, i.loiWghtNt "
                  "from frwd..expLoadOrderItem i join frwd..expLoadOrder o on o.loadOrder_id = i.loadOrder_code "
                  "join frwd..dspVesselArrival a on a.arrival_id = o.arrival_code "
                  "join frwd..expRaItem r on r.raItem_id = i.raItem_code where r.cstmDeclDoc_code = 1",
                  &data),
              "");
    qv::ClientDataSet raw;
    ASSERT_TRUE(raw.loadPacket(data));
    QList<Load> loads;
    for (raw.first(); !raw.eof(); raw.next())
        loads << Load{raw.value(0).toInt(), raw.isNull(1) ? QDateTime() : raw.value(1).toDateTime(), raw.value(2).toInt(),
                      raw.value(3).toDouble(), raw.value(4).toDouble()};
    auto left = [&](const Load &call, int raItem, double received, bool net) {
        double rest = received;
        for (const Load &l : loads)
            if ((raItem == 0 || l.raItem == raItem) && countsBy(l, call))
                rest -= net ? l.net : l.gross;
        return rest;
    };
    auto callOf = [&](int call) {
        for (const Load &l : loads)
            if (l.call == call)
                return l;
        ADD_FAILURE() << "no load on call " << call;
        return Load{};
    };

    // The wagon sheet's declaration list of each call.
    const struct
    {
        int call;
        double gross; // what the clerk counted by hand
    } calls[] = {{2, 43500}, {3, 42500}, {4, 40500}};
    for (const auto &c : calls) {
        ASSERT_EQ(run(vesselText("rptVessel_loadOrderDT", c.call), &data), "") << c.call;
        qv::ClientDataSet decl;
        ASSERT_TRUE(loadWithFields(decl, data, TfSudnoVagon::declFields(), true));
        ASSERT_TRUE(decl.locate("exsWghtGr", {68500.0})) << c.call;
        EXPECT_DOUBLE_EQ(left(callOf(c.call), 1, 68500, false), c.gross) << "call " << c.call;
        EXPECT_DOUBLE_EQ(decl.value(u"osGr").toDouble(), c.gross) << "call " << c.call;
        EXPECT_DOUBLE_EQ(decl.value(u"osNt").toDouble(), left(callOf(c.call), 1, 68250, true)) << "call " << c.call;
    }

    // The declaration balance printed by receiving acts: 137 700 kg received
    // (both items of act 1201); with no period every call, the planned one
    // last; with a period ending the planned call is past it.
    GateNavigator nav(gate);
    QuietPrompter quiet;
    const struct
    {
        const char *start, *end;
        QList<int> calls; // the calls printed, in order
    } periods[] = {{"", "", {2, 3, 4}}, {"01.12.2026", "", {2, 3, 4}}, {"01.12.2026", "31.12.2026", {2, 3}}};
    for (const auto &p : periods) {
        TfBalansGTD w(&quiet);
        w.setNavigator(&nav);
        QStringList printed;
        qv::report::PreparedReport page;
        w.preview = [&](const qv::report::PreparedReport &r) {
            printed = preparedTexts(r);
            page = r;
        };
        nav.pickPacket = packet({intField("cstmDeclDoc_id"), textField("cstmDocType_code", 3), textField("cstmDocNumber", 23)},
                                {{1, "ДТ", "10216100/011226/0001234"}});
        w.dtStart->setText(QString::fromUtf8(p.start));
        w.dtEnd->setText(QString::fromUtf8(p.end));
        w.btDecl->click();
        w.printBalance(true);
        ASSERT_TRUE(nav.errors.isEmpty()) << nav.errors.join('\n').toStdString();
        const std::string at = std::string(p.start) + ".." + p.end;
        int from = 0;
        for (int call : p.calls) {
            from = printed.indexOf("Остаток после рейса:", from + 1);
            ASSERT_GE(from, 0) << at << ": no remainder after call " << call;
            EXPECT_DOUBLE_EQ(printedNumber(printed.value(from + 1)), left(callOf(call), 0, 137700, false))
                << at << ": call " << call;
        }
        EXPECT_EQ(printed.indexOf("Остаток после рейса:", from + 1), -1) << at << ": a call too many";
        // The page as printed, kept in the build folder for a person to look at.
        if (!*p.start && !*p.end) {
            QDir().mkpath(QStringLiteral("reports"));
            expectPrintedWhole(page, "balance with a planned call", QStringLiteral("reports/balance-planned-call.pdf"));
        }
    }
}

// The term report's days: act 1201 (02.12.2026) has been in store 17 days on
// 19.12.2026. Without a term they are its days in store; with one, the days
// past it that the report prices, none while the cargo is within its term.
TEST_F(CargoDb, ShipperStockDaysAreNeverBelowZero)
{
    const struct
    {
        const char *term; // "": no term sent
        int days;
    } cases[] = {{"", 17}, {"0", 17}, {"10", 7}, {"17", 0}, {"60", 0}};
    for (const auto &c : cases) {
        const QString text = QStringLiteral("exec frwd.dbo.rptOstatokPaShipper @shipper_code=3%1, @date_begin = '20261219'")
                                 .arg(*c.term ? QStringLiteral(", @srok = ") + QString::fromUtf8(c.term) : QString());
        QByteArray data;
        ASSERT_EQ(run(text, &data), "") << text.toStdString();
        qv::ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(data));
        ASSERT_GT(ds.recordCount(), 0) << text.toStdString();
        for (ds.first(); !ds.eof(); ds.next())
            EXPECT_EQ(ds.value(u"srok").toInt(), c.days) << text.toStdString();
    }
}

// The vessel loading report by manifest date, both tabs, against sums made
// here from the tables: what the load order items of each group hold, and what
// bills hold of those same items, each bill line once. Call 2's manifest is
// dated 12.12.2026 for the test. With the demo alone ZRL-001 holds 10 000 kg
// of П-101's first item (mark Ст3сп) and nothing of its second (09Г2С); then
// a second bill takes 5 000 kg more of the first item.
TEST_F(CargoDb, TheManifestCountsEachBillLineOnce)
{
    struct Cleanup
    {
        int bill = 0;
        ~Cleanup()
        {
            if (bill) {
                run(QStringLiteral("delete from frwd..expBll2loItem where bll_code = %1").arg(bill));
                run(QStringLiteral("delete from frwd..expBillOfLading where bll_id = %1").arg(bill));
            }
            run("update frwd..dspVesselArrival set manifest_date = null where arrival_id = 2");
        }
    } cleanup;
    ASSERT_EQ(run("update frwd..dspVesselArrival set manifest_date = '2026-12-12 00:00:00' where arrival_id = 2"), "");

    // The sums of one group: order items' and bill lines' gross, net, packets, packages.
    struct Sums
    {
        double lo[4] = {0, 0, 0, 0};
        double bl[4] = {0, 0, 0, 0};
    };
    // Every load order item of the calls manifested in December and every bill
    // line on them, from the tables; grouped by the call, cargo and port, and
    // also by shipper and mark.
    auto fromTables = [&](bool byMark) {
        QMap<QString, Sums> out;
        auto group = [&](const qv::ClientDataSet &r) {
            QString key = r.value(u"arrival_code").toString() + u'|' + r.value(u"cargo_code").toString() + u'|'
                          + r.value(u"dischargePort_descr").toString();
            if (byMark)
                key += u'|' + r.value(u"shipper_code").toString() + u'|' + r.value(u"cargoMark").toString();
            return key;
        };
        const char *const from = " from frwd..expLoadOrderItem i "
                                 "join frwd..expLoadOrder o on o.loadOrder_id = i.loadOrder_code "
                                 "join frwd..expRaItem r on r.raItem_id = i.raItem_code "
                                 "join frwd..dspVesselArrival a on a.arrival_id = o.arrival_code ";
        const char *const when = " where a.manifest_date >= '2026-12-01' and a.manifest_date < '2027-01-01'";
        QByteArray data;
        EXPECT_EQ(run(QStringLiteral("select o.arrival_code, r.cargo_code, o.dischargePort_descr, o.shipper_code, "
                                     "r.cargoMark, i.loiWghtGr, i.loiWghtNt, i.loiPktCnt, i.loiPkgCnt%1%2")
                          .arg(QLatin1StringView(from), QLatin1StringView(when)),
                      &data),
                  "");
        qv::ClientDataSet items;
        EXPECT_TRUE(items.loadPacket(data));
        for (items.first(); !items.eof(); items.next()) {
            Sums &s = out[group(items)];
            for (int q = 0; q < 4; ++q)
                s.lo[q] += items.value(5 + q).toDouble();
        }
        EXPECT_EQ(run(QStringLiteral("select o.arrival_code, r.cargo_code, o.dischargePort_descr, o.shipper_code, "
                                     "r.cargoMark, l.bliWghtGr, l.bliWghtNt, l.bliPktCnt, l.bliPkgCnt "
                                     "from frwd..expBll2loItem l join frwd..expLoadOrderItem i on i.loItem_id = l.loItem_code "
                                     "join frwd..expLoadOrder o on o.loadOrder_id = i.loadOrder_code "
                                     "join frwd..expRaItem r on r.raItem_id = i.raItem_code "
                                     "join frwd..dspVesselArrival a on a.arrival_id = o.arrival_code%1")
                          .arg(QLatin1StringView(when)),
                      &data),
                  "");
        qv::ClientDataSet lines;
        EXPECT_TRUE(lines.loadPacket(data));
        for (lines.first(); !lines.eof(); lines.next()) {
            Sums &s = out[group(lines)];
            for (int q = 0; q < 4; ++q)
                s.bl[q] += lines.value(5 + q).toDouble();
        }
        return out;
    };
    // The report's rows against those sums, group by group.
    auto compare = [&](bool byMark, const char *stage) {
        SCOPED_TRACE(std::string(stage) + (byMark ? ", by mark" : ", by cargo"));
        const QMap<QString, Sums> expected = fromTables(byMark);
        QByteArray data;
        const QDate s(2026, 12, 1), e(2026, 12, 31);
        ASSERT_EQ(run(byMark ? loadInfoText(s, e) : manifestInfoText(s, e), &data), "");
        qv::ClientDataSet rows;
        ASSERT_TRUE(rows.loadPacket(data));
        EXPECT_EQ(rows.recordCount(), expected.size());
        const char *const lo[] = {"loGrSum", "loNtSum", "loPkSum", "loPgSum"};
        const char *const bl[] = {"blGrSum", "blNtSum", "blPkSum", "blPgSum"};
        for (rows.first(); !rows.eof(); rows.next()) {
            QString key = rows.value(u"arrival_code").toString() + u'|' + rows.value(u"cargo_code").toString() + u'|'
                          + rows.value(u"dischargePort_descr").toString();
            if (byMark)
                key += u'|' + rows.value(u"shipper_code").toString() + u'|' + rows.value(u"cargoMark").toString();
            ASSERT_TRUE(expected.contains(key)) << key.toStdString();
            for (int q = 0; q < 4; ++q) {
                EXPECT_DOUBLE_EQ(rows.value(QString::fromLatin1(lo[q])).toDouble(), expected[key].lo[q]) << key.toStdString() << " " << lo[q];
                EXPECT_DOUBLE_EQ(rows.value(QString::fromLatin1(bl[q])).toDouble(), expected[key].bl[q]) << key.toStdString() << " " << bl[q];
            }
        }
    };
    // The demo as a clerk reads it: one row of call 2 by cargo with 10 000 kg on bills, and
    // nothing billed of mark 09Г2С.
    QByteArray data;
    ASSERT_EQ(run(manifestInfoText(QDate(2026, 12, 1), QDate(2026, 12, 31)), &data), "");
    qv::ClientDataSet manifest;
    ASSERT_TRUE(manifest.loadPacket(data));
    ASSERT_EQ(manifest.recordCount(), 1);
    EXPECT_DOUBLE_EQ(manifest.value(u"loGrSum").toDouble(), 37000);
    EXPECT_DOUBLE_EQ(manifest.value(u"blGrSum").toDouble(), 10000);
    EXPECT_DOUBLE_EQ(manifest.value(u"blNtSum").toDouble(), 9950);
    EXPECT_EQ(manifest.value(u"blPgSum").toInt(), 1);
    ASSERT_EQ(run(loadInfoText(QDate(2026, 12, 1), QDate(2026, 12, 31)), &data), "");
    qv::ClientDataSet byMark;
    ASSERT_TRUE(byMark.loadPacket(data));
    ASSERT_TRUE(byMark.locate("cargoMark", {QStringLiteral("09Г2С")}));
    EXPECT_DOUBLE_EQ(byMark.value(u"blGrSum").toDouble(), 0) << "no bill holds 09Г2С";
    compare(false, "demo");
    compare(true, "demo");

    cleanup.bill = saved("exec frwd.dbo.expBillOfLading_save @bll_id=null, @arrival_code=2, @bll_type='B', "
                         "@bllNumber='ZRL-002'");
    ASSERT_GT(cleanup.bill, 0);
    ASSERT_GT(saved(QStringLiteral("exec frwd.dbo.expBll2loItem_save @exp_bll_items_id=null, @bll_code=%1, "
                                   "@loItem_code=1, @bliWghtGr=5000, @bliWghtNt=4990, @bliPktCnt=2, @bliPkgCnt=1, "
                                   "@bliTtlLng=0, @bliTtlVlm=0")
                        .arg(cleanup.bill)),
              0);
    compare(false, "a second bill");
    compare(true, "a second bill");
}
