// The administration windows over the demo service database, each at the size
// it opens with: nothing cut, nothing hidden, nothing drawn over anything
// else; and the user card as an administrator types into it. Each window's
// picture is kept for a person to look at.
#include "admingate.h"
#include "fakehost.h"
#include "qv/clientdataset.h"
#include "forms.h"
#include "layoutcheck.h"
#include "qvGate.h"
#include "qvSqlServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <list>

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// The host's navigator over the embedded gate, logged in as the administrator.
class AdminNavigator : public RecordingNavigator
{
public:
    IDbGate *gate = nullptr;
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        return gate->Execute(SQL, Data, ErrorText, Mode, true);
    }
    bool OpenQueryParams(const char *SQL, const char *names, const QVariant &params, const char *&Data,
                         const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        return gate->ExecuteParams(SQL, names, params, Data, ErrorText, Mode, true);
    }
    QByteArray list(const QString &sql)
    {
        const char *data = nullptr, *err = nullptr;
        const QByteArray text = sql.toUtf8();
        return gate->Execute(text.constData(), data, err, gateModeOpen, true) && data ? QByteArray(data) : QByteArray();
    }
};

class AdminLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(qv::sql::createDemoDatabases(dir.path(), u("admin-pw"), u("operator-pw"), &error))
            << error.toStdString();
        QString why;
        nav.gate = connectAs("admin", "admin-pw", login, &why);
        ASSERT_NE(nav.gate, nullptr) << why.toStdString();
        folder.catalog = "service";
    }

    // A desk logged in over the demo databases; null, with the gate's words, when refused.
    IDbGate *connectAs(const char *user, const char *password, TLoginInfo &info, QString *why)
    {
        return qvtest::connectAs(dir.path(), user, password, info, xmls.emplace_back(), why);
    }
    void TearDown() override
    {
        if (nav.gate)
            nav.gate->Disconnect();
    }

    // The context of every look at a window left for the event loop: one
    // still pending when the test ends goes with the test, never running on
    // its locals in the next test's event loop.
    QObject m_scope;

    // The modal window shown next is checked, then closed with its "Cancel".
    void checkNextWindow(const QString &name, std::function<void(QWidget *)> more = {})
    {
        QTimer::singleShot(0, &m_scope, [this, name, more] {
            QWidget *w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr) << name.toStdString();
            const QStringList problems = qv::testing::checkWindowAtOpeningSize(w, name);
            EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n"
                                            << problems.join(QLatin1Char('\n')).toStdString();
            if (more)
                more(w);
            static_cast<QDialog *>(w)->reject();
        });
    }

    static QPushButton *button(QWidget *w, const char *text)
    {
        for (auto *b : w->findChildren<QPushButton *>())
            if (b->text() == u(text))
                return b;
        return nullptr;
    }

    QTemporaryDir dir;
    std::list<QByteArray> xmls; // each desk's connection text, read while it lives
    TLoginInfo login;
    AdminNavigator nav;
    FakeFolder folder{&nav};
};

} // namespace

TEST_F(AdminLayout, UserAndGroupCardsAndTheirFolderTrees)
{
    TfUser user;
    TfGroup group;
    struct Case {
        const char *name;
        const char *selection;
        IQvExtention *form;
    };
    const Case cases[] = {
        {"admin-user", "select * from service.dbo.vqvUsers where srvName = 'operator'", &user},
        {"admin-group", "select * from service.dbo.vqvGroups where gid = 2", &group},
    };
    for (const Case &c : cases) {
        folder.select(nav.list(u(c.selection)));
        IQvExtention *form = c.form;
        const QString name = QString::fromLatin1(c.name);
        checkNextWindow(name, [this, name](QWidget *card) {
            // The operator and his group "Операторы" have one tree: the group's.
            checkNextWindow(name + u("-folders"), [name](QWidget *w) {
                auto *tree = w->findChild<QTreeWidget *>();
                ASSERT_NE(tree, nullptr);
                ASSERT_EQ(tree->topLevelItemCount(), 1) << name.toStdString();
                EXPECT_EQ(tree->topLevelItem(0)->text(0), u("Документы"));
                int items = 0;
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    ++items;
                EXPECT_EQ(items, 34) << name.toStdString();
            });
            QPushButton *folders = button(card, "Папки");
            ASSERT_NE(folders, nullptr);
            folders->click();
        });
        const char *res = nullptr;
        form->Execute(cmdDocEdit, 0, 0, &folder, res);
    }
}

