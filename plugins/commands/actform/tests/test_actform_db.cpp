// The receiving act commands over the embedded gate and the demo databases:
// the act and item reads reach their procedures and give what the act prints.
#include "actprint.h"
#include "embeddedhost.h"
#include "printtest.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvtest;

namespace {

// Records what the command would show instead of opening windows. chooseFolder answers with
// whatever folder the test sets, which is empty by default.
class FakeUi : public qv::act::ActUi
{
public:
    QString folder;
    QStringList errors;
    std::vector<qv::report::PreparedReport> shown;
    QString chooseFolder(const QString &) override { return folder; }
    void preview(const qv::report::PreparedReport &pages) override { shown.push_back(pages); }
    void error(const QString &text) override { errors << text; }
};

class ActDb : public ::testing::Test
{
protected:
    // One embedded database is started for the whole suite through the gate library. Each test
    // gets its own navigator and folder over it, with act 1 as the only selected row.
    static void SetUpTestSuite()
    {
        db = std::make_unique<EmbeddedDatabase>();
        QString error;
        ASSERT_TRUE(db->start(QV_SQLITEGATE, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { db.reset(); }
    void SetUp() override
    {
        nav = std::make_unique<GateNavigator>(db->gate());
        folder = std::make_unique<FakeFolder>(nav.get());
        folder->select(nav->list(QStringLiteral("select recAct_id from frwd.dbo.vexpRecAct where recAct_id = 1")));
    }
    static std::unique_ptr<EmbeddedDatabase> db;
    std::unique_ptr<GateNavigator> nav;
    std::unique_ptr<FakeFolder> folder;
    FakeUi ui;
    QTemporaryDir dir;
};
std::unique_ptr<EmbeddedDatabase> ActDb::db;

} // namespace

TEST_F(ActDb, PrintReadsTheActAndOnePagePerItem)
{
    // The expected page count comes from the same procedure the command calls, so the test follows
    // whatever the demo data holds.
    const int items = rowsOf(nav->list(QStringLiteral("exec frwd.dbo.expRecActItems_list @recAct_code =1")));
    ASSERT_GT(items, 0);
    qv::act::execute(cmdDocPrint, folder.get(), ui, {dir.filePath(QStringLiteral("setup.INI")), fixedMeasurer()});
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(int(ui.shown.size()), items);
    const QStringList t = allTexts(ui.shown[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("Акт приема-передачи контейнера №1201 от 02.12.2026 года")))
        << t.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("52011122"))); // the act's carrier
}

TEST_F(ActDb, MessagesWrittenForEveryItem)
{
    ui.folder = dir.path();
    qv::act::execute(cmdDocSaveToFile, folder.get(), ui, {dir.filePath(QStringLiteral("setup.INI")), fixedMeasurer()});
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.errors.isEmpty());
    // Saving calls only the items procedure, never the act header read.
    EXPECT_EQ(nav->statements, QStringList({QStringLiteral("exec frwd.dbo.expRecActItems_list @recAct_code =1")}));
    // The demo act's items carry no container number.
    QFile f(dir.filePath(QStringLiteral(".edi")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("EQD+CN++2010:102:5+++4'"));
}
