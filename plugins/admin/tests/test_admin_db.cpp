// The administration cards end to end over the embedded gate and the demo
// databases: each procedure they call round-trips, and a caller who is no
// administrator is refused with nothing changed.
#include "foldertree.h"
#include "cards.h"
#include "fakehost.h"
#include "admingate.h"
#include "icons.h"
#include "passwordchange.h"
#include "qvGate.h"
#include "qvSqlServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <map>
#include <memory>

using namespace qvtest;
using qv::ClientDataSet;

namespace {

// Turns a UTF-8 literal into a QString. The tests use it for SQL text and for the Cyrillic values,
// which would be mangled if read as Latin-1.
QString u(const char *t) { return QString::fromUtf8(t); }

// A navigator that sends every query a card issues straight to a live gate instead of giving
// canned answers. It still records the statements (and, for plain queries, their modes), so a
// failing test can show what was sent and which refusals came back.
class GateNavigator : public RecordingNavigator
{
public:
    // The gate is borrowed, not owned: whoever connected it disconnects it, so the navigator must
    // not be used after that.
    explicit GateNavigator(IDbGate *gate)
        : m_gate(gate)
    {
    }
    // One entry per failed query, in call order. Tests join them into failure messages, and one
    // test asserts their exact count.
    QStringList errors;
    // Runs where the program shows a refusal, while its message is on screen.
    std::function<void()> onError;
    // The two trailing flags are ignored, and true is always passed to the gate. Statement and
    // mode are recorded before the call, so they appear even when the gate refuses.
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        statements << QString::fromUtf8(SQL);
        modes << Mode;
        const bool ok = m_gate->Execute(SQL, Data, ErrorText, Mode, true);
        if (!ok) {
            // A null error text is still recorded as an empty entry, so errors keeps one entry per
            // failure.
            errors << QString::fromUtf8(ErrorText ? ErrorText : "");
            // The hook runs inside the failing call, before the card sees the false result.
            // Whatever it reads, such as a card's dataset, is in the state the card had when the
            // query went out.
            if (onError)
                onError();
        }
        return ok;
    }
    // The parameterised path records the statement but not its mode, and it never fires onError.
    // Only plain OpenQuery failures reach the hook.
    bool OpenQueryParams(const char *SQL, const char *names, const QVariant &params, const char *&Data,
                         const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        statements << QString::fromUtf8(SQL);
        const bool ok = m_gate->ExecuteParams(SQL, names, params, Data, ErrorText, Mode, true);
        if (!ok)
            errors << QString::fromUtf8(ErrorText ? ErrorText : "");
        return ok;
    }
    // Runs SQL straight on the gate in open mode without touching statements or errors. The tests'
    // own checks and setup inserts therefore do not mix with what the cards sent. It returns an
    // empty array when the gate refuses or gives no data.
    QByteArray list(const QString &sql)
    {
        const char *data = nullptr, *err = nullptr;
        const QByteArray text = sql.toUtf8();
        if (!m_gate->Execute(text.constData(), data, err, gateModeOpen, true) || !data)
            return {};
        return QByteArray(data);
    }

private:
    IDbGate *m_gate;
};

// Wraps an admin card so a test can drive it without a window. Prompts go to a ScriptedDialogs
// object, and opening the card's window plays user.script, which edits the card's datasets and
// presses its buttons as a user would.
template <class Card>
class Scripted : public Card
{
public:
    // Routing the dialogs in the constructor means the card's prompts reach the scripted object
    // from the first Execute on.
    Scripted() { this->setDialogs(&user); }
    // Tests set script (what happens while the window is open) and answers on this object.
    ScriptedDialogs user;
    // Answers the card's list choices. When it is left empty, the subclasses report that nothing
    // was chosen.
    std::function<bool(ClientDataSet &)> onList;
    std::function<std::optional<QList<qv::Bookmark>>(ClientDataSet &)> onColumns;
    // Calls the card's Execute with the command and folder, and zero for the other two arguments.
    // The card's result text, when asked for, is handed back through res so tests can read saved
    // keys from it with keysOf. The returned code is what tests compare with resChanged,
    // resDeleted or resOk.
    int run(IFolder *folder, int cmd, const char **res = nullptr)
    {
        const char *r = nullptr;
        const int code = this->Execute(cmd, 0, 0, folder, r);
        if (res)
            *res = r;
        return code;
    }

protected:
    qv::UiPrompter &ownDialogs() override { return user; }
    // The window's outcome is whatever play returns from the script: the result of pressOk, or
    // false when the script closes without saving.
    bool runWindow() override { return user.play(); }
};
// A user card whose log-in choice is answered by onList and whose folder-tree window does nothing.
class DbUser : public Scripted<admin::UserCard>
{
protected:
    // Without onList, choosing a log-in always fails.
    bool chooseLogin(ClientDataSet &list) override { return onList && onList(list); }
    void openFolderTree(int) override {}
};
class DbGroup : public Scripted<admin::GroupCard>
{
protected:
    void openFolderTree(int) override {}
};
// An entity card whose list and column choices come from the test's callbacks. The library picker
// always yields nothing, and the parameter and status windows are not opened.
class DbEntity : public Scripted<admin::EntityCard>
{
protected:
    bool chooseObject(ClientDataSet &list, const QString &, const QString &) override { return onList && onList(list); }
    std::optional<QList<qv::Bookmark>> chooseColumns(ClientDataSet &list, const QString &) override
    {
        return onColumns ? onColumns(list) : std::nullopt;
    }
    std::optional<QString> chooseLibrary() override { return std::nullopt; }
    void openParamEditor() override {}
    void openStatusWindow() override {}
};

// Each test gets fresh demo databases in a temporary directory, a gate logged in as the demo
// administrator, a navigator over that gate, and a fake folder on the service catalog for the
// cards to run in.
class AdminDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // The two passwords become the demo administrator's and operator's passwords, which later
        // connectAs calls must repeat. A failed ASSERT here ends the test before any card runs.
        ASSERT_TRUE(qv::sql::createDemoDatabases(dir.path(), u("admin-pw"), u("operator-pw"), &error))
            << error.toStdString();
        // adminLogin and adminXml are fixture members, like a Desk's log-in data further down, so
        // they last as long as the gate that connectAs fills them for.
        admin = connectAs(dir.path(), "admin", "admin-pw", adminLogin, adminXml);
        ASSERT_NE(admin, nullptr);
        nav = std::make_unique<GateNavigator>(admin);
        // The folder keeps a raw pointer to nav. Because folder is declared after nav, it is
        // destroyed first and never holds a dangling navigator.
        folder = std::make_unique<FakeFolder>(nav.get());
        folder->catalog = "service";
    }
    void TearDown() override
    {
        // admin stays null when SetUp's assertions failed, so the check avoids calling Disconnect
        // through it.
        if (admin)
            admin->Disconnect();
    }
    int count(const QString &sql)
    {
        ClientDataSet ds;
        // -1 marks a reply that would not load, so a refusal is not mistaken for an empty result
        // of 0.
        return ds.loadPacket(nav->list(sql)) ? ds.recordCount() : -1;
    }
    // Log-ins are only listed through the procedure: their table is closed to statements.
    bool hasLogin(const QString &name)
    {
        ClientDataSet ds;
        return ds.loadPacket(nav->list(u("exec service..getSysUsers"))) && ds.locate(u("sysUserName"), {name});
    }
    // Gives the first field of the first row, or a null QVariant when the query fails or finds
    // nothing. Callers convert with toString or toInt, so a missing row reads as "" or 0.
    QVariant scalar(const QString &sql)
    {
        ClientDataSet ds;
        if (!ds.loadPacket(nav->list(sql)) || ds.recordCount() < 1)
            return {};
        ds.first();
        return ds.value(0);
    }

    // Declared first, so the directory holding the databases is removed last, after TearDown has
    // disconnected the gate.
    QTemporaryDir dir;
    TLoginInfo adminLogin;
    QByteArray adminXml;
    IDbGate *admin = nullptr;
    std::unique_ptr<GateNavigator> nav;
    std::unique_ptr<FakeFolder> folder;
};

