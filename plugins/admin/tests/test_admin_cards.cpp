// The administration cards against a recording host: the statements each
// command sends, the answers handed back and what a refusal leaves behind.
#include "adminids.h"
#include "cards.h"
#include "fakehost.h"
#include "foldertree.h"
#include "icons.h"

#include "qvPassword.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using namespace qvtest;
using qv::ClientDataSet;

namespace {

// Turns UTF-8 literals, the Cyrillic ones included, into QString.
QString u(const char *t) { return QString::fromUtf8(t); }

// Wraps a card so that runWindow plays a script instead of showing a window; the ScriptedDialogs
// member answers the card's questions and records its errors and questions, and run calls Execute
// and passes back the result pointer.
template <class Card>
class Scripted : public Card
{
public:
    // Set in the constructor so the prompts of every later Execute go to the script.
    Scripted() { this->setDialogs(&user); }
    ScriptedDialogs user;
    QList<int> trees;
    std::function<bool(ClientDataSet &)> onList;
    std::function<std::optional<QList<qv::Bookmark>>(ClientDataSet &)> onColumns;
    int run(IFolder *folder, int cmd, const char **res = nullptr)
    {
        const char *r = nullptr;
        // Execute writes its result packet through r; run hands it on only when the caller asks
        // for it.
        const int code = this->Execute(cmd, 0, 0, folder, r);
        if (res)
            *res = r;
        return code;
    }

protected:
    qv::UiPrompter &ownDialogs() override { return user; }
    bool runWindow() override { return user.play(); }
};

class TestUser : public Scripted<admin::UserCard>
{
protected:
    // Without an onList script the login list is refused.
    bool chooseLogin(ClientDataSet &list) override { return onList && onList(list); }
    // Records each key for which a folder tree would open, so tests can check which user or group
    // it was.
    void openFolderTree(int key) override { trees << key; }
};

class TestGroup : public Scripted<admin::GroupCard>
{
protected:
    void openFolderTree(int key) override { trees << key; }
};

class TestEntity : public Scripted<admin::EntityCard>
{
public:
    int paramEditors = 0, statusWindows = 0;

protected:
    bool chooseObject(ClientDataSet &list, const QString &, const QString &) override { return onList && onList(list); }
    std::optional<QList<qv::Bookmark>> chooseColumns(ClientDataSet &list, const QString &) override
    {
        return onColumns ? onColumns(list) : std::nullopt;
    }
    // A full path; the new-entity test expects @entDLL='qv_admin.so', so only the file name is
    // stored.
    std::optional<QString> chooseLibrary() override { return u("/opt/qv/qv_admin.so"); }
    void openParamEditor() override { ++paramEditors; }
    void openStatusWindow() override { ++statusWindows; }
};

// A host whose answers are looked up by the statement's beginning.
struct Host
{
    // Every statement the card sends reaches nav.answer, which returns the first reply whose
    // prefix matches, in the order the replies were added; unmatched statements get a default
    // Answer.
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    QList<std::pair<QString, Answer>> replies;
    Host()
    {
        // The catalog "service" is what makes statements begin "exec service..".
        folder.catalog = "service";
        nav.answer = [this](const QString &sql) {
            for (const auto &[start, a] : replies)
                if (sql.startsWith(start))
                    return a;
            return Answer{};
        };
    }
    // A reply is a success unless ok is passed false; fail adds a failing answer with no data.
    void reply(const char *start, const QByteArray &data, bool ok = true) { replies.push_back({u(start), {ok, data}}); }
    void fail(const char *start) { replies.push_back({u(start), {false, {}}}); }
    QStringList sent() const { return nav.statements; }
};

// One user row in group 2 with the login srv, as the qvUser_read reply.
QByteArray userRow(int uid, const char *srv = "ivan")
{
    return packet({intField("uid"), intField("gid"), textField("grpDescr", 255), textField("srvName", 30),
                   textField("engDescr", 255), textField("rusDescr", 255), textField("prnLabel", 255)},
                  {{uid, 2, u("Операторы"), u(srv), u("Ivan"), u("Иван"), u("И.")}});
}
QByteArray keyReply(const char *name, int key) { return packet({intField(name)}, {{key}}); }

// ------------------------------------------------------------------ users

TEST(UserCard, StatusOffersEditAndDeleteForExactlyOneRow)
{
    struct Case
    {
        int rows;
        int mask;
    };
    // With 0 or 2 selected rows the mask is 16; with exactly one it is 0xB0.
    for (const Case c : {Case{0, 16}, Case{1, 0xB0}, Case{2, 16}}) {
        Host h;
        std::vector<std::vector<QVariant>> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back({i + 1});
        h.folder.select(packet({intField("uid")}, rows));
        TestUser card;
        const char *res = nullptr;
        EXPECT_EQ(card.run(&h.folder, cmdGetStatus, &res), resOk);
        EXPECT_EQ(qvStatusOf(res)->Commands, c.mask) << c.rows;
        EXPECT_STREQ(qvStatusOf(res)->InfoHtml, "");
        // Zero references left on the folder: each one the status command took was released.
        EXPECT_EQ(h.folder.refs, 0);
    }
}

TEST(UserCard, NewUserIsWrittenWithoutKeyAndCreatesItsLogin)
{
    Host h;
    // The write answers with key 12, which the card must hand back.
    h.reply("exec service..qvUser_write", keyReply("uid", 12));
    TestUser card;
    card.user.script = [&] {
        card.cdsUser.append();
        card.cdsUser.setValue(u"gid", 2);
        card.cdsUser.setValue(u"srvName", u("petrov"));
        card.cdsUser.setValue(u"rusDescr", u("Петров"));
        // The apostrophe checks that the password is quoted with its quote doubled.
        card.newPassword = u("s'cret");
        return card.pressOk();
    };
    const char *res = nullptr;
    ASSERT_EQ(card.run(&h.folder, cmdDocNew, &res), resChanged);
    // A new user is written with no @uid, fields never set go as null, and the password's quote is
    // doubled.
    EXPECT_EQ(h.sent(), QStringList{u("exec service..qvUser_write @gid=2, @srvName='petrov', @engDescr=null, "
                                      "@rusDescr='Петров', @prnLabel=null, @password='s''cret'")});
    EXPECT_EQ(keysOf(res, "uid"), QList<int>{12});
    // After the save the typed password is cleared and does not appear in the result packet.
    EXPECT_TRUE(card.newPassword.isEmpty());
    EXPECT_FALSE(QByteArray(res).contains("s'cret"));
}

TEST(UserCard, PasswordLongerThanALoginKeepsIsRefusedWholeAndNothingIsSent)
{
    Host h;
    h.reply("exec service..qvUser_write", keyReply("uid", 12));
    TestUser card;
    card.user.script = [&] {
        card.cdsUser.append();
        card.cdsUser.setValue(u"gid", 2);
        card.cdsUser.setValue(u"srvName", u("petrov"));
        // 129 characters are refused before anything is sent; 128 are accepted at the end of the
        // script.
        card.newPassword = QString(129, u'x');
        EXPECT_FALSE(card.pressOk());
        EXPECT_TRUE(h.sent().isEmpty());
        EXPECT_EQ(card.user.errors, QStringList{u("Пароль не может быть длиннее 128 символов.")});
        // The rule the gate keeps at log-in: a brace would lock the new log-in out.
        card.newPassword = u("abc}defg");
        EXPECT_FALSE(card.pressOk());
        EXPECT_TRUE(h.sent().isEmpty());
        // The second recorded error is the gate's own refusal text for a password with a brace.
        EXPECT_EQ(card.user.errors.value(1), qvPasswordRefusal(u("abc}defg")));
        EXPECT_TRUE(card.user.errors.value(1).contains(u("фигурные скобки")));
        card.newPassword = QString(128, u'x');
        return card.pressOk();
    };
    ASSERT_EQ(card.run(&h.folder, cmdDocNew), resChanged);
    ASSERT_EQ(h.sent().size(), 1);
    // The whole 128-character password is sent, not cut.
    EXPECT_TRUE(h.sent()[0].endsWith(QStringLiteral("@password='%1'").arg(QString(128, u'x'))));
}

// An existing user's card sends his key first; a password typed alone is a
// change of its own (the administrator gives the log-in a new one), and a card
// left as it was sends nothing.
TEST(UserCard, ChangedUserSendsItsKeyFirstAndUnchangedSendsNothing)
{
    // change edits a field of the record, password is typed into the card, and written is the
    // write the pair must send.
    struct Case
    {
        bool change;
        const char *password;
        const char *written; // nullptr: no write
    };
    const Case cases[] = {
        {true, nullptr,
         "exec service..qvUser_write @uid=7, @gid=2, @srvName='ivan', @engDescr='Ivan P.', @rusDescr='Иван', "
         "@prnLabel='И.'"},
        {false, nullptr, nullptr},
        {false, "new-pw'1",
         "exec service..qvUser_write @uid=7, @gid=2, @srvName='ivan', @engDescr='Ivan', @rusDescr='Иван', "
         "@prnLabel='И.', @password='new-pw''1'"},
        {true, "new-pw'1",
         "exec service..qvUser_write @uid=7, @gid=2, @srvName='ivan', @engDescr='Ivan P.', @rusDescr='Иван', "
         "@prnLabel='И.', @password='new-pw''1'"},
    };
    for (const Case &c : cases) {
        // Labels each case's failures with its expected write.
        SCOPED_TRACE(c.written ? c.written : "nothing");
        Host h;
        h.folder.select(packet({intField("uid")}, {{7}}));
        h.reply("exec service..qvUser_read", userRow(7));
        h.reply("exec service..qvUser_write", keyReply("uid", 7));
        TestUser card;
        card.user.script = [&] {
            if (c.change) {
                card.cdsUser.edit();
                card.cdsUser.setValue(u"engDescr", u("Ivan P."));
            }
            if (c.password)
                card.newPassword = u(c.password);
            return card.pressOk();
        };
        const char *res = nullptr;
        ASSERT_EQ(card.run(&h.folder, cmdDocEdit, &res), resChanged);
        // The read is always sent first, with this exact spacing, before any write.
        QStringList expected = {u("exec service..qvUser_read @uid =7")};
        if (c.written)
            expected << u(c.written);
        EXPECT_EQ(h.sent(), expected);
        // The key is handed back even when the card sent no write.
        EXPECT_EQ(keysOf(res, "uid"), QList<int>{7});
        EXPECT_TRUE(card.newPassword.isEmpty());
        EXPECT_FALSE(QByteArray(res).contains("new-pw"));
    }
}

TEST(UserCard, FailedWriteKeepsTheCardOpenWithTheEdits)
{
    Host h;
    h.folder.select(packet({intField("uid")}, {{7}}));
    h.reply("exec service..qvUser_read", userRow(7));
    h.fail("exec service..qvUser_write");
    TestUser card;
    // The one question the card asks, about unsaved changes, is answered No.
    card.user.answers = {false};
    card.user.script = [&] {
        card.cdsUser.edit();
        card.cdsUser.setValue(u"prnLabel", u("X"));
        // A failed write makes pressOk fail and leaves the edited value in the record.
        EXPECT_FALSE(card.pressOk());
        EXPECT_EQ(card.cdsUser.value(u"prnLabel").toString(), u("X"));
        EXPECT_FALSE(card.mayClose()); // the question, answered No
        return false;
    };
    // A script that returns false ends the command as cancelled.
    EXPECT_EQ(card.run(&h.folder, cmdDocEdit), resCancelled);
    EXPECT_EQ(card.user.questions, QStringList{qv::kUnsavedQuestion});
}

TEST(UserCard, DeleteHandsBackTheSelectionOnlyWhenTheDropSucceeds)
{
    // 1 is a drop the server reports done, 0 one it refuses.
    for (int reply : {1, 0}) {
        Host h;
        const QByteArray selection = packet({intField("uid"), textField("srvName")}, {{5, u("x")}});
        h.folder.select(selection);
        h.reply("exec service.dbo.qvUser_drop", dropReply(reply));
        TestUser card;
        const char *res = nullptr;
        const int code = card.run(&h.folder, cmdDocDelete, &res);
        // The drop is sent either way; it names the catalog with .dbo. where the read and write
        // statements use two dots.
        EXPECT_EQ(h.sent(), QStringList{u("exec service.dbo.qvUser_drop @uid = 5")});
        if (reply) {
            EXPECT_EQ(code, resDeleted);
            // On success the result is the selection packet, byte for byte.
            EXPECT_EQ(QByteArray(res), selection);
        } else {
            EXPECT_EQ(code, resOk);
        }
    }
}

TEST(UserCard, WrongSelectionAndCopyAreRefused)
{
    Host h;
    // Two selected rows are refused for edit, and copy is refused for users; neither sends
    // anything.
    h.folder.select(packet({intField("uid")}, {{1}, {2}}));
    TestUser card;
    EXPECT_EQ(card.run(&h.folder, cmdDocEdit), resBadSelection);
    EXPECT_EQ(card.run(&h.folder, cmdDocCopy), resUnsupported);
    EXPECT_TRUE(h.sent().isEmpty());
}

TEST(UserCard, GroupPickerAndLoginListFillTheUser)
{
    Host h;
    h.folder.select(packet({intField("uid")}, {{7}}));
    h.reply("exec service..qvUser_read", userRow(7));
    h.reply("exec service..getSysUsers", packet({textField("sysUserName", 128)}, {{u("admin")}, {u("sidorov")}}));
    // What the host's pick window returns: group 1.
    h.nav.pickPacket = packet({intField("gid"), textField("rusDescr", 255)}, {{1, u("Администраторы")}});
    TestUser card;
    // The login list answers with its last row, "sidorov".
    card.onList = [](ClientDataSet &list) {
        list.last();
        return true;
    };
    card.user.script = [&] {
        card.pickGroup();
        card.pickLogin();
        card.showFolders();
        return false;
    };
    // Answers Yes to the close question asked when the script returns false.
    card.user.answers = {true};
    card.run(&h.folder, cmdDocEdit);
    ASSERT_EQ(h.nav.picks.size(), 1);
    EXPECT_EQ(h.nav.picks[0].entity, DocID_UserGroups);
    // The group picker opens on the user's current group 2, with that command mask and no filter.
    EXPECT_EQ(h.nav.picks[0].commands, 0x7FFFFFFD);
    EXPECT_EQ(h.nav.picks[0].keyValue.toInt(), 2);
    EXPECT_TRUE(h.nav.picks[0].filter.isEmpty());
    EXPECT_EQ(h.sent().last(), u("exec service..getSysUsers"));
    // showFolders asks for the tree of the user's uid 7.
    EXPECT_EQ(card.trees, QList<int>{7});
}

TEST(UserCard, PickedValuesLandInTheRecord)
{
    Host h;
    h.reply("exec service..getSysUsers", packet({textField("sysUserName", 128)}, {{u("admin")}, {u("sidorov")}}));
    h.nav.pickPacket = packet({intField("gid"), textField("rusDescr", 255)}, {{1, u("Администраторы")}});
    TestUser card;
    card.onList = [](ClientDataSet &list) {
        list.last();
        return true;
    };
    card.user.script = [&] {
        card.cdsUser.append();
        // A typed login is replaced by the one picked from the list.
        card.cdsUser.setValue(u"srvName", u("typed"));
        card.pickGroup();
        card.pickLogin();
        EXPECT_EQ(card.cdsUser.value(u"srvName").toString(), u("sidorov"));
        EXPECT_EQ(card.cdsUser.value(u"gid").toInt(), 1);
        EXPECT_EQ(card.cdsUser.value(u"grpDescr").toString(), u("Администраторы"));
        card.showFolders();
        return false;
    };
    card.user.answers = {true};
    card.run(&h.folder, cmdDocNew);
    // A new user has no key yet, so the folder tree is asked for with 0.
    EXPECT_EQ(card.trees, QList<int>{0});
}

// ------------------------------------------------------------------ groups

QByteArray groupRow() { return packet({intField("gid"), textField("engDescr", 255), textField("rusDescr", 255),
                                       textField("prnLabel", 255)}, {{3, u("Clerks"), u("Клерки"), u("К")}}); }
// Rows arrive B_VAR (id 21) before A_VAR (id 20).
QByteArray varRows()
{
    return packet({intField("variable_id"), intField("ucode"), textField("varName", 60), textField("varValue", 255),
                   textField("varDescr", 60)},
                  {{21, 3, u("B_VAR"), u("2"), u("второй")}, {20, 3, u("A_VAR"), u("1"), u("первый")}});
}

TEST(GroupCard, CopyIsWrittenAsANewGroupWithNewVariables)
{
    Host h;
    h.folder.select(packet({intField("gid")}, {{3}}));
    h.reply("exec service..qvGroup_read", groupRow());
    h.reply("exec service..qvUVariable_list", varRows());
    h.reply("exec service..qvGroup_write", keyReply("gid", 9));
    // Each variable write answers a fresh key: 30, then 31.
    int next = 30;
    // Replaces the prefix lookup so that every variable write gets a new key; the prefix table is
    // still tried first.
    h.nav.answer = [&](const QString &sql) {
        for (const auto &[start, a] : h.replies)
            if (sql.startsWith(start))
                return a;
        if (sql.startsWith(u("exec service..qvUVariable_write")))
            return Answer{true, keyReply("variable_id", next++)};
        return Answer{};
    };
    TestGroup card;
    card.user.script = [&] {
        // A copy opens with rusDescr empty, so the copy needs new descriptions.
        EXPECT_TRUE(card.cdsGroup.isNull(card.cdsGroup.fieldIndex(u"rusDescr")));
        card.cdsGroup.setValue(u"rusDescr", u("Копия"));
        card.cdsGroup.setValue(u"engDescr", u("Copy"));
        return card.pressOk();
    };
    const char *res = nullptr;
    ASSERT_EQ(card.run(&h.folder, cmdDocCopy, &res), resChanged);
    // The reads come before the transaction; the copy writes the group with @gid=null, then each
    // variable with @variable_id=null under the new gid 9, A_VAR first although the list gave
    // B_VAR first, then commits.
    EXPECT_EQ(h.sent(), (QStringList{u("exec service..qvGroup_read @gid =3"),
                                     u("exec service..qvUVariable_list @ucode = 3"), u("begin tran"),
                                     u("exec service..qvGroup_write @gid=null, @engDescr='Copy', @rusDescr='Копия', "
                                       "@prnLabel=null"),
                                     u("exec service..qvUVariable_write  @variable_id=null, @ucode = 9, "
                                       "@varName='A_VAR', @varDescr='первый', @varValue='1'"),
                                     u("exec service..qvUVariable_write  @variable_id=null, @ucode = 9, "
                                       "@varName='B_VAR', @varDescr='второй', @varValue='2'"),
                                     u("commit")}));
    EXPECT_EQ(keysOf(res, "gid"), QList<int>{9});
}

TEST(GroupCard, BadDropReplyRollsBackAndRestoresBothDatasets)
{
    Host h;
    h.folder.select(packet({intField("gid")}, {{3}}));
    h.reply("exec service..qvGroup_read", groupRow());
    h.reply("exec service..qvUVariable_list", varRows());
    h.reply("exec service..qvGroup_write", keyReply("gid", 3));
    // The drop answers with two columns, a reply the card does not accept, so the save must roll
    // back.
    h.reply("exec service..qvUVariable_drop", packet({intField("result"), intField("x")}, {{1, 1}}));
    TestGroup card;
    card.user.script = [&] {
        card.cdsGroup.edit();
        card.cdsGroup.setValue(u"prnLabel", u("новая"));
        card.cdsVar.first();
        card.cdsVar.remove();
        card.cdsVar.append(); // added and deleted here: no drop for it
        card.cdsVar.setValue(u"varName", u("TMP"));
        card.cdsVar.setValue(u"varValue", u("t"));
        card.cdsVar.post();
        // Deleting the row added above leaves only the original row's deletion to send.
        card.cdsVar.remove();
        EXPECT_FALSE(card.pressOk());
        // After the failed save the removal and the edit are still in the datasets, so pressing OK
        // again resends them.
        EXPECT_EQ(card.cdsVar.recordCount(), 1);
        EXPECT_EQ(card.cdsGroup.value(u"prnLabel").toString(), u("новая"));
        EXPECT_GT(card.cdsGroup.changeCount(), 0);
        return false;
    };
    card.user.answers = {true};
    EXPECT_EQ(card.run(&h.folder, cmdDocEdit), resCancelled);
    const QStringList sent = h.sent();
    // Only the row that came from the server is dropped: id 20, the first row after the removal
    // above.
    EXPECT_EQ(sent.filter(u("qvUVariable_drop")), QStringList{u("exec service..qvUVariable_drop @variable_id=20")});
    EXPECT_EQ(sent.last(), u("rollback"));
    EXPECT_FALSE(sent.contains(u("commit")));
}

TEST(GroupCard, RefusedBeginTranEndsTheSaveAndKeepsTheEdits)
{
    Host h;
    h.folder.select(packet({intField("gid")}, {{3}}));
    h.reply("exec service..qvGroup_read", groupRow());
    h.reply("exec service..qvUVariable_list", varRows());
    // The transaction itself is refused.
    h.fail("begin tran");
    TestGroup card;
    card.user.script = [&] {
        card.cdsGroup.edit();
        card.cdsGroup.setValue(u"prnLabel", u("новая"));
        EXPECT_FALSE(card.pressOk());
        EXPECT_EQ(card.cdsGroup.value(u"prnLabel").toString(), u("новая"));
        EXPECT_GT(card.cdsGroup.changeCount(), 0);
        return false;
    };
    card.user.answers = {true};
    const char *res = nullptr;
    EXPECT_EQ(card.run(&h.folder, cmdDocEdit, &res), resCancelled);
    // Nothing after the failed "begin tran" but the end of what it may have opened.
    EXPECT_EQ(h.sent().mid(h.sent().indexOf(u("begin tran"))), (QStringList{u("begin tran"), u("if @@trancount > 0 rollback")}));
    // A cancelled save hands back no key.
    EXPECT_TRUE(keysOf(res, "gid").isEmpty());
}

TEST(GroupCard, FailedWriteShowsOneErrorAndNoneForTheRollback)
{
    Host h;
    h.folder.select(packet({intField("gid")}, {{3}}));
    h.reply("exec service..qvGroup_read", groupRow());
    h.reply("exec service..qvUVariable_list", varRows());
    h.fail("exec service..qvGroup_write");
    h.fail("rollback"); // the gate has rolled back already (3903)
    TestGroup card;
    card.user.script = [&] {
        card.cdsGroup.edit();
        card.cdsGroup.setValue(u"prnLabel", u("новая"));
        EXPECT_FALSE(card.pressOk());
        EXPECT_GT(card.cdsGroup.changeCount(), 0);
        return false;
    };
    card.user.answers = {true};
    EXPECT_EQ(card.run(&h.folder, cmdDocEdit), resCancelled);
    EXPECT_EQ(h.sent().last(), u("rollback"));
    // Only the failed write is reported, by the host.
    EXPECT_EQ(h.nav.shownErrors, QStringList{u("exec service..qvGroup_write @gid=3, @engDescr='Clerks', "
                                                "@rusDescr='Клерки', @prnLabel='новая'")});
    // The failing rollback adds no error of the card's own.
    EXPECT_TRUE(card.user.errors.isEmpty()) << card.user.errors.join(u'\n').toStdString();
}

TEST(GroupCard, NewGroupWithoutInputSendsNothingAndAnswersAnEmptyKeyPacket)
{
    Host h;
    TestGroup card;
    // OK is pressed without any row being appended.
    card.user.script = [&] { return card.pressOk(); };
    const char *res = nullptr;
    // Nothing to write still counts as changed, and the result is an empty key packet rather than
    // null.
    ASSERT_EQ(card.run(&h.folder, cmdDocNew, &res), resChanged);
    EXPECT_TRUE(h.sent().isEmpty());
    EXPECT_TRUE(keysOf(res, "gid").isEmpty());
    EXPECT_NE(res, nullptr);
}

TEST(GroupCard, RequiredDescriptionsStopThePostWithTheDatasetsMessage)
{
    Host h;
    TestGroup card;
    card.user.script = [&] {
        card.cdsGroup.append();
        // Only the English description is filled, so the post stops on the dataset's
        // required-field message.
        card.cdsGroup.setValue(u"engDescr", u("Only english"));
        EXPECT_FALSE(card.pressOk());
        return false;
    };
    card.user.answers = {true};
    card.run(&h.folder, cmdDocNew);
    EXPECT_EQ(card.user.errors.size(), 1);
    EXPECT_TRUE(h.sent().isEmpty());
}

TEST(GroupCard, StatusAndDelete)
{
    Host h;
    h.folder.select(packet({intField("gid")}, {{4}}));
    h.reply("exec service.dbo.qvGroup_drop", dropReply(1));
    TestGroup card;
    const char *res = nullptr;
    card.run(&h.folder, cmdGetStatus, &res);
    // Groups answer 0x2B0, one bit (0x200) more than a user or a single entity.
    EXPECT_EQ(qvStatusOf(res)->Commands, 0x2B0);
    EXPECT_EQ(card.run(&h.folder, cmdDocDelete, &res), resDeleted);
    EXPECT_EQ(h.sent(), QStringList{u("exec service.dbo.qvGroup_drop @gid = 4")});
}

// ------------------------------------------------------------------ entities

QByteArray entityRow(const char *type = "PROC", const char *owner = "")
{
    // One entity row: catalog frwd with code 2, object vrefCargo; type and owner come from the
    // arguments.
    return packet({intField("entity_id"), intField("ec_code"), textField("ecName", 255), textField("ecDescr", 255),
                   intField("defaultFilter"), textField("dataDescr", 20), textField("owner", 30),
                   textField("entType", 4), textField("entName", 255), textField("entTitle", 30),
                   textField("entDescr", 255), textField("entDLL", 30), textField("entGUID", 38)},
                  {{4, 2, u("frwd"), u("Документы"), 0, u("d"), u(owner), u(type), u("vrefCargo"), u("Грузы"),
                    u("описание"), u("qv_refbooks.so"), u("{X}")}});
}

TEST(EntityCard, StatusTextsForOneAndSeveralRows)
{
    Host h;
    h.folder.select(packet({textField("entName"), textField("entType"), textField("entDescr")},
                           {{u("vA"), u("VIEW"), u("первый")}}));
    TestEntity card;
    const char *res = nullptr;
    card.run(&h.folder, cmdGetStatus, &res);
    // One row: the user mask 0xB0, the title is the entity name, and the info text combines name,
    // type and description.
    EXPECT_EQ(qvStatusOf(res)->Commands, 0xB0);
    EXPECT_STREQ(qvStatusOf(res)->Title, "vA");
    EXPECT_EQ(QString::fromUtf8(qvStatusOf(res)->InfoHtml),
              u("<p><b>vA</b><br>обьект типа <b>VIEW</b></p><p>описание: первый</p>"));
    h.folder.select(packet({textField("entName")}, {{u("a")}, {u("b")}, {u("c")}}));
    card.run(&h.folder, cmdGetStatus, &res);
    // Several rows: only mask 16, and the text counts them and lists their names.
    EXPECT_EQ(qvStatusOf(res)->Commands, 16);
    EXPECT_EQ(QString::fromUtf8(qvStatusOf(res)->InfoHtml),
              u("<p><b>выбранно элементов: 3</b></p><p>a<br>b<br>c<br></p>"));
    // Delete with three rows selected is answered resOk and sends nothing.
    EXPECT_EQ(card.run(&h.folder, cmdDocDelete), resOk);
    EXPECT_EQ(card.run(&h.folder, cmdDocCopy), resUnsupported);
    EXPECT_TRUE(h.sent().isEmpty());
}

TEST(EntityCard, NewEntityGetsItsKeyAndChangedOneSendsIt)
{
    Host h;
    h.reply("exec service.dbo.dmEntity_save", keyReply("entity_id", 40));
    // The catalog picker returns source 2, which the save sends as @ec_code=2.
    h.nav.pickPacket = packet({intField("ec_id"), textField("ecName")}, {{2, u("frwd")}});
    TestEntity card;
    card.user.script = [&] {
        card.cdsEntity.append();
        card.pickCatalog();
        card.cdsEntity.setValue(u"entType", u("VIEW"));
        card.cdsEntity.setValue(u"entName", u("vX"));
        card.pickLibrary();
        // The first press writes with no key and receives 40; after the edit the second press
        // sends @entity_id=40.
        EXPECT_TRUE(card.pressOk());
        card.cdsEntity.edit();
        card.cdsEntity.setValue(u"entTitle", u("Икс"));
        return card.pressOk();
    };
    const char *res = nullptr;
    ASSERT_EQ(card.run(&h.folder, cmdDocNew, &res), resChanged);
    EXPECT_EQ(h.nav.picks[0].entity, DocID_EntityCatalogs);
    // The catalog picker was opened on entity catalogs, and both saves carry only the library's
    // file name.
    EXPECT_EQ(h.sent(), (QStringList{u("exec service.dbo.dmEntity_save @ec_code=2, @defaultFilter=null, "
                                       "@dataDescr=null, @owner=null, @entType='VIEW', @entName='vX', "
                                       "@entTitle=null, @entDescr=null, @entDLL='qv_admin.so', @entGUID=null"),
                                     u("exec service.dbo.dmEntity_save @entity_id=40, @ec_code=2, "
                                       "@defaultFilter=null, @dataDescr=null, @owner=null, @entType='VIEW', "
                                       "@entName='vX', @entTitle='Икс', @entDescr=null, @entDLL='qv_admin.so', "
                                       "@entGUID=null")}));
    EXPECT_EQ(keysOf(res, "entity_id"), QList<int>{40});
}

TEST(EntityCard, ObjectPickerListsTheEntitysCatalog)
{
    struct Case
    {
        const char *type, *owner;
        QStringList sent;
        const char *picked;
    };
    // The object list is shown in name order, so row 1 is aa_list although the reply gave zz
    // first, and the ";1" suffix is cut from the picked name.
    const QByteArray procs = packet({textField("procedure_owner"), textField("procedure_name")},
                                    {{u("dbo"), u("zz;1")}, {u("dbo"), u("aa_list;1")}});
    const QByteArray views = packet({textField("table_owner"), textField("table_name")}, {{u("dbo"), u("vOne")}});
    // An empty owner adds no owner argument, an owner's quote is doubled, and an HTTP entity sends
    // nothing and keeps its name.
    const std::vector<Case> cases = {
        {"PROC", "", {u("use frwd"), u("exec dbo.sp_stored_procedures ")}, "aa_list"},
        {"PROC", "dbo", {u("use frwd"), u("exec dbo.sp_stored_procedures  @sp_owner = 'dbo'")}, "aa_list"},
        {"VIEW", "", {u("use frwd"), u("exec dbo.sp_tables @table_type = \"'VIEW'\"")}, "vOne"},
        {"VIEW", "o'x", {u("use frwd"), u("exec dbo.sp_tables @table_type = \"'VIEW'\", @table_owner = 'o''x'")},
         "vOne"},
        {"HTTP", "", {}, "vrefCargo"},
    };
    for (const Case &c : cases) {
        Host h;
        h.folder.select(packet({intField("entity_id")}, {{4}}));
        h.reply("exec service.dbo.dmEntity_get", entityRow(c.type, c.owner));
        h.reply("exec dbo.sp_stored", procs);
        h.reply("exec dbo.sp_tables", views);
        TestEntity card;
        card.onList = [](ClientDataSet &list) { return list.recNo() == 1; }; // the first row as shown
        card.user.script = [&] {
            card.pickObject();
            EXPECT_EQ(card.cdsEntity.value(u"entName").toString(), u(c.picked)) << c.type << c.owner;
            return false;
        };
        card.user.answers = {true};
        card.run(&h.folder, cmdDocEdit);
        // mid(1) skips the entity read that opened the card.
        EXPECT_EQ(h.sent().mid(1), c.sent) << c.type << c.owner;
    }
}

TEST(EntityCard, ObjectPickerNeedsSourceAndType)
{
    Host h;
    TestEntity card;
    card.user.script = [&] {
        // With no source, the first pick reports the source error; with a source but no type, the
        // second reports the type error.
        card.cdsEntity.append();
        card.pickObject();
        card.cdsEntity.setValue(u"ec_code", 1);
        card.pickObject();
        return false;
    };
    card.user.answers = {true};
    card.run(&h.folder, cmdDocNew);
    EXPECT_EQ(card.user.errors, (QStringList{u("Выберите источник!"), u("Укажите тип!")}));
    EXPECT_TRUE(h.sent().isEmpty());
}

TEST(EntityCard, PickWindowFilterText)
{
    // The typed text is trimmed, its quote doubled and matched as a prefix; blank input gives no
    // filter.
    EXPECT_EQ(admin::objectFilter(u("table_name"), u(" vr ")), u("table_name like 'vr%'"));
    EXPECT_EQ(admin::objectFilter(u("table_name"), u("o'b")), u("table_name like 'o''b%'"));
    EXPECT_TRUE(admin::objectFilter(u("table_name"), u("  ")).isEmpty());

    ClientDataSet list;
    list.createDataSet({textField("table_owner"), textField("table_name")});
    for (const char *name : {"vrefCargo", "vrefPacket", "vqvUsers", "o'brien"}) {
        list.append();
        list.setValue(u"table_owner", u("dbo"));
        list.setValue(u"table_name", u(name));
        list.post();
    }
    // "vr" matches vrefCargo and vrefPacket only; a later filter text applies at once while
    // filtering is on.
    ASSERT_TRUE(list.setFilterText(admin::objectFilter(u("table_name"), u("vr"))));
    list.setFiltered(true);
    EXPECT_EQ(list.recordCount(), 2);
    ASSERT_TRUE(list.setFilterText(admin::objectFilter(u("table_name"), u("o'"))));
    EXPECT_EQ(list.recordCount(), 1);
    list.setFilterText(QString());
    list.setFiltered(false);
    EXPECT_EQ(list.recordCount(), 4);
}

// ------------------------------------------------------------------ parameters

QByteArray parmRows(std::vector<std::vector<QVariant>> rows)
{
    return packet({intField("parm_id"), intField("entity_code"), textField("parmName", 30), textField("parmType"),
                   intField("dataWidth"), intField("dataScale"), intField("specialSign"), intField("colOrder")},
                  rows);
}

TEST(Parameters, FullTypeAndFlags)
{
    // Width without scale gives numeric(12); scale without width gives the bare type.
    EXPECT_EQ(admin::fullType(u("numeric"), 12, 3), u("numeric(12,3)"));
    EXPECT_EQ(admin::fullType(u("numeric"), QVariant(), 3), u("numeric"));
    EXPECT_EQ(admin::fullType(u("numeric"), 12, QVariant()), u("numeric(12)"));
    // Nine flag columns stand for bits of specialSign.
    EXPECT_EQ(admin::parmFlags().size(), 9);
    EXPECT_EQ(admin::fieldTypeName(qv::FieldType::DateTime), u("DateTime"));
}

class ParamsTest : public ::testing::Test
{
protected:
    // Opens the card for edit over entity 4 with these parameter rows; the script ends by
    // cancelling.
    void open(const QByteArray &parms, const char *type = "VIEW")
    {
        h.folder.select(packet({intField("entity_id")}, {{4}}));
        h.reply("exec service.dbo.dmEntity_get", entityRow(type));
        h.reply("exec service.dbo.dmEntityParm_list", parms);
        ASSERT_EQ(card.run(&h.folder, cmdDocEdit), resCancelled);
    }
    Host h;
    TestEntity card;
    void SetUp() override
    {
        // Three Yes answers for the questions the card may ask on closing.
        card.user.answers = {true, true, true};
        card.user.script = [this] {
            card.pressParams();
            if (body)
                body();
            return false;
        };
    }
    std::function<void()> body;
};

TEST_F(ParamsTest, FlagsAreRebuiltIntoTheSignOnPost)
{
    body = [&] {
        ASSERT_EQ(card.paramEditors, 1);
        card.cdsParm.first();
        // Sign 1024 shows no flag, and posting the row rebuilds the sign from the flags alone,
        // giving 0.
        EXPECT_FALSE(card.cdsParm.value(u"visible").toBool()); // 1024 shows no flag
        card.cdsParm.edit();
        card.cdsParm.setValue(u"parmDescr", u("x"));
        card.cdsParm.post();
        EXPECT_EQ(card.cdsParm.value(u"specialSign").toInt(), 0);
        card.cdsParm.next();
        card.cdsParm.edit();
        // Bits 4 and 8 show as the visible and inp_parm flags after the post.
        card.cdsParm.setValue(u"specialSign", 4 | 8);
        card.cdsParm.post();
        EXPECT_TRUE(card.cdsParm.value(u"visible").toBool());
        EXPECT_TRUE(card.cdsParm.value(u"inp_parm").toBool());
    };
    open(parmRows({{1, 4, u("a"), u("int"), 10, 0, 1024, 1}, {2, 4, u("b"), u("int"), 10, 0, 0, 2}}));
}

TEST_F(ParamsTest, SaveSendsChangedRowsThenDropsAndStopsAtABadReply)
{
    h.reply("exec service.dbo.dmEntityParm_save", keyReply("parm_id", 77));
    // A two-column drop reply is not accepted, so saveParams fails after the save has been sent.
    h.reply("exec service.dbo.dmEntityParm_drop", packet({intField("result"), intField("x")}, {{1, 1}}));
    body = [&] {
        card.cdsParm.first();
        card.cdsParm.remove();
        card.cdsParm.append();
        card.cdsParm.setValue(u"parmName", u("c"));
        card.cdsParm.setValue(u"specialSign", 12);
        card.cdsParm.post();
        EXPECT_FALSE(card.saveParams());
        // The row already written keeps its new key 77 although the save as a whole failed, and
        // changes remain pending.
        EXPECT_EQ(card.cdsParm.value(u"parm_id").toInt(), 77); // written, key kept
        EXPECT_GT(card.cdsParm.changeCount(), 0);
    };
    open(parmRows({{1, 4, u("a"), u("int"), 10, 0, 4, 1}}));
    const QStringList sent = h.sent();
    // The new row goes without @parm_id, fields it lacks go as null, and titleAlign 'C' and
    // titleOrientation 'H' are filled in.
    EXPECT_EQ(sent.filter(u("dmEntityParm_save")),
              QStringList{u("exec service.dbo.dmEntityParm_save @entity_code=4, @parmType=null, @dataWidth=null, "
                            "@dataScale=null, @parmName='c', @parmDescr=null, @specialSign=12, @displayFormat=null, "
                            "@colWidth=null, @colOrder=null, @titleAlign='C', @dataAlign=null, "
                            "@titleOrientation='H', @titleText=null")});
    EXPECT_EQ(sent.filter(u("dmEntityParm_drop")), QStringList{u("exec service.dbo.dmEntityParm_drop @parm_id=1")});
    // The parameter list is the second statement, right after the entity read.
    EXPECT_EQ(sent[1], u("exec service.dbo.dmEntityParm_list @entity_code =4"));
}

TEST_F(ParamsTest, ViewImportSkipsNamesThatBeginAnExistingOne)
{
    h.reply("exec dbo.sp_columns", packet({textField("column_name"), textField("type_name"), intField("precision"),
                                           intField("scale")},
                                          {{u("cargo"), u("int"), 10, 0}, {u("weight"), u("numeric"), 12, 3}}));
    body = [&] {
        card.onColumns = [](ClientDataSet &list) {
            QList<qv::Bookmark> all;
            for (list.first(); !list.eof(); list.next())
                all << list.bookmark();
            return std::optional<QList<qv::Bookmark>>(all);
        };
        card.importFromDb();
        EXPECT_EQ(card.cdsParm.recordCount(), 2);
        card.cdsParm.last();
        EXPECT_EQ(card.cdsParm.value(u"parmName").toString(), u("weight"));
        EXPECT_EQ(card.cdsParm.value(u"full_type").toString(), u("numeric(12,3)"));
        EXPECT_EQ(card.cdsParm.value(u"specialSign").toInt(), 24);
    };
    // CARGO_rname begins with "cargo", ignoring case, so the column cargo is skipped and only
    // weight is added, with sign 24.
    open(parmRows({{1, 4, u("CARGO_rname"), u("string"), 30, 0, 4, 1}}));
    // mid(2) skips the entity read and the parameter list.
    EXPECT_EQ(h.sent().mid(2), (QStringList{u("use frwd"), u("exec dbo.sp_columns vrefCargo")}));
}

TEST_F(ParamsTest, ImportWithExecutionComparesWholeNames)
{
    h.reply("exec frwd..vrefCargo", packet({textField("cargo", 40), intField("cargo_id")}, {{u("x"), 1}}));
    body = [&] {
        QString error;
        // Blank values are dropped, 12 goes as it is and o'k quoted with its quote doubled; a
        // blank-only list gives nothing, and a name with ";" sets an error.
        EXPECT_EQ(admin::EntityCard::testArguments({{u("@a"), u("12")}, {u("@b"), u("")}, {u("@c"), u("o'k")}},
                                                   &error),
                  u("@a=12, @c='o''k'"));
        EXPECT_TRUE(admin::EntityCard::testArguments({{u("@a"), u(" ")}}, &error).isEmpty());
        admin::EntityCard::testArguments({{u("@a;drop"), u("1")}}, &error);
        EXPECT_FALSE(error.isEmpty());
        ClientDataSet result;
        // With no arguments the run sends the object name followed by a space.
        ASSERT_TRUE(card.testRun(QString(), result));
        // Whole names are compared, ignoring case: CARGO_ID matches cargo_id, so only cargo is
        // added, a 40-wide string with sign 16.
        card.importColumns(result, {u("cargo"), u("cargo_id")});
        EXPECT_EQ(card.cdsParm.recordCount(), 2);
        card.cdsParm.last();
        EXPECT_EQ(card.cdsParm.value(u"parmName").toString(), u("cargo"));
        EXPECT_EQ(card.cdsParm.value(u"parmType").toString(), u("String"));
        EXPECT_EQ(card.cdsParm.value(u"dataWidth").toInt(), 40);
        EXPECT_EQ(card.cdsParm.value(u"specialSign").toInt(), 16);
    };
    open(parmRows({{1, 4, u("CARGO_ID"), u("int"), 10, 0, 4, 1}}));
    EXPECT_TRUE(h.sent().contains(u("exec frwd..vrefCargo ")));
}

TEST_F(ParamsTest, StatusWindowNeedsBothLists)
{
    h.reply("exec service.dbo.dmEntityStatusGroupp_list", packet({intField("statusGroupp_id")}, {{1}}));
    // The group list loads but the status list fails, so the window gets neither.
    h.fail("exec service.dbo.dmEntityStatus_list");
    body = [&] {
        ClientDataSet groups, statuses;
        QString error;
        EXPECT_FALSE(card.loadStatuses(groups, statuses, &error));
        EXPECT_EQ(error, u("Список статусов не доступен"));
    };
    open(parmRows({}));
}

// ------------------------------------------------------------------ icons and folders

QByteArray bitmap(QColor corner, QColor other)
{
    // A 16×16 bitmap whose bottom-left pixel and the pixel at (5,5) carry the corner colour.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(other);
    img.setPixel(0, 15, corner.rgb());
    img.setPixel(5, 5, corner.rgb());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return bytes;
}

TEST(Icons, BottomLeftColourIsTransparentEverywhere)
{
    // With a white corner, the white pixel at (5,5) is cleared as well, and the red ones stay
    // opaque.
    const QImage img = admin::IconStore::masked(bitmap(Qt::white, Qt::red));
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(img.pixel(0, 15)), 0);
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 255);
}

