// The declaration editor without a window: the statements of each command,
// the defaults, the copy rules and the type picker, over a recording host.
#include "customs.h"
#include "fakehost.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Statements show as text when they differ.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// Turns the UTF-8 literals of these tests, Cyrillic text included, into QString.
QString u(const char *t) { return QString::fromUtf8(t); }

// Twenty-three characters, the full width of cstmDocNumber in headerRow; a copy is expected to
// keep only its first sixteen, "10702030/011226/".
const char *kFullNumber = "10702030/011226/0012345";

// The one-row reply to cstmDeclDoc_get. It carries status 0, type ДТ, a start of 1 December 2026
// 09:30 and nonzero totals, so the copy case can see the totals go back to zero while the date
// stays.
QByteArray headerRow(int key, const char *number)
{
    return packet({intField("cstmDeclDoc_id"), intField("cstmDocStatus"), textField("cstmDocType_code", 3),
                   textField("cstmDocType_descr", 80), textField("cstmDocNumber", 23),
                   qv::Field(u("dateBegin"), qv::FieldType::DateTime),
                   qv::Field(u("totalWeightGross"), qv::FieldType::Float),
                   qv::Field(u("totalWeightNett"), qv::FieldType::Float), intField("totalPlaceCount"),
                   qv::Field(u("totalCargoAmount"), qv::FieldType::Float)},
                  {{key, 0, u("ДТ"), u("Декларация на товары"), u(number), QDateTime(QDate(2026, 12, 1), QTime(9, 30)),
                    1500.5, 1490.25, 12, 1490.0}});
}

// Declared cargoes 1..count of the declaration, keys 100 + n.
QByteArray cargoRows(int doc, int count)
{
    std::vector<std::vector<QVariant>> rows;
    // With count 0 the packet keeps its columns but has no rows, which the copy of a declaration
    // without cargoes relies on.
    for (int n = 1; n <= count; ++n)
        rows.push_back({100 + n, doc, n, u("720851000%1").arg(n), u("Прокат %1").arg(n), 100.0 * n, 99.0 * n, n, 1.5 * n});
    return packet({intField("cstmDeclCargo_id"), intField("cstmDeclDoc_code"), intField("cstmDeclCargo_SN"),
                   textField("cstmCargo_code", 12), textField("cargoDescription", 255),
                   qv::Field(u("cargoWeightGross"), qv::FieldType::Float),
                   qv::Field(u("cargoWeightNett"), qv::FieldType::Float), intField("cargoPlaceCount"),
                   qv::Field(u("cargoAmount"), qv::FieldType::Float)},
                  rows);
}

// The editor runs against a recording navigator behind a fake folder, and the scripted user's
// script runs while the editor is open. The fields below steer the fake server per case and are
// set before run.
class Gtd : public ::testing::Test
{
protected:
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    ScriptedForm<GtdEditor> form;
    // Any statement beginning with this text gets a failed reply ahead of every other rule; left
    // empty, nothing fails this way.
    QString failOn;
    // Number of rows cstmDeclCargoes_list returns for the loaded declaration.
    int cargoCount = 3;
    // Key handed back by each cargo save and then raised by one, so the first new cargo of a case
    // gets 500 and the next 501.
    int nextCargoKey = 500;
    // Result column of every cargo save reply; 0 makes the server refuse the cargo, as in the
    // rollback case.
    int cargoSaveResult = 1;