TEST_F(AdminDb, NewUserBecomesALoginTheServerAccepts)
{
    // Creates a user through the card, then checks his row, his listed log-in, and that only his
    // own password connects. The same new log-in then goes through an edit, a refused duplicate, a
    // refused log-in without a password, and a drop.
    DbUser card;
    card.user.script = [&] {
        card.cdsUser.append();
        // Group 2 is the demo operator's group, as the folder test below pairs them.
        card.cdsUser.setValue(u"gid", 2);
        card.cdsUser.setValue(u"srvName", u("petrov"));
        card.cdsUser.setValue(u"rusDescr", u("Петров"));
        // The password is set on the card itself, not in cdsUser.
        card.newPassword = u("first-pw");
        return card.pressOk();
    };
    const char *res = nullptr;
    ASSERT_EQ(card.run(folder.get(), cmdDocNew, &res), resChanged) << nav->errors.join(u"; ").toStdString();
    // Exactly one uid key must come back for a single new user.
    const QList<int> keys = keysOf(res, "uid");
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select srvName from service..qvUsers where uid = %1").arg(keys[0])).toString(),
              u("petrov"));
    EXPECT_TRUE(hasLogin(u("petrov")));
    TLoginInfo login;
    QByteArray xml;
    IDbGate *gate = connectAs(dir.path(), "petrov", "first-pw", login, xml);
    ASSERT_NE(gate, nullptr);
    gate->Disconnect();
    // A wrong password must be refused, so the log-in really checks what was typed.
    EXPECT_EQ(connectAs(dir.path(), "petrov", "wrong", login, xml), nullptr);

    // Edit, then a second user on the same log-in name is refused.
    folder->select(nav->list(QStringLiteral("select * from service.dbo.vqvUsers where uid = %1").arg(keys[0])));
    // The edit card takes its row from the selection made on the folder just above.
    DbUser edit;
    edit.user.script = [&] {
        edit.cdsUser.edit();
        edit.cdsUser.setValue(u"prnLabel", u("П."));
        return edit.pressOk();
    };
    ASSERT_EQ(edit.run(folder.get(), cmdDocEdit), resChanged);
    EXPECT_EQ(scalar(u("select prnLabel from service..qvUsers where srvName = 'petrov'")).toString(), u("П."));
    DbUser twin;
    // The script returns false to close the window after the refused save. The count below then
    // shows that no second row reached the table.
    twin.user.answers = {true};
    twin.user.script = [&] {
        twin.cdsUser.append();
        twin.cdsUser.setValue(u"gid", 2);
        twin.cdsUser.setValue(u"srvName", u("petrov"));
        EXPECT_FALSE(twin.pressOk());
        return false;
    };
    // The return code is not checked; the table count after it is what proves the refusal.
    twin.run(folder.get(), cmdDocNew);
    EXPECT_EQ(count(u("select * from service..qvUsers where srvName = 'petrov'")), 1);

    // A new log-in without a password is refused.
    DbUser nopw;
    // This case is judged only by the absence of the log-in from getSysUsers.
    nopw.user.answers = {true};
    nopw.user.script = [&] {
        nopw.cdsUser.append();
        nopw.cdsUser.setValue(u"gid", 2);
        nopw.cdsUser.setValue(u"srvName", u("nopass"));
        EXPECT_FALSE(nopw.pressOk());
        return false;
    };
    nopw.run(folder.get(), cmdDocNew);
    EXPECT_FALSE(hasLogin(u("nopass")));

    // Dropping takes the log-in with it.
    DbUser drop;
    // No script or answers are set. The folder still selects the edited user's row, so that row is
    // the one dropped.
    EXPECT_EQ(drop.run(folder.get(), cmdDocDelete), resDeleted);
    EXPECT_FALSE(hasLogin(u("petrov")));
}

TEST_F(AdminDb, GroupWithVariablesSavesInOneTransaction)
{
    // A new group and one variable row are entered in the card's two datasets, saved with a single
    // OK, and then read back under the group's new key.
    DbGroup card;
    card.user.script = [&] {
        card.cdsGroup.append();
        card.cdsGroup.setValue(u"rusDescr", u("Кассиры"));
        card.cdsGroup.setValue(u"engDescr", u("Cashiers"));
        // Both datasets are posted before pressOk, so the save sees finished rows in each.
        card.cdsGroup.post();
        card.cdsVar.append();
        card.cdsVar.setValue(u"varName", u("DESK"));
        card.cdsVar.setValue(u"varValue", u("3"));
        card.cdsVar.post();
        return card.pressOk();
    };
    const char *res = nullptr;
    ASSERT_EQ(card.run(folder.get(), cmdDocNew, &res), resChanged) << nav->errors.join(u"; ").toStdString();
    // value(0) gives 0 when no key came back, so ASSERT_GT catches that case without an
    // out-of-range index.
    const int gid = keysOf(res, "gid").value(0);
    ASSERT_GT(gid, 0);
    // The variable is stored under ucode, which holds the owning group's gid.
    EXPECT_EQ(scalar(QStringLiteral("select varValue from service..qvUVariables where ucode = %1").arg(gid)).toString(),
              u("3"));

    // Copy it: a new group with its own copy of the variable.
    folder->select(nav->list(QStringLiteral("select * from service.dbo.vqvGroups where gid = %1").arg(gid)));
    DbGroup copy;
    // The copy starts from the selected group's row, so only the descriptions change. The variable
    // is not touched by the script, yet it must reappear under the new key.
    copy.user.script = [&] {
        copy.cdsGroup.setValue(u"rusDescr", u("Кассиры 2"));
        copy.cdsGroup.setValue(u"engDescr", u("Cashiers 2"));
        return copy.pressOk();
    };
    ASSERT_EQ(copy.run(folder.get(), cmdDocCopy, &res), resChanged) << nav->errors.join(u"; ").toStdString();
    const int copied = keysOf(res, "gid").value(0);
    EXPECT_NE(copied, gid);
    EXPECT_EQ(count(QStringLiteral("select * from service..qvUVariables where ucode = %1").arg(copied)), 1);

    // A group with users cannot be dropped; an empty one can.
    folder->select(nav->list(u("select * from service.dbo.vqvGroups where gid = 2")));
    DbGroup drop;
    // Group 2 still has demo users: the drop returns resOk rather than resDeleted, and the row
    // stays.
    EXPECT_EQ(drop.run(folder.get(), cmdDocDelete), resOk);
    EXPECT_EQ(count(u("select * from service..qvGroups where gid = 2")), 1);
    folder->select(nav->list(QStringLiteral("select * from service.dbo.vqvGroups where gid = %1").arg(copied)));
    // The copied group has no users, so it is deleted and its variable goes with it.
    EXPECT_EQ(drop.run(folder.get(), cmdDocDelete), resDeleted);
    EXPECT_EQ(count(QStringLiteral("select * from service..qvUVariables where ucode = %1").arg(copied)), 0);
}

