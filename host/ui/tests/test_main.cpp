/*
 * Tests the main window TfMain, built from a MainContext that the fixture fills with fake
 * metadata, a FakeGate, scripted dialogs and a folder-page factory. The metadata gives two
 * top-level folders (the first with one child), two reports and one command. Each test compares
 * menu captions, tabs, status-bar labels or the gate's sent statements against those values. Modal
 * dialogs go through ScriptedDialogs: its onExec callback fills or reads each window instead of
 * waiting for a user, and its errors, infos and shown lists record what the window reported. A
 * local ActionPage and its factory replace the folder pages where a test checks how the window's
 * view actions follow the current page.
 */
#include "fakegate.h"
#include "fchangepsw.h"
#include "fmain.h"
#include "folderpage.h"
#include "fsqlmonitor.h"
#include "metadatasequence.h"
#include "scripteddialogs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Flattens a menu into strings a test can compare. An ordinary action gives its text, a visible
// separator gives "-" and a hidden one "(-)", so hidden separators stay visible in the result. For
// example, a menu of one action, a hidden separator and another action reads {"Sql Monitor",
// "(-)", "Пересчет"}.
QStringList captions(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? (a->isVisible() ? QStringLiteral("-") : QStringLiteral("(-)")) : a->text());
    return out;
}

class MainTest : public ::testing::Test
{
protected:
    // ensureApp must run before any widget is built. The tree has the root with two children, the
    // first holding one child of its own. The reports carry addSpliter "Y" and "N", and
    // MenusFromMetadata expects a "-" after the first report and nothing after the second.
    void SetUp() override
    {
        ensureApp();
        meta.UserInfo.srvName = QStringLiteral("oper");
        meta.UserInfo.rusDescr = QStringLiteral("Иванов И.И.");
        meta.Root = std::make_unique<TNodePrototype>();
        TNodePrototype *docs = meta.Root->Children.Add();
        docs->folderText = QStringLiteral("Документы");
        docs->Children.Add()->folderText = QStringLiteral("Акты приема");
        meta.Root->Children.Add()->folderText = QStringLiteral("Справочники");
        const char *reports[][2] = {{"Отчет A", "Y"}, {"Отчет B", "N"}};
        for (auto &r : reports) {
            TQvExtention *e = meta.Reports.Add();
            e->qvExtName = QString::fromUtf8(r[0]);
            e->addSpliter = QString::fromUtf8(r[1]);
        }
        meta.Commands.Add()->qvExtName = QStringLiteral("Пересчет");
        // The context is given addresses of the fixture's members, so they must outlive every
        // TfMain built from it. ctx.errors and ctx.serviceDb stay unset unless a test sets them.
        ctx.title = QStringLiteral("Порт");
        ctx.metadata = &meta;
        ctx.gate = &gate;
        ctx.dialogs = &dialogs;
        ctx.pages = &pages;
    }

    FakeGate gate;
    qv::ServiceMetadata meta;
    ScriptedDialogs dialogs;
    // The factory is built from an empty brace list. Tests that need other pages point ctx.pages
    // at their own factory instead.
    qv::FolderTreePageFactory pages{{}};
    qv::MainContext ctx;
};

} // namespace

