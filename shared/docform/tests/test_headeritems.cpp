// The header-with-items editor without a window: the transaction, item saves
// and drops, and the rollback that restores the datasets.
#include "docextension.h"
#include "fakehost.h"

#include <gtest/gtest.h>

using namespace qvtest;
using qv::DocumentEditor;
using qv::Field;
using qv::FieldType;

namespace {

// The header's save sends doc_id and then doc_no, in that order, as kNewHeader spells out.
qv::RecordSpec headerSpec()
{
    qv::RecordSpec s;
    s.keyField = QStringLiteral("doc_id");
    s.getProc = QStringLiteral("doc_get");
    s.saveProc = QStringLiteral("doc_save");
    s.dropProc = QStringLiteral("doc_drop");
    s.saveParams = {QStringLiteral("doc_id"), QStringLiteral("doc_no")};
    s.fields = {Field(QStringLiteral("doc_id"), FieldType::Integer), Field(QStringLiteral("doc_no"), FieldType::String, 20)};
    return s;
}

// Items point at their header through doc_code, which is not among saveParams: the editor adds it
// to each item save as "@doc_code = <key>" after the listed arguments unless headerRefAt places it
// elsewhere, and the list call is filtered by it too.
qv::ItemSpec itemSpec()
{
    qv::ItemSpec s;
    s.keyField = QStringLiteral("item_id");
    s.headerRef = QStringLiteral("doc_code");
    s.listProc = QStringLiteral("docItems_list");
    s.saveProc = QStringLiteral("docItem_save");
    s.dropProc = QStringLiteral("docItem_drop");
    s.saveParams = {QStringLiteral("item_id"), QStringLiteral("weight")};
    s.fields = {Field(QStringLiteral("item_id"), FieldType::Integer), Field(QStringLiteral("doc_code"), FieldType::Integer),
                Field(QStringLiteral("weight"), FieldType::Integer)};
    return s;
}

// Puts the header-with-items editor, built from the two specs, under the scripted test form.
struct TestForm : ScriptedForm<qv::HeaderItemsEditor>
{
    TestForm()
        : ScriptedForm(headerSpec(), itemSpec())
    {
    }
};

struct HeaderItems : ::testing::Test
{
    // nav is declared before folder, which takes its address, so it is built first.
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    TestForm form;
    // Matched with startsWith, so a prefix fails every statement it begins: "exec
    // frwd.dbo.docItem_drop" fails each item drop, while the full text of the weight-20 item save
    // fails only that save.
    QString failOn; // the statement that fails, by its start
    // An item drop answers like a save: the result and the key.
    QByteArray itemDropReply = packet({intField("result"), intField("item_id")}, {{1, 82}});
    // Item saves hand out keys 100, 101, … in call order; the counter lives as long as the
    // fixture, so keys keep rising across saves within one test.
    int itemKey = 100;

    void SetUp() override
    {
        // Order matters: the failure check comes first so it overrides every reply, and
        // docItem_drop is tested before the generic "_drop" it also contains; a statement matched
        // by none, such as begin tran, commit or rollback, gets the default Answer.
        nav.answer = [this](const QString &sql) -> Answer {
            if (!failOn.isEmpty() && sql.startsWith(failOn))
                return {false, {}};
            if (sql.contains(QLatin1String("doc_get")))
                return {true, packet({intField("doc_id"), textField("doc_no")}, {{8, QStringLiteral("A-1")}})};
            if (sql.contains(QLatin1String("docItems_list")))
                return {true, packet({intField("item_id"), intField("doc_code"), intField("weight")},
                                     {{81, 8, 10}, {82, 8, 20}})};
            if (sql.contains(QLatin1String("doc_save")))
                return {true, saveReply("doc_id", 9)};
            if (sql.contains(QLatin1String("docItem_save")))
                return {true, saveReply("item_id", itemKey++)};
            if (sql.contains(QLatin1String("docItem_drop")))
                return {true, itemDropReply};
            // The header's own doc_drop lands here, with a one-column drop reply.
            if (sql.contains(QLatin1String("_drop")))
                return {true, dropReply(1)};
            return {};
        };
    }
    int run(int cmd, const char **res = nullptr) { return form.run(&folder, cmd, res); }
    qv::ClientDataSet &head() { return form.editor.document(); }
    qv::ClientDataSet &items() { return form.editor.items(); }
    // A row counts as added only once posted; an ASSERT failure returns from this helper alone,
    // and the calling script carries on.
    void addItem(int weight)
    {
        ASSERT_TRUE(items().append());
        ASSERT_TRUE(items().setValue(u"weight", weight));
        ASSERT_TRUE(items().post());
    }
    // Apply saves and keeps the form open; the result says whether the whole transaction went
    // through.
    bool save() { return form.editor.pressApply(form.user); }
};

// A new header goes with a null key and the doc_no typed by the script.
const QString kNewHeader = QStringLiteral("exec frwd.dbo.doc_save @doc_id=null, @doc_no='N-1'");

} // namespace