    void SetUp() override
    {
        // Replies are chosen by the procedure name found in the statement. Checking
        // cstmDeclDoc_save before cstmDeclCargo_save keeps the two apart, and begin tran, commit
        // and rollback fall through to a default Answer.
        nav.answer = [this](const QString &sql) -> Answer {
            if (!failOn.isEmpty() && sql.startsWith(failOn))
                return {false, {}};
            if (sql.contains(u("cstmDeclDoc_get")))
                return {true, headerRow(5, kFullNumber)};
            if (sql.contains(u("cstmDeclCargoes_list")))
                return {true, cargoRows(5, cargoCount)};
            // The header save always answers key 9, so every new or copied declaration here is
            // expected under key 9.
            if (sql.contains(u("cstmDeclDoc_save")))
                return {true, saveReply("cstmDeclDoc_id", 9)};
            if (sql.contains(u("cstmDeclCargo_save")))
                return {true, packet({intField("result"), intField("cstmDeclCargo_id")}, {{cargoSaveResult, nextCargoKey++}})};
            if (sql.contains(u("cstmDeclCargo_drop")))
                return {true, packet({intField("result"), intField("cstmDeclCargo_id")}, {{1, 0}})};
            if (sql.contains(u("cstmDeclDoc_drop")))
                return {true, dropReply(1)};
            return {};
        };
    }
    // When res is given it receives the result pointer of the command, which keysOf reads
    // afterwards.
    int run(int cmd, const char **res = nullptr) { return form.run(&folder, cmd, res); }
    // Makes these rows (key, number) the folder's selection; an empty vector gives a selection
    // with columns and no rows.
    void selectKeys(std::vector<std::vector<QVariant>> keys)
    {
        folder.select(packet({intField("cstmDeclDoc_id"), textField("cstmDocNumber", 23)}, keys));
    }
    // The editor's header and cargo data sets; they are read and changed from inside the user
    // script while the editor is open.
    qv::ClientDataSet &head() { return form.editor.document(); }
    qv::ClientDataSet &cargoes() { return form.editor.items(); }
    // Appends and posts a cargo with only serial, code and gross weight set, so every other field
    // keeps the value a new row starts with. An ASSERT failing here ends only this helper, not the
    // calling script.
    void addCargo(int sn, const char *code, double gross)
    {
        ASSERT_TRUE(cargoes().append());
        ASSERT_TRUE(cargoes().setValue(u"cstmDeclCargo_SN", sn));
        ASSERT_TRUE(cargoes().setValue(u"cstmCargo_code", u(code)));
        ASSERT_TRUE(cargoes().setValue(u"cargoWeightGross", gross));
        ASSERT_TRUE(cargoes().post());
    }
    // The script returns this as its outcome: true only when Ok closed the editor.
    bool ok() { return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok; }
};

} // namespace

// The status mask depends on the selection size alone. One declaration gives 0x2B0, while two or
// none give only cmdDocNew, and asking for status sends no statement.
TEST_F(Gtd, StatusOffersEditCopyDeleteForOneDeclarationOnly)
{
    struct Case
    {
        const char *what;
        std::vector<std::vector<QVariant>> rows;
        int32_t commands;
    };
    const Case cases[] = {{"one", {{5, u("A")}}, 0x2B0}, {"two", {{5, u("A")}, {6, u("B")}}, cmdDocNew}, {"none", {}, cmdDocNew}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        selectKeys(c.rows);
        const char *res = nullptr;
        EXPECT_EQ(run(cmdGetStatus, &res), resOk);
        EXPECT_EQ(qvStatusOf(res)->Commands, c.commands);
        EXPECT_STREQ(qvStatusOf(res)->InfoHtml, "");
    }
    // Checked after all three cases: status queries never reach the server.
    EXPECT_TRUE(nav.statements.isEmpty());
}

