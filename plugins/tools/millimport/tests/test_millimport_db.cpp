// The import end to end: real workbooks through the window, the embedded gate
// and the demo databases with the register's procedures.
#include "fakehost.h"
#include "qv/xlsxwriter.h"
#include "qvGate.h"
#include "qvSqlServer.h"
#include "uVarnel_exl.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace {

constexpr const char *kGateGuid = "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}";

class GateNavigator : public qvtest::RecordingNavigator
{
public:
    explicit GateNavigator(IDbGate *gate) : m_gate(gate) {}
    QStringList errors;

    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        statements << QString::fromUtf8(SQL);
        modes << Mode;
        const bool ok = m_gate->Execute(SQL, Data, ErrorText, Mode, true);
        if (!ok)
            errors << QString::fromUtf8(ErrorText ? ErrorText : "");
        return ok;
    }
    void SetUserVariable(const char *, const QVariant &, bool, bool) override {}

    // The register rows, ordered by key.
    std::unique_ptr<qv::ClientDataSet> register_(const QString &where = QStringLiteral("1 = 1"))
    {
        const char *data = nullptr, *err = nullptr;
        const QByteArray text =
            QStringLiteral("select * from frwd..shpdCargo where %1 order by shpdCargo_id").arg(where).toUtf8();
        auto ds = std::make_unique<qv::ClientDataSet>();
        if (!m_gate->Execute(text.constData(), data, err, gateModeOpen, true) || !data || !ds->loadPacket(data))
            ADD_FAILURE() << (err ? err : "no packet");
        return ds;
    }

private:
    IDbGate *m_gate;
};

class ShipmentImportDb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        QString error;
        ASSERT_TRUE(qv::sql::createDemoDatabases(dir->path(), QStringLiteral("admin-pw"), QStringLiteral("operator-pw"), &error))
            << error.toStdString();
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
        std::memset(&login, 0, sizeof login);
        std::strcpy(login.UserName, "operator");
        std::strcpy(login.Password, "operator-pw");
        gate->SetLoginInfo(&login);
        const char *err = nullptr;
        ASSERT_TRUE(gate->Connect(err)) << (err ? err : "");
    }
    static void TearDownTestSuite()
    {
        if (gate)
            gate->Disconnect();
    }
    void SetUp() override
    {
        nav = std::make_unique<GateNavigator>(gate);
        window = std::make_unique<TfVarnelEls>();
        window->setPrompter(&prompter);
        window->setNavigator(nav.get());
    }

    struct Wagon
    {
        const char *id;
        double platform; // 0: none
        double wagon;
        QVariant waybillDate; // QDate, or a text
        double gross;
    };
    QString workbook(const char *name, const QList<Wagon> &wagons)
    {
        const QString path = dir->filePath(QString::fromUtf8(name));
        qv::xls::Writer w;
        EXPECT_TRUE(w.open(path, QStringLiteral("Лист1")));
        const char *titles[] = {"IDW1", "ZAVOD", "N", "NPLATF", "NWAG", "OWNER", "NNAKLZD", "DATAOTPW",
                                "DATAPRZD", "CCD_VPD", "COMMENTS", "KONTRNEXP", "KONTRN", "SPECIF", "ORDER2", "CERTIF",
                                "ETSNG", "WBRUTTO", "WNETTO", "PCS", "BRAND", "MARKA", "RAZM"};
        for (int c = 0; c < 23; ++c)
            w.writeText(0, c, QString::fromLatin1(titles[c]));
        qv::xls::CellFormat date;
        date.numberFormat = QStringLiteral("dd.mm.yyyy");
        const int fDate = w.format(date);
        int r = 1;
        for (const Wagon &wg : wagons) {
            w.writeText(r, 0, QString::fromUtf8(wg.id));
            w.writeText(r, 1, QStringLiteral("Варнельская сталь"));
            w.writeNumber(r, 2, r);
            if (wg.platform > 0)
                w.writeNumber(r, 3, wg.platform);
            if (wg.wagon > 0)
                w.writeNumber(r, 4, wg.wagon);
            w.writeText(r, 6, QStringLiteral("ЭА%1").arg(r));
            if (wg.waybillDate.typeId() == QMetaType::QDate)
                w.writeDate(r, 7, wg.waybillDate.toDate(), fDate);
            else
                w.writeText(r, 7, wg.waybillDate.toString());
            w.writeText(r, 8, QStringLiteral("11.03.2015"));
            w.writeText(r, 10, QStringLiteral("Стил Трейдинг"));
            w.writeText(r, 12, QStringLiteral("K-1"));
            w.writeNumber(r, 16, 272138);
            w.writeNumber(r, 17, wg.gross);
            w.writeNumber(r, 18, wg.gross - 0.5);
            w.writeNumber(r, 19, 24);
            w.writeText(r, 22, QStringLiteral("10X1500"));
            ++r;
        }
        EXPECT_TRUE(w.close()) << w.errorText().toStdString();
        return path;
    }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline IDbGate *gate = nullptr;
    static inline QByteArray xml;
    static inline TLoginInfo login;

    struct Prompter : qv::UiPrompter
    {
        QStringList said;
        void information(QWidget *, const QString &t) override { said << t; }
        void error(QWidget *, const QString &t) override { said << t; }
        int exec(QDialog &) override { return 0; }
    } prompter;
    std::unique_ptr<GateNavigator> nav;
    std::unique_ptr<TfVarnelEls> window;
};

} // namespace

