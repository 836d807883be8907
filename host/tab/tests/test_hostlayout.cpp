// The host's windows at the size each opens with: nothing cut, nothing drawn
// over anything else, every grid with room for rows, the status bar's texts
// whole. Each window's picture is kept for a person to look at.
#include "tabfixture.h"
#include "tabwiring.h"

#include "fakegate.h"
#include "fchangepsw.h"
#include "ferrormessage.h"
#include "flogin.h"
#include "floader.h"
#include "fmain.h"
#include "fsqlmonitor.h"
#include "layoutcheck.h"
#include "navigator.h"
#include "scripteddialogs.h"

#include <QLabel>
#include <QDate>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

using namespace qv;
using namespace qv::test;

namespace {

// Puts each problem on its own line, so a failed check prints every problem it found and not only
// the first.
std::string lines(const QStringList &problems) { return problems.join(QLatin1Char('\n')).toStdString(); }

// A navigator UI with no windows: both handles are 0 and both error reports are dropped, so the
// navigator can run in a test without a main window.
struct NoWindows : NavigatorUi {
    QvHandle AppHandle() override { return 0; }
    QvHandle MainWindow() override { return 0; }
    void ShowErrorMessage(const QString &, const QString &) override {}
    void ShowError(const QString &) override {}
};

// Members are built in declaration order, and each one takes a member declared above it, so
// reordering these lines would hand a member an object that is not built yet.
struct HostLayout : TabFixture {
    TfTabPickerRunner runner{ctx};
    FolderServices services{md.env, &runner};
    FolderServicesCalls calls{services};
    TfTabFactory factory{ctx};
};

} // namespace

TEST_F(HostLayout, MainWindowWithAFolderOpen)
{
    MainContext mc;
    mc.title = "Документооборот";
    sm.UserInfo.srvName = "operator";
    sm.UserInfo.rusDescr = "Оператор склада Иванова";
    mc.metadata = &sm;
    mc.dialogs = &dialogs;
    mc.pages = &factory;
    mc.folders = &calls;
    TfMain window(mc);
    window.show();
    auto *page = static_cast<TfTab *>(window.ActiveTab());
    ASSERT_NE(page, nullptr);
    // Selecting the folder before the check means the window is measured with a folder's grid
    // shown, not the empty page.
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&window, "host-main");
    EXPECT_TRUE(problems.isEmpty()) << lines(problems);
    // Each label placed directly on the status bar must be as wide as its size hint, with two
    // pixels of slack, so none of its text is cut.
    for (QLabel *l : window.statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        EXPECT_GE(l->width() + 2, l->sizeHint().width()) << l->text().toStdString();
}

TEST_F(HostLayout, PickerWindow)
{
    QStringList problems;
    // The check runs while the picker is executing, which is the only moment it is on screen at
    // its opening size, and the rejection then closes it.
    dialogs.onExec = [&problems](QDialog &d) {
        problems = qv::testing::checkWindowAtOpeningSize(&d, "host-picker");
        return int(QDialog::Rejected);
    };
    const char *data = nullptr;
    services.SelectFromFolder(qvGuid(kOrdersGuid), nullptr, 0x7FFFFFFD, nullptr, data);
    // Without this count, a picker that never opened would leave the problem list empty and the
    // test would pass.
    ASSERT_EQ(dialogs.geometries.size(), 1);
    EXPECT_TRUE(problems.isEmpty()) << lines(problems);
}

TEST_F(HostLayout, SmallWindowsOfTheHost)
{
    FakeKeyboard keyboard;
    FakeGate gate;
    NoWindows ui;
    TNavigator nav(NavigatorContext{&gate, nullptr, nullptr, QString(), &ui});
    const char *data = nullptr;
    const char *error = nullptr;
    // This gives the navigator a statement before the SQL monitor window is built from its query
    // log.
    nav.OpenQuery("select * from frwd.dbo.vexpRecAct where recAct_id = 1", data, error, gateModeOpen, false, false);
    ScriptedDialogs scripted;

    struct Case {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    // Each window is made by its own function only when its turn comes, and the unique_ptr
    // destroys it at the end of that loop pass, so only one of these windows exists at a time.
    const Case cases[] = {
        {"host-login", [&] { return std::make_unique<TfLogin>(keyboard); }},
        {"host-loader", [] { return std::make_unique<TfLoader>(); }},
        {"host-sqlmonitor", [&] { return std::make_unique<TfSqlMonitor>(nav.QueryLog()); }},
        {"host-password", [&] { return std::make_unique<TfChangePsw>(nav, scripted); }},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QWidget> w = c.make();
        const QStringList problems = qv::testing::checkWindowAtOpeningSize(w.get(), QString::fromLatin1(c.name));
        EXPECT_TRUE(problems.isEmpty()) << c.name << ":\n" << lines(problems);
    }

    // The error window, with its statement page.
    QStringList problems;
    // The error window is run through the scripted dialogs, so it is checked from inside its exec
    // and then rejected, and Show can return.
    scripted.onExec = [&problems](QDialog &d) {
        problems = qv::testing::checkWindowAtOpeningSize(&d, "host-error");
        return int(QDialog::Rejected);
    };
    ErrorWindow errors(scripted);
    errors.Show("<p>Недопустимое имя объекта 'vexpRecActs'.</p>", "select * from frwd.dbo.vexpRecActs");
    EXPECT_TRUE(problems.isEmpty()) << lines(problems);
}

// Passes only when the process's default locale and Qt's installed translations are Russian,
// because all four texts come from Qt and QLocale.
TEST(RussianQt, StandardButtonsAndCalendarSpeakRussian)
{
    // Qt's own words, as the delete question and the calendars show them.
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("Удалить выбранные элементы?"),
                    QMessageBox::Yes | QMessageBox::No);
    struct Case {
        QString shown;
        const char *expected;
    };
    const Case cases[] = {
        {box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), "Да"},
        {box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), "Нет"},
        {QLocale().standaloneMonthName(12).toLower(), "декабрь"},
        {QLocale().toString(QDate(2026, 12, 10), QLocale::ShortFormat), "10.12.2026"},
    };
    // The ampersand is removed from the button texts first, because it marks a keyboard mnemonic
    // and is not part of the shown word.
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, QString::fromUtf8(c.expected));
}