// A new declaration starts with status 0 and zero totals, and it is saved in one transaction with
// its cargoes tied to the key the header save returns.
TEST_F(Gtd, NewDeclarationStartsWithZeroTotalsAndSavesItsCargoesUnderTheNewKey)
{
    form.user.script = [this] {
        EXPECT_EQ(head().value(u"cstmDocStatus").toInt(), 0);
        for (const char *f : {"totalWeightGross", "totalWeightNett", "totalCargoAmount", "totalPlaceCount"})
            EXPECT_EQ(head().value(u(f)).toDouble(), 0.0) << f;
        EXPECT_TRUE(head().setValue(u"cstmDocType_code", u("ДТ")));
        EXPECT_TRUE(head().setValue(u"cstmDocNumber", u("10702030/011226/0000001")));
        EXPECT_TRUE(head().setValue(u"dateBegin", QDateTime(QDate(2026, 12, 1), QTime(8, 5))));
        EXPECT_TRUE(head().setValue(u"totalWeightGross", 2500.125));
        addCargo(1, "7208510009", 1000.5);
        // Left unchecked on purpose of the flow: this second cargo is filled and posted without
        // assertions, and only its zeroed quantities are checked.
        cargoes().append(); // a new cargo row starts with zero quantities
        for (const char *f : {"cargoWeightGross", "cargoWeightNett", "cargoPlaceCount", "cargoAmount"})
            EXPECT_EQ(cargoes().value(u(f)).toDouble(), 0.0) << f;
        cargoes().setValue(u"cstmDeclCargo_SN", 2);
        cargoes().setValue(u"cargoDescription", u("Лист O'Neil"));
        cargoes().post();
        return ok();
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocNew, &res), resChanged);
    // The header goes first so its key, 9, can be written into each cargo as @cstmDeclDoc_code.
    // Unset texts go as null and decimals with three places, and the apostrophe in 'Лист O''Neil'
    // is doubled.
    EXPECT_EQ(nav.statements,
              (QStringList{
                  u("begin tran"),
                  u("exec frwd.dbo.cstmDeclDoc_save @cstmDeclDoc_id=null, @cstmDocStatus=0, @cstmDocType_code='ДТ', "
                    "@cstmDocNumber='10702030/011226/0000001', @dateBegin='20261201 08:05', @dateReturn=null, "
                    "@totalWeightGross=2500.125, @totalWeightNett=0.000, @totalCargoAmount=0.000, @totalPlaceCount=0"),
                  u("exec frwd.dbo.cstmDeclCargo_save @cstmDeclCargo_id=null, @cstmDeclDoc_code = 9, @cstmDeclCargo_SN=1, "
                    "@cstmCargo_code='7208510009', @cargoDescription=null, @cargoWeightGross=1000.500, @cargoWeightNett=0.000, "
                    "@cargoPlaceCount=0, @cargoAmount=0.000"),
                  u("exec frwd.dbo.cstmDeclCargo_save @cstmDeclCargo_id=null, @cstmDeclDoc_code = 9, @cstmDeclCargo_SN=2, "
                    "@cstmCargo_code=null, @cargoDescription='Лист O''Neil', @cargoWeightGross=0.000, @cargoWeightNett=0.000, "
                    "@cargoPlaceCount=0, @cargoAmount=0.000"),
                  u("commit")}));
    // One mode per recorded statement: the transaction brackets go with 0 and the three saves with
    // 1.
    EXPECT_EQ(nav.modes, (QList<int>{0, 1, 1, 1, 0}));
    // The host is handed the new header key 9, not the null key the editor started with.
    EXPECT_EQ(keysOf(res, "cstmDeclDoc_id"), QList<int>{9});
    // The first cargo save replied with key 500, and that key is written back into the cargo row.
    cargoes().first();
    EXPECT_EQ(cargoes().value(u"cstmDeclCargo_id").toInt(), 500);
}

