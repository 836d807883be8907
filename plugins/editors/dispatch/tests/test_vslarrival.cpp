// The vessel call form played without showing its window: the statements it
// sends, its status answer, pickers, the Delete key in the reference edits,
// the date edits and the hand-over of save-to-file to the command library.
#include "arrivalStatus.h"
#include "fakehost.h"
#include "fixture_cmdlib.h"
#include "uDocID.h"
#include "vslarrival.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDateTime>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <dlfcn.h>

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// Turns UTF-8 literals into QString.
QString u(const char *t) { return QString::fromUtf8(t); }

// A stored call in the order of the form's fields.
std::vector<QVariant> storedCall()
{
    // Values in the order of dispatch::arrivalSpec().fields. Key 7 and status 256 (ПОД ОБРАБОТКОЙ
    // in arrivalStatus.h) come first, then the four dates, captain, owner 12 and agents 21 and 22,
    // and last the two folder numbers.
    return {7,
            256,
            u("MT"),
            u("Мальта"),
            u("Malta"),
            u("ANNA"),
            u("АННА"),
            QDateTime(QDate(2026, 3, 5), QTime(14, 30)),
            QDateTime(QDate(2026, 3, 9), QTime(8, 0)),
            QDateTime(QDate(2026, 3, 8), QTime(0, 0)),
            QDateTime(QDate(2026, 3, 10), QTime(0, 0)),
            u("Иванов"),
            12,
            u("Anna Shipping Ltd"),
            u("Анна Шиппинг"),
            21,
            u("Baltic Agency"),
            u("Балтик Эдженси"),
            22,
            u("Port Agent"),
            u("Порт Агент"),
            u("E-15"),
            u("I-15")};
}

// The load and drop statements the form sends for call 7.
const char *const kGet = "exec frwd.dbo.dspVesselArrival_get @arrival_id =7";
const char *const kDrop = "exec frwd.dbo.dspVesselArrival_drop @arrival_id =7";

// Expected save statement for the stored call. key, status and captain are passed already written
// as SQL, quoted or null, and copy nulls the four dates and both folder numbers. Of the flag only
// flag_a2code is sent.
QString saveOf(const QString &key, const QString &status, const QString &captain, bool copy)
{
    const QString dates = copy ? u("@arive_date=null, @sailing_date=null, @manifest_date=null, @genAct_date=null")
                               : u("@arive_date='20260305 14:30', @sailing_date='20260309 08:00', "
                                   "@manifest_date='20260308 00:00', @genAct_date='20260310 00:00'");
    const QString files = copy ? u("@expFolderNumber=null, @impFolderNumber=null")
                               : u("@expFolderNumber='E-15', @impFolderNumber='I-15'");
    return u("exec frwd.dbo.dspVesselArrival_save @arrival_id=") + key + u(", @arrivalStatus=") + status
           + u(", @flag_a2code='MT', @vehicle_ename='ANNA', @vehicle_rname='АННА', ") + dates
           + u(", @driverName=") + captain
           + u(", @vehicleOwner_code=12, @vehicleOwner_ename='Anna Shipping Ltd', "
               "@vehicleOwner_rname='Анна Шиппинг', @expAgent_code=21, @expAgent_ename='Baltic Agency', "
               "@expAgent_rname='Балтик Эдженси', @impAgent_code=22, @impAgent_ename='Port Agent', "
               "@impAgent_rname='Порт Агент', ")
           + files;
}