TEST_F(AdminDb, EntityWithImportedParameters)
{
    // The frwd catalog row is placed in the navigator before the card runs, so pickCatalog in the
    // script finds it. The ecName check after saving confirms the catalog was used.
    nav->pickPacket = nav->list(u("select * from service.dbo.vqvEntityCatalogs where ecName = 'frwd'"));
    DbEntity card;
    card.user.script = [&] {
        card.cdsEntity.append();
        card.pickCatalog();
        card.cdsEntity.setValue(u"entType", u("VIEW"));
        // onList is set just before pickObject, so the object list's row named vrefPacket is
        // chosen. locate returns whether it was found.
        card.onList = [](ClientDataSet &list) { return list.locate(u("table_name"), {u("vrefPacket")}); };
        card.pickObject();
        // The owner comes from the picked object, not from the script.
        EXPECT_EQ(card.cdsEntity.value(u"owner").toString(), u("dbo"));
        card.cdsEntity.setValue(u"entTitle", u("Упаковки 2"));
        card.pressParams(); // saves the entity first
        // Every column is chosen by collecting the bookmark of each row in the offered list.
        card.onColumns = [](ClientDataSet &list) {
            QList<qv::Bookmark> all;
            for (list.first(); !list.eof(); list.next())
                all << list.bookmark();
            return std::optional<QList<qv::Bookmark>>(all);
        };
        card.importFromDb();
        // More than three imported parameters are expected from the picked view.
        EXPECT_GT(card.cdsParm.recordCount(), 3);
        EXPECT_TRUE(card.saveParams()) << nav->errors.join(u"; ").toStdString();
        return card.pressOk();
    };
    const char *res = nullptr;
    ASSERT_EQ(card.run(folder.get(), cmdDocNew, &res), resChanged) << nav->errors.join(u"; ").toStdString();
    const int id = keysOf(res, "entity_id").value(0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral("select ecName from service..qvEntities where entity_id = %1").arg(id)).toString(),
              u("frwd"));
    // Kept for the reopened card's check: after one removal, exactly one fewer parameter row must
    // remain.
    const int parms = count(QStringLiteral("select * from service..qvEntityParms where entity_code = %1").arg(id));
    EXPECT_GT(parms, 3);

    // Reopen, drop one parameter, read the statuses of the entity list.
    folder->select(nav->list(QStringLiteral("select * from service.dbo.vqvEntities where entity_id = %1").arg(id)));
    // The script returns false, so OK is never pressed. The removal reaches the table through
    // saveParams alone, as the count after the run shows.
    DbEntity again;
    again.user.script = [&] {
        EXPECT_TRUE(again.loadParams());
        again.cdsParm.first();
        again.cdsParm.remove();
        EXPECT_TRUE(again.saveParams()) << nav->errors.join(u"; ").toStdString();
        return false;
    };
    again.user.answers = {true};
    again.run(folder.get(), cmdDocEdit);
    EXPECT_EQ(count(QStringLiteral("select * from service..qvEntityParms where entity_code = %1").arg(id)), parms - 1);
}

// A card's lines while a refused drop's message is on screen are the lines the
// card keeps, never the deleted one in their place; the deletion itself stays
// for the administrator to take back or save again.
TEST_F(AdminDb, WhileADropsRefusalIsShownTheCardShowsItsKeptLines)
{
    // The district's region_id is what its warehouses follow by: its drop is refused.
    folder->select(nav->list(
        u("select * from service.dbo.vqvEntities where entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}'")));
    DbEntity card;
    QStringList kept, shown;
    // The hook copies the parameter names cdsParm holds at the moment the refusal returns. The
    // test then compares them with the names kept right after the removal.
    nav->onError = [&] {
        for (card.cdsParm.first(); !card.cdsParm.eof(); card.cdsParm.next())
            shown << card.cdsParm.value(u"parmName").toString();
    };
    card.user.script = [&] {
        EXPECT_TRUE(card.loadParams());
        EXPECT_TRUE(card.cdsParm.locate(u("parmName"), {u("region_id")}));
        // kept is filled after the removal and before the save, so it lists the lines the card
        // should still show.
        card.cdsParm.remove();
        for (card.cdsParm.first(); !card.cdsParm.eof(); card.cdsParm.next())
            kept << card.cdsParm.value(u"parmName").toString();
        // The database refuses to drop region_id because other entities' links use it, so the save
        // must report failure.
        EXPECT_FALSE(card.saveParams());
        // The refused deletion is not undone in the dataset: it still has as many rows as kept.
        EXPECT_EQ(card.cdsParm.recordCount(), kept.size()) << "the deletion is kept after the refusal";
        return false;
    };
    card.user.answers = {true};
    card.run(folder.get(), cmdDocEdit);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_FALSE(kept.contains(u("region_id")));
    // Exactly one error: the single refused drop, and nothing sent afterwards failed.
    ASSERT_EQ(nav->errors.size(), 1);
    EXPECT_TRUE(nav->errors.first().contains(u("Параметр участвует в связях сущностей."))) << nav->errors.first().toStdString();
    // Joined strings make a failure print both lists in full.
    EXPECT_EQ(shown.join(u", ").toStdString(), kept.join(u", ").toStdString());
}

TEST_F(AdminDb, StatusesAndFolderTreeAreRead)
{
    // The entity that describes the entity list itself is selected. Its demo data gives one status
    // group and three statuses.
    folder->select(nav->list(u("select * from service.dbo.vqvEntities where entName = 'vqvEntities'")));
    DbEntity card;
    card.user.script = [&] {
        ClientDataSet groups, statuses;
        QString error;
        EXPECT_TRUE(card.loadStatuses(groups, statuses, &error));
        EXPECT_EQ(groups.recordCount(), 1);
        EXPECT_EQ(statuses.recordCount(), 3);
        return false;
    };
    card.user.answers = {true};
    card.run(folder.get(), cmdDocEdit);
    // The administrator works in his group's tree.
    EXPECT_EQ(count(u("exec service..qvFolders_get @ugid =1")),
              count(u("select * from service..qvFolders where gid = 1")));
}

