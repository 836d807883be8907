// The administration windows over the demo service database, each at the size
// it opens with: nothing cut, nothing hidden, nothing drawn over anything
// else. Each window's picture is kept for a person to look at.
#include "fakehost.h"
#include "forms.h"
#include "layoutcheck.h"
#include "qvGate.h"
#include "qvSqlServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstring>
#include <dlfcn.h>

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
        void *lib = dlopen(QV_SQLITEGATE, RTLD_NOW | RTLD_LOCAL);
        auto alloc = lib ? reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate")) : nullptr;
        ASSERT_NE(alloc, nullptr);
        alloc(&nav.gate, "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}");
        ASSERT_NE(nav.gate, nullptr);
        xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" dataDir=\"%1\" "
                             "catalogs=\"service;frwd\"/>")
                  .arg(dir.path())
                  .toUtf8();
        nav.gate->SetConnectionXml(xml.constData());
        std::memset(&login, 0, sizeof login);
        std::strcpy(login.UserName, "admin");
        std::strcpy(login.Password, "admin-pw");
        nav.gate->SetLoginInfo(&login);
        const char *err = nullptr;
        ASSERT_TRUE(nav.gate->Connect(err)) << (err ? err : "");
        folder.catalog = "service";
    }
    void TearDown() override
    {
        if (nav.gate)
            nav.gate->Disconnect();
    }

    // The modal window shown next is checked, then closed with its "Cancel".
    void checkNextWindow(const QString &name, std::function<void(QWidget *)> more = {})
    {
        QTimer::singleShot(0, [this, name, more] {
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
    QByteArray xml;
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