// With three documents selected, the status reports the 0x10 command mask and an empty info text.
TEST_F(HeaderItems, StatusOffersNothingMoreForSeveralRows)
{
    folder.select(packet({intField("doc_id")}, {{1}, {2}, {3}}));
    const char *res = nullptr;
    run(cmdGetStatus, &res);
    EXPECT_EQ(qvStatusOf(res)->Commands, 0x10);
    EXPECT_STREQ(qvStatusOf(res)->InfoHtml, "");
}

TEST_F(HeaderItems, NewDocumentWithItemsInOneTransaction)
{
    // The header is saved first so each item save can carry its new key 9 as @doc_code; all of it
    // sits between begin tran and commit.
    form.user.script = [this] {
        EXPECT_TRUE(head().setValue(u"doc_no", QStringLiteral("N-1")));
        addItem(10);
        addItem(20);
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocNew, &res), resChanged);
    EXPECT_EQ(nav.statements,
              (QStringList{QStringLiteral("begin tran"), kNewHeader,
                           QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @weight=10, @doc_code = 9"),
                           QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @weight=20, @doc_code = 9"),
                           QStringLiteral("commit")}));
    // The navigator records mode 1 for the three saves and 0 for begin tran and commit.
    EXPECT_EQ(nav.modes, (QList<int>{0, 1, 1, 1, 0}));
    // The result lists the saved document's key, 9 from the header save's reply.
    EXPECT_EQ(keysOf(res, "doc_id"), QList<int>{9});
    items().first();
    // Keys from the item saves' replies are written back into the rows, in save order: 100, then
    // 101.
    EXPECT_EQ(items().value(u"item_id").toInt(), 100);
    items().next();
    EXPECT_EQ(items().value(u"item_id").toInt(), 101);
}