TEST_F(ShipmentImportDb, RegisterRowsAreWrittenThenReplacedOrKept)
{
    const int before = nav->register_()->recordCount();
    EXPECT_EQ(before, 2); // the demo rows

    window->openWorkbook(workbook("otgruzka.xlsx", {{"T-1", 52345678, 0, QDate(2015, 3, 7), 61.25},
                                                   {"T-2", 0, 94012345, QDate(2015, 3, 8), 24.5}}));
    window->edMonth->setCurrentIndex(2);
    window->btnSave->click();
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join('\n').toStdString();
    EXPECT_EQ(prompter.said, QStringList{QStringLiteral("Данные перенесены")});

    auto rows = nav->register_(QStringLiteral("ID_SHPR in ('T-1', 'T-2')"));
    ASSERT_EQ(rows->recordCount(), 2);
    rows->first();
    const int firstId = rows->value(u"shpdCargo_id").toInt();
    EXPECT_EQ(rows->value(u"fileName").toString(), QStringLiteral("otgruzka.xlsx"));
    EXPECT_EQ(rows->value(u"fileRowNN").toInt(), 1);
    EXPECT_EQ(rows->value(u"shYear").toInt(), 2015);
    EXPECT_EQ(rows->value(u"shMonth").toInt(), 3);
    EXPECT_EQ(rows->value(u"entryUser").toString(), QStringLiteral("operator"));
    EXPECT_FALSE(rows->isNull(rows->fieldIndex(u"entryDate")));
    EXPECT_EQ(rows->value(u"carrierType").toString(), QStringLiteral("Ж"));
    EXPECT_EQ(rows->value(u"carrierNumber").toString(), QStringLiteral("52345678"));
    EXPECT_EQ(rows->value(u"containerN").toString(), QString()); // the wagon column held nothing
    EXPECT_EQ(rows->value(u"waybillDate").toDateTime(), QDateTime(QDate(2015, 3, 7), QTime(0, 0)));
    EXPECT_EQ(rows->value(u"ariveDate").toDateTime(), QDateTime(QDate(2015, 3, 11), QTime(0, 0)));
    EXPECT_EQ(rows->value(u"trader_rname").toString(), QStringLiteral("Стил Трейдинг"));
    EXPECT_EQ(rows->value(u"ETSNG").toString(), QStringLiteral("272138"));
    EXPECT_DOUBLE_EQ(rows->value(u"wghtGr").toDouble(), 61.25);
    EXPECT_EQ(rows->value(u"pkgCnt").toInt(), 24);
    EXPECT_EQ(rows->value(u"cargoSizeS").toString(), QStringLiteral("10*1500"));
    EXPECT_TRUE(rows->isNull(rows->fieldIndex(u"trgtRegion")));
    rows->next();
    EXPECT_EQ(rows->value(u"carrierNumber").toString(), QStringLiteral("94012345"));
    EXPECT_EQ(rows->value(u"containerN").toString(), QString());

    // The same sheet again, changed: replaced in place when asked to, kept otherwise.
    window->openWorkbook(workbook("otgruzka.xlsx", {{"T-1", 52345678, 0, QDate(2015, 3, 7), 70},
                                                   {"T-2", 0, 94012345, QDate(2015, 3, 8), 24.5}}));
    window->cbReplaceRow->setChecked(false);
    window->btnSave->click();
    rows = nav->register_(QStringLiteral("ID_SHPR = 'T-1'"));
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows->value(u"wghtGr").toDouble(), 61.25);

    window->cbReplaceRow->setChecked(true);
    nav->statements.clear();
    window->btnSave->click();
    EXPECT_TRUE(nav->statements[1].startsWith(QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = %1, ").arg(firstId)));
    rows = nav->register_(QStringLiteral("ID_SHPR = 'T-1'"));
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->value(u"shpdCargo_id").toInt(), firstId);
    EXPECT_DOUBLE_EQ(rows->value(u"wghtGr").toDouble(), 70);
    EXPECT_EQ(nav->register_()->recordCount(), before + 2);
}

