// The receiving act without a window: the statements of each command, the save
// of the items with their declared-cargo check, the copy rules, item numbering,
// the item pickers and the contract service, over a recording host.
#include "recact.h"
#include "fakehost.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>

// gtest looks up PrintTo by argument-dependent lookup, so this overload sits at global scope
// beside QString. Failed QString comparisons then print as UTF-8 text, Cyrillic included, rather
// than as raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// The expected texts contain Cyrillic. They are decoded as UTF-8 so they compare equal to the
// strings the editor builds and sends.
QString u(const char *t) { return QString::fromUtf8(t); }
using Row = QMap<QString, QVariant>;

// Builds a data packet over the given columns, with one appended and posted record per Row. Each
// Row sets only the columns it names and leaves the rest null. An empty row list gives columns
// with no record, which the tests use as "nothing found".
QByteArray rowsOf(const QList<qv::Field> &fields, const QList<Row> &rows)
{
    qv::ClientDataSet ds;
    ds.createDataSet(fields);
    for (const Row &r : rows) {
        ds.append();
        for (auto it = r.begin(); it != r.end(); ++it)
            ds.setValue(it.key(), it.value());
        ds.post();
    }
    return ds.packet();
}

// One act header with key 7, shipper 3, agreement 1, main cargo 2 and carrier "52011122". Later
// checks rely on these values, such as the "@shipper_code = 3" pick condition and the carrier that
// Link mode keeps.
QByteArray actRow(int id) { return rowsOf(warehouse::headerSpec().fields, {{{u("recAct_id"), id}, {u("recAct_number"), u("A-1")}, {u("shipper_code"), 3}, {u("agreement_code"), 1}, {u("carrierNumber"), u("52011122")}, {u("mainCargo_code"), 2}, {u("EID_STVDR"), u("{X}")}, {u("colConfigName"), u("узкие")}}}); }

// Builds count items of act act, numbered 1..count. For count 3 the keys are 101, 102, 103, the
// gross weights 10.5, 21 and 31.5, and the package counts 1, 2, 3. Every item shares the mark,
// remark, declaration 1 and shipped cargo 9. A count of 0 gives an act with no items.
QByteArray itemRows(int act, int count)
{
    QList<Row> rows;
    for (int n = 1; n <= count; ++n)
        rows << Row{{u("raItem_id"), 100 + n}, {u("recAct_code"), act}, {u("raItem_SN"), n},
                    {u("raiComWghtGr"), 10.5 * n}, {u("raiComPkgCnt"), n}, {u("cargoMark"), u("Ст3")},
                    {u("remark"), u("прим")}, {u("ID_SHPR"), u("S-%1").arg(n)}, {u("cstmDeclDoc_code"), 1},
                    {u("shpdCargo_code"), 9}};
    return rowsOf(warehouse::itemSpec().fields, rows);
}

// A one-row recAct_id packet, shaped like the selection the host hands the plugin.
QByteArray selection(int id) { return packet({intField("recAct_id")}, {{id}}); }

// Each test gets a fresh editor, host and canned database answers. Every statement the editor
// sends is recorded in nav.statements in send order.
class RecActTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Walks replies in QMap key order, which is sorted, and answers with the first key found
        // anywhere in the SQL text. A statement containing two keys therefore gets the
        // alphabetically smaller one.
        nav.answer = [this](const QString &sql) -> Answer {
            for (auto it = replies.begin(); it != replies.end(); ++it)
                if (sql.contains(it.key()))
                    return it.value();
            // Statements matching no key succeed with no data. This is how "begin tran", "commit"
            // and "rollback" pass unless a test adds a reply for them.
            return Answer{true, QByteArray()};
        };
        // Default database: act 7 with three items. Saves answer with keys 7 and 500, and the
        // declared-cargo check answers with 44, which the save test later finds passed on as
        // @cstmDeclCargo_code.
        replies[u("expRecAct_get")] = {true, actRow(7)};
        replies[u("expRecActItems_list")] = {true, itemRows(7, 3)};
        replies[u("expRecAct_save")] = {true, saveReply("recAct_id", 7)};
        replies[u("expRecActItem_save")] = {true, saveReply("raItem_id", 500)};
        replies[u("expRecActItem_drop")] = {true, saveReply("raItem_id", 101)};
        replies[u("cstmDeclCargo_saveWitnCheck")] = {true, saveReply("cstmDeclCargo_id", 44)};
    }
    // Runs one plugin command against the fake folder. When res is given, it receives the result
    // packet whose keys keysOf reads.
    int run(int cmd, const char **res = nullptr) { return form.run(&folder, cmd, res); }
    // Starts Edit on act 7 and plays the user with script.
    int edit(std::function<bool()> script, const char **res = nullptr)
    {
        // The act key must be in the folder's selection before cmdDocEdit, since the load
        // statements are expected to carry @recAct_id = 7.
        folder.select(selection(7));
        // The script plays the user while the editor is open, and form.user.runs counts how often
        // it ran. Later calls to edit replace the script of earlier ones.
        form.user.script = std::move(script);
        return run(cmdDocEdit, res);
    }
    // Keeps only the recorded statements containing part, in send order. This lets a check skip
    // the load statements and count, for example, item drops.
    QStringList sent(const char *part) const
    {
        QStringList out;
        for (const QString &s : nav.statements)
            if (s.contains(u(part)))
                out << s;
        return out;
    }
    // True only when the editor closes with Ok. A refused validation or a failed save leaves it
    // open and gives false.
    bool ok() { return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok; }
    // Both accessors hand out the editor's live data sets, so scripts change them the same way the
    // window's controls would.
    qv::ClientDataSet &head() { return form.editor.document(); }
    qv::ClientDataSet &items() { return form.editor.items(); }
    // The numbers in list order, a new line still being inserted among them;
    // read without moving the cursor, which would drop an untouched new line.
    QList<int> numbers()
    {
        QList<int> out;
        qv::ClientDataSet rows;
        // The clone walks the same records with its own cursor, so the editor's cursor and its
        // pending insert are left alone.
        rows.cloneCursor(items(), true);
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.value(u"raItem_SN").toInt();
        // The unposted line is not among the clone's records, so its number is placed at its
        // 1-based insert position. For "insert at second" the clone yields 1, 3, 4 and the new
        // line's 2 goes in at index 1, giving 1, 2, 3, 4.
        if (items().state() == qv::DataSetState::Insert)
            out.insert(items().insertRecNo() - 1, items().value(u"raItem_SN").toInt());
        return out;
    }

    // Maps a fragment of SQL text to the answer for any statement containing it. Tests override
    // entries before calling run or edit.
    QMap<QString, Answer> replies;
    // Records each statement sent, its mode, and each picker opened with its arguments. It also
    // supplies pickPacket and pickResult as the pickers' outcome.
    RecordingNavigator nav;
    // nav is declared first, so it is built before the folder that keeps its address and destroyed
    // after it.
    FakeFolder folder{&nav};
    ScriptedForm<RecActEditor> form;
};

} // namespace

