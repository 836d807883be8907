/*
 * Tests how a folder merges the result of a document command, run by its plug-in, back into its
 * loaded rows. The Merge fixture loads three rows through a fake navigator that answers statements
 * from a table, and attaches a Page that records calls. run() sets the fx.* variables that decide
 * what the fixture library answers, then executes a command on the folder. Changed keys are
 * refetched with one select per key, in key order, and merged into the rows; deleted keys are
 * dropped. The result bits decide which of the two happens.
 */
#include "fakenavigator.h"
#include "qvextension.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

const char *const kGuid = "{7E0C2D4A-1B3F-4C5D-8E9F-A0B1C2D3E4F5}";

// Records the folder's callbacks in order, so tests can check that a merge shows the folder and
// ends by restoring the selection. Only the folder stored in current counts as the current one.
struct Page : FolderPage {
    TFolder *current = nullptr;
    QStringList calls;
    bool IsCurrentFolder(const TFolder *f) const override { return f == current; }
    void ShowFolder(TFolder *) override { calls << "show"; }
    void UpdateDocActions() override { calls << "actions"; }
    void RestoreSelection() override { calls << "restore"; }
    void FolderDestroyed(TFolder *) override {}
};

// A loaded view of documents whose plug-in is the fixture library.
struct Merge : ::testing::Test {
    Metadata md;
    // Libraries are looked up in the fixture directory, and docs->entDLL names the library the
    // folder loads from there.
    TQvExtLibrarysManager libraries{QStringLiteral(QV_FOLDER_FIXTURE_DIR), nullptr};
    TEntity *docs = nullptr;
    FolderRef folder;
    Page page;
    const QStringList fields{"#doc_id", "name"};

    void SetUp() override
    {
        md.env.libraries = &libraries;
        docs = md.entity(1, "VIEW", "vDocs", kGuid);
        docs->entDLL = QStringLiteral("fixture_folder_ext.dll");
        Metadata::parm(docs, 10, "doc_id", specialKey | specialVisible);
        Metadata::parm(docs, 11, "name", specialVisible);
        // Answer to the initial load: three rows, 1|a, 2|b and 3|c.
        md.nav.answers["select * from cat.dbo.vDocs"] = packetOf(fields, {{1, "a"}, {2, "b"}, {3, "c"}});
        // Per-key refetch answers. Ids 1 to 4 return one row named "new <id>", and id 9 returns an
        // empty packet. Any other id has no answer, so its statement fails.
        for (int id : {1, 2, 3, 4, 9})
            md.nav.answers[QStringLiteral("select * from cat.dbo.vDocs where doc_id = '%1' ").arg(id)] =
                id == 9 ? packetOf(fields, {}) : packetOf(fields, {{id, QStringLiteral("new %1").arg(id)}});
        folder = TFolder::Create(md.env, nullptr, nullptr, 1);
        QByteArray res;
        // The load runs before the page is attached, so the page records only calls caused by the
        // test's own command.
        folder->Execute(cmdFolderLoad, {}, {}, &md.nav, res);
        folder->SetPage(&page);
        page.current = folder.get();
        // Drops the load's statement, so tests see only the selects their command sends.
        md.nav.sent.clear();
    }
    void TearDown() override { folder->SetPage(nullptr); }

    // fx.cmd is removed first, so finding it afterwards shows that the plug-in received the
    // command. The folder itself is passed where the load passes the navigator.
    int32_t run(int32_t cmd, int32_t answer, const QByteArray &packet)
    {
        md.nav.variables["fx.result"] = answer;
        md.nav.variables["fx.packet"] = packet;
        md.nav.variables.remove("fx.cmd");
        QByteArray res;
        return folder->Execute(cmd, {}, {}, folder.get(), res);
    }
    QByteArray keys(const QList<int> &ids)
    {
        QList<QVariantList> rows;
        for (int id : ids)
            rows << QVariantList{id};
        return packetOf({"#doc_id"}, rows);
    }
};

} // namespace

TEST_F(Merge, ChangedRowsAreFetchedAndMerged)
{
    // Row 2 is replaced in place. Key 9 comes back empty and is not added. Key 4 is new, so it is
    // appended after row 3.
    EXPECT_EQ(run(cmdDocEdit, resChanged, keys({2, 9, 4})), resChanged);
    EXPECT_EQ(md.nav.variables.value("fx.cmd").toInt(), cmdDocEdit);
    EXPECT_EQ(md.nav.sent, (QStringList{"select * from cat.dbo.vDocs where doc_id = '2' ",
                                        "select * from cat.dbo.vDocs where doc_id = '9' ",
                                        "select * from cat.dbo.vDocs where doc_id = '4' "}));
    EXPECT_EQ(rowsOf(folder->GetData()), (QStringList{"1|a", "2|new 2", "3|c", "4|new 4"}));
    EXPECT_EQ(folder->GetDataCount(), 4);
    // The row that no longer exists is left out of the selection.
    EXPECT_EQ(rowsOf(folder->GetSelected()), (QStringList{"2|new 2", "4|new 4"}));
    EXPECT_TRUE(page.calls.contains("show"));
    EXPECT_EQ(page.calls.last(), "restore");
}

TEST_F(Merge, DeletedRowsAreRemoved)
{
    // Deletion sends no statement. Key 7 matches no loaded row, so only row 1 goes.
    EXPECT_EQ(run(cmdDocDelete, resDeleted, keys({1, 7})), resDeleted);
    EXPECT_TRUE(md.nav.sent.isEmpty());
    EXPECT_EQ(rowsOf(folder->GetData()), (QStringList{"2|b", "3|c"}));
    EXPECT_EQ(folder->GetSelectedCount(), 1);
    EXPECT_EQ(page.calls.last(), "restore");
}