TEST_F(HeaderItems, FailureAtEachStepRollsBackAndRestores)
{
    const QString rollback = QStringLiteral("rollback");
    // A failed "begin tran" may still have opened a transaction (its answer
    // lost): the save ends any the connection holds, and nothing else.
    const struct
    {
        QString step, lastSent;
    } cases[] = {{QStringLiteral("begin tran"), QStringLiteral("if @@trancount > 0 rollback")},
                 {kNewHeader, rollback},
                 {QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @weight=20"), rollback},
                 {QStringLiteral("commit"), rollback}};
    // The four steps fail in turn; after each, the datasets must look as they did before Apply:
    // when the second item save fails, the first item has already received key 100, yet its
    // item_id is null again and both appends are still pending.
    for (const auto &c : cases) {
        const QString &step = c.step;
        nav.statements.clear();
        nav.shownErrors.clear();
        failOn = step;
        form.user.answers = {true};
        form.user.script = [this, &step] {
            EXPECT_TRUE(head().setValue(u"doc_no", QStringLiteral("N-1")));
            addItem(10);
            addItem(20);
            EXPECT_FALSE(save()) << step.toStdString();
            EXPECT_TRUE(head().isNull(head().fieldIndex(u"doc_id"))) << step.toStdString();
            // The doc_no edit is still the one pending header change.
            EXPECT_EQ(head().changeCount(), 1) << step.toStdString();
            for (items().first(); !items().eof(); items().next())
                EXPECT_TRUE(items().isNull(items().fieldIndex(u"item_id"))) << step.toStdString();
            EXPECT_EQ(items().recordCount(), 2);
            EXPECT_EQ(items().changeCount(), 2); // the two appends
            return false;
        };
        const char *res = nullptr;
        EXPECT_EQ(run(cmdDocNew, &res), resCancelled) << step.toStdString();
        EXPECT_EQ(nav.statements.first(), QStringLiteral("begin tran"));
        EXPECT_EQ(nav.statements.last(), c.lastSent) << step.toStdString();
        // commit appears only in the case where commit itself is the step that fails.
        EXPECT_FALSE(nav.statements.contains(QStringLiteral("commit")) && step != QLatin1String("commit"));
        // The failing statement's error only; the clean-up's stays unshown.
        EXPECT_FALSE(nav.shownErrors.contains(rollback)) << step.toStdString();
        EXPECT_FALSE(nav.shownErrors.contains(QStringLiteral("if @@trancount > 0 rollback"))) << step.toStdString();
    }
}

TEST_F(HeaderItems, EditSavesChangedItemsDropsDeletedOnesAndSkipsTheRest)
{
    folder.select(packet({intField("doc_id")}, {{8}}));
    // 81 is edited and 82 removed, and a row both added and removed nets to nothing; the unchanged
    // header is not saved, so the transaction holds one item save with the stored key and one
    // drop.
    form.user.script = [this] {
        items().first(); // 81: changed
        EXPECT_TRUE(items().edit());
        EXPECT_TRUE(items().setValue(u"weight", 11));
        EXPECT_TRUE(items().post());
        items().next(); // 82: deleted
        EXPECT_TRUE(items().remove());
        addItem(30);    // added and deleted again: nothing sent
        items().last();
        EXPECT_TRUE(items().remove());
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocEdit, &res), resChanged);
    // Loading sends doc_get by key and docItems_list filtered by the header reference, before any
    // transaction starts.
    EXPECT_EQ(nav.statements,
              (QStringList{QStringLiteral("exec frwd.dbo.doc_get @doc_id =8"),
                           QStringLiteral("exec frwd.dbo.docItems_list @doc_code = 8"), QStringLiteral("begin tran"),
                           QStringLiteral("exec frwd.dbo.docItem_save @item_id=81, @weight=11, @doc_code = 8"),
                           QStringLiteral("exec frwd.dbo.docItem_drop @item_id=82"), QStringLiteral("commit")}));
    EXPECT_EQ(keysOf(res, "doc_id"), QList<int>{8});
}