// Only the command mask is compared. The mask for exactly one selected act must differ from the
// one for none or several.
TEST_F(RecActTest, StatusOffersEditDeleteCopyForExactlyOneSelectedAct)
{
    const struct
    {
        // -1 means the host has no selection packet at all, which differs from 0, an empty packet.
        int selected; // -1: no selection packet
        int32_t commands;
    } cases[] = {{-1, 0x10}, {0, 0x10}, {1, 0x2B0}, {3, 0x10}};
    for (const auto &c : cases) {
        // The rows carry ids 1..selected, for example ids 1, 2, 3 for the three-act case.
        folder.hasSelection = c.selected >= 0;
        std::vector<std::vector<QVariant>> rows;
        for (int i = 0; i < c.selected; ++i)
            rows.push_back({i + 1});
        folder.selection = packet({intField("recAct_id")}, rows);
        const char *res = nullptr;
        ASSERT_EQ(run(cmdGetStatus, &res), resOk);
        // The status result is read back as a TExtentionStatus. On failure the selection count is
        // printed, to tell the four cases apart.
        EXPECT_EQ(reinterpret_cast<const TExtentionStatus *>(res)->Commands, c.commands) << c.selected;
    }
}

// OK with nothing changed sends no save and reports resCancelled. Only the two load statements
// reach the database, header before items, with the exact spacing shown.
TEST_F(RecActTest, EditLoadsHeaderAndItemsAndUnchangedOkSendsNothing)
{
    const int result = edit([this] { return ok(); });
    EXPECT_EQ(result, resCancelled);
    EXPECT_EQ(nav.statements, QStringList({u("exec frwd.dbo.expRecAct_get @recAct_id = 7"),
                                           u("exec frwd.dbo.expRecActItems_list @recAct_code =7")}));
}

// Both a header reply without rows and a failed items call must end the command with resOk before
// the window opens, so the script never runs.
TEST_F(RecActTest, FailedLoadAnswersOkWithoutWindow)
{
    replies[u("expRecAct_get")] = {true, rowsOf(warehouse::headerSpec().fields, {})};
    EXPECT_EQ(edit([] { return true; }), resOk);
    EXPECT_EQ(form.user.runs, 0);
    // The header is restored here, so only the items failure is under test in the second half.
    replies[u("expRecAct_get")] = {true, actRow(7)};
    replies[u("expRecActItems_list")] = {false, {}};
    EXPECT_EQ(edit([] { return true; }), resOk);
    EXPECT_EQ(form.user.runs, 0);
}

// One header field and one item's declared cargo change. The save must bracket the header save,
// the check and the item save between "begin tran" and "commit".
TEST_F(RecActTest, SaveSendsHeaderCheckAndItemsInOneTransaction)
{
    const char *res = nullptr;
    const int result = edit(
        [this] {
            head().edit();
            head().setValue(u"remark", u("новое"));
            items().first();
            items().edit();
            items().setValue(u"cstmDeclCargo_SN", 2);
            items().setValue(u"cstmCargo_code", u("7208510009"));
            items().post();
            return ok();
        },
        &res);
    // A saved edit reports resChanged and returns the act key 7 for the host to refresh.
    EXPECT_EQ(result, resChanged);
    EXPECT_EQ(keysOf(res, "recAct_id"), QList<int>({7}));
    // The first two statements are the loads and are skipped.
    const QStringList s = nav.statements.mid(2);
    ASSERT_EQ(s.size(), 5) << s.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(s[0], u("begin tran"));
    EXPECT_TRUE(s[1].startsWith(u("exec frwd.dbo.expRecAct_save @recAct_id=7, @recAct_number='A-1', @recAct_date=null, "
                                  "@storage_code=null, @agreement_code=1, @carrierType=null, @carrierNumber='52011122'")))
        << s[1].toStdString();
    // Twenty '@' signs mean twenty parameters, since none of the sent values contains '@'.
    EXPECT_EQ(s[1].count(QLatin1Char('@')), 20);
    EXPECT_TRUE(s[1].endsWith(u("@remark='новое', @remarkSpecial=null, @colConfigName='узкие', @EID_STVDR='{X}'")));
    // The check takes declaration 1 from the loaded item, together with the position and code
    // typed in the script.
    EXPECT_EQ(s[2], u("exec frwd.dbo.cstmDeclCargo_saveWitnCheck @cstmDeclDoc_code=1, @cstmDeclCargo_SN=2, "
                      "@cstmCargo_code='7208510009'"));
    EXPECT_TRUE(s[3].startsWith(u("exec frwd.dbo.expRecActItem_save @raItem_id=101, @recAct_code = 7, @raItem_SN=1, "
                                  "@cargo_code=null")))
        << s[3].toStdString();
    // 44 is the check's reply key, so the check has to run before the item save that carries it.
    EXPECT_TRUE(s[3].contains(u("@agrService_code=null, @cstmDeclDoc_code=1, @cstmDeclCargo_code = 44, "
                                "@cstmCargo_code='7208510009', @cstmRegDoc=null")));
    EXPECT_TRUE(s[3].endsWith(u("@ID_STVDR=null, @ID_SHPR='S-1', @shpdCargo_code=9")));
    // The item save has 66 parameters, counted by '@' as for the header.
    EXPECT_EQ(s[3].count(QLatin1Char('@')), 66);
    EXPECT_EQ(s[4], u("commit"));
    // Recorded modes for begin, header save, check, item save and commit. The three saves inside
    // the transaction are sent in mode 1, the transaction ends in mode 0.
    EXPECT_EQ(nav.modes.mid(2), QList<int>({0, 1, 1, 1, 0}));
}

// A position without a commodity code is not checked. The item then goes out with a null
// declared-cargo key rather than a stale one.
TEST_F(RecActTest, DeclaredCargoKeyIsNullWithoutPositionOrCode)
{
    edit([this] {
        items().first();
        items().edit();
        items().setValue(u"cstmDeclCargo_SN", 2); // no commodity code
        items().post();
        return ok();
    });
    EXPECT_TRUE(sent("saveWitnCheck").isEmpty());
    ASSERT_EQ(sent("expRecActItem_save").size(), 1);
    EXPECT_TRUE(sent("expRecActItem_save")[0].contains(u("@cstmDeclCargo_code = null")));
}

// A new act opens with both the header and a first item in Insert state. The header is saved
// without a key, and the item is saved under the key 31 that the header save returned.
TEST_F(RecActTest, NewActSavesBlankHeaderAndItemWithKeysWrittenBack)
{
    replies[u("expRecAct_save")] = {true, saveReply("recAct_id", 31)};
    const char *res = nullptr;
    form.user.script = [this] {
        EXPECT_EQ(head().state(), qv::DataSetState::Insert);
        EXPECT_EQ(items().state(), qv::DataSetState::Insert);
        return ok();
    };
    EXPECT_EQ(run(cmdDocNew, &res), resChanged);
    EXPECT_EQ(keysOf(res, "recAct_id"), QList<int>({31}));
    ASSERT_EQ(sent("expRecAct_save").size(), 1);
    EXPECT_TRUE(sent("expRecAct_save")[0].startsWith(u("exec frwd.dbo.expRecAct_save @recAct_id=null, @recAct_number=null")));
    ASSERT_EQ(sent("expRecActItem_save").size(), 1);
    EXPECT_TRUE(sent("expRecActItem_save")[0].startsWith(
        u("exec frwd.dbo.expRecActItem_save @raItem_id=null, @recAct_code = 31, @raItem_SN=1,")));
    // The item save's reply key 500 is written back into the item.
    EXPECT_EQ(items().value(u"raItem_id").toInt(), 500);
}

TEST_F(RecActTest, FailedItemSaveRollsBackAndLeavesNewHeaderWithoutKey)
{
    // A reply whose result column is 0 marks the item save as failed.
    replies[u("expRecActItem_save")] = {true, packet({intField("result"), intField("raItem_id")}, {{0, 0}})};
    form.user.script = [this] {
        // Apply reports the failure. The new header keeps a null key, although the header save
        // inside the rolled-back transaction answered with key 7.
        EXPECT_EQ(form.editor.pressApply(form.user), false);
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"recAct_id")));
        return false;
    };
    EXPECT_EQ(run(cmdDocNew), resCancelled);
    // The transaction is rolled back and never committed, so nothing of the failed save stays in
    // the database.
    EXPECT_EQ(nav.statements.last(), u("rollback"));
    EXPECT_TRUE(sent("commit").isEmpty());
}