// Each case reruns SetUp on the same fixture to start from a fresh folder holding rows 1 to 3.
// TearDown detaches the page before the next case.
TEST_F(Merge, ResultBitsDecide)
{
    struct Case {
        int32_t answer;
        bool merged;
        bool removed;
    };
    const Case cases[] = {
        {resOk, false, false},
        {resCancelled, false, false},
        {resBadSelection, true, false}, // carries the "changed" bit
        {resChanged | resDeleted, true, true},
        {resFailed, false, false},      // every bit set, yet nothing was saved
        {resUnsupported, false, false},
    };
    for (const Case &c : cases) {
        SetUp();
        // Row 3 both changes and goes: merge first, then removal.
        EXPECT_EQ(run(cmdDocNew, c.answer, keys({3})), c.answer);
        const QStringList rows = rowsOf(folder->GetData());
        // A sent statement means row 3 was refetched, and removal leaves two rows.
        EXPECT_EQ(!md.nav.sent.isEmpty(), c.merged) << c.answer;
        EXPECT_EQ(rows.size(), c.removed ? 2 : 3) << c.answer;
        if (c.merged && !c.removed) {
            EXPECT_EQ(rows.last(), "3|new 3") << c.answer;
        }
        if (!c.merged && !c.removed) {
            EXPECT_EQ(rows, (QStringList{"1|a", "2|b", "3|c"})) << c.answer;
        }
        TearDown();
    }
}

TEST_F(Merge, MissingKeysOrPacketAreReported)
{
    // With no key packet the answer is still returned, but one error is reported.
    EXPECT_EQ(run(cmdDocEdit, resChanged, QByteArray()), resChanged);
    ASSERT_EQ(md.errors.size(), 1);
    EXPECT_TRUE(md.errors[0].startsWith(QStringLiteral("Список документов для обновления не указан.")));

    // This entity has no key parameter, so the answer cannot be applied: one more error is
    // reported and no statement is sent.
    TEntity *noKeys = md.entity(2, "VIEW", "vNoKeys", kGuid);
    noKeys->entDLL = docs->entDLL;
    folder->SetPage(nullptr);
    folder = TFolder::Create(md.env, nullptr, nullptr, 2);
    EXPECT_EQ(run(cmdDocEdit, resDeleted, keys({1})), resDeleted);
    ASSERT_EQ(md.errors.size(), 2);
    EXPECT_TRUE(md.errors[1].startsWith(QStringLiteral("Сведения о первичном ключе не найдены.")));
    EXPECT_TRUE(md.nav.sent.isEmpty());
}

TEST_F(Merge, CommandsThatAreNotForwarded)
{
    // Print reaches the plug-in, yet its answer becomes resOk and nothing is merged. Preview
    // answering resFailed also yields resOk.
    EXPECT_EQ(run(cmdDocPrint, resChanged, keys({2})), resOk);
    EXPECT_EQ(md.nav.variables.value("fx.cmd").toInt(), cmdDocPrint);
    EXPECT_EQ(run(cmdDocPreview, resFailed, keys({2})), resOk);
    EXPECT_TRUE(md.nav.sent.isEmpty());
    // These commands never reach the plug-in and return resUnsupported.
    for (int32_t cmd : {0, int32_t(cmdGetStatus), int32_t(cmdDocReserved)}) {
        EXPECT_EQ(run(cmd, resChanged, keys({2})), resUnsupported) << cmd;
        EXPECT_FALSE(md.nav.variables.contains("fx.cmd")) << cmd;
    }
    EXPECT_EQ(run(-5, resOk, keys({2})), resOk);
    EXPECT_EQ(md.nav.variables.value("fx.cmd").toInt(), -5);

    // Without a library name the folder has no plug-in.
    docs->entDLL.clear();
    folder->SetPage(nullptr);
    folder = TFolder::Create(md.env, nullptr, nullptr, 1);
    EXPECT_EQ(run(cmdDocEdit, resChanged, keys({2})), resUnsupported);
    // Starts non-null, so the check shows that GetExtention wrote null.
    IQvExtention *ext = reinterpret_cast<IQvExtention *>(1);
    folder->GetExtention(ext);
    EXPECT_EQ(ext, nullptr);
}

TEST_F(Merge, FetchByKey)
{
    QByteArray res;
    // Returns the number of rows found and puts them in res: 1 for id 2, 0 for id 9, and -1 with
    // an empty res for id 5, which has no answer.
    EXPECT_EQ(folder->Execute(cmdFolderFetch, "doc_id", 2, &md.nav, res), 1);
    EXPECT_EQ(rowsOf(res), QStringList{"2|new 2"});
    EXPECT_EQ(folder->Execute(cmdFolderFetch, "doc_id", 9, &md.nav, res), 0);
    EXPECT_EQ(folder->Execute(cmdFolderFetch, "doc_id", 5, &md.nav, res), -1); // the statement failed
    EXPECT_TRUE(res.isEmpty());
    // Two key names with a single value are refused with one error.
    EXPECT_EQ(folder->Execute(cmdFolderFetch, "doc_id;name", 2, &md.nav, res), resFailed);
    EXPECT_EQ(md.errors, QStringList{QStringLiteral("Данные по первичному ключю не верны.")});
    FolderRef none = TFolder::Create(md.env, nullptr, nullptr, 0);
    EXPECT_EQ(none->Execute(cmdFolderFetch, "doc_id", 2, &md.nav, res), -1);
}
