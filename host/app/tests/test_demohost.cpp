// The program as a new user meets it: started on the demo databases, logged in
// as the operator, the main window and a picker at their opening sizes, and the
// incremental search of a picker. The windows' pictures are kept for a person
// to look at.
#include "builtingates.h"
#include "dmservice.h"
#include "flogin.h"
#include "fmain.h"
#include "folderservices.h"
#include "fldtab.h"
#include "layoutcheck.h"
#include "qv/clientdataset.h"
#include "qv/datagrid.h"
#include "qvSqlServer.h"
#include "qvextension.h"
#include "scripteddialogs.h"
#include "tabwiring.h"
#include "timezonescope.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }
std::string lines(const QStringList &problems) { return problems.join(QLatin1Char('\n')).toStdString(); }

constexpr char kServicesGuid[] = "{07A65D61-8942-452C-934B-49D0A9D3A415}";
constexpr char kVesselCallsGuid[] = "{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}";

// The program's start-up and wiring (as its main does), on fresh demo databases.
class DemoHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(qv::sql::createDemoDatabases(dir.path(), u("admin-pw"), u("operator-pw"), &error))
            << error.toStdString();
        const QString config = dir.filePath(u("qvdemo.xml"));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<applicationSetting title=\"Документооборот\">\n"
                  "  <users names=\"operator#admin\" integratedSecurity=\"false\"/>\n"
                  "  <dataModel source=\"sql\"/>\n"
                  "  <dataSourses><embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" "
                  "dataDir=\"%1\" catalogs=\"service;frwd\"/></dataSourses>\n"
                  "  <dbGates><gate gateName=\"embedded\" gateGuid=\"{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}\" "
                  "libName=\"qv_sqlitegate.so\" allowIntegratedSecurity=\"false\"/></dbGates>\n"
                  "</applicationSetting>\n")
                    .arg(dir.path())
                    .toUtf8());
        f.close();

        beforeStart();
        if (HasFatalFailure())
            return;
        dialogs.onExec = [this](QDialog &d) {
            if (auto *login = qobject_cast<TfLogin *>(&d)) {
                login->edUserName->setEditText(user);
                login->edPassword->setText(password);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        qv::GateRegistry gates;
        qv::registerBuiltInGates(gates);
        service = std::make_unique<TdmService>(std::move(gates), dialogs, keyboard, QStringLiteral(QV_BIN_DIR));
        ASSERT_TRUE(service->Run({config})) << service->Error().toStdString();
        ASSERT_NE(service->Metadata(), nullptr);

        libraries = std::make_unique<TQvExtLibrarysManager>(QStringLiteral(QV_BIN_DIR), qApp);
        qv::ServiceMetadata *metadata = service->Metadata();
        folders.entities = metadata->Entities.get();
        folders.relations = metadata->Relations.get();
        folders.libraries = libraries.get();
        folders.user = &metadata->UserInfo;
        tabs.env = &folders;
        tabs.root = metadata->Root.get();
        tabs.dialogs = &dialogs;
        tabs.images = service->TreeImages();
        pages = std::make_unique<qv::TfTabFactory>(tabs);
        picker = std::make_unique<qv::TfTabPickerRunner>(tabs);
        folderServices = std::make_unique<qv::FolderServices>(folders, picker.get());
        folderCalls = std::make_unique<qv::FolderServicesCalls>(*folderServices);
        qv::MainContext context;
        context.title = service->Config().title;
        context.metadata = metadata;
        context.gate = service->Gate();
        context.serviceDb = service->Config().serviceDb;
        context.libraries = libraries.get();
        context.dialogs = &dialogs;
        context.pages = pages.get();
        context.folders = folderCalls.get();
        window = std::make_unique<TfMain>(context);
        folders.navigator = &window->Navigator();
        folders.showError = [this](const QString &text) { window->ShowError(text); };
    }
    void TearDown() override
    {
        window.reset();
        folderCalls.reset();
        folderServices.reset();
    }

    // Runs on the demo databases before the program starts, as another desk would.
    virtual void beforeStart() {}

    QString user = u("operator");
    QString password = u("operator-pw");
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FakeKeyboard keyboard;
    std::unique_ptr<TdmService> service;
    std::unique_ptr<TQvExtLibrarysManager> libraries;
    qv::FolderEnvironment folders;
    qv::TabContext tabs;
    std::unique_ptr<qv::TfTabFactory> pages;
    std::unique_ptr<qv::TfTabPickerRunner> picker;
    std::unique_ptr<qv::FolderServices> folderServices;
    std::unique_ptr<qv::FolderServicesCalls> folderCalls;
    std::unique_ptr<TfMain> window;
};

} // namespace