// The file and view entries and the two journal entries are the window's own. The service, report,
// document and help menus follow the fixture metadata: the monitor entry comes first, then a
// hidden separator, then the metadata command.
TEST_F(MainTest, MenusFromMetadata)
{
    TfMain window(ctx);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Порт"));
    EXPECT_EQ(captions(window.Menu("pmFile")), QStringList{"Сменит пароль"});
    EXPECT_EQ(captions(window.Menu("pmView")),
              (QStringList{"Строка состояния", "Дерево папок", "Область \"информация\"", "Область \"статус\"",
                           "Область \"команды\"", "Область \"запрос\"", "Панель инкрементального поиска",
                           "Панель фильтра"}));
    EXPECT_EQ(captions(window.Menu("pmGur")), (QStringList{"Печать журнала", "Журнал в MS Excel"}));
    EXPECT_EQ(captions(window.Menu("pmService")), (QStringList{"Sql Monitor", "(-)", "Пересчет"}));
    EXPECT_EQ(captions(window.Menu("pmReport")), (QStringList{"Отчет A", "-", "Отчет B"}));
    EXPECT_TRUE(window.Menu("pmDocument")->actions().isEmpty());
    EXPECT_TRUE(window.Menu("pmHelp")->actions().isEmpty());
    // An entry without a library does nothing when clicked.
    window.Menu("pmReport")->actions().at(0)->trigger();
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(MainTest, PageZeroShowsRootFolderAndCannotBeClosed)
{
    TfMain window(ctx);
    window.show();
    QTabWidget *tabs = window.Pages();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Основная"));
    auto *page = qobject_cast<qv::FolderTreePage *>(tabs->widget(0));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(page->Tree()->topLevelItem(0)->text(0), QStringLiteral("Документы"));
    EXPECT_EQ(page->Tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Акты приема"));

    // With page zero current, closing is refused with a message through the dialogs and the tab
    // stays.
    window.Action("acTabClose")->trigger();
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Нельзя закрыть основную страницу")});
    EXPECT_EQ(tabs->count(), 1);

    // acTabNew takes its caption from the selected folder, so a folder is selected first. Two
    // presses give three tabs, and the newest one becomes current.
    page->Tree()->setCurrentItem(page->Tree()->topLevelItem(0));
    window.Action("acTabNew")->trigger();
    window.Action("acTabNew")->trigger();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Документы"));
    EXPECT_EQ(tabs->currentIndex(), 2);
    // With tab 2 current, acTabClose removes it, leaving 2. After one more new tab, acTabCloseAll
    // keeps only page zero, and that page is the same widget object as before.
    window.Action("acTabClose")->trigger();
    EXPECT_EQ(tabs->count(), 2);
    window.Action("acTabNew")->trigger();
    window.Action("acTabCloseAll")->trigger();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->widget(0), page);
}

TEST_F(MainTest, StatusBarAndItsAction)
{
    TfMain window(ctx);
    window.show();
    QStringList texts;
    // FindDirectChildrenOnly leaves out deeper labels, so the list holds the bar's own labels in
    // order. They form caption and value pairs for the operator (srvName) and the user (rusDescr),
    // each value prefixed by a space, followed by one empty label.
    for (QLabel *l : window.statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        texts << l->text();
    EXPECT_EQ(texts, (QStringList{"Оператор", " oper", "Пользователь", " Иванов И.И.", ""}));
    // The bar is shown at start, so one trigger of its toggle hides it.
    window.Action("acShowStatusBar")->trigger();
    EXPECT_FALSE(window.statusBar()->isVisible());
}

TEST_F(MainTest, PasswordChangeFromTheMenuIsMaskedInTheMonitor)
{
    TfMain window(ctx);
    window.show();
    QStringList monitored;
    // Each modal dialog is answered as it runs. The password dialog gets filled fields and its OK
    // handler, and its result becomes the exec result. The SQL monitor is only read, collecting
    // its first-column statements. Anything else is rejected.
    dialogs.onExec = [&](QDialog &d) {
        if (auto *psw = qobject_cast<TfChangePsw *>(&d)) {
            psw->edCurPsw->setText(QStringLiteral("oldpass"));
            psw->edNewPsw->setText(QStringLiteral("newpass1"));
            psw->edConfirm->setText(QStringLiteral("newpass1"));
            psw->btnOkClick();
            return psw->result();
        }
        if (auto *monitor = qobject_cast<TfSqlMonitor *>(&d))
            for (int i = 0; i < monitor->lvMonitor->topLevelItemCount(); ++i)
                monitored << monitor->lvMonitor->topLevelItem(i)->text(0);
        return int(QDialog::Rejected);
    };
    window.Action("acFilePassword")->trigger();
    window.Action("acSrvSqlMonitor")->trigger();
    EXPECT_EQ(dialogs.shown, (QStringList{"fChangePsw", "fSqlMonitor"}));
    // The gate receives the real passwords, while the monitor's log shows them masked, so masking
    // applies to the log and not to what is sent.
    EXPECT_EQ(gate.sent, QStringList{QStringLiteral("sp_password 'oldpass', 'newpass1'")});
    EXPECT_EQ(monitored, QStringList{QStringLiteral("sp_password '***', '***'")});
}

// This context has only dialogs and pages, with no metadata, gate or title. The window must still
// build page zero, leave the report menu empty and run the tab, view and print actions, and a
// query returns false.
TEST_F(MainTest, WithoutMetadataTheWindowStillWorks)
{
    qv::MainContext bare;
    bare.dialogs = &dialogs;
    bare.pages = &pages;
    TfMain window(bare);
    window.show();
    EXPECT_EQ(window.Pages()->count(), 1);
    EXPECT_EQ(captions(window.Menu("pmReport")), QStringList());
    window.Action("acTabNew")->trigger();
    window.Action("acShowFoldersTree")->trigger();
    window.Action("acGurPrint")->trigger();
    const char *data = nullptr;
    const char *error = nullptr;
    EXPECT_FALSE(window.Navigator().OpenQuery("select 1", data, error, gateModeOpen, false, false));
    window.close();
}

namespace {

// A page with one view action of its own that reports its changes.
class ActionPage final : public qv::TabPage
{
public:
    // The checkable action starts checked, like a shown tree. Its toggled signal is forwarded to
    // regionsChanged, which is how the page tells the window that its view changed.
    explicit ActionPage(QWidget *parent) : TabPage(parent), tree(new QAction(this))
    {
        tree->setCheckable(true);
        tree->setChecked(true);
        connect(tree, &QAction::toggled, this, &TabPage::regionsChanged);
    }
    void InitRoot(const TNodePrototype *) override {}
    void InitFrom(TabPage &, bool) override {}
    QString Caption() const override { return QString(); }
    // Only acShowFoldersTree maps to a page action. Any other name gets nullptr, as with the
    // filter panel in the test below.
    QAction *PageAction(const QString &name) const override
    {
        return name == QLatin1String("acShowFoldersTree") ? tree : nullptr;
    }
    QAction *tree;
};

struct ActionPageFactory final : qv::TabPageFactory {
    // The index is ignored, and each call gives a new ActionPage under the given parent.
    qv::TabPage *CreatePage(int, QWidget *parent) override { return new ActionPage(parent); }
};

} // namespace

TEST_F(MainTest, ViewActionsRunThePageActionsAndMirrorThem)
{
    ActionPageFactory factory;
    ctx.pages = &factory;
    TfMain window(ctx);
    window.show();
    auto *page = static_cast<ActionPage *>(window.ActiveTab());
    QAction *own = window.Action("acShowFoldersTree");
    // The action is checked first so that the trigger toggles it to unchecked. The window passes
    // that state to the page's action, which the next check reads.
    own->setChecked(true);
    own->trigger();
    EXPECT_FALSE(page->tree->isChecked());
    EXPECT_FALSE(own->isChecked());
    page->tree->setChecked(true); // the page itself shows the tree again
    // The page's toggled signal reaches the window through regionsChanged, and that is what
    // rechecks the window's action here.
    EXPECT_TRUE(own->isChecked());
    // A view action the page does not have keeps its mark.
    QAction *filter = window.Action("acShowFilterPanel");
    filter->trigger();
    EXPECT_FALSE(filter->isChecked());
}

TEST_F(MainTest, ViewActionsMirrorTheCurrentPageAtStartAndAfterSwitching)
{
    ActionPageFactory factory;
    ctx.pages = &factory;
    TfMain window(ctx);
    window.show();
    QAction *own = window.Action("acShowFoldersTree");
    EXPECT_TRUE(own->isChecked()); // the first page shows its tree

    auto *first = static_cast<ActionPage *>(window.ActiveTab());
    {
        // The page changes without telling: only switching pages can bring it over.
        const QSignalBlocker quiet(first->tree);
        first->tree->setChecked(false);
    }
    auto *tabs = window.findChild<QTabWidget *>("pcMain");
    // The new tab is an ActionPage that starts checked, so own stays checked. Switching back to
    // page 0 makes the window read that page's quietly unchecked tree.
    window.Action("acTabNew")->trigger();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_TRUE(own->isChecked());
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(own->isChecked());
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(own->isChecked());
}

// One variable row is loaded with variable_id 3, ucode 9 and value "A". Setting it to "B" sends
// nothing yet. Closing the window writes it through the database named in ctx.serviceDb, which
// gives "exec svc..qvUVariable_save @variable_id=3, @ucode=9, @varValue = 'B'".
TEST_F(MainTest, ChangedUserVariablesAreSavedOnClose)
{
    qv::VectorRowSource rows({"variable_id", "ucode", "varGUID", "varName", "varDescr", "varType_code",
                              "varOrigin_type", "varType_name", "varPrecision", "uVarValue", "varScale", "uVarPerm"},
                             {{3, 9, "", "Port", "", 1, 0, "", 0, "A", 0, 0}});
    QString error;
    ASSERT_TRUE(meta.Variables.Load(rows, error));
    ctx.serviceDb = QStringLiteral("svc");
    TfMain window(ctx);
    window.show();
    window.Navigator().SetUserVariable("Port", QStringLiteral("B"), false, true);
    EXPECT_TRUE(gate.sent.isEmpty());
    window.close();
    EXPECT_EQ(gate.sent, QStringList{QStringLiteral("exec svc..qvUVariable_save @variable_id=3, @ucode=9, @varValue = 'B'")});
}

// The log-in's error window is the one the main window shows its errors in.
TEST_F(MainTest, GateErrorsGoToTheErrorWindowTheLogInUsed)
{
    // Every dialog run is rejected at once, so each Show returns without waiting.
    dialogs.onExec = [](QDialog &) { return int(QDialog::Rejected); };
    qv::ErrorWindow shared(dialogs);
    // Showing once creates the window that the main window must then reuse.
    shared.Show(QStringLiteral("<p>Ошибка входа</p>"), QString());
    TfErrorMessage *window = shared.Window();
    ASSERT_NE(window, nullptr);
    ctx.errors = &shared;
    TfMain main(ctx);
    gate.errorFor = [](const QString &) { return QStringLiteral("<p>Ошибка запроса</p>"); };
    const char *data = nullptr;
    const char *error = nullptr;
    // The query fails with the gate's error text. The checks that follow require that text to land
    // in the log-in's window, with no new window made.
    EXPECT_FALSE(main.Navigator().OpenQuery("select 1", data, error, gateModeOpen, true, false));
    EXPECT_EQ(shared.Window(), window);
    EXPECT_TRUE(window->wbMessage->toPlainText().contains(QStringLiteral("Ошибка запроса")))
        << window->wbMessage->toPlainText().toStdString();
}