TEST_F(RecActTest, FailedBeginSendsNothingElse)
{
    // The key matches the "begin tran" statement itself, so the transaction fails to open.
    replies[u("begin tran")] = {false, {}};
    form.user.script = [this] {
        form.editor.pressApply(form.user);
        return false;
    };
    run(cmdDocNew);
    // Only the end of whatever the failed "begin tran" may have opened.
    EXPECT_EQ(nav.statements, QStringList({u("begin tran"), u("if @@trancount > 0 rollback")}));
}

// Removing the last loaded item, key 103, must send one drop. A copied line removed before any
// save has no key, so it sends neither drop nor save.
TEST_F(RecActTest, DeletedItemsWithKeysAreDroppedOthersNot)
{
    edit([this] {
        items().last();
        items().remove(); // key 103
        // A true argument copies the current line, and the copy is posted at once.
        EXPECT_TRUE(form.editor.appendItem(true));
        EXPECT_TRUE(items().remove()); // a copied line never saved
        return ok();
    });
    EXPECT_EQ(sent("expRecActItem_drop"), QStringList({u("exec frwd.dbo.expRecActItem_drop @raItem_id=103")}));
    EXPECT_TRUE(sent("expRecActItem_save").isEmpty());
}

// The copy keeps the column configuration but clears the act's own identifiers and carrier data.
// Only the first item survives: its key, act link, quantities, remark and shipper id are cleared,
// while its mark and shipped cargo stay.
TEST_F(RecActTest, CopyKeepsFirstItemWithoutKeyQuantitiesAndOwnIds)
{
    const char *res = nullptr;
    folder.select(selection(7));
    replies[u("expRecAct_save")] = {true, saveReply("recAct_id", 8)};
    form.user.script = [this] {
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"recAct_id")));
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"recAct_number")));
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"carrierNumber")));
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"mainCargo_code")));
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"EID_STVDR")));
        EXPECT_EQ(head().value(u"colConfigName").toString(), u("узкие"));
        EXPECT_EQ(items().recordCount(), 1);
        items().first();
        for (const char *f : {"raItem_id", "recAct_code", "raiComWghtGr", "raiComPkgCnt", "remark", "ID_SHPR"})
            EXPECT_TRUE(items().isNull(items().fieldIndex(u(f)))) << f;
        // The surviving item is renumbered from 1.
        EXPECT_EQ(items().value(u"raItem_SN").toInt(), 1);
        EXPECT_EQ(items().value(u"cargoMark").toString(), u("Ст3"));
        EXPECT_EQ(items().value(u"shpdCargo_code").toInt(), 9);
        return ok();
    };
    EXPECT_EQ(run(cmdDocCopy, &res), resChanged);
    EXPECT_EQ(keysOf(res, "recAct_id"), QList<int>({8}));
    // Copied items have no keys, so saving the copy drops nothing from act 7.
    EXPECT_TRUE(sent("expRecActItem_drop").isEmpty());
    ASSERT_EQ(sent("expRecActItem_save").size(), 1);
    EXPECT_TRUE(sent("expRecActItem_save")[0].contains(u("@raItem_id=null, @recAct_code = 8")));
}

// An act with no items still opens its copy with one blank item in Insert state.
TEST_F(RecActTest, CopyOfActWithoutItemsStartsWithOneBlankItem)
{
    replies[u("expRecActItems_list")] = {true, itemRows(7, 0)};
    folder.select(selection(7));
    form.user.script = [this] {
        EXPECT_EQ(items().state(), qv::DataSetState::Insert);
        return false;
    };
    // A yes is queued in case closing the unsaved copy asks a question. runs must be 1, proving
    // the window opened once.
    form.user.answers = {true};
    run(cmdDocCopy);
    EXPECT_EQ(form.user.runs, 1);
}

// Of two selected acts, only the current one, 7, is dropped and reported in the result.
TEST_F(RecActTest, DeleteDropsCurrentSelectedActOnly)
{
    replies[u("expRecAct_drop")] = {true, dropReply(1)};
    folder.selection = packet({intField("recAct_id")}, {{7}, {8}});
    folder.hasSelection = true;
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocDelete, &res), resDeleted);
    EXPECT_EQ(nav.statements, QStringList({u("exec frwd.dbo.expRecAct_drop @recAct_id =7")}));
    EXPECT_EQ(keysOf(res, "recAct_id"), QList<int>({7}));
    // With the reply built from 2 instead of 1, the delete answers resCancelled.
    replies[u("expRecAct_drop")] = {true, dropReply(2)};
    EXPECT_EQ(run(cmdDocDelete), resCancelled);
}

// A posted item change counts as unsaved data, so Cancel asks the question.
TEST_F(RecActTest, CancelAfterItemChangeAsksTheQuestion)
{
    edit([this] {
        items().first();
        items().edit();
        items().setValue(u"stack", u("5"));
        items().post();
        // No answer is queued here, which the scripted user treats as No, so the editor stays
        // open.
        EXPECT_EQ(form.editor.pressCancel(form.user), DocumentEditor::Close::Stay); // answered No
        form.user.answers = {true};
        // After a yes, the editor closes with Cancel and the item changes are discarded, leaving
        // changeCount at 0.
        EXPECT_EQ(form.editor.pressCancel(form.user), DocumentEditor::Close::Cancel);
        EXPECT_EQ(items().changeCount(), 0);
        return false;
    });
    EXPECT_EQ(form.user.questions,
              QStringList(2, u("Данные не сохранены. Закрыть документ без сохранения?")));
}

// ---------------------------------------------------------------------------- numbering

TEST_F(RecActTest, ItemNumbering)
{
    struct Case
    {
        const char *name;
        int items;      // loaded items numbered 1..n
        int current;    // 1-based
        std::function<bool(RecActEditor &)> act;
        QList<int> numbers; // afterwards, in list order
        int newAt;          // 1-based position of the new item
    };
    // "insert copy at last" puts the copy at position 3 and moves the old third item to 4. "append
    // copy" copies the first of two items to position 3.
    const Case cases[] = {
        {"append on empty", 0, 0, [](RecActEditor &e) { return e.appendItem(false); }, {1}, 1},
        // The current line's number, and there is none: 0.
        {"insert on empty", 0, 0, [](RecActEditor &e) { return e.insertItem(false); }, {0}, 1},
        {"append", 3, 1, [](RecActEditor &e) { return e.appendItem(false); }, {1, 2, 3, 4}, 4},
        {"insert at first", 3, 1, [](RecActEditor &e) { return e.insertItem(false); }, {1, 2, 3, 4}, 1},
        {"insert at second", 3, 2, [](RecActEditor &e) { return e.insertItem(false); }, {1, 2, 3, 4}, 2},
        {"insert copy at last", 3, 3, [](RecActEditor &e) { return e.insertItem(true); }, {1, 2, 3, 4}, 3},
        {"append copy", 2, 1, [](RecActEditor &e) { return e.appendItem(true); }, {1, 2, 3}, 3},
    };
    for (const Case &c : cases) {
        // Each case reloads act 7 with its own item count before the editor opens.
        replies[u("expRecActItems_list")] = {true, itemRows(7, c.items)};
        edit([&] {
            // A current of 0 leaves the cursor where loading put it, on an empty set.
            if (c.current > 0)
                items().setRecNo(c.current);
            EXPECT_TRUE(c.act(form.editor)) << c.name;
            // A new line stays unposted until something is typed into it; a copy is posted.
            const bool copy = QString(u(c.name)).contains(u("copy"));
            EXPECT_EQ(items().state(), copy ? qv::DataSetState::Browse : qv::DataSetState::Insert) << c.name;
            // A posted copy is at the cursor's position, while an unposted new line only has an
            // insert position.
            const int at = copy ? items().recNo() : items().insertRecNo();
            // Every loaded item carries a mark, so a non-null mark shows the values were copied
            // from the current line.
            const bool copied = !items().isNull(items().fieldIndex(u"cargoMark"));
            EXPECT_EQ(at, c.newAt) << c.name;
            // Key and gross weight are cleared on every new line, copied or not.
            EXPECT_TRUE(items().isNull(items().fieldIndex(u"raItem_id"))) << c.name;
            EXPECT_TRUE(items().isNull(items().fieldIndex(u"raiComWghtGr"))) << c.name;
            if (QString(u(c.name)).contains(u("copy"))) {
                EXPECT_TRUE(copied) << c.name;
                EXPECT_EQ(items().value(u"remark").toString(), u("прим")) << c.name;
            } else {
                EXPECT_FALSE(copied) << c.name;
            }
            EXPECT_EQ(numbers(), c.numbers) << c.name;
            // Returning false leaves without pressing OK, so nothing is saved between cases.
            return false;
        });
    }
}

