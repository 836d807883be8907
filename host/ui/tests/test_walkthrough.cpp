// A new user's first minutes with the real embedded gate: the operator changes
// his password (a blank at the end is refused, an apostrophe is fine), finds the
// change masked in the SQL monitor, and reads a server error in the error window.
#include "fchangepsw.h"
#include "ferrormessage.h"
#include "fsqlmonitor.h"
#include "layoutcheck.h"
#include "navigator.h"
#include "qvGate.h"
#include "qvSqlServer.h"
#include "scripteddialogs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace {

// This value is passed to AllocGate for every connection the walkthroughs open.
constexpr const char *kGateGuid = "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}";

// The main window's part: a gate error opens the one error window.
struct ErrorWindowUi : qv::NavigatorUi {
    explicit ErrorWindowUi(qv::UiPrompter &dialogs) : errors(dialogs) {}
    qv::ErrorWindow errors;
    QvHandle AppHandle() override { return 0; }
    QvHandle MainWindow() override { return 0; }
    // Only this override does anything. It hands the html and the statement to one ErrorWindow
    // built on the test's scripted dialogs, so each server error passes through onExec. Plain
    // ShowError messages are dropped, and both handles are 0.
    void ShowErrorMessage(const QString &html, const QString &sql) override { errors.Show(html, sql); }
    void ShowError(const QString &) override {}
};

IDbGate *connectOperator(const QString &dir, const char *password, TLoginInfo &login, QByteArray &xml,
                         QString *error)
{
    // The static initializer opens the gate library and looks up AllocGate once per process. If
    // either step fails, alloc stays null and every call returns nullptr, so the caller's ASSERT
    // on the gate stops the test.
    static TAllocGate alloc = [] {
        void *lib = dlopen(QV_SQLITEGATE, RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate")) : nullptr;
    }();
    if (!alloc)
        return nullptr;
    IDbGate *gate = nullptr;
    alloc(&gate, kGateGuid);
    // The connection description names the embedded gate, the service database, the two catalogs
    // and the data directory filled by createDemoDatabases. The gate is given pointers into xml
    // and login, both of which belong to the caller.
    xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" dataDir=\"%1\" "
                         "catalogs=\"service;frwd\"/>")
              .arg(dir)
              .toUtf8();
    gate->SetConnectionXml(xml.constData());
    // The struct is zeroed first so that the name and password copied in stay NUL-terminated.
    std::memset(&login, 0, sizeof login);
    std::strcpy(login.UserName, "operator");
    std::strcpy(login.Password, password);
    gate->SetLoginInfo(&login);
    const char *err = nullptr;
    // On failure, the gate's message, or an empty string if it gave none, goes to *error, so error
    // must not be null.
    if (gate->Connect(err))
        return gate;
    *error = QString::fromUtf8(err ? err : "");
    return nullptr;
}

} // namespace