// One form per case. The fake server returns `stored` to any _get, key 99 to any _save and result
// 1 to any _drop, and the dialogs are scripted.
struct Bench
{
    Bench()
    {
        form.setDialogs(&user);
        stored = packet(dispatch::arrivalSpec().fields, {storedCall()});
        // The handler reads stored at call time, so a case may replace stored after the Bench is
        // built.
        nav.answer = [this](const QString &sql) {
            if (sql.contains(u("_get")))
                return Answer{true, stored};
            if (sql.contains(u("_save")))
                return Answer{true, saveReply("arrival_id", 99)};
            if (sql.contains(u("_drop")))
                return Answer{true, dropReply(1)};
            return Answer{};
        };
    }
    // Each key is selected together with a manifest date of 8 March 2026 00:00.
    void selectKeys(std::initializer_list<int> keys)
    {
        std::vector<std::vector<QVariant>> rows;
        for (int k : keys)
            rows.push_back({k, QDateTime(QDate(2026, 3, 8), QTime(0, 0))});
        folder.select(packet({intField("arrival_id"), qv::Field(u("manifest_date"), qv::FieldType::DateTime)}, rows));
    }
    // *res goes in as the starting value and is written back only when res is given, so a case can
    // preset a sentinel and check that the command left it alone.
    int run(int cmd, const char **res = nullptr, intptr_t p1 = 0, intptr_t p2 = 0)
    {
        const char *r = res ? *res : nullptr;
        const int code = form.Execute(cmd, p1, p2, &folder, r);
        if (res)
            *res = r;
        return code;
    }
    // setText does not emit textEdited in Qt, so it is emitted by hand to look like typing.
    void type(const char *field, const QString &text)
    {
        auto *edit = form.window()->findChild<QLineEdit *>(u(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // Finds the item whose data is the value as text, for example "512". setCurrentIndex does not
    // emit activated in Qt, so activated is emitted as a user's choice would emit it.
    void chooseStatus(int value)
    {
        auto *box = form.window()->findChild<QComboBox *>(u("dbcArrivalStatus"));
        ASSERT_NE(box, nullptr);
        const int index = box->findData(QString::number(value));
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Sends a single key press, with no release, straight to w, whether or not it has the focus.
    void key(QWidget *w, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    // The three buttons are pressed through the editor as the scripted user. pressApply returns
    // whether the save succeeded, and the other two report whether the editor closed with Ok or
    // Cancel.
    bool pressOk() { return form.editor().pressOk(user) == DocumentEditor::Close::Ok; }
    bool pressApply() { return form.editor().pressApply(user); }
    bool pressCancel() { return form.editor().pressCancel(user) == DocumentEditor::Close::Cancel; }
    qv::ClientDataSet &doc() { return form.editor().document(); }

    TfVslArrival form;
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    ScriptedDialogs user;
    QByteArray stored;
};

} // namespace

// New is always offered and Save to file for any nonempty selection, while Edit, Delete and Copy
// need exactly one row; no status query touches the server.
TEST(VslArrival, StatusOffersEditForOneRowAndSaveToFileForAnySelection)
{
    const struct
    {
        const char *what;
        int rows; // -1: no selection
        int32_t mask;
    } cases[] = {
        {"no selection", -1, cmdDocNew},
        {"empty selection", 0, cmdDocNew},
        {"one row", 1, cmdDocNew | cmdDocEdit | cmdDocDelete | cmdDocCopy | cmdDocSaveToFile},
        {"three rows", 3, cmdDocNew | cmdDocSaveToFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // Rows 0 selects a packet with columns but no rows; -1 never calls select at all.
        if (c.rows == 0)
            b.folder.select(packet({intField("arrival_id")}, {}));
        else if (c.rows == 1)
            b.selectKeys({7});
        else if (c.rows == 3)
            b.selectKeys({7, 8, 9});
        const char *res = nullptr;
        EXPECT_EQ(b.run(cmdGetStatus, &res), resOk);
        ASSERT_NE(res, nullptr);
        // The status result points at a TExtentionStatus whose Title and InfoHtml are empty
        // strings, not null.
        const auto *status = reinterpret_cast<const TExtentionStatus *>(res);
        EXPECT_EQ(status->Commands, c.mask);
        EXPECT_STREQ(status->Title, "");
        EXPECT_STREQ(status->InfoHtml, "");
        EXPECT_TRUE(b.nav.statements.isEmpty());
    }
}

// Editing call 7 loads it, shows its values, and saves all twenty-one parameters in the order
// saveOf writes them.
TEST(VslArrival, EditSavesAllTwentyOneParametersInOrder)
{
    Bench b;
    b.selectKeys({7});
    b.user.script = [&] {
        EXPECT_EQ(b.form.window()->windowTitle(), u("Судозаход"));
        EXPECT_EQ(b.form.dateEdit(u("arive_date"))->text(), u("05.03.2026 14:30"));
        // genAct_date, stored at 00:00, shows without a time, while arive_date shows its 14:30.
        EXPECT_EQ(b.form.dateEdit(u("genAct_date"))->text(), u("10.03.2026"));
        EXPECT_EQ(b.form.owner()->toPlainText(), u("Anna Shipping Ltd"));
        EXPECT_EQ(b.form.window()->findChild<QComboBox *>(u("dbcArrivalStatus"))->currentText(), u("ПОД ОБРАБОТКОЙ"));
        // The apostrophe in the captain's name has to come out doubled in the save.
        b.type("driverName", u("О'Брайен"));
        b.chooseStatus(512);
        return b.pressOk();
    };
    const char *res = nullptr;
    EXPECT_EQ(b.run(cmdDocEdit, &res), resChanged);
    // The load, then a single save with status 512 and the captain quoted as 'О''Брайен'.
    EXPECT_EQ(b.nav.statements, (QStringList{u(kGet), saveOf(u("7"), u("512"), u("'О''Брайен'"), false)}));
    EXPECT_EQ(keysOf(res, "arrival_id"), QList<int>{7});
    // The window was opened exactly once.
    EXPECT_EQ(b.user.runs, 1);
}

// Choosing a status alone is enough to save. Every other parameter goes as null, and key 99 from
// the reply ends up both in the record and in the result.
TEST(VslArrival, NewWithOnlyAStatusSendsNullsAndHandsBackTheNewKey)
{
    Bench b;
    b.user.script = [&] {
        b.chooseStatus(4);
        return b.pressOk();
    };
    const char *res = nullptr;
    EXPECT_EQ(b.run(cmdDocNew, &res), resChanged);
    ASSERT_EQ(b.nav.statements.size(), 1);
    EXPECT_EQ(b.nav.statements[0],
              u("exec frwd.dbo.dspVesselArrival_save @arrival_id=null, @arrivalStatus=4, @flag_a2code=null, "
                "@vehicle_ename=null, @vehicle_rname=null, @arive_date=null, @sailing_date=null, @manifest_date=null, "
                "@genAct_date=null, @driverName=null, @vehicleOwner_code=null, @vehicleOwner_ename=null, "
                "@vehicleOwner_rname=null, @expAgent_code=null, @expAgent_ename=null, @expAgent_rname=null, "
                "@impAgent_code=null, @impAgent_ename=null, @impAgent_rname=null, @expFolderNumber=null, "
                "@impFolderNumber=null"));
    EXPECT_EQ(b.doc().value(u("arrival_id")).toInt(), 99);
    EXPECT_EQ(keysOf(res, "arrival_id"), QList<int>{99});
}

// A new call left untouched sends nothing, and Ok ends the command as resCancelled.
TEST(VslArrival, NewLeftEmptySendsNothing)
{
    Bench b;
    b.user.script = [&] { return b.pressOk(); };
    EXPECT_EQ(b.run(cmdDocNew), resCancelled);
    EXPECT_TRUE(b.nav.statements.isEmpty());
}

// Ok after an Apply with no further change sends no second save. Two Applies with changes between
// them save twice, both under key 7.
TEST(VslArrival, ApplyThenOkSavesOnceAndApplyingTwiceKeepsOneKey)
{
    Bench b;
    b.selectKeys({7});
    b.user.script = [&] {
        b.type("driverName", u("Петров"));
        EXPECT_TRUE(b.pressApply());
        EXPECT_TRUE(b.pressOk());
        return true;
    };
    const char *res = nullptr;
    EXPECT_EQ(b.run(cmdDocEdit, &res), resChanged);
    // Load plus the save made by Apply; the Ok that follows adds nothing.
    EXPECT_EQ(b.nav.statements.size(), 2); // load and one save
    EXPECT_EQ(keysOf(res, "arrival_id"), QList<int>{7});

    // The same Bench runs a second time from an empty statement list.
    b.nav.statements.clear();
    b.user.script = [&] {
        b.type("driverName", u("Петров"));
        EXPECT_TRUE(b.pressApply());
        b.type("driverName", u("Сидоров"));
        EXPECT_TRUE(b.pressApply());
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit, &res), resChanged);
    // Load plus one save per Apply; the key stays 7, so neither save made a new call.
    EXPECT_EQ(b.nav.statements.size(), 3);
    EXPECT_EQ(keysOf(res, "arrival_id"), QList<int>{7});
}

// Apply has already saved, so the command still reports resChanged and key 7 after Cancel. With
// nothing unsaved left, no question is asked.
TEST(VslArrival, ApplyThenCancelStillTellsTheFolder)
{
    Bench b;
    b.selectKeys({7});
    b.user.script = [&] {
        b.type("driverName", u("Петров"));
        EXPECT_TRUE(b.pressApply());
        EXPECT_TRUE(b.pressCancel());
        return false;
    };
    const char *res = nullptr;
    EXPECT_EQ(b.run(cmdDocEdit, &res), resChanged);
    EXPECT_EQ(keysOf(res, "arrival_id"), QList<int>{7});
    EXPECT_TRUE(b.user.questions.isEmpty());
}

// A copy keeps the vessel and parties but clears the key, the four dates and both folder numbers.
// It is saved as new and receives key 99.
TEST(VslArrival, CopyStartsWithoutKeyDatesAndFilesAndSavesAsNew)
{
    Bench b;
    b.selectKeys({7});
    b.user.script = [&] {
        for (const char *cleared : {"arrival_id", "arive_date", "sailing_date", "manifest_date", "genAct_date",
                                    "impFolderNumber", "expFolderNumber"})
            EXPECT_TRUE(qv::hasNoValue(b.doc().value(u(cleared)))) << cleared;
        EXPECT_EQ(b.doc().value(u("vehicle_ename")).toString(), u("ANNA"));
        // The cleared arrival date also shows as an empty edit.
        EXPECT_EQ(b.form.dateEdit(u("arive_date"))->text(), QString());
        return b.pressOk();
    };
    const char *res = nullptr;
    EXPECT_EQ(b.run(cmdDocCopy, &res), resChanged);
    // The load, then a save with a null key, status 256 and the captain kept.
    EXPECT_EQ(b.nav.statements, (QStringList{u(kGet), saveOf(u("null"), u("256"), u("'Иванов'"), true)}));
    EXPECT_EQ(keysOf(res, "arrival_id"), QList<int>{99});
}

// The selection must hold exactly one row, or the command returns resBadSelection without a
// statement. If the load returns no row, two rows or fails, the result is resOk after the single
// get. The window never opens, and res stays untouched.
TEST(VslArrival, EditAndCopyNeedExactlyOneLoadedCall)
{
    const struct
    {
        const char *what;
        int selected; // rows selected
        int storedRows;
        bool loadOk;
        int32_t result;
        int statements;
    } cases[] = {
        {"no selection", 0, 1, true, resBadSelection, 0},
        {"two selected", 2, 1, true, resBadSelection, 0},
        {"call gone", 1, 0, true, resOk, 1},
        {"two records", 1, 2, true, resOk, 1},
        {"load fails", 1, 1, false, resOk, 1},
    };
    for (const auto &c : cases) {
        for (int cmd : {cmdDocEdit, cmdDocCopy}) {
            SCOPED_TRACE(std::string(c.what) + (cmd == cmdDocEdit ? " edit" : " copy"));
            Bench b;
            if (c.selected == 1)
                b.selectKeys({7});
            else if (c.selected == 2)
                b.selectKeys({7, 8});
            // storedRows copies of the same call, 0 to stand for a vanished call and 2 for a
            // duplicate.
            std::vector<std::vector<QVariant>> rows(c.storedRows, storedCall());
            b.stored = packet(dispatch::arrivalSpec().fields, rows);
            const bool ok = c.loadOk;
            auto answer = b.nav.answer;
            // With loadOk false every statement, the get included, gets a failed reply.
            b.nav.answer = [answer, ok](const QString &sql) { return ok ? answer(sql) : Answer{false, {}}; };
            const char *res = reinterpret_cast<const char *>(0x1);
            EXPECT_EQ(b.run(cmd, &res), c.result);
            EXPECT_EQ(b.nav.statements.size(), c.statements);
            EXPECT_EQ(b.user.runs, 0);
            EXPECT_EQ(res, reinterpret_cast<const char *>(0x1)); // untouched
        }
    }
}

// Any save reply other than exactly one row holding result and arrival_id with a nonzero result
// counts as failed. Apply and Ok both fail, and the typed captain stays in the record.
TEST(VslArrival, FailedSaveKeepsTheFormOpenWithTheEdits)
{
    const struct
    {
        const char *what;
        Answer reply;
    } cases[] = {
        {"server error", {false, {}}},
        {"one column", {true, packet({intField("result")}, {{1}})}},
        {"two rows", {true, packet({intField("result"), intField("arrival_id")}, {{1, 5}, {1, 6}})}},
        {"result 0", {true, packet({intField("result"), intField("arrival_id")}, {{0, 5}})}},
        {"no rows", {true, packet({intField("result"), intField("arrival_id")}, {})}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.selectKeys({7});
        auto answer = b.nav.answer;
        const Answer failed = c.reply;
        // Only _save statements get the broken reply; the load still works.
        b.nav.answer = [answer, failed](const QString &sql) { return sql.contains(u("_save")) ? failed : answer(sql); };
        // "No" to the single question asked by Cancel.
        b.user.answers = {false};
        b.user.script = [&] {
            b.type("driverName", u("Петров"));
            EXPECT_FALSE(b.pressApply());
            EXPECT_FALSE(b.pressOk());
            EXPECT_EQ(b.doc().value(u("driverName")).toString(), u("Петров"));
            EXPECT_FALSE(b.pressCancel()); // "No" to the close question
            return false;
        };
        // The failed saves leave the command cancelled.
        EXPECT_EQ(b.run(cmdDocEdit), resCancelled);
        EXPECT_EQ(b.user.questions, QStringList{qv::kUnsavedQuestion});
        EXPECT_TRUE(b.user.errors.isEmpty()); // the host shows database errors
    }
}

// Delete sends one drop for the first selected call, 7, without asking.
TEST(VslArrival, DeleteTakesTheFirstSelectedCallAndChecksTheReplyShape)
{
    const struct
    {
        const char *what;
        Answer reply;
        int32_t result;
    } cases[] = {
        {"one value 1", {true, dropReply(1)}, resDeleted},
        {"one value 5", {true, dropReply(5)}, resDeleted},
        {"value 0", {true, dropReply(0)}, resCancelled},
        {"two columns", {true, packet({intField("result"), intField("x")}, {{1, 1}})}, resCancelled},
        {"two rows", {true, packet({intField("result")}, {{1}, {1}})}, resCancelled},
        {"server error", {false, {}}, resCancelled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.selectKeys({7, 8, 9});
        const Answer reply = c.reply;
        // Every statement, the drop included, gets this case's reply.
        b.nav.answer = [reply](const QString &) { return reply; };
        const char *res = nullptr;
        EXPECT_EQ(b.run(cmdDocDelete, &res), c.result);
        EXPECT_EQ(b.nav.statements, QStringList{u(kDrop)});
        if (c.result == resDeleted) {
            EXPECT_EQ(keysOf(res, "arrival_id"), QList<int>{7});
        }
        EXPECT_TRUE(b.user.questions.isEmpty());
    }
    // No selection: resOk and nothing sent.
    Bench none;
    EXPECT_EQ(none.run(cmdDocDelete), resOk);
    EXPECT_TRUE(none.nav.statements.isEmpty());
}

TEST(VslArrival, PickersAskTheirListsAndCopyTheirColumns)
{
    const struct
    {
        const char *control;
        TGUID entity;
        const char *filter, *caption;
        QVariant key;
        QByteArray reply;
        // The reply row of the list and the record fields it is expected to set after the pick.
        std::vector<std::pair<const char *, QVariant>> expected;
    } cases[] = {
        {"dbeVehicleR", DocID_Vehicles.guid, "", "", u("ANNA"),
         packet({textField("vehicle_ename"), textField("vehicle_rname")}, {{u("BORIS"), u("БОРИС")}}),
         {{"vehicle_ename", u("BORIS")}, {"vehicle_rname", u("БОРИС")}}},
        {"dbeFlag", DocID_Countries.guid, "", "", u("MT"),
         packet({textField("country_a2id"), textField("country_rname"), textField("country_ename")},
                {{u("PA"), u("Панама"), u("Panama")}}),
         {{"flag_a2code", u("PA")}, {"flag_rname", u("Панама")}, {"flag_ename", u("Panama")}}},
        {"dbeImpAgent", DocID_Partners.guid, "agent_role = 1", "Агент", 22,
         packet({intField("partner_id"), textField("partner_rname"), textField("partner_ename")},
                {{40, u("Нева Агент"), u("Neva Agency")}}),
         {{"impAgent_code", 40}, {"impAgent_ename", u("Neva Agency")}, {"impAgent_rname", u("Neva Agency")}}},
        {"dbeExpAgent", DocID_Partners.guid, "agent_role = 1", "Агент", 21,
         packet({intField("partner_id"), textField("partner_rname"), textField("partner_ename")},
                {{41, u("Луга Агент"), u("Luga Agency")}}),
         {{"expAgent_code", 41}, {"expAgent_ename", u("Luga Agency")}, {"expAgent_rname", u("Luga Agency")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        // Each picker runs twice: on a loaded call, where it opens on the current key, and on a
        // new one, where there is no key to open on.
        for (bool empty : {false, true}) {
            Bench b;
            b.nav.pickPacket = c.reply;
            // The picker description comes from the form by the name of its control.
            const qv::PickerSpec &desc = b.form.picker(u(c.control));
            b.user.script = [&] {
                EXPECT_EQ(b.form.editor().pick(desc, &b.form), resOk);
                return b.pressOk();
            };
            if (!empty)
                b.selectKeys({7});
            // The pick changed the record either way, so Ok saves and the command reports
            // resChanged.
            EXPECT_EQ(b.run(empty ? cmdDocNew : cmdDocEdit), resChanged);
            ASSERT_EQ(b.nav.picks.size(), 1);
            const auto &p = b.nav.picks[0];
            EXPECT_EQ(p.entity, c.entity);
            EXPECT_EQ(p.filter, u(c.filter));
            EXPECT_EQ(p.filterCaption, u(c.caption));
            // These pickers fill neither condition, description nor keyFields.
            EXPECT_TRUE(p.condition.isEmpty() && p.description.isEmpty() && p.keyFields.isEmpty());
            EXPECT_EQ(p.commands, 0x7FFFFFFD);
            // The form itself is handed to the navigator as the caller of the pick.
            EXPECT_EQ(p.caller, static_cast<IQvExtention *>(&b.form));
            if (empty) {
                EXPECT_FALSE(p.keyValue.isValid()); // no row to open on
            } else {
                EXPECT_EQ(p.keyValue.toString(), c.key.toString());
            }
            for (const auto &[field, value] : c.expected)
                EXPECT_EQ(b.doc().value(u(field)).toString(), value.toString()) << field;
        }
    }
}

// A pick left with resCancelled leaves the record unchanged, so Ok sends nothing beyond the load
// and ends as resCancelled.
TEST(VslArrival, CancelledPickChangesNothing)
{
    Bench b;
    b.selectKeys({7});
    b.nav.pickResult = resCancelled;
    b.user.script = [&] {
        EXPECT_EQ(b.form.editor().pick(b.form.picker(u("dbeFlag")), &b.form), resCancelled);
        EXPECT_FALSE(b.form.editor().hasUnsavedData());
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit), resCancelled);
    EXPECT_EQ(b.nav.statements, QStringList{u(kGet)});
}

// In the flag and agent edits Delete clears every field the edit stands for and empties its text,
// while the vessel names stay.
TEST(VslArrival, DeleteKeyClearsFlagAndAgentsButNotTheVessel)
{
    const struct
    {
        const char *what;
        // Member-function pointer to the form's accessor for the edit under test.
        QLineEdit *(TfVslArrival::*edit)() const;
        std::vector<const char *> cleared;
    } cases[] = {
        {"flag", &TfVslArrival::flag, {"flag_a2code", "flag_rname", "flag_ename"}},
        {"agent at arrival", &TfVslArrival::impAgent, {"impAgent_code", "impAgent_ename", "impAgent_rname"}},
        {"agent at departure", &TfVslArrival::expAgent, {"expAgent_code", "expAgent_rname", "expAgent_ename"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.selectKeys({7});
        b.user.script = [&] {
            QLineEdit *edit = (b.form.*c.edit)();
            b.key(edit, Qt::Key_Delete);
            for (const char *f : c.cleared)
                EXPECT_TRUE(qv::hasNoValue(b.doc().value(u(f)))) << f;
            EXPECT_TRUE(edit->text().isEmpty());
            EXPECT_EQ(b.doc().value(u("vehicle_rname")).toString(), u("АННА"));
            return b.pressOk();
        };
        EXPECT_EQ(b.run(cmdDocEdit), resChanged);
        ASSERT_EQ(b.nav.statements.size(), 2);
        // Of the flag fields only flag_a2code goes into the save statement (see saveOf), so only
        // it is looked for there; all three agent fields are.
        for (const char *f : c.cleared)
            if (!QByteArray(f).startsWith("flag_") || QByteArray(f) == "flag_a2code") {
                EXPECT_TRUE(b.nav.statements[1].contains(u("@") + u(f) + u("=null"))) << f;
            }
    }

    // The vessel edit is an ordinary edit: Delete removes one letter and does not clear the vessel
    // fields.
    Bench b;
    b.selectKeys({7});
    b.user.script = [&] {
        QLineEdit *vessel = b.form.vehicleR();
        EXPECT_FALSE(vessel->isReadOnly());
        // With the cursor at 0, Delete takes the first letter of "АННА".
        vessel->setCursorPosition(0);
        b.key(vessel, Qt::Key_Delete);
        EXPECT_EQ(vessel->text(), u("ННА")); // an ordinary edit: one letter goes
        EXPECT_EQ(b.doc().value(u("vehicle_ename")).toString(), u("ANNA"));
        // Unlike the vessel edit, the flag edit is read-only.
        EXPECT_TRUE(b.form.flag()->isReadOnly());
        return false;
    };
    b.run(cmdDocEdit);
}

// A valid typed date reaches the record at once. A date that does not exist, 31 February, is
// refused on Ok, naming the field and keeping the text, and emptying the edit makes the field
// null.
TEST(VslArrival, TypedDatesReachTheRecordAndBadOnesKeepTheFormOpen)
{
    Bench b;
    b.selectKeys({7});
    b.user.script = [&] {
        b.type("arive_date", u("06.03.2026 09:15"));
        // Both sides are written out to the millisecond so the two values are compared as text.
        EXPECT_EQ(b.doc().value(u("arive_date")).toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"), QDateTime(QDate(2026, 3, 6), QTime(9, 15)).toString(u"yyyy-MM-dd hh:mm:ss.zzz"));
        b.type("genAct_date", u("31.02.2026"));
        // The window's own Ok button, not pressOk, so the form's check of the date edits runs.
        b.form.btnOk()->click();
        // Refused: the form stays, the message names the field, nothing is sent.
        EXPECT_EQ(b.user.errors.size(), 1);
        EXPECT_TRUE(b.user.errors.value(0).contains(u("дата ген. акта"))) << b.user.errors.value(0).toStdString();
        EXPECT_EQ(b.form.dateEdit(u("genAct_date"))->text(), u("31.02.2026"));
        // Still only the load: the refused Ok sent no save.
        EXPECT_EQ(b.nav.statements.size(), 1);
        b.type("genAct_date", QString());
        EXPECT_TRUE(qv::hasNoValue(b.doc().value(u("genAct_date"))));
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit), resChanged);
    ASSERT_EQ(b.nav.statements.size(), 2);
    EXPECT_TRUE(b.nav.statements[1].contains(u("@arive_date='20260306 09:15'")));
    EXPECT_TRUE(b.nav.statements[1].contains(u("@genAct_date=null")));
}

// Real key presses in a date edit change the record without emitting textEdited by hand. Emptying
// gives null, and a half date is refused on Ok.
TEST(VslArrival, KeysTypedIntoADateEditReachTheRecord)
{
    Bench b;
    b.selectKeys({7});
    b.user.script = [&] {
        QLineEdit *sailing = b.form.dateEdit(u("sailing_date"));
        QLineEdit *manifest = b.form.dateEdit(u("manifest_date"));
        // typed over the whole text, as the user would
        auto typeInto = [&](QLineEdit *edit, const QString &text) {
            // selectAll then Backspace erases the old text before the new keys arrive.
            edit->selectAll();
            b.key(edit, Qt::Key_Backspace);
            for (QChar ch : text) {
                // Each character becomes its own key, '.' and ':' their keys and anything else
                // Space, and the character is also passed as the event's text.
                const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : ch == u'.' ? Qt::Key_Period
                                : ch == u':' ? Qt::Key_Colon : Qt::Key_Space;
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(edit, &press);
            }
        };
        typeInto(sailing, u("11.03.2026 22:15"));
        EXPECT_EQ(b.doc().value(u("sailing_date")).toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"), QDateTime(QDate(2026, 3, 11), QTime(22, 15)).toString(u"yyyy-MM-dd hh:mm:ss.zzz"));
        typeInto(manifest, QString()); // emptied
        EXPECT_TRUE(qv::hasNoValue(b.doc().value(u("manifest_date"))));
        // "09.03" is not a whole date; it is refused when Ok is clicked.
        typeInto(manifest, u("09.03")); // half a date
        b.form.btnOk()->click();
        EXPECT_EQ(b.user.errors.size(), 1);
        EXPECT_EQ(b.nav.statements.size(), 1);
        // Emptied again so the final Ok can save.
        typeInto(manifest, QString());
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit), resChanged);
    ASSERT_EQ(b.nav.statements.size(), 2);
    // The typed sailing date goes out, and the manifest date goes as null.
    EXPECT_TRUE(b.nav.statements[1].contains(u("@sailing_date='20260311 22:15', @manifest_date=null")));
}

// A line break in the owner text is kept as is in the saved statement.
TEST(VslArrival, OwnerTextGoesToTheRecord)
{
    Bench b;
    b.selectKeys({7});
    b.user.script = [&] {
        b.form.owner()->setPlainText(u("Anna Shipping\nLimassol"));
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit), resChanged);
    ASSERT_EQ(b.nav.statements.size(), 2);
    EXPECT_TRUE(b.nav.statements[1].contains(u("@vehicleOwner_ename='Anna Shipping\nLimassol'")));
}

TEST(VslArrival, StatusListOffersTheSixStatusesInOrder)
{
    // Each choice is (caption, value as text), in the order arrivalStatuses lists them.
    const auto choices = dispatch::statusChoices();
    const QList<QPair<QString, QString>> expected = {
        {u("НОМИНИРОВАННЫЕ"), u("1")},  {u("НА ПОДХОДЕ"), u("4")},        {u("НА РЕЙДЕ"), u("8")},
        {u("ПОД ОБРАБОТКОЙ"), u("256")}, {u("УШЕДШИЕ ИЗ ПОРТА"), u("512")}, {u("АРХИВ"), u("1024")},
    };
    EXPECT_EQ(choices, expected);
    EXPECT_STREQ(arrivalStatusCaption(arrivalSailed), "УШЕДШИЕ ИЗ ПОРТА");
    // 2 is no status value, so its caption is nullptr.
    EXPECT_EQ(arrivalStatusCaption(2), nullptr);
}

TEST(VslArrival, TabVisitsTheEditsInTheirOrderAndSkipsTheButtons)
{
    Bench b;
    // The form's declared tab order, fourteen widgets from the Russian vessel name to the status
    // box.
    const QList<QWidget *> order = b.form.tabOrder();
    const QStringList names = {u("dbeVehicleR"),  u("dbeVehicleE"),     u("dbeVehicleOwner"), u("dbeFlag"),
                               u("driverName"),   u("dbeImpAgent"),     u("dbeExpAgent"),     u("arive_date"),
                               u("genAct_date"),  u("impFolderNumber"), u("sailing_date"),    u("manifest_date"),
                               u("expFolderNumber"), u("dbcArrivalStatus")};
    ASSERT_EQ(order.size(), names.size());
    for (int i = 0; i < order.size(); ++i) {
        ASSERT_NE(order[i], nullptr) << i;
        EXPECT_EQ(order[i]->objectName(), names[i]);
    }
    // following the focus chain from the first edit meets them in that order
    QList<QWidget *> visited;
    QWidget *w = order.first();
    // Follows the focus chain from the first edit for at most 200 steps, collecting each listed
    // widget once. A tool button that takes Tab focus on the way fails the test; & binds tighter
    // than && here.
    for (int guard = 0; guard < 200 && visited.size() < order.size(); ++guard, w = w->nextInFocusChain())
        if (order.contains(w) && !visited.contains(w))
            visited << w;
        else if (w->focusPolicy() & Qt::TabFocus && qobject_cast<QToolButton *>(w))
            ADD_FAILURE() << "a button takes the focus";
    EXPECT_EQ(visited, order);
}

// Exactly two labels have a mnemonic, and each leads to its vessel name edit.
TEST(VslArrival, VesselLabelsLeadToTheirEdits)
{
    Bench b;
    QMap<QString, QWidget *> buddies;
    for (QLabel *label : b.form.window()->findChildren<QLabel *>())
        if (label->text().startsWith(u'&'))
            buddies[label->text()] = label->buddy();
    ASSERT_EQ(buddies.size(), 2);
    EXPECT_EQ(buddies[u("&наименование русское")], b.form.vehicleR());
    EXPECT_EQ(buddies[u("&наименование англий")], b.form.window()->findChild<QLineEdit *>(u("dbeVehicleE")));
}

TEST(VslArrival, UnknownCommandsAreUnsupported)
{
    Bench b;
    b.selectKeys({7});
    // 0, print, preview and favorites return resUnsupported and send nothing.
    for (int32_t cmd : {int32_t(0), int32_t(cmdDocPrint), int32_t(cmdDocPreview), int32_t(cmdDocFavorites)})
        EXPECT_EQ(b.run(cmd), resUnsupported) << cmd;
    EXPECT_TRUE(b.nav.statements.isEmpty());
}

// ---------------------------------------------------------------- save to file

namespace {
// Loads the fixture command library and calls its FixtureCalls export to reach the record of calls
// it keeps; returns nullptr if either step fails. The handle is never closed, so the record stays
// reachable.
FixtureCommandCalls *fixtureCalls()
{
    void *h = dlopen(QV_FIXTURE_CMDLIB, RTLD_NOW | RTLD_LOCAL);
    auto calls = h ? reinterpret_cast<TFixtureCalls>(dlsym(h, "FixtureCalls")) : nullptr;
    return calls ? calls() : nullptr;
}
} // namespace

TEST(VslArrivalSaveToFile, HandsTheCommandToTheLibraryWhileCallsAreSelected)
{
    FixtureCommandCalls *calls = fixtureCalls();
    ASSERT_NE(calls, nullptr);
    // The form hands Save to file to this library, calling the named entry.
    qv::CommandLibrary lib(u("fixture_cmdlib.dll"), "VslArrivalExtExecute");
    Bench b;
    b.form.setCommandLibrary(&lib);
    b.selectKeys({7, 8});
    const int before = calls->count;
    const char *res = nullptr;
    // 11 and 12 are passed through as param1 and param2.
    EXPECT_EQ(b.run(cmdDocSaveToFile, &res, 11, 12), resOk);
    EXPECT_EQ(calls->count, before + 1);
    EXPECT_EQ(calls->cmd, cmdDocSaveToFile);
    EXPECT_EQ(calls->param1, 11);
    EXPECT_EQ(calls->param2, 12);
    // The folder reaches the library as the IQvUnknown of its IFolder.
    EXPECT_EQ(calls->folder, static_cast<IQvUnknown *>(static_cast<IFolder *>(&b.folder)));
    EXPECT_NE(calls->res, nullptr);
    EXPECT_TRUE(b.nav.statements.isEmpty());
    EXPECT_EQ(b.folder.refs, 0); // the folder is let go after the command

    // With nothing selected the library is not called, and the counter stays at before + 1.
    Bench unselected;
    unselected.form.setCommandLibrary(&lib);
    EXPECT_EQ(unselected.run(cmdDocSaveToFile), resOk);
    EXPECT_EQ(calls->count, before + 1);
}

// A library that does not load, or one without the entry, leaves the command at resOk twice
// without a message. The library never binds, and the fixture is never called.
TEST(VslArrivalSaveToFile, MissingLibraryOrEntryDoesNothing)
{
    FixtureCommandCalls *calls = fixtureCalls();
    ASSERT_NE(calls, nullptr);
    const int before = calls->count;
    for (const char *file : {"qv_no_such_library.dll", "fixture_cmdlib_noentry.dll"}) {
        SCOPED_TRACE(file);
        qv::CommandLibrary lib(u(file), "VslArrivalExtExecute");
        Bench b;
        b.form.setCommandLibrary(&lib);
        b.selectKeys({7});
        const char *res = reinterpret_cast<const char *>(0x1);
        EXPECT_EQ(b.run(cmdDocSaveToFile, &res), resOk);
        EXPECT_EQ(b.run(cmdDocSaveToFile, &res), resOk);
        EXPECT_FALSE(lib.isBound());
        EXPECT_TRUE(b.user.errors.isEmpty());
    }
    EXPECT_EQ(calls->count, before);
    // The file name the form's own command library uses.
    EXPECT_EQ(dispatch::arrivalCommands().fileName(), u("qv_arrivalcmd.so"));
}

// A date typed as no date stays in its edit through the flag's picker and
// the Delete key that clears the flag: each names the field and waits; once
// mended, a picker left with Esc keeps it and "Ок" stores it.
TEST(VslArrival, ATypedDateSurvivesTheFlagPickerAndItsDeleteKey)
{
    Bench b;
    b.selectKeys({5});
    b.nav.pickResult = resCancelled; // the list left with Esc
    QStringList saved;
    b.user.script = [&] {
        QDialog *w = b.form.window();
        // The window is shown and active so that real key clicks and focus changes work.
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        auto *date = w->findChild<QLineEdit *>(u("genAct_date"));
        auto *flag = w->findChild<QLineEdit *>(u("dbeFlag"));
        const QString flagBefore = flag->text();
        date->setFocus();
        date->selectAll();
        // Digits without separators, which is no date.
        QTest::keyClicks(date, u("03032026"));
        // Tab still leaves the bad date; the check waits until the picker or the Delete key needs
        // the record.
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w->findChild<QLineEdit *>(u("impFolderNumber")));
        QTest::mouseClick(w->findChild<QToolButton *>(u("dbeFlagButton")), Qt::LeftButton);
        flag->setFocus();
        QTest::keyClick(flag, Qt::Key_Delete);
        // Both the picker button and the Delete key refuse. Each message names the field and
        // quotes the typed text.
        EXPECT_EQ(b.user.errors.size(), 2) << "the picker and the Delete key each name the field";
        for (const QString &e : b.user.errors)
            EXPECT_TRUE(e.contains(u("«дата ген. акта»")) && e.contains(u("03032026"))) << e.toStdString();
        EXPECT_TRUE(b.nav.picks.isEmpty()) << "the picker waits for the date";
        EXPECT_EQ(flag->text(), flagBefore) << "the flag stays";
        EXPECT_EQ(date->text(), u("03032026"));
        // After each refusal the focus goes back to the date edit.
        EXPECT_EQ(QApplication::focusWidget(), date);
        // Mended, the picker opens and is left with Esc: the date stays.
        date->selectAll();
        // A whole date typed over the bad text.
        QTest::keyClicks(date, u("03.03.2026"));
        QTest::mouseClick(w->findChild<QToolButton *>(u("dbeFlagButton")), Qt::LeftButton);
        EXPECT_EQ(b.nav.picks.size(), 1);
        EXPECT_EQ(date->text(), u("03.03.2026"));
        if (const QString dir = qEnvironmentVariable("QV_TYPING_PICTURES"); !dir.isEmpty())
            w->grab().save(dir + u("/vessel_call_after_picker.png"));
        QTest::mouseClick(b.form.btnOk(), Qt::LeftButton);
        saved = b.nav.statements.filter(u("_save"));
        w->hide();
        // The outcome is whether Ok accepted the dialog.
        return w->result() == QDialog::Accepted;
    };
    b.user.answers = {true};
    b.run(cmdDocEdit);
    ASSERT_EQ(saved.size(), 1) << b.user.errors.join(QStringLiteral("\n")).toStdString();
    // The mended date is saved at 00:00.
    EXPECT_TRUE(saved[0].contains(u("@genAct_date='20260303 00:00'"))) << saved[0].toStdString();
}

// "судовладелец" keeps Tab and Enter for its text; Ctrl+Tab goes on to the
// flag and Shift+Ctrl+Tab back to the English name, so the keyboard walks the
// whole second panel in its order.
TEST(VslArrival, CtrlTabLeavesTheOwnerAndTheKeyboardWalksThePanel)
{
    Bench b;
    b.selectKeys({5});
    QStringList walked;
    b.user.script = [&] {
        QWidget *w = b.form.window();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        auto *owner = w->findChild<QPlainTextEdit *>(u("dbeVehicleOwner"));
        owner->setFocus();
        const QString before = owner->toPlainText();
        // Tab is inserted as text, so the owner keeps the focus and its text grows by one
        // character.
        QTest::keyClick(owner, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), owner) << "Tab is text in the owner";
        EXPECT_EQ(owner->toPlainText().size(), before.size() + 1);
        // The inserted Tab is erased before moving on.
        QTest::keyClick(owner, Qt::Key_Backspace);
        // Shift+Ctrl+Tab goes back to the English vessel name.
        QTest::keyClick(owner, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), u("dbeVehicleE"));
        owner->setFocus();
        QTest::keyClick(owner, Qt::Key_Tab, Qt::ControlModifier);
        // From the flag, up to twelve Tab presses, recording each focused widget; the walk is
        // expected to end on btnOk.
        for (int i = 0; i < 12 && QApplication::focusWidget(); ++i) {
            walked << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        if (const QString dir = qEnvironmentVariable("QV_TYPING_PICTURES"); !dir.isEmpty())
            w->grab().save(dir + u("/vessel_call_tab_path.png"));
        w->hide();
        return false;
    };
    b.user.answers = {true};
    b.run(cmdDocEdit);
    EXPECT_EQ(walked, QStringList({u("dbeFlag"), u("driverName"), u("dbeImpAgent"), u("dbeExpAgent"), u("arive_date"),
                                   u("genAct_date"), u("impFolderNumber"), u("sailing_date"), u("manifest_date"),
                                   u("expFolderNumber"), u("dbcArrivalStatus"), u("btnOk")}));
}
