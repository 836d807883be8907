// Bills of lading and load orders printed, written and created over the
// embedded gate and the demo databases: every call reaches its procedure with
// the arguments it takes and gives the columns the libraries read.
#include "billcreate.h"
#include "billprint.h"
#include "embeddedhost.h"
#include "orderprint.h"
#include "printtest.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvtest;

namespace {

// Joins the navigator's collected error texts one per line, so a failed expectation prints every
// error at once.
QString joined(const QStringList &l) { return l.join(QLatin1Char('\n')); }

// A fresh demo database for each test: the bill creation writes.
class CmdDb : public ::testing::Test
{
protected:
    // The three members are built in order, because each takes the one before it: the database,
    // then a navigator on its gate, then a folder on that navigator. If the database fails to
    // start over the SQLite gate, the test ends here with the gate's error text, and nothing after
    // it is built.
    void SetUp() override
    {
        db = std::make_unique<EmbeddedDatabase>();
        QString error;
        ASSERT_TRUE(db->start(QV_SQLITEGATE, &error)) << error.toStdString();
        nav = std::make_unique<GateNavigator>(db->gate());
        folder = std::make_unique<FakeFolder>(nav.get());
    }
    // Makes the rows the statement returns the folder's selection. An empty result is a fatal
    // failure that names the statement, but it returns only from this helper, so the calling test
    // still goes on.
    void select(const QString &sql)
    {
        folder->select(nav->list(sql));
        ASSERT_GT(rowsOf(folder->selection), 0) << sql.toStdString();
    }
    std::unique_ptr<EmbeddedDatabase> db;
    std::unique_ptr<GateNavigator> nav;
    std::unique_ptr<FakeFolder> folder;
    // Holds the setup file and the written XML, and goes away with the fixture.
    QTemporaryDir dir;
};

// Answers every options question with form 1 and the flag set, and keeps each previewed report so
// the test can read its texts.
class BllUi : public qv::bll::PrintUi
{
public:
    std::vector<qv::report::PreparedReport> shown;
    std::optional<qv::bll::PrintOptions> askOptions() override { return qv::bll::PrintOptions{1, true}; }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
};

// chooseFolder ignores the start folder and returns whatever the test put in folder. Errors are
// collected rather than shown, so a test can require that there were none.
class OrderUi : public qv::order::OrderUi
{
public:
    QString folder;
    QStringList errors;
    std::vector<qv::report::PreparedReport> shown;
    std::optional<qv::order::PrintSetup> askSetup() override { return qv::order::PrintSetup{12, true, false}; }
    QString chooseFolder(const QString &) override { return folder; }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
    void error(const QString &text) override { errors << text; }
};

// Confirms every question and records each message, so a test can tell a run that created bills
// from one that only reported.
class ArrivalUi : public qv::arrival::ArrivalUi
{
public:
    QStringList messages;
    bool confirm() override { return true; }
    void message(const QString &text) override { messages << text; }
};

} // namespace