TEST_F(AdminDb, ImagesAreWrittenWithTheirPicturesAndKey)
{
    // The link is attached to the fixture's folder, so saveIcon goes through the administrator's
    // navigator and gate.
    admin::Link link;
    link.attach(folder.get());
    ClientDataSet row;
    row.createDataSet(admin::imageFields());
    row.append();
    // A 16x16 red picture saved as BMP in memory gives exact bytes to compare with what the table
    // holds afterwards.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    row.setValue(u"img16x16", bmp);
    row.setValue(u"imgGroupp", u("папки"));
    // saveIcon fills img_id on the row with the new key.
    ASSERT_TRUE(admin::saveIcon(link, row)) << nav->errors.join(u"; ").toStdString();
    const int id = row.value(u"img_id").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral("select img16x16 from service..qvImages where img_id = %1").arg(id)).toByteArray(),
              bmp);
    // A picture that was never set stays null in the table, while the description comes back as an
    // empty string.
    EXPECT_TRUE(scalar(QStringLiteral("select img24x24 from service..qvImages where img_id = %1").arg(id)).isNull());
    EXPECT_EQ(scalar(QStringLiteral("select imgDescr from service..qvImages where img_id = %1").arg(id)).toString(),
              u(""));
    // Posting and then editing the same row makes the second saveIcon update the stored image
    // under the same img_id.
    row.post();
    row.edit();
    row.setValue(u"imgDescr", u("красная"));
    ASSERT_TRUE(admin::saveIcon(link, row));
    EXPECT_EQ(scalar(QStringLiteral("select imgDescr from service..qvImages where img_id = %1").arg(id)).toString(),
              u("красная"));
}

TEST_F(AdminDb, OperatorIsRefusedEverywhereAndNothingChanges)
{
    TLoginInfo login;
    QByteArray xml;
    // The operator gets his own gate, navigator and folder for the cards. The fixture's count and
    // scalar still read through the administrator's navigator, so the checks see the tables
    // whatever the operator may read.
    IDbGate *op = connectAs(dir.path(), "operator", "operator-pw", login, xml);
    ASSERT_NE(op, nullptr);
    GateNavigator opNav(op);
    FakeFolder opFolder(&opNav);
    opFolder.catalog = "service";
    const int users = count(u("select * from service..qvUsers"));
    const int images = count(u("select * from service..qvImages"));
    // The demo databases hold exactly three images, the folder pictures; the final count must
    // still be three.
    ASSERT_EQ(images, 3); // the demo's folder pictures

    DbUser user;
    user.user.answers = {true};
    user.user.script = [&] {
        user.cdsUser.append();
        user.cdsUser.setValue(u"gid", 1);
        user.cdsUser.setValue(u"srvName", u("intruder"));
        user.newPassword = u("x");
        // The save itself must fail for the operator; the counts after the run confirm nothing was
        // written.
        EXPECT_FALSE(user.pressOk());
        return false;
    };
    user.run(&opFolder, cmdDocNew);
    EXPECT_EQ(count(u("select * from service..qvUsers")), users);
    EXPECT_FALSE(hasLogin(u("intruder")));

    opFolder.select(opNav.list(u("select * from service.dbo.vqvUsers where srvName = 'admin'")));
    DbUser drop;
    // The operator's attempt to drop the administrator returns resOk, not resDeleted, and the row
    // stays.
    EXPECT_EQ(drop.run(&opFolder, cmdDocDelete), resOk);
    EXPECT_EQ(count(u("select * from service..qvUsers where srvName = 'admin'")), 1);

    admin::Link link;
    link.attach(&opFolder);
    ClientDataSet row;
    row.createDataSet(admin::imageFields());
    row.append();
    row.setValue(u"img16x16", QByteArray("BM"));
    // A minimal BMP header is enough data to attempt an insert, and it must be refused.
    EXPECT_FALSE(admin::saveIcon(link, row));
    EXPECT_EQ(count(u("select * from service..qvImages")), images);

    ClientDataSet list;
    // Both procedures refuse him; their texts are checked by the loop below.
    EXPECT_FALSE(link.open(u("exec service..getSysUsers"), &list));
    EXPECT_FALSE(link.open(u("exec service..qvFolders_get @ugid =1"), &list));
    // The procedures refuse him, and so does the server for the picture's direct insert.
    for (const QString &e : opNav.errors)
        EXPECT_TRUE(e.contains(u("Недостаточно прав")) || e.contains(u("Отказано в разрешении"))) << e.toStdString();

    // Statements that bypass the procedures are refused as well.
    const QVariant gid = scalar(u("select gid from service..qvUsers where srvName = 'operator'"));
    // Snapshots taken before the direct statements, so each one can be shown to have changed
    // nothing.
    const int admins = count(u("select * from service..qvAdminGroups"));
    const QVariant dll = scalar(u("select max(entDLL) from service..qvEntities"));
    for (const char *sql : {"update service.dbo.qvUsers set gid = 1 where srvName='operator'",
                            "insert into service.dbo.qvAdminGroups (gid) select gid from service..qvUsers "
                            "where srvName = 'operator'",
                            "update service.dbo.qvEntities set entDLL = '/tmp/x.so'",
                            "delete from service..qvImages"}) {
        const char *data = nullptr, *err = nullptr;
        // Sent on the operator's own gate in execute mode, bypassing every card. Each statement
        // must fail, and its error text must contain the 229 cell.
        EXPECT_FALSE(op->Execute(sql, data, err, gateModeExecute, true)) << sql;
        EXPECT_TRUE(QString::fromUtf8(err ? err : "").contains(u("<td>229</td>"))) << sql << ": " << err;
    }
    EXPECT_EQ(scalar(u("select gid from service..qvUsers where srvName = 'operator'")), gid);
    EXPECT_EQ(count(u("select * from service..qvAdminGroups")), admins);
    EXPECT_EQ(scalar(u("select max(entDLL) from service..qvEntities")), dll);
    EXPECT_EQ(count(u("select * from service..qvImages")), images);
    op->Disconnect();
}

} // namespace

