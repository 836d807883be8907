// The import end to end: real workbooks through the window, the embedded gate
// and the demo databases with the register's procedures.
#include "embeddedhost.h"
#include "registerbook.h"
#include "uVarnel_exl.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <memory>

namespace {

// The register rows of a condition, ordered by key.
std::unique_ptr<qv::ClientDataSet> registerRows(qvtest::GateNavigator &nav, const QString &where = QStringLiteral("1 = 1"))
{
    auto ds = std::make_unique<qv::ClientDataSet>();
    const QByteArray packet =
        nav.list(QStringLiteral("select * from frwd..shpdCargo where %1 order by shpdCargo_id").arg(where));
    if (!ds->loadPacket(packet))
        ADD_FAILURE() << "no register list";
    return ds;
}

class ShipmentImportDb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<qvtest::EmbeddedDatabase>();
        QString error;
        ASSERT_TRUE(db->start(QV_SQLITEGATE, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { db.reset(); }
    void SetUp() override
    {
        nav = std::make_unique<qvtest::GateNavigator>(db->gate());
        window = std::make_unique<TfVarnelEls>();
        window->setPrompter(&prompter);
        window->setNavigator(nav.get());
    }

    QString workbook(const char *name, const QList<qvtest::RegisterWagon> &wagons)
    {
        const QString path = db->folder() + QStringLiteral("/") + QString::fromUtf8(name);
        QString error;
        EXPECT_TRUE(qvtest::writeRegister(path, QStringLiteral("Лист1"), wagons, &error)) << error.toStdString();
        return path;
    }

    static inline std::unique_ptr<qvtest::EmbeddedDatabase> db;

    struct Prompter : qv::UiPrompter
    {
        QStringList said;
        void information(QWidget *, const QString &t) override { said << t; }
        void error(QWidget *, const QString &t) override { said << t; }
        int exec(QDialog &) override { return 0; }
    } prompter;
    std::unique_ptr<qvtest::GateNavigator> nav;
    std::unique_ptr<TfVarnelEls> window;
};

} // namespace

TEST_F(ShipmentImportDb, RegisterRowsAreWrittenThenReplacedOrKept)
{
    const int before = registerRows(*nav)->recordCount();
    EXPECT_EQ(before, 2); // the demo rows

    window->openWorkbook(workbook("otgruzka.xlsx", {{"T-1", 52345678, 0, QDate(2015, 3, 7), 61.25},
                                                   {"T-2", 0, 94012345, QDate(2015, 3, 8), 24.5}}));
    window->edMonth->setCurrentIndex(2);
    window->btnSave->click();
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join('\n').toStdString();
    EXPECT_EQ(prompter.said, QStringList{QStringLiteral("Данные перенесены")});

    auto rows = registerRows(*nav, QStringLiteral("ID_SHPR in ('T-1', 'T-2')"));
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
    rows = registerRows(*nav, QStringLiteral("ID_SHPR = 'T-1'"));
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows->value(u"wghtGr").toDouble(), 61.25);

    window->cbReplaceRow->setChecked(true);
    nav->statements.clear();
    window->btnSave->click();
    EXPECT_TRUE(nav->statements[1].startsWith(QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = %1, ").arg(firstId)));
    rows = registerRows(*nav, QStringLiteral("ID_SHPR = 'T-1'"));
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->value(u"shpdCargo_id").toInt(), firstId);
    EXPECT_DOUBLE_EQ(rows->value(u"wghtGr").toDouble(), 70);
    EXPECT_EQ(registerRows(*nav)->recordCount(), before + 2);
}

TEST_F(ShipmentImportDb, RefusedRowEndsTheTransferKeepingEarlierRows)
{
    window->openWorkbook(workbook("broken.xlsx", {{"B-1", 0, 94000001, QDate(2015, 4, 1), 10},
                                                 {"B-2", 0, 94000002, QStringLiteral("вчера"), 11},
                                                 {"B-3", 0, 94000003, QDate(2015, 4, 3), 12}}));
    window->btnSave->click();
    EXPECT_EQ(nav->errors.size(), 1); // the server would not take "вчера" as a date
    EXPECT_TRUE(prompter.said.isEmpty());
    auto rows = registerRows(*nav, QStringLiteral("ID_SHPR like 'B-%'"));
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

TEST_F(ShipmentImportDb, MainWindowOffersTheImportCommand)
{
    qv::ClientDataSet commands;
    ASSERT_TRUE(commands.loadPacket(nav->list(QStringLiteral("exec service..getUserCommands"))));
    ASSERT_TRUE(commands.locate(QStringLiteral("qvExtGUID"), {QStringLiteral("{1641BB57-5A87-4FA3-8B25-2FDA3BCFAB9A}")}));
    EXPECT_EQ(commands.value(u"qvExtName").toString(), QStringLiteral("Импорт данных о отгрузке"));
    EXPECT_EQ(commands.value(u"qvExtDll").toString(), QStringLiteral("qv_millimport.so"));
}
