// The single-record editor without a window: statements, result codes and packets.
#include "docextension.h"
#include "fakehost.h"

#include <gtest/gtest.h>

using namespace qvtest;
using qv::DocumentEditor;
using qv::Field;
using qv::FieldType;

namespace {

// Entity identifier the picker hands to the host; the picker test checks it arrives unchanged.
constexpr TGUID kPicked = qvGuid("{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}");

// Single-record spec. A copy clears packet_rshort. A new record starts with archive_sign 'N'. The
// one picker on dbeGroup passes its filter and copies the picked group_id into group_code and
// group_rname into group_name.
qv::RecordSpec bookSpec()
{
    qv::RecordSpec s;
    s.keyField = QStringLiteral("packet_id");
    s.getProc = QStringLiteral("refPacket_get");
    s.saveProc = QStringLiteral("refPacket_save");
    s.dropProc = QStringLiteral("refPacket_drop");
    s.saveParams = {QStringLiteral("packet_id"), QStringLiteral("packet_rshort"), QStringLiteral("group_code"),
                    QStringLiteral("archive_sign")};
    s.copyClears = {QStringLiteral("packet_rshort")};
    s.fields = {Field(QStringLiteral("packet_id"), FieldType::Integer),
                Field(QStringLiteral("packet_rshort"), FieldType::String, 32),
                Field(QStringLiteral("group_code"), FieldType::Integer),
                Field(QStringLiteral("group_name"), FieldType::String, 60),
                Field(QStringLiteral("archive_sign"), FieldType::FixedChar, 1)};
    s.resultKeyType = FieldType::Float;
    s.archiveField = QStringLiteral("archive_sign");
    s.pickers = {{QStringLiteral("dbeGroup"), kPicked, QStringLiteral("stevedore_role = 1"), QStringLiteral("group_code"),
                  {{QStringLiteral("group_id"), QStringLiteral("group_code")},
                   {QStringLiteral("group_rname"), QStringLiteral("group_name")}}}};
    return s;
}

struct TestForm : ScriptedForm<qv::RecordEditor>
{
    TestForm()
        : ScriptedForm(bookSpec())
    {
    }
};

// One-row reply as the read returns it, with group 7 unless given and archive sign 'N'.
QByteArray record(int id, const char *name, int group = 7)
{
    return packet({intField("packet_id"), textField("packet_rshort", 32), intField("group_code"),
                   textField("group_name", 60), textField("archive_sign", 1)},
                  {{id, QString::fromUtf8(name), group, QStringLiteral("Группа"), QStringLiteral("N")}});
}

// Selection packet with one packet_id row per key. An empty list gives a packet with no rows.
QByteArray selection(std::initializer_list<int> keys)
{
    std::vector<std::vector<QVariant>> rows;
    for (int k : keys)
        rows.push_back({k});
    return packet({intField("packet_id")}, rows);
}

// Each test gets a fresh navigator, folder and form. Replies are chosen by substring: reads get
// record 5, saves get nextKey 42 back, and drops answer 1.
struct RecordEditor : ::testing::Test
{
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    TestForm form;
    int nextKey = 42;

    void SetUp() override
    {
        nav.answer = [this](const QString &sql) -> Answer {
            if (sql.contains(QLatin1String("_get")))
                return {true, record(5, "Мешок")};
            if (sql.contains(QLatin1String("_save")))
                return {true, saveReply("packet_id", nextKey)};
            if (sql.contains(QLatin1String("_drop")))
                return {true, dropReply(1)};
            return {};
        };
    }
    int run(int cmd, const char **res = nullptr) { return form.run(&folder, cmd, res); }
    qv::ClientDataSet &doc() { return form.editor.document(); }
    // Puts the document in edit and sets one field without posting; the press helpers are what
    // finish it.
    void type(const char *field, const QVariant &value)
    {
        ASSERT_TRUE(doc().edit());
        ASSERT_TRUE(doc().setValue(QString::fromUtf8(field), value));
    }
    DocumentEditor::Close ok() { return form.editor.pressOk(form.user); }
    bool apply() { return form.editor.pressApply(form.user); }
    DocumentEditor::Close cancel() { return form.editor.pressCancel(form.user); }
};

} // namespace