TEST(Icons, StatementsAndPictureParameters)
{
    ClientDataSet row;
    row.createDataSet(admin::imageFields());
    row.append();
    // Only the small picture is set; the other two stay null.
    row.setValue(u"img16x16", bitmap(Qt::white, Qt::blue));
    row.setValue(u"imgDescr", u("O'Neil"));
    EXPECT_EQ(admin::imageStatement(u("service"), row),
              u("insert into service.dbo.qvImages (img16x16, img24x24, img32x32, imgGroupp, imgDescr) "
                "values (:img16, :img24, :img32, '', 'O''Neil')"));
    const QVariantList params = admin::imageParams(row);
    ASSERT_EQ(params.size(), 3);
    EXPECT_FALSE(params[0].toByteArray().isEmpty());
    // Pictures that are absent are sent as null.
    EXPECT_TRUE(params[1].isNull());
    EXPECT_TRUE(params[2].isNull());
    row.setValue(u"img_id", 5);
    EXPECT_EQ(admin::imageStatement(u("service"), row),
              u("update service.dbo.qvImages set img16x16 = :img16, img24x24 = :img24, img32x32 = :img32, "
                "imgGroupp = '', imgDescr = 'O''Neil' where img_id = 5"));
}

TEST(Icons, LoadOnceInRowOrder)
{
    Host h;
    h.reply("exec service.dbo.qvImages_list",
            packet({intField("img_id"), qv::Field(u("img16x16"), qv::FieldType::Blob)},
                   {{7, bitmap(Qt::white, Qt::red)}, {3, bitmap(Qt::black, Qt::green)}}));
    // A local store rather than instance(), so no icons carry over between tests.
    admin::IconStore store;
    ASSERT_TRUE(store.loadImages(&h.folder));
    // Three entries: the placeholder and two icons, at positions matching reply order.
    EXPECT_EQ(store.count(), 3);
    EXPECT_EQ(store.indexOf(7), 1);
    EXPECT_EQ(store.indexOf(3), 2);
    EXPECT_EQ(store.indexOf(99), -1);
    store.loadImages(&h.folder);
    // The second call sends nothing, because icons are already held.
    EXPECT_EQ(h.sent().size(), 1);
}