TEST_F(AdminLayout, EntityCardShowsItsMoreButtonsAndTheirWindows)
{
    folder.select(nav.list(u("select * from service.dbo.vqvEntities where entName = 'vqvEntities'")));
    TfEntity form;
    checkNextWindow(u("admin-entity"), [this](QWidget *card) {
        for (const char *text : {"Параметры и поля", "Статусы"}) {
            QPushButton *b = button(card, text);
            ASSERT_NE(b, nullptr) << text;
            EXPECT_TRUE(b->isVisible()) << text;
            EXPECT_GE(b->width() + 2, b->sizeHint().width()) << text;
        }
        checkNextWindow(u("admin-entity-parameters"));
        button(card, "Параметры и поля")->click();
        checkNextWindow(u("admin-entity-statuses"));
        button(card, "Статусы")->click();
        // The object chooser and the library's file dialog behind the "..." buttons.
        const QList<QToolButton *> more = card->findChildren<QToolButton *>();
        ASSERT_EQ(more.size(), 3);
        checkNextWindow(u("admin-entity-object"));
        more[1]->click();
        checkNextWindow(u("admin-entity-library"));
        more[2]->click();
    });
    const char *res = nullptr;
    form.Execute(cmdDocEdit, 0, 0, &folder, res);
}

TEST_F(AdminLayout, IconEditor)
{
    ScriptedDialogs prompts;
    TfImage2 editor(nullptr, prompts);
    checkNextWindow(u("admin-icons"));
    editor.EditIcons(&folder);
}

// The window's own prompter, with the messages kept for the test to read.
class KeptMessages : public ScriptedDialogs
{
public:
    int exec(QDialog &dialog) override { return dialog.exec(); }
};

// The administrator opens the operator's card, clicks into its password field,
// types a new password and presses "Ok" while the operator's desk is logged
// in: the card is accepted, the desk opened with the old password is refused
// from then on, and the operator logs in with the new one.
TEST_F(AdminLayout, TheUserCardGivesAnExistingLogInANewPassword)
{
    TLoginInfo deskLogin;
    QString why;
    IDbGate *desk = connectAs("operator", "operator-pw", deskLogin, &why);
    ASSERT_NE(desk, nullptr) << why.toStdString();

    folder.select(nav.list(u("select * from service.dbo.vqvUsers where srvName = 'operator'")));
    TfUser form;
    KeptMessages messages;
    form.setDialogs(&messages);
    QString typedInto, picture;
    bool masked = false;
    const auto drive = [&](QWidget *w) {
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        QLineEdit *password = nullptr;
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            if (e->echoMode() == QLineEdit::Password)
                password = e;
        ASSERT_NE(password, nullptr);
        QTest::mouseClick(password, Qt::LeftButton);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_EQ(focused, password);
        QTest::keyClicks(focused, u("new-op-pw1"));
        // What the window shows of it is dots, never the password.
        masked = password->echoMode() == QLineEdit::Password;
        typedInto = password->text();
        picture = qv::testing::saveWindowPicture(w, u("admin-user-new-password"));
        const QPushButton *ok = button(w, "Ok");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(const_cast<QPushButton *>(ok), Qt::LeftButton);
    };
    QTimer::singleShot(0, &m_scope, [&] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        drive(w);
        // A refusal (or a failed check) would leave the window open: closed
        // here, so that the test goes on.
        if (QApplication::activeModalWidget() == w)
            static_cast<QDialog *>(w)->reject();
    });
    const char *res = nullptr;
    EXPECT_EQ(form.Execute(cmdDocEdit, 0, 0, &folder, res), resChanged);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u"\n").toStdString();
    EXPECT_TRUE(masked);
    EXPECT_EQ(typedInto, u("new-op-pw1"));
    EXPECT_FALSE(picture.isEmpty());
    EXPECT_FALSE(QByteArray(res ? res : "").contains("new-op-pw1"));

    // The desk opened before is refused and writes nothing; the new password works.
    const char *data = nullptr, *error = nullptr;
    EXPECT_FALSE(desk->Execute("exec frwd..shpdCargo_save @shpdCargo_id = null, @fileName = 'card.xlsx', "
                               "@fileRowNN = 1",
                               data, error, gateModeExecute, true));
    const QString refusal = QString::fromUtf8(error ? error : "");
    EXPECT_TRUE(refusal.contains(u("<td>18470</td>"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(u("Пароль входа \"operator\" задан заново администратором")))
        << refusal.toStdString();
    desk->Disconnect();
    const auto rowsWritten = [&] {
        qv::ClientDataSet rows;
        QList<int> numbers;
        EXPECT_TRUE(rows.loadPacket(nav.list(u("select fileRowNN from frwd..shpdCargo where fileName = 'card.xlsx' "
                                               "order by fileRowNN"))));
        for (rows.first(); !rows.eof(); rows.next())
            numbers << rows.value(0).toInt();
        return numbers;
    };
    EXPECT_TRUE(rowsWritten().isEmpty());
    TLoginInfo again;
    EXPECT_EQ(connectAs("operator", "operator-pw", again, &why), nullptr);
    IDbGate *fresh = connectAs("operator", "new-op-pw1", again, &why);
    ASSERT_NE(fresh, nullptr) << why.toStdString();
    EXPECT_TRUE(fresh->Execute("exec frwd..shpdCargo_save @shpdCargo_id = null, @fileName = 'card.xlsx', "
                               "@fileRowNN = 2",
                               data, error, gateModeExecute, true))
        << (error ? error : "");
    fresh->Disconnect();
    // The administrator's own desk went on through it all.
    EXPECT_EQ(rowsWritten(), QList<int>{2});
}