// ---------------------------------------------------------------------------- pickers and services

TEST_F(RecActTest, ItemPickersOpenOnCurrentValueAndCopyByName)
{
    // The row the host's picker returns: its deliveryTerm_id must land in the item's
    // deliveryTerm_code.
    nav.pickPacket = packet({textField("deliveryTerm_id", 3)}, {{u("CIF")}});
    edit([this] {
        items().first();
        items().edit();
        items().setValue(u"deliveryTerm_code", u("FOB"));
        items().post();
        // The picker is opened for the item column by name, and returns resOk once the value is
        // written.
        EXPECT_EQ(form.editor.pickItem(*warehouse::itemPicker(u("deliveryTerm_code")), &form), resOk);
        EXPECT_EQ(items().value(u"deliveryTerm_code").toString(), u("CIF"));
        return false;
    });
    ASSERT_EQ(nav.picks.size(), 1);
    EXPECT_EQ(nav.picks[0].entity, DocID_DeliveryTerms);
    // The picker opens on the item's current value, FOB.
    EXPECT_EQ(nav.picks[0].keyValue.toString(), u("FOB"));
    EXPECT_EQ(nav.picks[0].commands, 0x7FFFFFFD);
}

// The packing picker's row fills the item's package_code and package_rname. A column named
// packet_code is never filled, so the packet's names are not copied as they stand.
TEST_F(RecActTest, PackingPickerFillsThePackageFromPacketColumns)
{
    nav.pickPacket = packet({intField("packet_id"), textField("packet_rshort"), textField("packet_rname")},
                            {{2, u("Мешок"), u("Мешки")}});
    edit([this] {
        form.editor.pickItem(*warehouse::itemPicker(u("package_rshort")), &form);
        EXPECT_EQ(items().value(u"package_code").toInt(), 2);
        EXPECT_EQ(items().value(u"package_rname").toString(), u("Мешки"));
        EXPECT_TRUE(items().isNull(items().fieldIndex(u"packet_code")));
        return false;
    });
}

TEST_F(RecActTest, ShipperContractNeedsShipperAndClearsAppendix)
{
    nav.pickPacket = packet({textField("contractNo", 60)}, {{u("K-9")}});
    // A header holding only its key has no shipper.
    replies[u("expRecAct_get")] = {true, rowsOf(warehouse::headerSpec().fields, {{{u("recAct_id"), 7}}})};
    edit([this] {
        // Without a shipper no picker opens, and the error text is returned instead.
        EXPECT_EQ(form.editor.pickShipperContract(&form), u("Отправитель не указан"));
        return false;
    });
    EXPECT_TRUE(nav.picks.isEmpty());
    replies[u("expRecAct_get")] = {true, actRow(7)};
    edit([this] {
        items().first();
        items().edit();
        items().setValue(u"contractAppendix", u("доп"));
        items().post();
        // An empty string means success. The picked contract number is written, and the item's
        // earlier appendix is cleared.
        EXPECT_EQ(form.editor.pickShipperContract(&form), QString());
        EXPECT_EQ(items().value(u"contractNo").toString(), u("K-9"));
        EXPECT_TRUE(items().isNull(items().fieldIndex(u"contractAppendix")));
        return false;
    });
    ASSERT_EQ(nav.picks.size(), 1);
    EXPECT_EQ(nav.picks[0].entity, DocID_ShipperContracts);
    // The contract list is filtered by the act's shipper, 3.
    EXPECT_EQ(nav.picks[0].condition, u("@shipper_code = 3"));
}

// Choosing a declaration sets its key on the item and clears the old declared position. A second
// picker for the commodity code then follows.
TEST_F(RecActTest, DeclarationPickIsFollowedByCodePickOnlyWhenChosen)
{
    nav.pickPacket = packet({intField("cstmDeclDoc_id"), textField("cstmDocType_code", 3),
                             textField("cstmDocNumber", 23), textField("cstmCargo_code", 12)},
                            {{5, u("ДТ"), u("10702030/011226/0012345"), u("7208")}});
    edit([this] {
        items().first();
        items().edit();
        items().setValue(u"cstmDeclCargo_SN", 4);
        items().post();
        form.editor.pickCustomsDeclaration(&form);
        EXPECT_EQ(items().value(u"cstmDeclDoc_code").toInt(), 5);
        EXPECT_TRUE(items().isNull(items().fieldIndex(u"cstmDeclCargo_SN")));
        EXPECT_EQ(items().value(u"cstmCargo_code").toString(), u("7208"));
        return false;
    });
    ASSERT_EQ(nav.picks.size(), 2);
    EXPECT_EQ(nav.picks[0].entity, DocID_CustomsDeclarations);
    EXPECT_EQ(nav.picks[1].entity, DocID_CustomsCargoCodes);
    nav.picks.clear();
    // When the declaration picker is cancelled, the commodity-code picker is not opened, so only
    // one pick is recorded.
    nav.pickResult = resCancelled;
    // The comma expression runs the pick and then returns false, leaving without saving.
    edit([this] { return form.editor.pickCustomsDeclaration(&form), false; });
    EXPECT_EQ(nav.picks.size(), 1);
}