TEST_F(HeaderItems, ItemDropReplyNeedsTwoColumnsAndExactlyOneRow)
{
    // A drop counts as done only for a reply of two columns and one row whose result is not 0; any
    // other shape ends in rollback instead of commit.
    const struct
    {
        const char *name;
        QByteArray reply;
        bool saved;
    } cases[] = {
        {"result and key", packet({intField("result"), intField("item_id")}, {{1, 82}}), true},
        {"one column", dropReply(1), false},
        {"two rows", packet({intField("result"), intField("item_id")}, {{1, 82}, {1, 83}}), false},
        {"no row", packet({intField("result"), intField("item_id")}, {}), false},
        {"result 0", packet({intField("result"), intField("item_id")}, {{0, 82}}), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        nav.statements.clear();
        itemDropReply = c.reply;
        folder.select(packet({intField("doc_id")}, {{8}}));
        form.user.answers = {true};
        form.user.script = [this] {
            items().first();
            EXPECT_TRUE(items().remove());
            // The result is ignored here; the last statement sent shows the outcome.
            save();
            return false;
        };
        run(cmdDocEdit);
        EXPECT_EQ(nav.statements.last(), c.saved ? QStringLiteral("commit") : QStringLiteral("rollback"));
    }
}

TEST_F(HeaderItems, FailedItemDropRollsBackTheDeletion)
{
    folder.select(packet({intField("doc_id")}, {{8}}));
    failOn = QStringLiteral("exec frwd.dbo.docItem_drop");
    form.user.answers = {true};
    form.user.script = [this] {
        items().first();
        EXPECT_TRUE(items().remove());
        // After the failed drop, the removal is back as a pending change: one row left of the two
        // loaded, and one change logged.
        EXPECT_FALSE(save());
        EXPECT_EQ(items().recordCount(), 1);
        EXPECT_EQ(items().changeCount(), 1);
        return false;
    };
    EXPECT_EQ(run(cmdDocEdit), resCancelled);
    EXPECT_EQ(nav.statements.last(), QStringLiteral("rollback"));
}

// Closing with only the items changed asks first: "Нет" keeps the form open
// with the edit, "Да" lets it go.
TEST_F(HeaderItems, ItemEditsAloneAskBeforeClosing)
{
    folder.select(packet({intField("doc_id")}, {{8}}));
    form.user.answers = {false, true};
    form.user.script = [this] {
        items().first();
        EXPECT_TRUE(items().edit());
        EXPECT_TRUE(items().setValue(u"weight", 12));
        EXPECT_TRUE(items().post());
        // The first answer, false, keeps the form open with the edited weight; the second, true,
        // closes it as cancelled, and no transaction is ever begun.
        EXPECT_EQ(form.editor.pressCancel(form.user), DocumentEditor::Close::Stay);
        EXPECT_EQ(items().value(u"weight").toInt(), 12);
        EXPECT_EQ(form.editor.pressCancel(form.user), DocumentEditor::Close::Cancel);
        return false;
    };
    EXPECT_EQ(run(cmdDocEdit), resCancelled);
    EXPECT_EQ(form.user.questions.size(), 2);
    EXPECT_FALSE(nav.statements.contains(QStringLiteral("begin tran")));
}

TEST_F(HeaderItems, NothingChangedSendsNothing)
{
    folder.select(packet({intField("doc_id")}, {{8}}));
    // OK with nothing changed sends only the two loading statements and reports cancelled, not
    // changed.
    form.user.script = [this] { return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok; };
    EXPECT_EQ(run(cmdDocEdit), resCancelled);
    EXPECT_EQ(nav.statements.size(), 2);
}

TEST_F(HeaderItems, CopyTurnsItemsIntoNewRows)
{
    folder.select(packet({intField("doc_id")}, {{8}}));
    // Copy loads document 8 and saves it as new: the header with a null key and "A-1", the items
    // with null keys and the new header's key 9.
    form.user.script = [this] { return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok; };
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocCopy, &res), resChanged);
    // mid(2) skips the doc_get and docItems_list calls made while loading.
    EXPECT_EQ(nav.statements.mid(2),
              (QStringList{QStringLiteral("begin tran"), QStringLiteral("exec frwd.dbo.doc_save @doc_id=null, @doc_no='A-1'"),
                           QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @weight=10, @doc_code = 9"),
                           QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @weight=20, @doc_code = 9"),
                           QStringLiteral("commit")}));
    EXPECT_EQ(keysOf(res, "doc_id"), QList<int>{9});
}

TEST(HeaderItemsRef, HeaderReferenceGoesWhereTheItemsAskForIt)
{
    // position among the item parameters -> the item save's arguments
    const std::pair<int, const char *> cases[] = {
        {-1, " @item_id=null, @weight=5, @doc_code = 9"},
        {0, " @doc_code = 9, @item_id=null, @weight=5"},
        {1, " @item_id=null, @doc_code = 9, @weight=5"},
        {7, " @item_id=null, @weight=5, @doc_code = 9"},
    };
    // headerRefAt picks where @doc_code goes among the item arguments: 0 puts it first, 1 after
    // item_id; -1 and 7, the latter past the two parameters, both leave it at the end.
    for (const auto &[at, args] : cases) {
        qv::ItemSpec items = itemSpec();
        items.headerRefAt = at;
        ScriptedForm<qv::HeaderItemsEditor> form(headerSpec(), items);
        RecordingNavigator nav;
        FakeFolder folder(&nav);
        nav.answer = [](const QString &sql) {
            // Item saves answer key 1; every other statement, the header save included, gets a
            // save reply with key 9.
            return Answer{true, sql.contains(QLatin1String("docItem_save")) ? saveReply("item_id", 1) : saveReply("doc_id", 9)};
        };
        form.user.script = [&form] {
            qv::ClientDataSet &it = form.editor.items();
            it.append();
            it.setValue(u"weight", 5);
            it.post();
            return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
        };
        EXPECT_EQ(form.run(&folder, cmdDocNew), resChanged) << at;
        // The full argument text is checked, with its spacing: "@doc_code = 9" beside
        // "@item_id=null".
        EXPECT_TRUE(nav.statements.contains(QStringLiteral("exec frwd.dbo.docItem_save") + QString::fromUtf8(args)))
            << at << ": " << nav.statements.join(QStringLiteral(" | ")).toStdString();
    }
}