// User and group keys both count from 1: a user's key answers what he sees
// (his group's folders and his own), a group's key the group's folders alone,
// even where a user has the same number.
TEST_F(AdminDb, FolderTreeOfAUserOrOfAGroup)
{
    // Group 3 is created without folders. User 3 is put in group 1 and given one root folder of
    // his own, so the same number names both a group and a user.
    nav->list(u("insert into service..qvGroups (gid, engDescr, rusDescr, prnLabel) values (3, 'Store', 'Склад', 'Склад')"));
    nav->list(u("insert into service..qvUsers (uid, gid, srvName, engDescr, rusDescr) "
                "values (3, 1, 'storeman', 'Storeman', 'Кладовщик')"));
    nav->list(u("insert into service..qvFolders (folder_pid, uid, folderText, folderTitle, specialSign) "
                "values (null, 3, 'Склад', 'Склад', 0)"));
    const int group1 = count(u("select * from service..qvFolders where gid = 1"));
    const int group2 = count(u("select * from service..qvFolders where gid = 2"));
    const int user3 = count(u("select * from service..qvFolders where uid = 3"));
    ASSERT_GT(group1, 0);
    ASSERT_GT(group2, 0);
    ASSERT_EQ(user3, 1);
    // User 3's folder is the only one owned by a user; all other rows belong to groups.
    EXPECT_EQ(count(u("select * from service..qvFolders where uid is not null and uid <> 3")), 0);
    // Each case gives a key, whose tree to ask for, the rows expected, and how many of them must
    // be marked as the user's. For example, key 3 as a user gives group 1's folders plus his one
    // own folder, so rows = group1 + 1 and ownRows = 1, while key 3 as a group gives 0.
    const struct
    {
        int key;
        admin::FolderOwner owner;
        int rows;
        int ownRows; // rows granted through the user (user_code set)
    } cases[] = {
        {1, admin::FolderOwner::User, group1, 0},
        {1, admin::FolderOwner::Group, group1, 0}, // the administrators' folders, not user 3's own
        {2, admin::FolderOwner::User, group2, 0},
        {2, admin::FolderOwner::Group, group2, 0},
        {3, admin::FolderOwner::User, group1 + user3, 1}, // user 3 is an administrator
        {3, admin::FolderOwner::Group, 0, 0},             // a group without folders, beside user 3
        {9, admin::FolderOwner::User, 0, 0},
        {9, admin::FolderOwner::Group, 0, 0},
    };
    for (const auto &c : cases) {
        // foldersText builds the query the folder viewer sends for the catalog, key and kind of
        // owner. The scoped trace prints it on any failure in this case.
        const QString sql = admin::foldersText(u("service"), c.key, c.owner);
        SCOPED_TRACE(sql.toStdString());
        ClientDataSet rows;
        ASSERT_TRUE(rows.loadPacket(nav->list(sql)));
        EXPECT_EQ(rows.recordCount(), c.rows);
        int own = 0;
        for (rows.first(); !rows.eof(); rows.next()) {
            // Each row says whose it is: the group's or the user's, never both.
            const bool user = !rows.isNull(rows.fieldIndex(u"user_code"));
            // Exactly one of the two codes is present on every row.
            EXPECT_NE(user, !rows.isNull(rows.fieldIndex(u"groupp_code")));
            own += user ? 1 : 0;
        }
        EXPECT_EQ(own, c.ownRows);
    }
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(u"; ").toStdString();
}

namespace {

// What a desk logged in as user gets from the service catalog's procedure,
// one line per row with its values joined by "|".
QStringList dumpOf(IDbGate *gate, const char *procedure)
{
    // The procedure name is appended to the service catalog prefix, so callers pass only the bare
    // name.
    const QByteArray sql = QByteArray("exec service..") + procedure;
    const char *data = nullptr, *err = nullptr;
    ClientDataSet ds;
    // Any failure becomes a single line starting with "failed: " and the gate's text, so it shows
    // in the comparison instead of ending the test.
    if (!gate->Execute(sql.constData(), data, err, gateModeOpen, true) || !data || !ds.loadPacket(QByteArray(data)))
        return {QStringLiteral("failed: ") + QString::fromUtf8(err ? err : "")};
    QStringList lines;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList values;
        // Every field of the row, in dataset order, converted to text.
        for (int c = 0; c < ds.fieldCount(); ++c)
            values << ds.value(c).toString();
        lines << values.join(u'|');
    }
    return lines;
}

// A list as the failure message shows it, a line an item.
std::string text(const QStringList &lines)
{
    // A newline join makes gtest print the two lists side by side on a mismatch.
    return lines.join(u'\n').toStdString();
}

// The recorded trees: "# <user> <procedure>" heads each list.
std::map<QString, QStringList> recordedTrees()
{
    // The file is named by the QV_DEMO_TREES macro; if it cannot be opened, the test fails and an
    // empty map comes back.
    QFile f(QStringLiteral(QV_DEMO_TREES));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << QV_DEMO_TREES;
    std::map<QString, QStringList> lists;
    QStringList *current = nullptr;
    // Empty lines are skipped, lines starting with "##" are ignored, and a line starting with "#"
    // opens a new list. For example, "# admin getUserFolders" is keyed as "admin getUserFolders",
    // because mid(2) drops the mark and one space. Lines before the first heading are dropped.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"##"))
            continue;
        if (line.startsWith(u'#'))
            current = &lists[line.mid(2)];
        else if (current)
            *current << line;
    }
    return lists;
}

} // namespace