TEST_F(RecActTest, ContractServiceChoice)
{
    const QList<qv::Field> f = warehouse::serviceFields();
    // One service line of agreement 1. Only its key and serviceGUID differ between the cases
    // below.
    auto line = [](int id, const char *guid) {
        return Row{{u("agrService_id"), id}, {u("agreement_code"), 1}, {u("comerCargo_name"), u("Уголь")},
                   {u("comerCargo_nativeCode"), u("2701")}, {u("serviceGUID"), u(guid)}};
    };
    // The serviceGUID that counts as a match. Lines with "{OTHER}" are ignored by the choice.
    const char *handling = "{44E159D8-A63E-49B6-8A23-F59DEA18C61C}";
    int asked = 0;
    // Counts how often the choice dialog is shown, and always accepts.
    auto chooser = [&asked] { return ++asked, true; };

    // one handling line among others: assigned without a question
    replies[u("cmrAgrService_list")] = {true, rowsOf(f, {line(1, handling), line(2, "{OTHER}")})};
    // A single matching line is taken without a dialog. Its key and the cargo's native code are
    // copied into the current item.
    edit([&] {
        EXPECT_EQ(form.editor.selectContractService(chooser), QString());
        EXPECT_EQ(items().value(u"agrService_code").toInt(), 1);
        EXPECT_EQ(items().value(u"comerCargo_nativeCode").toString(), u("2701"));
        // The second call reuses the loaded list, so only one list statement is sent.
        form.editor.selectContractService(chooser); // the cache is reused
        return false;
    });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(sent("cmrAgrService_list"), QStringList({u("exec frwd.dbo.cmrAgrService_list @agreement_code = 1")}));

    // two handling lines: the dialog decides
    replies[u("cmrAgrService_list")] = {true, rowsOf(f, {line(1, handling), line(3, handling)})};
    // Two matching lines leave the choice to the dialog, which is shown once.
    edit([&] {
        EXPECT_EQ(form.editor.selectContractService(chooser), QString());
        return false;
    });
    EXPECT_EQ(asked, 1);

    // none
    replies[u("cmrAgrService_list")] = {true, rowsOf(f, {line(2, "{OTHER}")})};
    edit([&] {
        EXPECT_EQ(form.editor.selectContractService(chooser), u("Выбранный договор не содержит услуги ПРР"));
        return false;
    });

    // a failed call leaves the cache closed: the next attempt asks again
    nav.statements.clear();
    replies[u("cmrAgrService_list")] = {false, {}};
    // A failed list call is not cached, so each of the two attempts sends its own statement.
    edit([&] {
        form.editor.selectContractService(chooser);
        form.editor.selectContractService(chooser);
        return false;
    });
    EXPECT_EQ(sent("cmrAgrService_list").size(), 2);

    // no contract
    replies[u("expRecAct_get")] = {true, rowsOf(warehouse::headerSpec().fields, {{{u("recAct_id"), 7}}})};
    edit([&] {
        EXPECT_EQ(form.editor.selectContractService(chooser), u("Договор не указан"));
        return false;
    });
}

// Picking a contract writes its key and client name into the header. It also clears the service
// and commercial cargo of every item, since those belong to the old contract.
TEST_F(RecActTest, PickingContractClearsItemServices)
{
    nav.pickPacket = packet({intField("agreement_id"), textField("agrNumber"), intField("client_code"),
                             textField("client_rname", 100)},
                            {{2, u("16/2026"), 3, u("Уголь-Экспорт")}});
    edit([this] {
        items().first();
        items().edit();
        items().setValue(u"agrService_code", 1);
        items().setValue(u"comerCargo_name", u("Уголь"));
        items().post();
        EXPECT_EQ(form.editor.pickContract(&form), resOk);
        EXPECT_EQ(head().value(u"agreement_code").toInt(), 2);
        EXPECT_EQ(head().value(u"client_rname").toString(), u("Уголь-Экспорт"));
        for (items().first(); !items().eof(); items().next()) {
            EXPECT_TRUE(items().isNull(items().fieldIndex(u"agrService_code")));
            EXPECT_TRUE(items().isNull(items().fieldIndex(u"comerCargo_name")));
        }
        return false;
    });
    // The contract picker opens on the act's previous agreement, 1.
    EXPECT_EQ(nav.picks[0].keyValue.toInt(), 1);
}

TEST_F(RecActTest, HeaderPickerPassesFilterAndCaption)
{
    // The picker is cancelled, so only its arguments and the unchanged header are checked.
    nav.pickResult = resCancelled;
    edit([this] {
        form.editor.pick(*warehouse::headerPicker(u("dbeShipperRname")), &form);
        return false;
    });
    ASSERT_EQ(nav.picks.size(), 1);
    EXPECT_EQ(nav.picks[0].entity, DocID_Partners);
    // The shipper column's picker passes its partner filter and caption, and opens on the current
    // shipper 3.
    EXPECT_EQ(nav.picks[0].filter, u("shipper_role = 1"));
    EXPECT_EQ(nav.picks[0].filterCaption, u("Отправители"));
    EXPECT_EQ(nav.picks[0].keyValue.toInt(), 3);
    // A cancelled pick leaves the shipper as loaded.
    EXPECT_EQ(head().value(u"shipper_code").toInt(), 3);
}

// ---------------------------------------------------------------------------- shipped cargo

namespace {

// One shipped-cargo register record, key 55, whose values the tests find copied into the act. The
// trader name varies per test and drives the partner lookup.
QByteArray registerRow(const char *trader)
{
    return rowsOf(warehouse::shippedFields(),
                  {{{u("shpdCargo_id"), 55}, {u("ID_SHPR"), u("VS-1")}, {u("carrierNumber"), u("99999999")},
                    {u("waybillNumber"), u("ЭА1")}, {u("remark"), u("из реестра")}, {u("trader_rname"), u(trader)},
                    {u("consignee_rname"), u("Получатель из реестра")}, {u("cargoMark"), u("09Г2С")},
                    {u("cstmDocNumber"), u("10216100/070315/0001234")},
                    {u("ariveDate"), QDateTime(QDate(2015, 3, 11), QTime(0, 0))}, {u("wghtGr"), 61.25}}});
}

// The reply of expRecActItems_loadOrders: raItem_id and the load order's number.
QByteArray usedItems(const std::vector<std::vector<QVariant>> &rows)
{
    return packet({intField("raItem_id"), textField("loadOrder_number", 10)}, rows);
}

} // namespace