// Status for four selection states. Only the open selections of zero or three rows show a count in
// InfoHtml. Getting status sends no statement and leaves refs at 0.
TEST_F(RecordEditor, StatusMasksBySelection)
{
    struct Case
    {
        const char *what;
        bool open;
        std::initializer_list<int> keys;
        int commands;
        const char *html;
    } cases[] = {
        {"no selection", false, {}, 0x10, ""},
        {"empty selection", true, {}, 0xB0, "<p><b>выбранно элементов: 0</b></p><p></p>"},
        {"one row", true, {5}, 0x2B0, ""},
        {"three rows", true, {5, 6, 7}, 0xB0, "<p><b>выбранно элементов: 3</b></p><p></p>"},
    };
    for (const Case &c : cases) {
        folder.hasSelection = c.open;
        folder.selection = c.open ? selection(c.keys) : QByteArray();
        const char *res = nullptr;
        ASSERT_EQ(run(cmdGetStatus, &res), resOk) << c.what;
        const TExtentionStatus *st = qvStatusOf(res);
        // The status handed back is the form's own status object, not a copy.
        EXPECT_EQ(st, &form.status()) << c.what;
        EXPECT_EQ(st->Commands, c.commands) << c.what;
        EXPECT_STREQ(st->InfoHtml, c.html) << c.what;
        EXPECT_STREQ(st->Title, "") << c.what;
    }
    EXPECT_TRUE(nav.statements.isEmpty());
    EXPECT_EQ(folder.refs, 0);
}

// Edit and copy need exactly one selected row, otherwise resBadSelection. Delete with no rows
// answers resOk and sends nothing. Delete with several rows drops only the first, 5.
TEST_F(RecordEditor, CommandsThatNeedOneRow)
{
    struct Case
    {
        const char *what;
        bool open;
        std::initializer_list<int> keys;
        int cmd;
        int result;
        QStringList sent;
    } cases[] = {
        {"edit without selection", false, {}, cmdDocEdit, resBadSelection, {}},
        {"copy without selection", false, {}, cmdDocCopy, resBadSelection, {}},
        {"delete without selection", false, {}, cmdDocDelete, resOk, {}},
        {"delete with empty selection", true, {}, cmdDocDelete, resOk, {}},
        {"edit with three rows", true, {5, 6, 7}, cmdDocEdit, resBadSelection, {}},
        {"copy with three rows", true, {5, 6, 7}, cmdDocCopy, resBadSelection, {}},
        {"unknown command", true, {5}, cmdDocPrint, resUnsupported, {}},
        {"delete with three rows drops the first", true, {5, 6, 7}, cmdDocDelete, resDeleted,
         {QStringLiteral("exec frwd.dbo.refPacket_drop @packet_id =5")}},
    };
    for (const Case &c : cases) {
        nav.statements.clear();
        folder.hasSelection = c.open;
        folder.selection = c.open ? selection(c.keys) : QByteArray();
        const char *res = nullptr;
        EXPECT_EQ(run(c.cmd, &res), c.result) << c.what;
        EXPECT_EQ(nav.statements, c.sent) << c.what;
        if (c.result == resDeleted) {
            // The keys returned for a delete are read from res, and are just the one dropped.
            EXPECT_EQ(keysOf(res, "packet_id"), QList<int>{5}) << c.what;
        }
    }
    // None of these commands opened the form.
    EXPECT_EQ(form.user.runs, 0);
}

// A new record closed with OK but never edited sends no save and asks nothing, so the run counts
// as cancelled.
TEST_F(RecordEditor, NewThenOkWithoutTouchingSendsNothing)
{
    form.user.script = [this] { return ok() == DocumentEditor::Close::Ok; };
    EXPECT_EQ(run(cmdDocNew), resCancelled);
    EXPECT_TRUE(nav.statements.isEmpty());
    EXPECT_TRUE(form.user.questions.isEmpty());
}

