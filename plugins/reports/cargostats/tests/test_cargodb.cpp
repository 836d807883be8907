// The reports against the demo databases through the embedded gate: the menu
// entries, and every statement the windows send reaching its procedure with the
// arguments it takes.
#include "cargologic.h"
#include "cargostats.h"
#include "fakehost.h"
#include "qvGate.h"
#include "qvSqlServer.h"
#include "qvUiPrompter.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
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

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline IDbGate *gate = nullptr;
    static inline QByteArray xml;
    static inline TLoginInfo login;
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
        const QString error = run(t);
        EXPECT_TRUE(error.isEmpty() || error.contains("expLoadOrder") || error.contains("expBll"))
            << t.toStdString() << " -> " << error.toStdString();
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
    // The navigator the host would give, over the gate, whose server refuses
    // the report (as when another client holds its tables locked).
    struct GateNavigator : RecordingNavigator
    {
        QStringList errors;
        bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t, bool, bool) override
        {
            statements << QString::fromUtf8(SQL);
            Data = nullptr;
            ErrorText = "Превышено время ожидания блокировки.";
            errors << QString::fromUtf8(ErrorText);
            return false;
        }
    } nav;
    struct Quiet : qv::UiPrompter
    {
        void information(QWidget *, const QString &) override {}
        void error(QWidget *, const QString &) override {}
        int exec(QDialog &) override { return 0; }
    } quiet;
    TfNalichie w(&quiet);
    w.setNavigator(&nav);
    w.btZapros->click();
    EXPECT_EQ(nav.statements, QStringList{"exec frwd.dbo.rptCargo_existsAndShipped"});
    EXPECT_EQ(nav.errors.size(), 1);
    EXPECT_FALSE(w.cdsOtchet.isActive() && w.cdsOtchet.recordCount() > 0);
}