// Only the changed and removed loaded cargoes are sent. The unchanged header, cargo 103 and a row
// added then removed before saving produce no statement.
TEST_F(Gtd, EditSendsOneSaveAndOneDropAndSkipsTheUnchangedHeader)
{
    selectKeys({{5, u(kFullNumber)}});
    form.user.script = [this] {
        // The first row is cargo 101, since cargoRows gives keys 100 + n.
        cargoes().first(); // 101 changed
        EXPECT_TRUE(cargoes().edit());
        EXPECT_TRUE(cargoes().setValue(u"cargoPlaceCount", 7));
        EXPECT_TRUE(cargoes().post());
        cargoes().next(); // 102 deleted, 103 unchanged
        EXPECT_TRUE(cargoes().remove());
        addCargo(4, "1", 1); // added and deleted before saving: nothing sent
        cargoes().last();
        EXPECT_TRUE(cargoes().remove());
        return ok();
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocEdit, &res), resChanged);
    // Two loads, then a transaction holding one save for 101 and one drop for 102. The save
    // repeats the loaded values with only cargoPlaceCount changed to 7, and the amount 1.500 is
    // 1.5 × 1.
    EXPECT_EQ(nav.statements,
              (QStringList{u("exec frwd.dbo.cstmDeclDoc_get @cstmDeclDoc_id =5"),
                           u("exec frwd.dbo.cstmDeclCargoes_list @cstmDeclDoc_code = 5"), u("begin tran"),
                           u("exec frwd.dbo.cstmDeclCargo_save @cstmDeclCargo_id=101, @cstmDeclDoc_code = 5, "
                             "@cstmDeclCargo_SN=1, @cstmCargo_code='7208510001', @cargoDescription='Прокат 1', "
                             "@cargoWeightGross=100.000, @cargoWeightNett=99.000, @cargoPlaceCount=7, @cargoAmount=1.500"),
                           u("exec frwd.dbo.cstmDeclCargo_drop @cstmDeclCargo_id=102"), u("commit")}));
    EXPECT_EQ(keysOf(res, "cstmDeclDoc_id"), QList<int>{5});
}

// Five cargoes are loaded, but the copy keeps a single cargo built from the first. The header key
// is cleared and the number is cut to sixteen characters.
TEST_F(Gtd, CopyKeepsTheNumberWithoutItsSequenceAndOnlyTheFirstCargoEmptied)
{
    cargoCount = 5;
    selectKeys({{5, u(kFullNumber)}});
    form.user.script = [this] {
        // A copy starts without a key, so saving it creates a new declaration.
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"cstmDeclDoc_id")));
        // 23 characters cut to 16: "10702030/011226/0012345" becomes "10702030/011226/".
        EXPECT_EQ(head().value(u"cstmDocNumber").toString(), u("10702030/011226/"));
        EXPECT_EQ(head().value(u"cstmDocType_code").toString(), u("ДТ"));
        for (const char *f : {"totalWeightGross", "totalWeightNett", "totalCargoAmount", "totalPlaceCount"})
            EXPECT_EQ(head().value(u(f)).toDouble(), 0.0) << f;
        // One cargo row, left in Edit state. Its keys are cleared, serial, code and description
        // come from cargo 101, and its four quantities are zero.
        EXPECT_EQ(cargoes().recordCount(), 1);
        EXPECT_EQ(cargoes().state(), qv::DataSetState::Edit);
        EXPECT_TRUE(cargoes().isNull(cargoes().fieldIndex(u"cstmDeclCargo_id")));
        EXPECT_TRUE(cargoes().isNull(cargoes().fieldIndex(u"cstmDeclDoc_code")));
        EXPECT_EQ(cargoes().value(u"cstmDeclCargo_SN").toInt(), 1);
        EXPECT_EQ(cargoes().value(u"cstmCargo_code").toString(), u("7208510001"));
        EXPECT_EQ(cargoes().value(u"cargoDescription").toString(), u("Прокат 1"));
        for (const char *f : {"cargoWeightGross", "cargoWeightNett", "cargoPlaceCount", "cargoAmount"})
            EXPECT_EQ(cargoes().value(u(f)).toDouble(), 0.0) << f;
        return ok();
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocCopy, &res), resChanged);
    // get, list, begin tran, header save, one cargo save, commit; nothing goes out for cargoes 102
    // to 105.
    ASSERT_EQ(nav.statements.size(), 6);
    EXPECT_EQ(nav.statements[2], u("begin tran"));
    // The start date 09:30 of the source is kept, while the four totals go out as zero.
    EXPECT_EQ(nav.statements[3],
              u("exec frwd.dbo.cstmDeclDoc_save @cstmDeclDoc_id=null, @cstmDocStatus=0, @cstmDocType_code='ДТ', "
                "@cstmDocNumber='10702030/011226/', @dateBegin='20261201 09:30', @dateReturn=null, "
                "@totalWeightGross=0.000, @totalWeightNett=0.000, @totalCargoAmount=0.000, @totalPlaceCount=0"));
    // The cargo is tied to the new header key 9, not to the source's 5.
    EXPECT_EQ(nav.statements[4],
              u("exec frwd.dbo.cstmDeclCargo_save @cstmDeclCargo_id=null, @cstmDeclDoc_code = 9, @cstmDeclCargo_SN=1, "
                "@cstmCargo_code='7208510001', @cargoDescription='Прокат 1', @cargoWeightGross=0.000, "
                "@cargoWeightNett=0.000, @cargoPlaceCount=0, @cargoAmount=0.000"));
    EXPECT_EQ(nav.statements[5], u("commit"));
    EXPECT_EQ(keysOf(res, "cstmDeclDoc_id"), QList<int>{9});
}

