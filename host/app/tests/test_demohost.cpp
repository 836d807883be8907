// The program as a new user meets it: started on the demo databases, logged in
// as the operator, the main window and a picker at their opening sizes, and the
// incremental search of a picker. The windows' pictures are kept for a person
// to look at.
#include "demohost.h"

namespace {

constexpr char kServicesGuid[] = "{07A65D61-8942-452C-934B-49D0A9D3A415}";
constexpr char kVesselCallsGuid[] = "{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}";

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