// Link and Append fill only the header fields that are empty and keep the loaded items' own
// values. Replace takes the carrier, mark, remark and weight from the register.
TEST_F(RecActTest, LinkAndAppendKeepWhatTheActHoldsReplaceTakesTheRegister)
{
    const struct
    {
        RecActEditor::ApplyMode mode;
        const char *carrier;    // the act's carrier number afterwards
        const char *mark;       // the first item's mark afterwards
        const char *itemRemark; // the first item's remark afterwards
    } cases[] = {
        {RecActEditor::ApplyMode::Link, "52011122", "Ст3", "прим"},
        {RecActEditor::ApplyMode::Append, "52011122", "Ст3", "прим"},
        {RecActEditor::ApplyMode::Replace, "99999999", "09Г2С", "из реестра"},
    };
    // The trader's name resolves to partner 4.
    replies[u("refPartners_list")] = {true, rowsOf({intField("partner_id"), textField("partner_rname", 100),
                                                    textField("partner_ename", 100)},
                                                   {{{u("partner_id"), 4}, {u("partner_rname"), u("KTC")}}})};
    // Any declaration number resolves to declaration 12.
    replies[u("cstmDeclDoc_check")] = {true, packet({intField("cstmDeclDoc_id"), textField("cstmDocType_code", 3)},
                                                    {{12, u("ДТ")}})};
    // No item is used by a load order, so Replace asks nothing.
    replies[u("expRecActItems_loadOrders")] = {true, usedItems({})};
    for (const auto &c : cases) {
        edit([&] {
            qv::ClientDataSet reg;
            reg.loadPacket(registerRow("Korea Trading Co"));
            reg.first();
            items().first();
            items().edit();
            // The first item loses its declaration so the apply links it to 12.
            items().setValue(u"cstmDeclDoc_code", qv::nullVariant());
            items().post();
            // An empty chooser is passed, so nothing may ask the user here.
            form.editor.applyShipped(reg, {reg.bookmark()}, c.mode, {});
            EXPECT_EQ(head().value(u"carrierNumber").toString(), u(c.carrier));
            // "A-1" was already set and is kept, while the empty waybill number is filled from the
            // register.
            EXPECT_EQ(head().value(u"recAct_number").toString(), u("A-1")); // not empty: kept
            EXPECT_EQ(head().value(u"waybillNumber").toString(), u("ЭА1"));  // was empty
            // The register's arrival date becomes the waybill date.
            EXPECT_EQ(head().value(u"waybillDirectDate").toDateTime().date(), QDate(2015, 3, 11));
            // The register's consignee name is not copied.
            EXPECT_TRUE(head().isNull(head().fieldIndex(u"consignee_rname")));
            EXPECT_EQ(head().value(u"trader_code").toInt(), 4);
            items().first();
            EXPECT_EQ(items().value(u"shpdCargo_code").toInt(), 55);
            EXPECT_EQ(items().value(u"cargoMark").toString(), u(c.mark));
            EXPECT_EQ(items().value(u"remark").toString(), u(c.itemRemark));
            EXPECT_EQ(items().value(u"cstmDeclDoc_code").toInt(), 12);
            if (c.mode == RecActEditor::ApplyMode::Replace) {
                EXPECT_EQ(items().recordCount(), 1);
                EXPECT_DOUBLE_EQ(items().value(u"raiComWghtGr").toDouble(), 61.25);
                EXPECT_TRUE(items().isNull(items().fieldIndex(u"raItem_id")));
                // The new item is built from the first old one, but quantities come from the
                // register alone.
                EXPECT_TRUE(items().isNull(items().fieldIndex(u"raiComPkgCnt"))); // the template's count is not kept
                EXPECT_EQ(items().value(u"shpdCargo_code").toInt(), 55);
                EXPECT_TRUE(form.editor.saveDocument());
                // Saving after Replace drops all three old items.
                EXPECT_EQ(sent("expRecActItem_drop").size(), 3); // the replaced items leave the stock
                EXPECT_EQ(sent("expRecActItems_loadOrders").value(0),
                          u("exec frwd.dbo.expRecActItems_loadOrders @recAct_code = 7"));
            } else {
                // Link and Append keep all three loaded items.
                EXPECT_EQ(items().recordCount(), 3);
            }
            return false;
        });
    }
    // The trader is looked up by its name as the parameter shown.
    EXPECT_EQ(sent("refPartners_list")[0], u("exec frwd.dbo.refPartners_list @partner_esname = 'Korea Trading Co'"));
    // The loaded items carry no declaration number, so the check is sent with null.
    EXPECT_EQ(sent("cstmDeclDoc_check")[0], u("exec frwd.dbo.cstmDeclDoc_check @cstmDocNumber=null"));
}

TEST_F(RecActTest, TraderNamedTwiceIsPickedAndUnknownTraderIsCleared)
{
    const QList<qv::Field> partner = {intField("partner_id"), textField("partner_rname", 100),
                                      textField("partner_ename", 100)};
    replies[u("cstmDeclDoc_check")] = {true, packet({intField("cstmDeclDoc_id")}, {{12}})};
    // Two partners match the name, so the apply has to ask.
    replies[u("refPartners_list")] = {true, rowsOf(partner, {{{u("partner_id"), 4}}, {{u("partner_id"), 5}}})};
    QList<TGUID> asked;
    edit([&] {
        qv::ClientDataSet reg;
        reg.loadPacket(registerRow("Twice"));
        reg.first();
        // The callback is the picker, given the entity to choose from. Its returned row decides
        // the trader.
        form.editor.applyShipped(reg, {}, RecActEditor::ApplyMode::Link, [&](const TGUID &entity) {
            asked << entity;
            return rowsOf(partner, {{{u("partner_id"), 5}, {u("partner_rname"), u("Второй")}}});
        });
        EXPECT_EQ(head().value(u"trader_code").toInt(), 5);
        EXPECT_EQ(head().value(u"trader_rname").toString(), u("Второй"));
        return false;
    });
    // Exactly one question is asked, for partners.
    EXPECT_EQ(asked, QList<TGUID>({DocID_Partners}));
    // No partner matches, so an earlier trader is cleared rather than left stale.
    replies[u("refPartners_list")] = {true, rowsOf(partner, {})};
    edit([&] {
        qv::ClientDataSet reg;
        reg.loadPacket(registerRow("Nobody"));
        reg.first();
        head().edit();
        head().setValue(u"trader_code", 4);
        form.editor.applyShipped(reg, {}, RecActEditor::ApplyMode::Link, {});
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"trader_code")));
        return false;
    });
}

TEST_F(RecActTest, UnknownDeclarationsAskTheTypeOnceAndCancelledTypeLeavesItemsUnlinked)
{
    // The check finds no declaration, so one is created with the type the user gives.
    replies[u("cstmDeclDoc_check")] = {true, packet({intField("cstmDeclDoc_id")}, {})};
    replies[u("cstmDeclDoc_save")] = {true, saveReply("cstmDeclDoc_id", 77)};
    int asked = 0;
    edit([&] {
        for (items().first(); !items().eof(); items().next()) {
            items().edit();
            items().setValue(u"cstmDeclDoc_code", qv::nullVariant());
            // All three items share one number containing a quote.
            items().setValue(u"cstmDocNumber", u("N'1"));
            items().post();
        }
        qv::ClientDataSet reg;
        reg.loadPacket(registerRow(""));
        reg.first();
        form.editor.applyShipped(reg, {}, RecActEditor::ApplyMode::Link, [&](const TGUID &) {
            ++asked;
            return packet({textField("cstmDocType_id", 3)}, {{u("ДТ")}});
        });
        for (items().first(); !items().eof(); items().next())
            EXPECT_EQ(items().value(u"cstmDeclDoc_code").toInt(), 77);
        return false;
    });
    // Three items with the same number ask the type only once.
    EXPECT_EQ(asked, 1);
    // One declaration save per item is sent. Each receives key 77.
    ASSERT_EQ(sent("cstmDeclDoc_save").size(), 3);
    // The quote is doubled inside the SQL literal, so N'1 is sent as 'N''1'.
    EXPECT_EQ(sent("cstmDeclDoc_save")[0],
              u("exec frwd.dbo.cstmDeclDoc_save @cstmDeclDoc_id = null, @cstmDocType_code = 'ДТ', @cstmDocStatus = 0, "
                "@cstmDocNumber = 'N''1', @dateBegin = null, @dateReturn = null, @totalWeightGross = 0, "
                "@totalWeightNett = 0, @totalPlaceCount = 0, @totalCargoAmount = 0"));
    // An empty trader name sends no partner lookup.
    EXPECT_TRUE(sent("refPartners_list").isEmpty());

    const struct
    {
        const char *number;  // every item's declaration number
        int asks;            // type questions of the apply
    } cases[] = {
        {"N'2", 3}, // each unlinked item asks again after a cancel
        {"", 0},    // no number: no declaration is made, nothing is asked
        {"  ", 0},
    };
    // The user cancels the type question in every case: the callback returns an empty packet.
    for (const auto &c : cases) {
        nav.statements.clear();
        asked = 0;
        edit([&] {
            for (items().first(); !items().eof(); items().next()) {
                items().edit();
                items().setValue(u"cstmDeclDoc_code", qv::nullVariant());
                // An empty case string stores null, while "  " stores the spaces, which must count
                // as no number too.
                items().setValue(u"cstmDocNumber", *c.number ? QVariant(u(c.number)) : qv::nullVariant());
                items().post();
            }
            qv::ClientDataSet reg;
            reg.loadPacket(registerRow(""));
            reg.first();
            form.editor.applyShipped(reg, {}, RecActEditor::ApplyMode::Link, [&](const TGUID &) {
                ++asked;
                return QByteArray();
            });
            for (items().first(); !items().eof(); items().next())
                EXPECT_TRUE(items().isNull(items().fieldIndex(u"cstmDeclDoc_code")));
            return false;
        });
        EXPECT_EQ(asked, c.asks) << c.number;
        EXPECT_TRUE(sent("cstmDeclDoc_save").isEmpty()) << c.number;
    }
}