TEST(FolderTree, BuildsFromTopFoldersAndMoves)
{
    // Folder rows: two top folders, two children of A and one row whose parent 99 does not exist.
    ClientDataSet rows;
    rows.createDataSet(admin::folderFields());
    auto add = [&](int id, QVariant pid, const char *text) {
        rows.append();
        rows.setValue(u"folder_id", id);
        rows.setValue(u"folder_pid", pid.isValid() ? pid : qv::nullVariant());
        rows.setValue(u"folderText", u(text));
        rows.post();
    };
    add(1, QVariant(), "A");
    add(2, 1, "A1");
    add(3, 1, "A2");
    add(4, QVariant(), "B");
    add(5, 99, "orphan");
    admin::FolderTree tree;
    // The icon lookup finds no icon for any row.
    tree.build(rows, [](const QVariant &) { return -1; });
    // Only rows with no parent become roots; the orphan is under neither.
    ASSERT_EQ(tree.roots().size(), 2u);
    auto *a = tree.roots()[0].get();
    ASSERT_EQ(a->children.size(), 2u);
    auto *a2 = a->children[1].get();
    EXPECT_TRUE(tree.demote(a2));                 // under A1
    EXPECT_EQ(a->children.size(), 1u);
    EXPECT_EQ(a->children[0]->children[0]->text, u("A2"));
    EXPECT_TRUE(tree.promote(a2));                // just after A1
    EXPECT_EQ(a->children[1]->text, u("A2"));
    EXPECT_TRUE(tree.promote(a2));                // after A, before B
    EXPECT_EQ(tree.roots()[1]->text, u("A2"));
    EXPECT_TRUE(tree.moveDown(a2));
    EXPECT_EQ(tree.roots()[2]->text, u("A2"));
    EXPECT_FALSE(tree.moveDown(a2));
    EXPECT_FALSE(tree.demote(tree.roots()[0].get())); // no previous sibling
    EXPECT_TRUE(tree.moveUp(a2));
    // Moves change the tree only; the dataset still holds its five rows.
    EXPECT_EQ(rows.recordCount(), 5);
}

} // namespace
