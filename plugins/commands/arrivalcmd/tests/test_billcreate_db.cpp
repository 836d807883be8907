// Bills made from a vessel call's load orders over the embedded database: what
// is linked is what is still available, and a failed order leaves nothing
// behind.
#include "billcreate.h"
#include "embeddedtest.h"

#include <gtest/gtest.h>

using namespace qvtest;
using namespace qv::arrival;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

class ConfirmingUi : public ArrivalUi
{
public:
    QStringList messages;
    bool confirm() override { return true; }
    void message(const QString &text) override { messages << text; }
};

// The real gate, with one statement made to fail there (so that the gate rolls
// back as it does for any failure).
class FailingNavigator : public GateNavigator
{
public:
    using GateNavigator::GateNavigator;
    QString failOn;
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool showError,
                   bool reserved) override
    {
        QByteArray text(SQL);
        if (!failOn.isEmpty() && QString::fromUtf8(text).contains(failOn))
            text += ", @no_such_parameter = 1";
        return GateNavigator::OpenQuery(text.constData(), Data, ErrorText, Mode, showError, reserved);
    }
};

class BillCreationDb : public EmbeddedDbTest
{
protected:
    std::unique_ptr<FailingNavigator> failing;
    std::unique_ptr<FakeFolder> failingFolder;
    ConfirmingUi ui;

    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        failing = std::make_unique<FailingNavigator>(db->gate());
        failingFolder = std::make_unique<FakeFolder>(failing.get());
        failingFolder->select(packet({intField("arrival_id")}, {{2}}));
    }
    void TearDown() override
    {
        // Each test starts from the demo bills: what it made goes. Only an
        // administrator may write tables directly.
        const char *data = nullptr, *error = nullptr;
        for (const char *sql : {"delete from frwd.dbo.expBll2loItem where bll_code > 1",
                                "delete from frwd.dbo.expBillOfLading where bll_id > 1"})
            EXPECT_TRUE(db->adminGate()->Execute(sql, data, error, gateModeExecute, true)) << error;
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    double minAvailable()
    {
        return scalar(u("select min(min(avlWghtGr, avlWghtNt, avlPktCnt, avlPkgCnt, avlTtlLng, avlTtlVlm)) as m "
                        "from frwd.dbo.vexpLoadOrderItemAvailable"))
            .toDouble();
    }
};

} // namespace

TEST_F(BillCreationDb, LinksWhatIsStillAvailableAndNothingTwice)
{
    // Item 1 of П-101: 25000 ordered, 10000 of it on bill 1 already.
    execute(cmdDocSaveToFile, failingFolder.get(), ui);
    EXPECT_TRUE(failing->errors.isEmpty()) << failing->errors.join(u';').toStdString();
    qv::ClientDataSet &links = rows(u("select loItem_code, bliWghtGr, bliPkgCnt, bliPktCnt from frwd.dbo.expBll2loItem "
                                      "where bll_code > 1 order by loItem_code"));
    ASSERT_EQ(links.recordCount(), 2);
    EXPECT_DOUBLE_EQ(links.value(u"bliWghtGr").toDouble(), 15000.0);
    EXPECT_EQ(links.value(u"bliPktCnt").toInt(), 6);
    EXPECT_EQ(links.value(u"bliPkgCnt").toInt(), 1);
    links.next();
    EXPECT_DOUBLE_EQ(links.value(u"bliWghtGr").toDouble(), 12000.0);
    EXPECT_GE(minAvailable(), 0.0);
    EXPECT_EQ(failing->statements.filter(u("expBll2loItem_save")).value(0).contains(u("@bliWghtGr=15000,")), true)
        << failing->statements.filter(u("expBll2loItem_save")).value(0).toStdString();

    // Everything is on bills now: a second run makes none.
    const int bills = count(u("select count(*) as n from frwd.dbo.expBillOfLading"));
    execute(cmdDocSaveToFile, failingFolder.get(), ui);
    EXPECT_EQ(count(u("select count(*) as n from frwd.dbo.expBillOfLading")), bills);
    EXPECT_EQ(ui.messages.value(0), u("На т/х нет поручений без коносаментов."));
}

TEST_F(BillCreationDb, AFailedOrderLeavesNoBillAndNoLink)
{
    const struct
    {
        const char *failOn;
    } cases[] = {{"expBillOfLading_save"}, {"@loItem_code=2"}};
    for (const auto &c : cases) {
        failing->statements.clear();
        failing->errors.clear();
        failing->failOn = u(c.failOn);
        execute(cmdDocSaveToFile, failingFolder.get(), ui);
        EXPECT_EQ(failing->errors.size(), 1) << c.failOn << ": " << failing->errors.join(u';').toStdString();
        EXPECT_EQ(failing->statements.last(), u("rollback")) << c.failOn;
        EXPECT_FALSE(failing->statements.contains(u("commit"))) << c.failOn;
        EXPECT_EQ(count(u("select count(*) as n from frwd.dbo.expBillOfLading where bll_id > 1")), 0) << c.failOn;
        EXPECT_EQ(count(u("select count(*) as n from frwd.dbo.expBll2loItem where bll_code > 1")), 0) << c.failOn;
        EXPECT_EQ(count(u("select @@trancount as n")), 0) << c.failOn;
    }
}