TEST_F(CmdDb, BillPrintReadsHeaderAndGoods)
{
    select(QStringLiteral("select bll_id from frwd.dbo.vexpBillOfLading where bll_id = 1"));
    BllUi ui;
    // Laid out with fixedMeasurer, so no installed fonts are involved; the printed-form tests use
    // fontMeasurer instead.
    qv::bll::execute(cmdDocPrint, folder.get(), ui, fixedMeasurer());
    EXPECT_TRUE(nav->errors.isEmpty()) << joined(nav->errors).toStdString();
    ASSERT_EQ(ui.shown.size(), 1u);
    const QStringList t = allTexts(ui.shown[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("BILL OF LADING B/L NO. ZRL-001")));
    EXPECT_TRUE(t.contains(QStringLiteral("\"HAI YANG 7\"")));
    EXPECT_TRUE(t.contains(QStringLiteral("STEEL PRODUCTS\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("10.000"))); // tonnes of the goods line
}

TEST_F(CmdDb, LoadOrderPrintAndDocument)
{
    select(QStringLiteral("select loadOrder_id from frwd.dbo.vexpLoadOrder where loadOrder_id = 1"));
    OrderUi ui;
    ui.folder = dir.path();
    // Names the setup file inside the temporary folder, the measurer and the "urn:td" string the
    // load-order library is given.
    const qv::order::Environment env{dir.filePath(QStringLiteral("setup.INI")), fixedMeasurer(), QStringLiteral("urn:td")};
    qv::order::execute(cmdDocPrint, folder.get(), ui, env);
    EXPECT_TRUE(nav->errors.isEmpty()) << joined(nav->errors).toStdString();
    ASSERT_EQ(ui.shown.size(), 1u);
    const QStringList t = allTexts(ui.shown[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("Поручение № П-101 от ______.12.2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("HAI YANG 7")));
    EXPECT_TRUE(t.contains(QStringLiteral("37 000"))); // the two items' gross weight

    // Saving goes through the same ui, whose chooseFolder returns the temporary folder, so the XML
    // is written there.
    qv::order::execute(cmdDocSaveToFile, folder.get(), ui, env);
    EXPECT_TRUE(nav->errors.isEmpty()) << joined(nav->errors).toStdString();
    EXPECT_TRUE(ui.errors.isEmpty());
    // The written file is named from the vessel, " - " and the order number.
    QFile f(dir.filePath(QStringLiteral("HAI YANG 7 - П-101.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains("<DocumentNumber>П-101</DocumentNumber>"));
    EXPECT_TRUE(xml.contains("<COMMISSIONSHIPMENTGOODS_ITEM>"));
}

TEST_F(CmdDb, BillsCreatedFromTheCallsLoadOrders)
{
    select(QStringLiteral("select arrival_id, manifest_date from frwd.dbo.vdspVesselArrival where arrival_id = 2"));
    // Counted before the command runs, so the check below requires exactly one added bill,
    // whatever the demo already holds.
    const int before = rowsOf(nav->list(QStringLiteral("select bll_id from frwd.dbo.expBillOfLading")));
    ArrivalUi ui;
    qv::arrival::execute(cmdDocSaveToFile, folder.get(), ui);
    EXPECT_TRUE(nav->errors.isEmpty()) << joined(nav->errors).toStdString();
    EXPECT_TRUE(ui.messages.isEmpty());

    qv::ClientDataSet bills;
    // Newest id first, so first() lands on the bill this run created, as long as new ids are the
    // largest.
    ASSERT_TRUE(bills.loadPacket(nav->list(QStringLiteral(
        "select bll_id, bllNumber, bllPlaceOfIssue, loadPort_descr, bllDateOfIssue, bllShipper "
        "from frwd.dbo.expBillOfLading order by bll_id desc"))));
    ASSERT_EQ(bills.recordCount(), before + 1);
    bills.first();
    EXPECT_EQ(bills.value(u"bllNumber").toString(), QStringLiteral("П-101"));
    EXPECT_EQ(bills.value(u"bllPlaceOfIssue").toString(), QStringLiteral("ZARELMSK BLACKSEA PORT"));
    EXPECT_EQ(bills.value(u"loadPort_descr").toString(), QStringLiteral("ZARELMSK BLACKSEA PORT"));
    EXPECT_EQ(bills.value(u"bllDateOfIssue").toDateTime().date(), QDate(1899, 12, 30));
    EXPECT_EQ(bills.value(u"bllShipper").toString(), QStringLiteral("METALL-EXPORT LLC"));

    qv::ClientDataSet links;
    // The new bill's links to load order items, ordered by item code so the two rows come in a
    // known order.
    ASSERT_TRUE(links.loadPacket(nav->list(QStringLiteral("select loItem_code, bliWghtGr from frwd.dbo.expBll2loItem "
                                                          "where bll_code = %1 order by loItem_code")
                                               .arg(bills.value(u"bll_id").toInt()))));
    ASSERT_EQ(links.recordCount(), 2);
    links.first();
    // What bill 1 does not hold of the 25000 ordered: nothing is counted twice.
    EXPECT_DOUBLE_EQ(links.value(u"bliWghtGr").toDouble(), 15000);
    links.next();
    EXPECT_DOUBLE_EQ(links.value(u"bliWghtGr").toDouble(), 12000);

    // Nothing is left for a second run.
    qv::arrival::execute(cmdDocSaveToFile, folder.get(), ui);
    // With every order of the call already billed, the command only reports; the expected list
    // holds that one message and nothing else.
    EXPECT_EQ(ui.messages, QStringList({QStringLiteral("На т/х нет поручений без коносаментов.")}));
}