// The demo's folders belong to the groups: the demo users see the trees they
// always saw (same folders, order and columns), a user the administrator
// creates in the user card works in his group's tree at once, the group's key
// answers that tree, and a folder of a user's own is his alone.
TEST_F(AdminDb, EveryMemberOfAGroupWorksInItsFolders)
{
    const std::map<QString, QStringList> recorded = recordedTrees();
    // Four lists: two demo users, each with the two procedures.
    ASSERT_EQ(recorded.size(), 4u);
    const char *procedures[] = {"getUserFolders", "getUserFolderColumns"};
    const struct
    {
        const char *demoUser;
        const char *demoPassword;
        int gid;
        const char *newUser;
    } groups[] = {
        {"admin", "admin-pw", 1, "admin2"},
        {"operator", "operator-pw", 2, "clerk2"},
    };
    // Maps each group's gid to the uid of the user created in it, for the key checks below.
    std::map<int, int> newUid;
    for (const auto &g : groups) {
        SCOPED_TRACE(g.demoUser);
        TLoginInfo login;
        QByteArray xml;
        IDbGate *demo = connectAs(dir.path(), g.demoUser, g.demoPassword, login, xml);
        ASSERT_NE(demo, nullptr);
        for (const char *procedure : procedures) {
            // at throws if the recorded file lacks a list for this user and procedure.
            const QStringList &before = recorded.at(QStringLiteral("%1 %2").arg(u(g.demoUser), u(procedure)));
            ASSERT_FALSE(before.isEmpty());
            EXPECT_EQ(text(dumpOf(demo, procedure)), text(before)) << procedure;
        }
        demo->Disconnect();

        DbUser card;
        card.user.script = [&] {
            card.cdsUser.append();
            card.cdsUser.setValue(u"gid", g.gid);
            card.cdsUser.setValue(u"srvName", u(g.newUser));
            card.cdsUser.setValue(u"rusDescr", u(g.newUser));
            card.newPassword = u("new-pw");
            return card.pressOk();
        };
        const char *res = nullptr;
        ASSERT_EQ(card.run(folder.get(), cmdDocNew, &res), resChanged) << nav->errors.join(u"; ").toStdString();
        newUid[g.gid] = keysOf(res, "uid").value(0);
        // The new user, in the same group, must get exactly the demo user's recorded lists.
        IDbGate *created = connectAs(dir.path(), g.newUser, "new-pw", login, xml);
        ASSERT_NE(created, nullptr);
        for (const char *procedure : procedures)
            EXPECT_EQ(text(dumpOf(created, procedure)),
                      text(recorded.at(QStringLiteral("%1 %2").arg(u(g.demoUser), u(procedure)))))
                << g.newUser << " " << procedure;
        created->Disconnect();

        // The viewer's reply for the group's key, and for the new user's, is that same tree.
        QStringList ids;
        // The first field of each recorded line is the folder's id, in recorded order.
        for (const QString &line : recorded.at(QStringLiteral("%1 getUserFolders").arg(u(g.demoUser))))
            ids << line.section(u'|', 0, 0);
        // Both the group's key and the new user's key must yield those ids in that order, with
        // every row marked as the group's.
        for (const auto &[key, owner] : {std::pair{g.gid, admin::FolderOwner::Group},
                                         std::pair{newUid[g.gid], admin::FolderOwner::User}}) {
            ClientDataSet rows;
            ASSERT_TRUE(rows.loadPacket(nav->list(admin::foldersText(u("service"), key, owner))));
            QStringList got;
            for (rows.first(); !rows.eof(); rows.next()) {
                got << rows.value(u"folder_id").toString();
                EXPECT_EQ(rows.value(u"groupp_code").toInt(), g.gid);
            }
            EXPECT_EQ(text(got), text(ids)) << key;
        }
    }

    // A folder of clerk2's own: he sees it under his group's top folder; the
    // group, its other members and the group's key do not.
    const int clerk = newUid[2];
    ASSERT_GT(clerk, 0);
    // Parent folder 2 puts it under the operator group's top folder. Ownership is given by uid
    // alone.
    nav->list(QStringLiteral("insert into service..qvFolders (folder_pid, uid, folderText, folderTitle, specialSign) "
                             "values (2, %1, 'Мои', 'Мои', 0)")
                  .arg(clerk));
    const int own = scalar(u("select folder_id from service..qvFolders where folderText = 'Мои'")).toInt();
    ASSERT_GT(own, 0);
    const QStringList group = recorded.at(u("operator getUserFolders"));
    TLoginInfo login;
    QByteArray xml;
    IDbGate *desk = connectAs(dir.path(), "clerk2", "new-pw", login, xml);
    ASSERT_NE(desk, nullptr);
    const QStringList seen = dumpOf(desk, "getUserFolders");
    // The clerk sees the group's list unchanged, then his own folder last. That line starts with
    // its id and parent 2.
    ASSERT_EQ(seen.size(), group.size() + 1);
    EXPECT_EQ(text(seen.mid(0, group.size())), text(group));
    EXPECT_TRUE(seen.last().startsWith(QStringLiteral("%1|2|").arg(own))) << seen.last().toStdString();
    desk->Disconnect();
    IDbGate *other = connectAs(dir.path(), "operator", "operator-pw", login, xml);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(text(dumpOf(other, "getUserFolders")), text(group));
    other->Disconnect();
    // The group's key leaves out the clerk's own folder, while his user key adds it.
    EXPECT_EQ(count(admin::foldersText(u("service"), 2, admin::FolderOwner::Group)), group.size());
    EXPECT_EQ(count(admin::foldersText(u("service"), clerk, admin::FolderOwner::User)), group.size() + 1);

    // A group goes with its tree; the users' folders stay theirs.
    nav->list(u("insert into service..qvGroups (gid, engDescr, rusDescr) values (7, 'Temp', 'Временная')"));
    nav->list(u("insert into service..qvFolders (folder_pid, gid, folderText, folderTitle, specialSign) "
                "values (null, 7, 'Временная', 'Временная', 0)"));
    const int temp = scalar(u("select folder_id from service..qvFolders where gid = 7")).toInt();
    nav->list(QStringLiteral("insert into service..qvFolderColumns (folder_code, parm_code, colWidth, colWrder) "
                             "select %1, parm_id, 80, 1 from service..qvEntityParms where parm_id = 1")
                  .arg(temp));
    ASSERT_EQ(count(QStringLiteral("select * from service..qvFolderColumns where folder_code = %1").arg(temp)), 1);
    ClientDataSet dropped;
    // The drop procedure must reply with a loadable packet; its contents are not checked.
    ASSERT_TRUE(dropped.loadPacket(nav->list(u("exec service.dbo.qvGroup_drop @gid = 7"))))
        << nav->errors.join(u"; ").toStdString();
    EXPECT_EQ(count(u("select * from service..qvFolders where gid = 7")), 0);
    EXPECT_EQ(count(QStringLiteral("select * from service..qvFolderColumns where folder_code = %1").arg(temp)), 0);
    // Group 2's folders are untouched: the clerk's own folder is owned through uid, not gid.
    EXPECT_EQ(count(u("select * from service..qvFolders where gid = 2")), group.size());
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(u"; ").toStdString();

    // A folder is the user's or the group's, never both or neither.
    for (const char *owners : {"null, null", "2, 1"}) {
        const char *data = nullptr, *err = nullptr;
        const QByteArray sql = QByteArray("insert into service..qvFolders (folder_pid, uid, gid, folderText, specialSign) "
                                          "values (null, ") + owners + ", 'x', 0)";
        EXPECT_FALSE(admin->Execute(sql.constData(), data, err, gateModeExecute, true)) << owners;
    }
}