// A new record is saved with a null key, and the quote in O'Key is doubled in the literal. The 42
// from the save reply becomes the document's key and the answered key, and no changes remain.
TEST_F(RecordEditor, NewRecordIsSavedWithNullKeyAndGetsItsKeyBack)
{
    form.user.script = [this] {
        type("packet_rshort", QStringLiteral("O'Key"));
        // archive_sign is already 'N' right after the first edit.
        EXPECT_EQ(doc().value(u"archive_sign").toString(), QStringLiteral("N")); // from the moment of insert
        return ok() == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocNew, &res), resChanged);
    EXPECT_EQ(nav.statements, QStringList{QStringLiteral(
                                  "exec frwd.dbo.refPacket_save @packet_id=null, @packet_rshort='O''Key', "
                                  "@group_code=null, @archive_sign='N'")});
    EXPECT_EQ(keysOf(res, "packet_id"), QList<int>{42});
    EXPECT_EQ(doc().value(u"packet_id").toInt(), 42);
    EXPECT_EQ(doc().changeCount(), 0);
}

TEST_F(RecordEditor, NewApplyThenOkInsertsOnceAndAnswersTheKey)
{
    form.user.script = [this] {
        type("packet_rshort", QStringLiteral("Ящик"));
        EXPECT_TRUE(apply());
        return ok() == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocNew, &res), resChanged);
    // After apply, OK with nothing new to save sends no second statement.
    EXPECT_EQ(nav.statements.size(), 1);
    EXPECT_EQ(keysOf(res, "packet_id"), QList<int>{42});
}

TEST_F(RecordEditor, ApplyThenCancelStillAnswersTheSavedKey)
{
    form.user.script = [this] {
        type("packet_rshort", QStringLiteral("Ящик"));
        EXPECT_TRUE(apply());
        return cancel() == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    // The record saved by apply is still reported as changed with key 42 after Cancel, and Cancel
    // asks nothing because nothing is unsaved.
    EXPECT_EQ(run(cmdDocNew, &res), resChanged);
    EXPECT_EQ(keysOf(res, "packet_id"), QList<int>{42});
    EXPECT_TRUE(form.user.questions.isEmpty());
}

TEST_F(RecordEditor, EditApplyTwiceSavesTheSameKeyOnce)
{
    // Editing row 5 saves with @packet_id=5 each time, not null.
    folder.select(selection({5}));
    form.user.script = [this] {
        type("packet_rshort", QStringLiteral("А"));
        EXPECT_TRUE(apply());
        type("packet_rshort", QStringLiteral("Б"));
        EXPECT_TRUE(apply());
        return ok() == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocEdit, &res), resChanged);
    EXPECT_EQ(nav.statements,
              (QStringList{QStringLiteral("exec frwd.dbo.refPacket_get @packet_id =5"),
                           QStringLiteral("exec frwd.dbo.refPacket_save @packet_id=5, @packet_rshort='А', "
                                          "@group_code=7, @archive_sign='N'"),
                           QStringLiteral("exec frwd.dbo.refPacket_save @packet_id=5, @packet_rshort='Б', "
                                          "@group_code=7, @archive_sign='N'")}));
    // All three statements, the read and both saves, go through the navigator with mode 1.
    EXPECT_EQ(nav.modes, (QList<int>{1, 1, 1}));
    EXPECT_EQ(keysOf(res, "packet_id"), QList<int>{5});
}

TEST_F(RecordEditor, EditWithoutChangesSendsOnlyTheRead)
{
    folder.select(selection({5}));
    form.user.script = [this] { return ok() == DocumentEditor::Close::Ok; };
    EXPECT_EQ(run(cmdDocEdit), resCancelled);
    EXPECT_EQ(nav.statements, QStringList{QStringLiteral("exec frwd.dbo.refPacket_get @packet_id =5")});
}

TEST_F(RecordEditor, LoadThatFindsNoSingleRowDoesNotShowTheForm)
{
    folder.select(selection({5}));
    // A read that returns no row, or two rows, leaves the form unshown and answers resOk.
    for (const QByteArray &reply : {packet({intField("packet_id")}, {}), packet({intField("packet_id")}, {{5}, {6}})}) {
        nav.answer = [&](const QString &) { return Answer{true, reply}; };
        EXPECT_EQ(run(cmdDocEdit), resOk);
    }
    // A read call that fails on copy also answers resOk without showing the form.
    nav.answer = [](const QString &) { return Answer{false, {}}; };
    EXPECT_EQ(run(cmdDocCopy), resOk);
    EXPECT_EQ(form.user.runs, 0);
}