TEST_F(ShipmentImportDb, RefusedRowEndsTheTransferKeepingEarlierRows)
{
    window->openWorkbook(workbook("broken.xlsx", {{"B-1", 0, 94000001, QDate(2015, 4, 1), 10},
                                                 {"B-2", 0, 94000002, QStringLiteral("вчера"), 11},
                                                 {"B-3", 0, 94000003, QDate(2015, 4, 3), 12}}));
    window->btnSave->click();
    EXPECT_EQ(nav->errors.size(), 1); // the server would not take "вчера" as a date
    EXPECT_TRUE(prompter.said.isEmpty());
    auto rows = nav->register_(QStringLiteral("ID_SHPR like 'B-%'"));
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->value(u"ID_SHPR").toString(), QStringLiteral("B-1"));
}

TEST_F(ShipmentImportDb, CheckAnswersTheKeyOrZero)
{
    const struct
    {
        const char *sql;
        bool found;
    } cases[] = {
        {"exec frwd..shpdCargo_exists @ID_SHPR = 'VS-2015-03-0002'", true},
        {"exec frwd..shpdCargo_exists @ID_SHPR = 'vs-2015-03-0002'", true},
        {"exec frwd..shpdCargo_exists @ID_SHPR = 'нет такого'", false},
        {"exec frwd..shpdCargo_exists @ID_SHPR = null", false},
    };
    for (const auto &c : cases) {
        const char *data = nullptr, *err = nullptr;
        ASSERT_TRUE(nav->OpenQuery(c.sql, data, err, 1, true, false)) << c.sql << ": " << (err ? err : "");
        qv::ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(data));
        ASSERT_EQ(ds.recordCount(), 1) << c.sql;
        EXPECT_EQ(ds.value(u"shpdCargo_id").toInt() > 0, c.found) << c.sql;
    }
    const char *data = nullptr, *err = nullptr;
    EXPECT_FALSE(nav->OpenQuery("exec frwd..shpdCargo_save @shpdCargo_id = 999999, @fileName = 'x.xlsx'", data, err, 1,
                                true, false));
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("Строка реестра отгрузки не найдена")));
}