// A user's life as the administrator's user card and the clerk's password
// window send it, with desks left open: a log-in lives as long as a user names
// it, only an administrator sets another log-in's password, and his reset ends
// the sessions opened before it. A desk that is refused writes nothing.
TEST_F(AdminDb, AUsersLifeThroughTheUserCardAndThePasswordWindow)
{
    // A desk stays logged in over the steps below; its log-in data lives as long as it does.
    struct Desk
    {
        TLoginInfo login;
        QByteArray xml;
        IDbGate *gate = nullptr;
    };
    // Desks sit behind unique_ptr, so each Desk keeps its address while the map changes. connectAs
    // wrote into that Desk's login and xml.
    std::map<std::string, std::unique_ptr<Desk>> desks;
    // The new desk connects before the old one under the same key is disconnected and replaced. A
    // failed ASSERT returns from this lambda only and leaves the old desk in place.
    const auto open = [&](const char *key, const char *user, const char *password) {
        auto desk = std::make_unique<Desk>();
        desk->gate = connectAs(dir.path(), user, password, desk->login, desk->xml);
        ASSERT_NE(desk->gate, nullptr) << key << ": " << user;
        if (auto &old = desks[key]; old && old->gate)
            old->gate->Disconnect();
        desks[key] = std::move(desk);
    };
    // Sends in execute mode on the named desk and returns the success flag together with the error
    // text.
    const auto send = [&](const char *key, const QString &sql) {
        const char *data = nullptr, *error = nullptr;
        const QByteArray text = sql.toUtf8();
        const bool ok = desks.at(key)->gate->Execute(text.constData(), data, error, gateModeExecute, true);
        return std::pair{ok, QString::fromUtf8(error ? error : "")};
    };
    // Gives 0 when no user has the name, since the null scalar converts to 0.
    const auto uidOf = [&](const char *name) {
        return scalar(QStringLiteral("select uid from service..qvUsers where srvName = '%1'").arg(u(name))).toInt();
    };
    // The user card as the administrator saves it: a new user, or the user of
    // this key with a new name and group; the password field as typed.
    const auto card = [&](int uid, int gid, const char *name, const char *password) {
        // A uid of 0 makes a new user; otherwise the folder is made to select that uid's row and
        // the card edits it. A null password leaves the field empty, as if nothing was typed.
        DbUser c;
        c.user.answers = {true};
        bool saved = false;
        c.user.script = [&] {
            if (uid)
                c.cdsUser.edit();
            else
                c.cdsUser.append();
            c.cdsUser.setValue(u"gid", gid);
            c.cdsUser.setValue(u"srvName", u(name));
            c.cdsUser.setValue(u"rusDescr", u("Клерк"));
            c.newPassword = password ? u(password) : QString();
            // saved is what the card lambda returns, so callers learn whether OK succeeded even
            // when the window then closes.
            saved = c.pressOk();
            return saved;
        };
        if (uid)
            folder->select(nav->list(QStringLiteral("select * from service.dbo.vqvUsers where uid = %1").arg(uid)));
        c.run(folder.get(), uid ? cmdDocEdit : cmdDocNew);
        return saved;
    };
    const auto cardSaves = [&](int uid, int gid, const char *name, const char *password) {
        // The errors are cleared so a failed save's message shows only this card's refusals.
        nav->errors.clear();
        EXPECT_TRUE(card(uid, gid, name, password)) << nav->errors.join(u"; ").toStdString();
    };
    // Builds the statement exactly as the password window does. It first checks that the window's
    // own check accepts the pair, with the confirmation equal to the new password.
    const auto windowSends = [&](const char *key, const char *current, const char *wanted) {
        const QString sql = qv::PasswordChange::Statement(u(current), u(wanted));
        EXPECT_TRUE(qv::PasswordChange::Check(u(current), u(wanted), u(wanted)).isEmpty());
        return send(key, sql);
    };

    // group is the gid getUserInfo must report after connecting; 0 means the connection must be
    // refused.
    struct LogIn
    {
        const char *user, *password;
        int group; // 0: refused
    };
    // After act: live desks each save a row and read their user. Each ended desk has every call
    // refused with the given words. logIns are tried fresh, and listed and unlisted are checked
    // through getSysUsers. Last, opens connects desks for the following steps.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        std::vector<const char *> live;                           // desks that go on
        std::vector<std::pair<const char *, const char *>> ended; // desks refused, with the words said
        std::vector<LogIn> logIns;
        std::vector<const char *> listed, unlisted; // getSysUsers
        std::vector<std::array<const char *, 3>> opens; // desks logged in after the step
    };
    const char *removed = "\"clerk59\" удалена администратором";
    // For example, "renamed to another log-in": the clerk desk, opened as clerk59, is refused with
    // the removal words. A fresh clerk59 log-in fails, clerk59b with clerk-pw2 gets group 2, and
    // the clerk desk is reopened as clerk59b.
    const Step steps[] = {
        {"created", [&] { cardSaves(0, 2, "clerk59", "clerk-pw1"); }, {}, {},
         {{"clerk59", "clerk-pw1", 2}}, {"clerk59"}, {}, {{"clerk", "clerk59", "clerk-pw1"}}},
        {"renamed to another log-in",
         [&] { cardSaves(uidOf("clerk59"), 2, "clerk59b", "clerk-pw2"); }, {},
         {{"clerk", removed}},
         {{"clerk59", "clerk-pw1", 0}, {"clerk59b", "clerk-pw2", 2}}, {"clerk59b"}, {"clerk59"},
         {{"clerk", "clerk59b", "clerk-pw2"}}},
        {"renamed back", [&] { cardSaves(uidOf("clerk59b"), 2, "clerk59", "clerk-pw3"); }, {},
         {{"clerk", "\"clerk59b\" удалена администратором"}},
         {{"clerk59b", "clerk-pw2", 0}, {"clerk59", "clerk-pw1", 0}, {"clerk59", "clerk-pw3", 2}}, {"clerk59"},
         {"clerk59b"}, {{"clerk", "clerk59", "clerk-pw3"}, {"clerk2", "clerk59", "clerk-pw3"}}},
        {"the old name given to a new administrator with a new password",
         [&] {
             // The clerk's user is renamed away first, which frees the name clerk59 for a new
             // user.
             cardSaves(uidOf("clerk59"), 2, "clerk59b", "clerk-pw4");
             // A new log-in needs its password, whatever the name was before.
             nav->errors.clear();
             // A new user on that name with no password typed must fail with the log-in's message
             // and leave no user row, so uidOf gives 0.
             EXPECT_FALSE(card(0, 1, "clerk59", nullptr));
             EXPECT_TRUE(nav->errors.join(u"").contains(u("Вход \"clerk59\" не существует"))) << nav->errors.join(u"").toStdString();
             EXPECT_EQ(uidOf("clerk59"), 0);
             cardSaves(0, 1, "clerk59", "boss-pw1");
         },
         {}, {{"clerk", removed}, {"clerk2", removed}},
         {{"clerk59", "clerk-pw3", 0}, {"clerk59", "boss-pw1", 1}, {"clerk59b", "clerk-pw4", 2}},
         {"clerk59", "clerk59b"}, {},
         {{"clerk", "clerk59b", "clerk-pw4"}, {"clerk2", "clerk59b", "clerk-pw4"}, {"boss", "clerk59", "boss-pw1"},
          {"boss2", "clerk59", "boss-pw1"}}},
        {"a password set by the administrator in the user card",
         [&] { cardSaves(uidOf("clerk59b"), 2, "clerk59b", "clerk-pw5"); }, {"boss", "boss2"},
         {{"clerk", "Пароль входа \"clerk59b\" задан заново администратором"},
          {"clerk2", "Пароль входа \"clerk59b\" задан заново администратором"}},
         {{"clerk59b", "clerk-pw4", 0}, {"clerk59b", "clerk-pw5", 2}}, {"clerk59b"}, {},
         {{"clerk", "clerk59b", "clerk-pw5"}, {"clerk2", "clerk59b", "clerk-pw5"}}},
        {"a password set by the new administrator without the old one",
         [&] {
             // boss is clerk59, now in group 1. He names the clerk's log-in in upper case and
             // gives no old password; both clerk desks must end.
             const auto [ok, error] = send("boss", u("exec service..sp_password @old = null, @new = 'clerk-pw6', "
                                                    "@loginame = 'CLERK59B'"));
             EXPECT_TRUE(ok) << error.toStdString();
         },
         {"boss", "boss2"},
         {{"clerk", "Пароль входа \"clerk59b\" задан заново"}, {"clerk2", "Пароль входа \"clerk59b\" задан заново"}},
         {{"clerk59b", "clerk-pw5", 0}, {"clerk59b", "clerk-pw6", 2}}, {}, {},
         {{"clerk", "clerk59b", "clerk-pw6"}, {"clerk2", "clerk59b", "clerk-pw6"}}},
        {"the administrator's own password set without the old one: his other desk ends",
         [&] {
             // The positional form, on his own log-in: boss goes on and boss2, opened before,
             // ends.
             const auto [ok, error] = send("boss", u("sp_password null, 'boss-pw2', 'clerk59'"));
             EXPECT_TRUE(ok) << error.toStdString();
         },
         {"boss", "clerk", "clerk2"}, {{"boss2", "Пароль входа \"clerk59\" задан заново"}},
         {{"clerk59", "boss-pw1", 0}, {"clerk59", "boss-pw2", 1}}, {}, {}, {}},
        {"a clerk setting another's password",
         [&] {
             // Knowing it, without it, or naming the log-in in another case: refused all the same.
             for (const char *sql : {"exec service..sp_password @old = 'boss-pw2', @new = 'taken-pw', @loginame = "
                                     "'clerk59'",
                                     "exec service..sp_password @old = null, @new = 'taken-pw', @loginame = 'admin'",
                                     "sp_password 'admin-pw', 'taken-pw', 'ADMIN'",
                                     "sp_password null, 'taken-pw', 'nobody'"}) {
                 // Each form must fail with the 15151 cell and the refusal words, whatever the
                 // log-in or its case.
                 const auto [ok, error] = send("clerk", u(sql));
                 EXPECT_FALSE(ok) << sql;
                 EXPECT_TRUE(error.contains(u("<td>15151</td>"))) << error.toStdString();
                 EXPECT_TRUE(error.contains(u("нет прав"))) << error.toStdString();
             }
             // Nor does the window's own form reset his own password without the old one.
             const auto [ok, error] = send("clerk", u("sp_password null, 'taken-pw'"));
             EXPECT_FALSE(ok);
             EXPECT_TRUE(error.contains(u("старый пароль неверен"))) << error.toStdString();
         },
         {"boss", "clerk", "clerk2"}, {},
         {{"clerk59", "taken-pw", 0}, {"admin", "taken-pw", 0}, {"clerk59", "boss-pw2", 1}, {"admin", "admin-pw", 1},
          {"clerk59b", "taken-pw", 0}},
         {}, {}, {}},
        {"his own password changed in the password window",
         [&] {
             const auto [ok, error] = windowSends("clerk", "clerk-pw6", "clerk-pw7");
             EXPECT_TRUE(ok) << error.toStdString();
             // A wrong current password changes nothing.
             EXPECT_FALSE(windowSends("clerk", "clerk-pw6", "clerk-pw8").first);
         },
         {"boss", "clerk", "clerk2"}, {},
         {{"clerk59b", "clerk-pw6", 0}, {"clerk59b", "clerk-pw8", 0}, {"clerk59b", "clerk-pw7", 2}}, {}, {}, {}},
    };

    // Each desk, after each step, saves a register row and reads its user.
    std::vector<int> expectedRows;
    for (size_t k = 0; k < std::size(steps); ++k) {
        const Step &step = steps[k];
        SCOPED_TRACE(step.what);
        step.act();
        // Each step's rows start at k*100+1, so numbers ascend across steps and within a step.
        // Step 2's first save, for example, writes 201.
        int row = int(k) * 100;
        const auto save = [&](const char *key) {
            // Refused saves from ended desks also take a number, but only live desks' numbers go
            // into expectedRows.
            ++row;
            return send(key, QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = null, @fileName = "
                                            "'life59.xlsx', @fileRowNN = %1")
                                 .arg(row));
        };
        for (const char *key : step.live) {
            SCOPED_TRACE(key);
            const auto [saved, why] = save(key);
            EXPECT_TRUE(saved) << why.toStdString();
            expectedRows.push_back(row);
            EXPECT_TRUE(send(key, u("exec service..getUserInfo")).first);
        }
        for (const auto &[key, words] : step.ended) {
            SCOPED_TRACE(key);
            // Three calls per ended desk (a save, begin tran and getUserInfo) must each be refused
            // with the 18470 cell and this step's words.
            for (const auto &[ok, error] : {save(key), send(key, u("begin tran")), send(key, u("exec service..getUserInfo"))}) {
                EXPECT_FALSE(ok);
                EXPECT_TRUE(error.contains(u("<td>18470</td>"))) << error.toStdString();
                EXPECT_TRUE(error.contains(u(words))) << error.toStdString();
            }
        }
        for (const LogIn &l : step.logIns) {
            SCOPED_TRACE(std::string(l.user) + " / " + l.password);
            TLoginInfo info;
            QByteArray xml;
            IDbGate *gate = connectAs(dir.path(), l.user, l.password, info, xml);
            // A connection must succeed exactly when the log-in expects a group.
            EXPECT_EQ(gate != nullptr, l.group != 0);
            if (!gate)
                continue;
            const char *data = nullptr, *error = nullptr;
            ClientDataSet me;
            ASSERT_TRUE(gate->Execute("exec service..getUserInfo", data, error, gateModeOpen, true) && data);
            ASSERT_TRUE(me.loadPacket(QByteArray(data)));
            EXPECT_EQ(me.value(u"gid").toInt(), l.group);
            gate->Disconnect();
        }
        for (const char *name : step.listed)
            EXPECT_TRUE(hasLogin(u(name))) << name;
        for (const char *name : step.unlisted)
            EXPECT_FALSE(hasLogin(u(name))) << name;
        // Opening comes last, so the new desks are live for the next step's checks.
        for (const auto &[key, user, password] : step.opens)
            open(key, user, password);
    }

    // Written: the rows of the desks that went on, none of those refused.
    ClientDataSet rows;
    // Read in ascending fileRowNN, which is the order the live saves were pushed. The two vectors
    // therefore match exactly when only live desks wrote.
    ASSERT_TRUE(rows.loadPacket(
        nav->list(u("select fileRowNN from frwd..shpdCargo where fileName = 'life59.xlsx' order by fileRowNN"))));
    std::vector<int> written;
    for (rows.first(); !rows.eof(); rows.next())
        written.push_back(rows.value(0).toInt());
    EXPECT_EQ(written, expectedRows);
    // Every desk still in the map had a gate when stored, and each one is disconnected here.
    for (auto &[key, desk] : desks)
        desk->gate->Disconnect();
}