TEST_F(RecordEditor, CopySavesANewDocumentEvenUnchanged)
{
    folder.select(selection({5}));
    form.user.script = [this] {
        // The copy starts with a null key and a cleared packet_rshort from copyClears, but keeps
        // group_code 7.
        EXPECT_TRUE(doc().isNull(doc().fieldIndex(u"packet_id")));
        EXPECT_TRUE(doc().isNull(doc().fieldIndex(u"packet_rshort")));
        EXPECT_EQ(doc().value(u"group_code").toInt(), 7);
        return ok() == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    // A copy is saved as a new record, with a null key, even when closed with OK unchanged.
    EXPECT_EQ(run(cmdDocCopy, &res), resChanged);
    EXPECT_EQ(nav.statements,
              (QStringList{QStringLiteral("exec frwd.dbo.refPacket_get @packet_id =5"),
                           QStringLiteral("exec frwd.dbo.refPacket_save @packet_id=null, @packet_rshort=null, "
                                          "@group_code=7, @archive_sign='N'")}));
    EXPECT_EQ(keysOf(res, "packet_id"), QList<int>{42});
}

TEST_F(RecordEditor, CopyClosedWithCancelAsksTheQuestion)
{
    folder.select(selection({5}));
    // The first question gets No and the second Yes. Each Cancel on the unsaved copy asks once.
    form.user.answers = {false, true};
    form.user.script = [this] {
        EXPECT_EQ(cancel(), DocumentEditor::Close::Stay); // No keeps the form open
        return cancel() == DocumentEditor::Close::Ok;     // Yes closes it
    };
    EXPECT_EQ(run(cmdDocCopy), resCancelled);
    EXPECT_EQ(form.user.questions,
              (QStringList{qv::kUnsavedQuestion, qv::kUnsavedQuestion}));
    // Only the read was sent, because the copy was never saved.
    EXPECT_EQ(nav.statements.size(), 1);
}

TEST_F(RecordEditor, FailedSaveKeepsTheFormOpenAndReturnsNoKey)
{
    // Each reply is one way the save is taken as failed: the call fails, the reply has one column,
    // it has two rows, or its result is 0.
    const struct
    {
        const char *what;
        Answer answer;
    } cases[] = {
        {"call failed", {false, {}}},
        {"one column", {true, dropReply(1)}},
        {"two rows", {true, packet({intField("result"), intField("packet_id")}, {{1, 42}, {1, 43}})}},
        {"zero result", {true, packet({intField("result"), intField("packet_id")}, {{0, 42}})}},
    };
    for (const auto &c : cases) {
        nav.statements.clear();
        form.user.questions.clear();
        nav.answer = [&](const QString &) { return c.answer; };
        form.user.answers = {true};
        form.user.script = [this, &c] {
            type("packet_rshort", QStringLiteral("Ящик"));
            // A failed save on OK keeps the form open and a failed apply returns false. The key
            // stays null in both cases.
            EXPECT_EQ(ok(), DocumentEditor::Close::Stay) << c.what;
            EXPECT_FALSE(apply()) << c.what;
            EXPECT_TRUE(doc().isNull(doc().fieldIndex(u"packet_id"))) << c.what;
            return cancel() == DocumentEditor::Close::Ok;
        };
        const char *res = nullptr;
        EXPECT_EQ(run(cmdDocNew, &res), resCancelled) << c.what;
        // Two statements, one save each from OK and from apply. The one question comes from the
        // final Cancel, answered yes.
        EXPECT_EQ(nav.statements.size(), 2) << c.what;
        EXPECT_EQ(form.user.questions.size(), 1) << c.what;
    }
}

TEST_F(RecordEditor, DropReplyMustBeOne)
{
    folder.select(selection({5}));
    // A drop reply of 0 or 2 counts as not deleted, and so does a failed call. Each answers
    // resCancelled.
    for (int answer : {0, 2}) {
        nav.answer = [answer](const QString &) { return Answer{true, dropReply(answer)}; };
        EXPECT_EQ(run(cmdDocDelete), resCancelled) << answer;
    }
    nav.answer = [](const QString &) { return Answer{false, {}}; };
    EXPECT_EQ(run(cmdDocDelete), resCancelled);
}

TEST_F(RecordEditor, BadCatalogNameSendsNothing)
{
    // A catalog name that would break out of the statement: edit answers resOk and delete
    // resCancelled, nothing is sent, and each shows one error.
    folder.catalog = "frwd.dbo.x; drop table y --";
    folder.select(selection({5}));
    EXPECT_EQ(run(cmdDocEdit), resOk);
    EXPECT_EQ(run(cmdDocDelete), resCancelled);
    EXPECT_TRUE(nav.statements.isEmpty());
    EXPECT_EQ(form.user.errors.size(), 2);
}

TEST_F(RecordEditor, TextKeyOfASelectionIsQuotedNotPasted)
{
    folder.select(packet({textField("packet_id")}, {{QStringLiteral("5; drop table x")}}));
    run(cmdDocDelete);
    // The text key is sent as a quoted literal, so the semicolon stays inside the value.
    EXPECT_EQ(nav.statements, QStringList{QStringLiteral("exec frwd.dbo.refPacket_drop @packet_id ='5; drop table x'")});
}

TEST_F(RecordEditor, HostWithoutFolderFails)
{
    const char *res = nullptr;
    // A host that is the navigator rather than a folder, and a null host, both fail before
    // anything else.
    EXPECT_EQ(form.Execute(cmdGetStatus, 0, 0, &nav, res), resFailed);
    EXPECT_EQ(form.Execute(cmdGetStatus, 0, 0, nullptr, res), resFailed);
}

TEST_F(RecordEditor, PickerPassesItsFilterAndOpensOnTheCurrentValue)
{
    folder.select(selection({5}));
    nav.pickPacket = packet({intField("group_id"), textField("group_rname", 60), textField("other")},
                            {{9, QStringLiteral("Насыпные"), QStringLiteral("x")}});
    form.user.script = [this] {
        // The pick copies group_id 9 into group_code and its name into group_name. The extra
        // column "other" has no mapping and is ignored.
        EXPECT_EQ(form.editor.pick(form.editor.desc().pickers[0], &form), resOk);
        EXPECT_EQ(doc().value(u"group_code").toInt(), 9);
        EXPECT_EQ(doc().value(u"group_name").toString(), QStringLiteral("Насыпные"));
        // A cancelled pick leaves the earlier 9 in place.
        nav.pickResult = resCancelled;
        EXPECT_EQ(form.editor.pick(form.editor.desc().pickers[0], &form), resCancelled);
        EXPECT_EQ(doc().value(u"group_code").toInt(), 9);
        return ok() == DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(run(cmdDocEdit), resChanged);
    ASSERT_EQ(nav.picks.size(), 2);
    // The first pick opened on the current group_code 7 with the spec's filter, the form as
    // caller, and its other texts empty.
    const auto &p = nav.picks[0];
    EXPECT_EQ(p.entity, kPicked);
    EXPECT_EQ(p.filter, QStringLiteral("stevedore_role = 1"));
    EXPECT_TRUE(p.filterCaption.isEmpty() && p.condition.isEmpty() && p.description.isEmpty() && p.keyFields.isEmpty());
    EXPECT_EQ(p.keyValue.toInt(), 7);
    EXPECT_EQ(p.commands, 0x7FFFFFFD);
    EXPECT_EQ(p.caller, &form);
    // The second pick opens on the 9 set by the first, and the final save carries group_code=9.
    EXPECT_EQ(nav.picks[1].keyValue.toInt(), 9);
    EXPECT_TRUE(nav.statements.last().contains(QLatin1String("@group_code=9")));
}

TEST_F(RecordEditor, PickerOnANewRecordOpensWithoutKeyAndStartsTheRecord)
{
    nav.pickPacket = packet({intField("group_id"), textField("group_rname", 60)}, {{3, QStringLiteral("Г")}});
    form.user.script = [this] {
        // Picking on a new record starts the record, so archive_sign is already 'N'.
        form.editor.pick(form.editor.desc().pickers[0], &form);
        EXPECT_EQ(doc().value(u"archive_sign").toString(), QStringLiteral("N"));
        return false;
    };
    form.user.answers = {true};
    run(cmdDocNew);
    ASSERT_EQ(nav.picks.size(), 1);
    // On a new record the picker is opened with no key value.
    EXPECT_FALSE(nav.picks[0].keyValue.isValid());
}