// A copy of a header with a null number and no cargoes still opens the editor, with the number
// left null and no cargo row.
TEST_F(Gtd, CopyOfADeclarationWithoutCargoesOrNumber)
{
    cargoCount = 0;
    // Wraps the fixture's handler, captured by value: only cstmDeclDoc_get changes, to a header
    // with just a key and a null number.
    nav.answer = [inner = nav.answer](const QString &sql) -> Answer {
        if (sql.contains(u("cstmDeclDoc_get")))
            return {true, packet({intField("cstmDeclDoc_id"), textField("cstmDocNumber", 23)}, {{5, QVariant()}})};
        return inner(sql);
    };
    selectKeys({{5, QVariant()}});
    form.user.script = [this] {
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"cstmDocNumber")));
        EXPECT_EQ(cargoes().recordCount(), 0);
        // Returning false closes without saving; with nothing changed no question is asked, and
        // the command ends as resCancelled.
        return false;
    };
    EXPECT_EQ(run(cmdDocCopy), resCancelled);
    EXPECT_EQ(form.user.runs, 1);
}

// A cargo refused by the server rolls the transaction back. The editor stays open with the header
// and both cargoes as the user left them, all still without keys.
TEST_F(Gtd, RefusedCargoSaveRollsBackAndKeepsTheUsersData)
{
    // Every cargo save answers result 0, which the editor takes as a refusal.
    cargoSaveResult = 0;
    form.user.script = [this] {
        EXPECT_TRUE(head().setValue(u"cstmDocNumber", u("N-1")));
        addCargo(1, "7208510009", 10);
        addCargo(2, "7208510010", 20);
        // Stay means the editor remains open after Ok; the transaction ends with rollback instead
        // of commit.
        EXPECT_EQ(form.editor.pressOk(form.user), DocumentEditor::Close::Stay);
        EXPECT_EQ(nav.statements.last(), u("rollback"));
        // The header save had answered key 9, yet after the rollback the header key is null again,
        // as are the cargo keys.
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"cstmDeclDoc_id")));
        EXPECT_EQ(head().value(u"cstmDocNumber").toString(), u("N-1"));
        EXPECT_EQ(cargoes().recordCount(), 2);
        for (cargoes().first(); !cargoes().eof(); cargoes().next())
            EXPECT_TRUE(cargoes().isNull(cargoes().fieldIndex(u"cstmDeclCargo_id")));
        return false;
    };
    form.user.answers = {true}; // then closing without saving
    EXPECT_EQ(run(cmdDocNew), resCancelled);
    // Across the whole run, no commit is sent.
    EXPECT_EQ(nav.statements.count(u("commit")), 0);
    EXPECT_EQ(form.user.errors, QStringList{}); // the host showed the server's refusal
}

// With two declarations selected, Delete drops only the first, key 5, sends nothing else and
// reports key 5 to the host.
TEST_F(Gtd, DeleteDropsTheFirstSelectedDeclarationAlone)
{
    selectKeys({{5, u("A")}, {6, u("B")}});
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocDelete, &res), resDeleted);
    EXPECT_EQ(nav.statements, QStringList{u("exec frwd.dbo.cstmDeclDoc_drop @cstmDeclDoc_id =5")});
    EXPECT_EQ(keysOf(res, "cstmDeclDoc_id"), QList<int>{5});
}