// The question names the kept items by number and groups them by load order.
TEST(RecActTexts, KeptItemsQuestionNamesTheItemsAndTheirLoadOrders)
{
    using warehouse::KeptItem;
    const struct
    {
        QList<KeptItem> kept;
        bool othersLeave;
        const char *question;
    } cases[] = {
        {{{1, u("П-101")}, {2, u("П-101")}}, false,
         "Позиции 1, 2 используются в поручении П-101: они останутся в акте, а выбранный груз будет добавлен новыми "
         "позициями. Продолжить?"},
        {{{2, u("П-101")}}, true,
         "Позиция 2 используется в поручении П-101: она останется в акте, а выбранный груз будет добавлен новыми "
         "позициями; остальные позиции акта будут удалены. Продолжить?"},
        {{{3, u("П-102")}, {1, u("П-101")}, {2, u("П-102")}}, true,
         "Позиции 2, 3 используются в поручении П-102, позиция 1 — в поручении П-101: они останутся в акте, а "
         "выбранный груз будет добавлен новыми позициями; остальные позиции акта будут удалены. Продолжить?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(warehouse::keptItemsQuestion(c.kept, c.othersLeave), u(c.question));
}

// Replace mode on an act whose items load orders ship from: those items stay,
// and the clerk is told which and why before anything changes.
TEST_F(RecActTest, ReplaceModeAsksBeforeKeepingItemsThatLoadOrdersUse)
{
    // No partner matches, so the trader lookup changes nothing that matters here.
    replies[u("refPartners_list")] = {true, rowsOf({intField("partner_id")}, {})};
    replies[u("cstmDeclDoc_check")] = {true, packet({intField("cstmDeclDoc_id"), textField("cstmDocType_code", 3)},
                                                    {{12, u("ДТ")}})};
    // Each case sets which items load orders use and how the clerk answers. It then checks the
    // items afterwards and the drops of the following save.
    const struct
    {
        const char *what;
        bool readable;                          // the used-items reply comes back
        std::vector<std::vector<QVariant>> used; // raItem_id, load order
        QList<bool> answers;
        const char *question; // "" when none is asked
        QList<int> itemsAfter; // raItem_id of the items afterwards (0: a new one); empty: unchanged
        int drops;             // item drops of the save that follows
    } cases[] = {
        {"no item in use", true, {}, {}, "", {0}, 3},
        {"two in use, the clerk says no", true, {{101, u("П-101")}, {103, u("П-102")}}, {false},
         "Позиция 1 используется в поручении П-101, позиция 3 — в поручении П-102: они останутся в акте, а выбранный "
         "груз будет добавлен новыми позициями; остальные позиции акта будут удалены. Продолжить?",
         {}, 0},
        {"two in use, the clerk says yes", true, {{101, u("П-101")}, {103, u("П-102")}}, {true},
         "Позиция 1 используется в поручении П-101, позиция 3 — в поручении П-102: они останутся в акте, а выбранный "
         "груз будет добавлен новыми позициями; остальные позиции акта будут удалены. Продолжить?",
         {101, 103, 0}, 1},
        {"all in use", true, {{101, u("П-101")}, {102, u("П-101")}, {103, u("П-101")}}, {true},
         "Позиции 1, 2, 3 используются в поручении П-101: они останутся в акте, а выбранный груз будет добавлен новыми "
         "позициями. Продолжить?",
         {101, 102, 103, 0}, 0},
        {"the used items cannot be read", false, {}, {}, "", {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // When readable is false, the used-items call fails.
        replies[u("expRecActItems_loadOrders")] = c.readable ? Answer{true, usedItems(c.used)} : Answer{false, {}};
        nav.statements.clear();
        edit([&] {
            qv::ClientDataSet reg;
            reg.loadPacket(registerRow("Korea Trading Co"));
            reg.first();
            QStringList asked;
            QList<bool> answers = c.answers;
            // The fifth argument asks the clerk a yes/no question. When the queued answers run
            // out, it answers no.
            const bool applied = form.editor.applyShipped(
                reg, {reg.bookmark()}, RecActEditor::ApplyMode::Replace, {}, [&](const QString &question) {
                    asked << question;
                    return answers.isEmpty() ? false : answers.takeFirst();
                });
            // A question is asked only when some item is in use.
            EXPECT_EQ(asked, *c.question ? QStringList{u(c.question)} : QStringList());
            // The apply reports success exactly when the items change.
            EXPECT_EQ(applied, !c.itemsAfter.isEmpty());
            QList<int> ids;
            for (items().first(); !items().eof(); items().next())
                ids << items().value(u"raItem_id").toInt();
            // A "no" or an unreadable used-items reply must leave the act as loaded. No partner or
            // declaration lookup may have been sent, so the question comes before any write.
            if (c.itemsAfter.isEmpty()) {
                // Nothing changed: neither the header nor the items, nothing asked of the database.
                EXPECT_EQ(ids, QList<int>({101, 102, 103}));
                EXPECT_EQ(head().value(u"carrierNumber").toString(), u("52011122"));
                EXPECT_EQ(head().changeCount(), 0);
                EXPECT_EQ(items().changeCount(), 0);
                EXPECT_TRUE(sent("refPartners_list").isEmpty());
                EXPECT_TRUE(sent("cstmDeclDoc_check").isEmpty());
                return false;
            }
            // Kept items stay first by key, and the register's new item, key 0, comes last.
            EXPECT_EQ(ids, c.itemsAfter);
            items().last();
            EXPECT_DOUBLE_EQ(items().value(u"raiComWghtGr").toDouble(), 61.25);
            EXPECT_EQ(items().value(u"shpdCargo_code").toInt(), 55);
            // OK saves, so the drops of the replaced items can be counted.
            return ok();
        });
        EXPECT_EQ(sent("expRecActItem_drop").size(), c.drops);
        // Only 102 is free of load orders, so it is the single item dropped.
        if (c.drops == 1) {
            EXPECT_EQ(sent("expRecActItem_drop")[0], u("exec frwd.dbo.expRecActItem_drop @raItem_id=102"));
        }
    }
}

// An unlinked item that names declared goods is refused before any transaction opens. An item
// missing the position or the code is saved without the check.
TEST_F(RecActTest, ItemWithDeclaredGoodsButNoDeclarationIsRefusedBeforeTheSave)
{
    const struct
    {
        const char *number; // the item's declaration number, not linked
        const char *sn;     // "поз."
        const char *code;   // "код товара"
        const char *error;  // "" when the save goes on
    } cases[] = {
        {"10216100/070315/0001234", "5", "7208510009",
         "Позиция 2: декларация 10216100/070315/0001234 не выбрана из списка таможенных деклараций. Выберите её "
         "кнопкой в колонке «таможенная декларация, номер» или очистите «таможенная декларация, поз.» и «таможенная "
         "декларация, код товара»."},
        {"", "5", "7208510009",
         "Позиция 2: не выбрана таможенная декларация, а «таможенная декларация, поз.» и «таможенная декларация, код "
         "товара» заполнены. Выберите декларацию кнопкой в колонке «таможенная декларация, номер» или очистите эти "
         "колонки."},
        {"10216100/070315/0001234", "", "7208510009", ""}, // no declared goods: saved without the check
        {"10216100/070315/0001234", "5", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        nav.statements.clear();
        form.user.errors.clear();
        edit([&] {
            // The second item is used, so the message starts with "Позиция 2".
            items().setRecNo(2);
            items().edit();
            items().setValue(u"cstmDeclDoc_code", qv::nullVariant());
            items().setValue(u"cstmDocNumber", *c.number ? QVariant(u(c.number)) : qv::nullVariant());
            items().setValue(u"cstmDeclCargo_SN", *c.sn ? QVariant(u(c.sn)) : qv::nullVariant());
            items().setValue(u"cstmCargo_code", *c.code ? QVariant(u(c.code)) : qv::nullVariant());
            items().post();
            if (*c.error) {
                // The refused OK keeps the editor open, and the script leaves by returning false.
                EXPECT_FALSE(ok());
                return false;
            }
            return ok();
        });
        if (*c.error) {
            EXPECT_EQ(form.user.errors, QStringList{u(c.error)});
            // Nothing is sent to the database when the save is refused.
            EXPECT_TRUE(sent("begin tran").isEmpty());
            EXPECT_TRUE(sent("expRecActItem_save").isEmpty());
        } else {
            EXPECT_EQ(form.user.errors, QStringList());
            EXPECT_EQ(sent("expRecActItem_save").size(), 1);
            // Without both position and code, no declared-cargo check is sent.
            EXPECT_TRUE(sent("cstmDeclCargo_saveWitnCheck").isEmpty());
        }
    }
}

// An item stored so earlier is not sent again, so it does not hold up a save of the header.
TEST_F(RecActTest, StoredItemWithoutADeclarationDoesNotHoldUpOtherChanges)
{
    // An item is stored with declared goods but no declaration.
    qv::ClientDataSet stored;
    stored.loadPacket(itemRows(7, 2));
    stored.last();
    stored.edit();
    stored.setValue(u"cstmDeclDoc_code", qv::nullVariant());
    stored.setValue(u"cstmDeclCargo_SN", 5);
    stored.setValue(u"cstmCargo_code", u("7208510009"));
    stored.post();
    // Merging the change log makes the edited values look loaded, so the item counts as unchanged.
    stored.mergeChangeLog();
    replies[u("expRecActItems_list")] = {true, stored.packet()};
    edit([&] {
        head().edit();
        head().setValue(u"remark", u("новое"));
        return ok();
    });
    // Only changed items are checked and sent, so the header is saved without an error.
    EXPECT_EQ(form.user.errors, QStringList());
    EXPECT_EQ(sent("expRecAct_save").size(), 1);
    EXPECT_TRUE(sent("expRecActItem_save").isEmpty());
}

// The act's walks that write into its items meet every item once and take
// "the first item" by number, whatever index the grid's sort has put on the
// items, the written column's own included.
TEST_F(RecActTest, WritingWalksMeetEveryItemWhateverTheSort)
{
    // No partner matches, the declaration resolves to 12, and no item is used by a load order.
    replies[u("refPartners_list")] = {true, rowsOf({intField("partner_id")}, {})};
    replies[u("cstmDeclDoc_check")] = {true, packet({intField("cstmDeclDoc_id"), textField("cstmDocType_code", 3)},
                                                    {{12, u("ДТ")}})};
    replies[u("expRecActItems_loadOrders")] = {true, usedItems({})};
    const struct
    {
        const char *name;
        const char *sortField;
        bool descending;
        std::function<void(RecActEditor &, qv::ClientDataSet &reg)> run;
        std::function<void(qv::ClientDataSet &items)> check;
    } cases[] = {
        {"a contract picked, by service descending", "comerCargo_name", true,
         [](RecActEditor &e, qv::ClientDataSet &) { EXPECT_TRUE(e.contractChanged()); },
         [](qv::ClientDataSet &i) {
             for (i.first(); !i.eof(); i.next()) {
                 EXPECT_TRUE(i.isNull(i.fieldIndex(u"comerCargo_name"))) << i.value(u"raItem_SN").toInt();
                 EXPECT_TRUE(i.isNull(i.fieldIndex(u"agrService_code"))) << i.value(u"raItem_SN").toInt();
             }
         }},
        {"a contract picked, by service ascending", "comerCargo_name", false,
         [](RecActEditor &e, qv::ClientDataSet &) { EXPECT_TRUE(e.contractChanged()); },
         [](qv::ClientDataSet &i) {
             for (i.first(); !i.eof(); i.next())
                 EXPECT_TRUE(i.isNull(i.fieldIndex(u"comerCargo_name"))) << i.value(u"raItem_SN").toInt();
         }},
        {"register appended, by mark descending", "cargoMark", true,
         [](RecActEditor &e, qv::ClientDataSet &reg) {
             EXPECT_TRUE(e.applyShipped(reg, {reg.bookmark()}, RecActEditor::ApplyMode::Append, {}));
         },
         [](qv::ClientDataSet &i) {
             for (i.first(); !i.eof(); i.next()) {
                 EXPECT_EQ(i.value(u"cargoMark").toString(), u("09Г2С")) << i.value(u"raItem_SN").toInt();
                 EXPECT_EQ(i.value(u"shpdCargo_code").toInt(), 55) << i.value(u"raItem_SN").toInt();
             }
         }},
        {"register replaces, by number descending", "raItem_SN", true,
         [](RecActEditor &e, qv::ClientDataSet &reg) {
             EXPECT_TRUE(e.applyShipped(reg, {reg.bookmark()}, RecActEditor::ApplyMode::Replace, {}));
         },
         [](qv::ClientDataSet &i) {
             ASSERT_EQ(i.recordCount(), 1);
             i.first();
             // Sorted by number descending, item 3 comes first, yet the template must still be
             // item 1.
             EXPECT_EQ(i.value(u"stack").toString(), u("бунт 1")) << "item 1 is the template";
             EXPECT_EQ(i.value(u"raItem_SN").toInt(), 1);
         }},
    };
    // Each case first writes every item, then sorts the grid on a column the walk will write.
    // Writing the very column the active index sorts on moves records within that order, so these
    // cases check that no item is skipped or met twice.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        edit([&] {
            qv::ClientDataSet &i = items();
            // Services B, A, C give the ascending and descending sorts different orders from the
            // item numbers.
            const char *services[] = {"B", "A", "C"};
            int n = 0;
            for (i.first(); !i.eof(); i.next(), ++n) {
                EXPECT_TRUE(i.edit());
                i.setValue(u"comerCargo_name", u(services[n]));
                i.setValue(u"agrService_code", 5);
                // Clearing the mark lets a check see that Append wrote it into every item.
                i.setValue(u"cargoMark", qv::nullVariant());
                // The stack text records each item's number, to tell which item became the
                // template.
                i.setValue(u"stack", u("бунт %1").arg(i.value(u"raItem_SN").toInt()));
                EXPECT_TRUE(i.post());
            }
            qv::IndexDef sort;
            sort.name = u("gridSort");
            sort.fields = u(c.sortField);
            // Naming the sort field in descFields makes the index descending.
            sort.descFields = c.descending ? u(c.sortField) : QString();
            EXPECT_TRUE(i.addIndex(sort));
            EXPECT_TRUE(i.setIndexName(sort.name));
            qv::ClientDataSet reg;
            reg.loadPacket(registerRow("Korea Trading Co"));
            reg.first();
            c.run(form.editor, reg);
            // The check reads the same data set after the run, in the grid's sort order.
            c.check(i);
            return false;
        });
    }
}