TEST(Walkthrough, OperatorChangesHisPasswordAndReadsAnError)
{
    ensureApp();
    QTemporaryDir dir;
    QString error;
    // Builds the demo databases in the temporary directory with an admin password and an operator
    // password. The log-in below succeeds with "operator".
    ASSERT_TRUE(qv::sql::createDemoDatabases(dir.path(), QStringLiteral("admin-pw"), QStringLiteral("operator"), &error))
        << error.toStdString();
    TLoginInfo login;
    QByteArray xml;
    IDbGate *gate = connectOperator(dir.path(), "operator", login, xml, &error);
    ASSERT_NE(gate, nullptr) << error.toStdString();

    ScriptedDialogs dialogs;
    QStringList shownErrors;
    // Every dialog is rejected at once. Error windows also record their plain text, so the test
    // can read how the server error was shown.
    dialogs.onExec = [&](QDialog &d) {
        if (auto *w = dynamic_cast<TfErrorMessage *>(&d))
            shownErrors << w->wbMessage->toPlainText();
        return int(QDialog::Rejected);
    };
    ErrorWindowUi ui(dialogs);
    // The navigator gets the real gate, the service database name and this ui, and its two nullptr
    // slots are left empty.
    TNavigator nav(qv::NavigatorContext{gate, nullptr, nullptr, QStringLiteral("service"), &ui});

    TfChangePsw change(nav, dialogs);
    change.show();
    change.edCurPsw->setText(QStringLiteral("operator"));
    change.edNewPsw->setText(QStringLiteral("newpass1 "));
    change.edConfirm->setText(QStringLiteral("newpass1 "));
    // The trailing blank is caught inside the dialog before any statement is built, so the query
    // log stays at 0 and no success message appears.
    change.btnOkClick();
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_EQ(dialogs.errors.last(), QStringLiteral("Пароль не может начинаться или заканчиваться пробелом."));
    EXPECT_EQ(nav.QueryLog().Count(), 0) << "nothing was sent";
    EXPECT_TRUE(dialogs.infos.isEmpty());

    // Only the new fields change, and the current password is still "operator". The apostrophe
    // must reach the server intact, which the later reconnect with new'pass shows.
    change.edNewPsw->setText(QStringLiteral("new'pass"));
    change.edConfirm->setText(QStringLiteral("new'pass"));
    change.btnOkClick();
    EXPECT_EQ(dialogs.infos, QStringList{QStringLiteral("Ваш пароль успешно изменен.")});
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(u'\n').toStdString();

    const char *data = nullptr;
    const char *err = nullptr;
    // The missing table makes the server fail, and the error goes through ShowErrorMessage into
    // the error window. The shown text must carry the table name and error number 208, and no raw
    // &nbsp entity.
    EXPECT_FALSE(nav.OpenQuery("select * from service..noSuchTable", data, err, gateModeOpen, true, false));
    ASSERT_EQ(shownErrors.size(), 1);
    EXPECT_FALSE(shownErrors[0].contains(QLatin1String("&nbsp"))) << shownErrors[0].toStdString();
    EXPECT_TRUE(shownErrors[0].contains(QStringLiteral("noSuchTable"))) << shownErrors[0].toStdString();
    EXPECT_TRUE(shownErrors[0].contains(QStringLiteral("208"))) << shownErrors[0].toStdString();
    ASSERT_NE(ui.errors.Window(), nullptr);
    // checkWindowAtOpeningSize returns its findings as strings, one per problem, and the list is
    // empty when the window passes.
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(ui.errors.Window(), QStringLiteral("fErrorMessage-server-error"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    ui.errors.Window()->hide();

    // The log holds the masked password change and then the failed select. Selecting each row
    // fills the statement and message panes, and neither may show the old or the new password.
    TfSqlMonitor monitor(nav.QueryLog());
    monitor.show();
    ASSERT_EQ(monitor.lvMonitor->topLevelItemCount(), 2);
    EXPECT_EQ(monitor.lvMonitor->topLevelItem(0)->text(0), QStringLiteral("sp_password '***', '***'"));
    for (int i = 0; i < monitor.lvMonitor->topLevelItemCount(); ++i) {
        monitor.lvMonitor->setCurrentItem(monitor.lvMonitor->topLevelItem(i));
        EXPECT_FALSE(monitor.mmSQL->toPlainText().contains(QStringLiteral("new'pass")));
        EXPECT_FALSE(monitor.mmSQL->toPlainText().contains(QStringLiteral("operator")));
        EXPECT_FALSE(monitor.wbMessage->toPlainText().contains(QLatin1String("&nbsp")));
    }
    gate->Disconnect();

    // The password as typed lets him in; the old one no longer does.
    EXPECT_NE(connectOperator(dir.path(), "new'pass", login, xml, &error), nullptr) << error.toStdString();
    // Each call refills login and xml, so the same buffers serve every connection.
    EXPECT_EQ(connectOperator(dir.path(), "operator", login, xml, &error), nullptr);
}

// Typed as a new user types: a password longer than a log-in keeps is refused
// with a message, nothing reaches the server, and the old password still works.
TEST(Walkthrough, PasswordLongerThanALoginKeepsIsRefusedAndTheOldOneStillWorks)
{
    ensureApp();
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(qv::sql::createDemoDatabases(dir.path(), QStringLiteral("admin-pw"), QStringLiteral("operator"), &error))
        << error.toStdString();
    TLoginInfo login;
    QByteArray xml;
    IDbGate *gate = connectOperator(dir.path(), "operator", login, xml, &error);
    ASSERT_NE(gate, nullptr) << error.toStdString();
    ScriptedDialogs dialogs;
    ErrorWindowUi ui(dialogs);
    TNavigator nav(qv::NavigatorContext{gate, nullptr, nullptr, QStringLiteral("service"), &ui});

    TfChangePsw change(nav, dialogs);
    change.show();
    change.activateWindow();
    // keyClicks go to whatever widget has focus, so the dialog must be the active window for focus
    // and Tab to work.
    QApplication::setActiveWindow(&change);
    const QString tooLong(130, u'k');
    change.edCurPsw->setFocus();
    // Types the current password, then 130 characters into the new field and 130 into the confirm
    // field, pressing Tab after each. This relies on the tab order running current, new, confirm.
    for (const QString &typed : {QStringLiteral("operator"), tooLong, tooLong}) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(change.edNewPsw->text(), tooLong) << "the field keeps what was typed, nothing is cut";
    // A picture of the filled dialog is saved, and the test checks nothing in it.
    change.grab().save(QStringLiteral("/tmp/qv-password-130.png"));
    change.edConfirm->setFocus();
    // Return in the confirm field starts the dialog's check here. The result is one length error,
    // no success message, and no statement in the log.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("Пароль не может быть длиннее 128 символов."));
    EXPECT_TRUE(dialogs.infos.isEmpty());
    EXPECT_EQ(nav.QueryLog().Count(), 0) << "nothing was sent";
    EXPECT_TRUE(change.isVisible());
    gate->Disconnect();

    // The server refuses it too, whole, when a statement sends it past the dialog.
    gate = connectOperator(dir.path(), "operator", login, xml, &error);
    ASSERT_NE(gate, nullptr) << error.toStdString();
    // The statement is built by hand with the old password and all 130 characters, so it bypasses
    // the dialog's check.
    const QByteArray sql = "sp_password 'operator', '" + tooLong.toUtf8() + "'";
    const char *data = nullptr;
    const char *err = nullptr;
    // The server refuses the statement with the same 128-character message.
    EXPECT_FALSE(gate->Execute(sql.constData(), data, err, gateModeExecute, true));
    EXPECT_TRUE(QString::fromUtf8(err ? err : "").contains(QStringLiteral("не может быть длиннее 128 символов")));
    gate->Disconnect();
    EXPECT_NE(connectOperator(dir.path(), "operator", login, xml, &error), nullptr) << error.toStdString();
    // The old password still connects and the 128-character prefix does not, so nothing was cut
    // and stored.
    EXPECT_EQ(connectOperator(dir.path(), tooLong.left(128).toUtf8().constData(), login, xml, &error), nullptr);
}