namespace {

// Clicks through every folder of the main window's tree, as a user would, each
// opened with its rows and kept as a picture named prefix + the folder's text;
// answers the folders' texts in tree order and how many showed their rows.
QStringList clickEveryFolder(TfMain &window, const QString &prefix, int *shown)
{
    QStringList texts;
    auto *page = qobject_cast<TfTab *>(window.ActiveTab());
    EXPECT_NE(page, nullptr);
    if (!page)
        return texts;
    QList<QTreeWidgetItem *> nodes;
    for (int i = 0; i < page->Tree()->topLevelItemCount(); ++i)
        nodes << page->Tree()->topLevelItem(i);
    *shown = 0;
    while (!nodes.isEmpty()) {
        QTreeWidgetItem *node = nodes.takeFirst();
        texts << node->text(0);
        page->Tree()->setCurrentItem(node);
        node->setExpanded(true);
        for (int i = 0; i < node->childCount(); ++i)
            nodes << node->child(i);
        if (!page->CurrentFolder() || !page->Rows().isActive())
            continue;
        ++*shown;
        const QStringList problems = qv::testing::checkWindowAtOpeningSize(&window, prefix + node->text(0));
        EXPECT_TRUE(problems.isEmpty()) << node->text(0).toStdString() << ":\n" << lines(problems);
        // The search box names the column it searches.
        EXPECT_GE(page->SearchField()->currentIndex(), 0) << node->text(0).toStdString();
    }
    return texts;
}

// Selects a folder in the tree and reads its rows again, as the folder's
// refresh does, so that the grid shows what the database holds now.
void showFolderAfresh(TfTab *page, QTreeWidgetItem *node)
{
    page->Tree()->setCurrentItem(node);
    ASSERT_NE(page->CurrentFolder(), nullptr);
    QByteArray unused;
    ASSERT_GE(page->CurrentFolder()->Execute(cmdFolderReload, QString(), QVariant(), page->CurrentFolder(), unused), 0);
    page->ShowFolder(page->CurrentFolder());
    ASSERT_TRUE(page->Rows().isActive());
}

} // namespace