// A line inserted and left as it came (still current when "Ок" is pressed) is
// dropped: nothing empty reaches the item save, and an edit with nothing else
// changed sends nothing at all.
TEST_F(HeaderItems, UntouchedNewItemLineIsDroppedNotSaved)
{
    form.user.script = [this] {
        EXPECT_TRUE(head().setValue(u"doc_no", QStringLiteral("N-1")));
        addItem(10);
        // insert leaves a new current row that is never posted; OK drops it, so only the weight-10
        // item is saved and one row remains.
        EXPECT_TRUE(items().insert());
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(run(cmdDocNew), resChanged);
    EXPECT_EQ(nav.statements,
              (QStringList{QStringLiteral("begin tran"), kNewHeader,
                           QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @weight=10, @doc_code = 9"),
                           QStringLiteral("commit")}));
    EXPECT_EQ(items().recordCount(), 1);

    nav.statements.clear();
    folder.select(packet({intField("doc_id")}, {{8}}));
    form.user.script = [this] {
        // A bare appended row on an otherwise unchanged document: OK begins no transaction and the
        // command reports cancelled.
        EXPECT_TRUE(items().append());
        return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(run(cmdDocEdit), resCancelled);
    EXPECT_FALSE(nav.statements.contains(QStringLiteral("begin tran")));
}

// Whatever put them there, lines of another document are never changed or
// dropped by this one's save: the save is refused, rolled back, and says why.
TEST_F(HeaderItems, LinesOfAnotherDocumentAreNeitherChangedNorDropped)
{
    struct Case
    {
        const char *name;
        int cmd;
        std::function<void()> edit;
    };
    // Each case uses mergeChangeLog to make a line look stored, with doc_code 7 or, in a copy,
    // with key 81, before removing or editing it; Apply must refuse instead of sending a drop or a
    // save for that line.
    const Case cases[] = {
        {"a stored line of another document dropped", cmdDocEdit, [this] {
             items().first();
             EXPECT_TRUE(items().edit() && items().setValue(u"doc_code", 7) && items().post());
             // Merging takes the doc_code change as already stored, so the row no longer shows as
             // a pending edit of this document.
             items().mergeChangeLog();
             EXPECT_TRUE(items().remove());
         }},
        {"a stored line of another document changed", cmdDocEdit, [this] {
             items().first();
             EXPECT_TRUE(items().edit() && items().setValue(u"doc_code", 7) && items().post());
             items().mergeChangeLog();
             EXPECT_TRUE(items().edit() && items().setValue(u"weight", 12) && items().post());
         }},
        {"a keyed line in a copy", cmdDocCopy, [this] {
             items().first();
             EXPECT_TRUE(items().edit() && items().setValue(u"item_id", 81) && items().setValue(u"doc_code", 8)
                         && items().post());
             items().mergeChangeLog();
             EXPECT_TRUE(items().remove());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nav.statements.clear();
        form.user.errors.clear();
        folder.select(packet({intField("doc_id")}, {{8}}));
        form.user.script = [&] {
            c.edit();
            EXPECT_FALSE(save());
            return false;
        };
        form.user.answers = {true};
        run(c.cmd);
        // Neither a drop nor any statement carrying key 81 is sent; the transaction is rolled back
        // and the one error names the other document.
        EXPECT_TRUE(nav.statements.filter(QStringLiteral("docItem_drop")).isEmpty()
                    && nav.statements.filter(QStringLiteral("@item_id=81")).isEmpty())
            << nav.statements.join(u'\n').toStdString();
        EXPECT_TRUE(nav.statements.contains(QStringLiteral("rollback")));
        ASSERT_EQ(form.user.errors.size(), 1);
        EXPECT_TRUE(form.user.errors[0].contains(QStringLiteral("другому документу"))) << form.user.errors[0].toStdString();
    }
}