// A changed cargo alone, with the header untouched, still counts as unsaved data. Cancel asks
// first; "No" keeps the edit, and "Yes" drops it.
TEST_F(Gtd, ChangedCargoesAloneAskBeforeClosing)
{
    selectKeys({{5, u("A")}});
    // Answers to the two close questions in order: first No, then Yes.
    form.user.answers = {false, true};
    form.user.script = [this] {
        cargoes().first();
        cargoes().edit();
        cargoes().setValue(u"cargoAmount", 3.0);
        cargoes().post();
        EXPECT_EQ(form.editor.pressCancel(form.user), DocumentEditor::Close::Stay); // No: the edit stays
        EXPECT_DOUBLE_EQ(cargoes().value(u"cargoAmount").toDouble(), 3.0);
        return form.editor.pressCancel(form.user) == DocumentEditor::Close::Cancel; // Yes: dropped
    };
    EXPECT_EQ(run(cmdDocEdit), resCancelled);
    // The same unsaved-data question is asked twice, once per Cancel.
    EXPECT_EQ(form.user.questions, QStringList(2, qv::kUnsavedQuestion));
    // After the second Cancel the cargo edit is gone from the data set.
    EXPECT_EQ(cargoes().changeCount(), 0);
    EXPECT_EQ(nav.statements.size(), 2); // the two loads only
}

// The type picker opens on the current type code and writes the picked code and description into
// the header.
TEST_F(Gtd, TypePickerOpensOnTheCurrentCodeAndCopiesCodeAndName)
{
    form.user.script = [this] {
        // Set inside the script so that this reply is in place when pick is called.
        nav.pickPacket = packet({textField("cstmDocType_id", 3), textField("cstmDocType_descr", 80)},
                                {{u("ПДТ"), u("Предварительная декларация")}});
        // The picked cstmDocType_id lands in cstmDocType_code, while cstmDocType_descr keeps its
        // name.
        EXPECT_EQ(form.editor.pick(customs::docTypePicker(), &form), resOk);
        EXPECT_EQ(head().value(u"cstmDocType_code").toString(), u("ПДТ"));
        EXPECT_EQ(head().value(u"cstmDocType_descr").toString(), u("Предварительная декларация"));
        // A second pick, made only so the recorded request shows the key it opens on now that the
        // code is ПДТ.
        form.editor.pick(customs::docTypePicker(), &form);
        return false;
    };
    // Answers the close question, since the script returns false after changing the header.
    form.user.answers = {true};
    run(cmdDocNew);
    ASSERT_EQ(nav.picks.size(), 2);
    EXPECT_EQ(qvGuidToText(nav.picks[0].entity), qvGuidToText(DocID_CustomsDocTypes));
    EXPECT_EQ(nav.picks[0].commands, 0x7FFFFFFD);
    // The new declaration had no type code yet, so the first pick carries no key value.
    EXPECT_FALSE(nav.picks[0].keyValue.isValid());
    EXPECT_TRUE(nav.picks[0].filter.isEmpty());
    // The second pick opens on the code the first one wrote.
    EXPECT_EQ(nav.picks[1].keyValue.toString(), u("ПДТ"));
}

TEST(CustomsNumber, CopyKeepsTheFirstSixteenCharacters)
{
    // A 23-character number is cut to 16. Exactly 16 characters and shorter texts stay as they
    // are, and an empty number stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"10702030/011226/0012345", "10702030/011226/"},
        {"10702030/011226/", "10702030/011226/"},
        {"1234", "1234"},
        {"", ""},
    };
    for (const auto &[number, kept] : cases)
        EXPECT_EQ(customs::copiedNumber(QString::fromUtf8(number)), QString::fromUtf8(kept)) << number;
}