TEST_F(DemoHost, MainWindowWithEachFolderOfTheOperator)
{
    window->show();
    // Every folder the operator has, as a user would click through them.
    int shown = 0;
    clickEveryFolder(*window, u("host-demo-"), &shown);
    EXPECT_GT(shown, 5);
    for (QLabel *l : window->statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        EXPECT_GE(l->width() + 2, l->sizeHint().width()) << l->text().toStdString();
}

TEST_F(DemoHost, ServicesPickerFindsStorageByItsCode)
{
    window->show();
    QStringList problems;
    dialogs.onExec = [&problems](QDialog &d) {
        problems = qv::testing::checkWindowAtOpeningSize(&d, u("host-demo-picker-services"));
        auto *tab = d.findChild<TfTab *>();
        EXPECT_NE(tab, nullptr);
        if (!tab)
            return int(QDialog::Rejected);
        for (const QChar ch : u("ХР")) // typed as keys, Cyrillic included
            QTest::sendKeyEvent(QTest::Click, tab->SearchEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(tab->SearchEdit(), Qt::Key_Return);
        return d.result();
    };
    const char *data = nullptr;
    ASSERT_EQ(folderServices->SelectFromFolder(qvGuid(kServicesGuid), nullptr, 0x7FFFFFFD, nullptr, data), resOk);
    EXPECT_TRUE(problems.isEmpty()) << lines(problems);
    qv::ClientDataSet picked;
    ASSERT_TRUE(picked.loadPacket(QByteArray(data)));
    ASSERT_EQ(picked.recordCount(), 1);
    EXPECT_EQ(picked.value(u"service_rshort").toString(), u("Хранение"));
}

// The picker of vessel calls, as a load order opens it: its dates and times whole.
TEST_F(DemoHost, VesselCallPickerShowsItsDatesWhole)
{
    window->show();
    QStringList problems;
    int rows = 0;
    dialogs.onExec = [&](QDialog &d) {
        problems = qv::testing::checkWindowAtOpeningSize(&d, u("host-demo-picker-vessel-calls"));
        if (auto *grid = d.findChild<qv::DataGrid *>())
            rows = grid->model()->rowCount();
        return int(QDialog::Rejected);
    };
    const char *data = nullptr;
    folderServices->SelectFromFolder(qvGuid(kVesselCallsGuid), nullptr, 0x7FFFFFFD, nullptr, data);
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(problems.isEmpty()) << lines(problems);
}

// The server's datetime has no zone: a receiving act saved through its
// procedure for a time the local clocks skip shows in the acts' folder as
// written, under a zone with summer time and under UTC.
TEST_F(DemoHost, AnActsTimeTheClocksSkipShowsInItsFolderAsWritten)
{
    window->show();
    auto *page = qobject_cast<TfTab *>(window->ActiveTab());
    ASSERT_NE(page, nullptr);
    QTreeWidget *tree = page->Tree();
    for (const char *zone : {"Europe/Riga", "UTC"}) {
        SCOPED_TRACE(zone);
        qv::test::TimeZoneScope scope(zone);
        const QString number = u("TZ-") + QString::fromLatin1(zone).left(6);
        const QByteArray save = u("exec frwd.dbo.expRecAct_save @recAct_id=null, @recAct_number='%1', "
                                  "@recAct_date='20260329 03:30'")
                                    .arg(number)
                                    .toUtf8();
        const char *data = nullptr;
        const char *err = nullptr;
        ASSERT_TRUE(window->Navigator().OpenQuery(save.constData(), data, err, gateModeOpen, false, false))
            << (err ? err : "");

        // The acts' folder, opened (again) as the clerk clicks it in the tree.
        QTreeWidgetItem *acts = nullptr;
        QList<QTreeWidgetItem *> nodes;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            nodes << tree->topLevelItem(i);
        while (!nodes.isEmpty() && !acts) {
            QTreeWidgetItem *node = nodes.takeFirst();
            node->setExpanded(true);
            for (int i = 0; i < node->childCount(); ++i)
                nodes << node->child(i);
            if (node->text(0) == u("Приемные акты"))
                acts = node;
        }
        ASSERT_NE(acts, nullptr);
        // Read again for this zone.
        ASSERT_NO_FATAL_FAILURE(showFolderAfresh(page, acts));

        const QAbstractItemModel *model = page->Grid()->model();
        int dateColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == u("Дата"))
                dateColumn = c;
        ASSERT_GE(dateColumn, 0);
        int row = -1;
        for (int r = 0; r < model->rowCount() && row < 0; ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString() == number)
                    row = r;
        ASSERT_GE(row, 0) << "the act's row is in the folder";
        EXPECT_EQ(model->index(row, dateColumn).data().toString(), u("29.03.2026 03:30"));
        page->Grid()->setCurrentRow(row);
        const QStringList problems =
            qv::testing::checkWindowAtOpeningSize(window.get(), u("host-demo-acts-") + QString::fromLatin1(zone).left(6));
        EXPECT_TRUE(problems.isEmpty()) << lines(problems);
    }
}

namespace {

// An administrator has created the clerk "clerk2" in the group "Операторы"
// with the statement the user card sends, on another desk; the program is
// then started and logged in as him.
class DemoHostNewClerk : public DemoHost
{
protected:
    void beforeStart() override
    {
        qv::sql::Server server;
        QString error;
        for (const QString &catalog : {u("service"), u("frwd")})
            ASSERT_TRUE(server.addCatalog(catalog, qv::sql::demoCatalogFile(dir.path(), catalog), QString(), &error))
                << error.toStdString();
        qv::sql::Session admin(server);
        ASSERT_TRUE(admin.login(u("admin"), u("admin-pw")).ok);
        // The operator's tree, as the host loads it, to compare the new clerk's with.
        qv::sql::Session op(server);
        ASSERT_TRUE(op.login(u("operator"), u("operator-pw")).ok);
        const qv::sql::Outcome folders = op.execute(u("exec service..getUserFolders"));
        ASSERT_TRUE(folders.ok && folders.sets.size() == 1);
        for (const auto &row : folders.sets[0].rows)
            operatorFolders << row[9].toString(); // folderText
        const qv::sql::Outcome created =
            admin.execute(u("exec service..qvUser_write @gid = 2, @srvName = 'clerk2', @engDescr = 'Clerk', "
                            "@rusDescr = N'Кладовщик Петров', @prnLabel = N'Петров', @password = 'clerk2-pw'"));
        ASSERT_TRUE(created.ok) << (created.errors.empty() ? std::string() : created.errors[0].message.toStdString());
        user = u("clerk2");
        password = u("clerk2-pw");
    }
    QStringList operatorFolders;
};

} // namespace

// The new clerk logs in and works at once: his tree holds his group's folders,
// each opens with its rows, and a receiving act he saves shows in his acts' folder.
TEST_F(DemoHostNewClerk, AClerkCreatedByTheAdministratorWorksInHisGroupsFolders)
{
    ASSERT_EQ(service->Metadata()->UserInfo.srvName, u("clerk2"));
    window->show();
    int shown = 0;
    QStringList texts = clickEveryFolder(*window, u("host-clerk2-"), &shown);
    EXPECT_GT(shown, 5);
    texts.sort();
    QStringList expected = operatorFolders;
    expected.sort();
    EXPECT_EQ(texts, expected);
    ASSERT_EQ(texts.size(), 34);

    const char *data = nullptr;
    const char *err = nullptr;
    ASSERT_TRUE(window->Navigator().OpenQuery("exec frwd.dbo.expRecAct_save @recAct_id=null, @recAct_number='CL2-1', "
                                              "@recAct_date='20261214 10:00'",
                                              data, err, gateModeOpen, false, false))
        << (err ? err : "");
    auto *page = qobject_cast<TfTab *>(window->ActiveTab());
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem *acts = nullptr;
    for (QTreeWidgetItem *item : page->Tree()->findItems(u("Приемные акты"), Qt::MatchExactly | Qt::MatchRecursive))
        acts = item;
    ASSERT_NE(acts, nullptr);
    ASSERT_NO_FATAL_FAILURE(showFolderAfresh(page, acts));
    const QAbstractItemModel *model = page->Grid()->model();
    int row = -1;
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString() == u("CL2-1"))
                row = r;
    ASSERT_GE(row, 0) << "the act saved by the new clerk is in his folder";
    page->Grid()->setCurrentRow(row);
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(window.get(), u("host-clerk2-main"));
    EXPECT_TRUE(problems.isEmpty()) << lines(problems);
}
