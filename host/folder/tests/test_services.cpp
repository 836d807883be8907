/*
 * Drives FolderServices against a fake navigator that answers fixed SQL texts and a stub picker
 * that stands in for the selection window. The fixture registers one view, vDocs, keyed by doc_id,
 * with canned packets for its full, conditioned and single-key queries. The tests then check the
 * picker's record, the navigator's sent queries and the packet handed back through the data
 * pointer.
 */
#include "fakenavigator.h"
#include "folderservices.h"
#include "qvextension.h"
#include "qvText.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// The services cache picker folders under this GUID's lowercased text, as the first test's lookup
// shows.
const TGUID kDocs = qvGuid("{7E0C2D4A-1B3F-4C5D-8E9F-A0B1C2D3E4F5}");

// Stands for the picker window: records what it was given and closes as told.
struct Picker : PickerRunner {
    bool accept = true;
    int runs = 0;
    int32_t commands = 0;
    TFolder *given = nullptr;
    // Replaces the copy's selection so the test decides what OK returns; when left empty, the
    // selection the services made is returned.
    QByteArray selectRows; // the user's selection, when not empty
    Result run(TFolder &folder, int32_t cmds, QvHandle) override
    {
        ++runs;
        commands = cmds;
        given = &folder;
        // The picker works on a copy of the folder, as the page does.
        FolderRef copy = TFolder::Create(folder.Environment(), nullptr, nullptr, 0);
        // The copy takes the given folder's filter and preselection, so what the services set up
        // reaches the result.
        copy->Assign(folder);
        if (!selectRows.isEmpty())
            copy->Selected().SetText(selectRows);
        return {accept, copy};
    }
};

struct Services : ::testing::Test {
    Metadata md;
    TQvExtLibrarysManager libraries{QStringLiteral(QV_FOLDER_FIXTURE_DIR), nullptr};
    Picker picker;
    FolderServices services{md.env, &picker};
    const QStringList fields{"#doc_id", "name"};

    void SetUp() override
    {
        md.env.libraries = &libraries;
        TEntity *docs = md.entity(1, "VIEW", "vDocs", QString::fromStdString(qvGuidToText(kDocs)));
        docs->entDLL = QStringLiteral("fixture_folder_ext.dll");
        Metadata::parm(docs, 10, "doc_id", specialKey);
        // Each key is the exact text the services send. The single-key answer returns "b2" so that
        // a re-read by key can be told apart from the list row "b".
        md.nav.answers["select * from cat.dbo.vDocs"] = packetOf(fields, {{1, "a"}, {2, "b"}});
        md.nav.answers["select * from cat.dbo.vDocs where doc_id > 1"] = packetOf(fields, {{2, "b"}});
        md.nav.answers["select * from cat.dbo.vDocs where doc_id = '2' "] = packetOf(fields, {{2, "b2"}});
    }
};

} // namespace

TEST_F(Services, PickerFolderIsKeptAndItsListAskedEachTime)
{
    const char *data = nullptr;
    TRefExecuteParam param;
    qvCopyText(param.Filter, "name = 'b'");
    qvCopyText(param.FilterCaption, "Только b");
    param.KeyValue = 2;

    EXPECT_EQ(services.SelectFromFolder(kDocs, &param, 0x7FFFFFFD, nullptr, data), resOk);
    EXPECT_EQ(picker.commands, 0x7FFFFFFD);
    TFolder *cached = services.PickerFolder(QString::fromStdString(qvGuidToText(kDocs)).toLower());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(picker.given, cached);
    EXPECT_EQ(cached->Filter(), "name = 'b'");
    EXPECT_EQ(cached->FilterCaption(), QStringLiteral("Только b"));
    // The row of the key value is preselected and comes back on OK.
    EXPECT_EQ(rowsOf(data), QStringList{"2|b"});

    TRefExecuteParam narrowed;
    qvCopyText(narrowed.Condition, "doc_id > 1");
    qvCopyText(narrowed.Description, "Описание");
    picker.selectRows = packetOf(fields, {{2, "b"}});
    // The cached folder is reused: the earlier filter is cleared, the new condition reaches the
    // SQL, and no second folder is created.
    EXPECT_EQ(services.SelectFromFolder(kDocs, &narrowed, 0x7FFFFFFD, nullptr, data), resOk);
    EXPECT_EQ(services.PickerFolderCount(), 1);
    EXPECT_EQ(picker.given, cached);
    EXPECT_EQ(cached->Filter(), "");
    EXPECT_STREQ(cached->GetDescription(), "Описание");
    EXPECT_EQ(md.nav.sent, (QStringList{"select * from cat.dbo.vDocs", "select * from cat.dbo.vDocs where doc_id > 1"}));

    picker.accept = false;
    // On cancel the data pointer is reset to null. With no parameters the list is queried again
    // without the earlier condition, so conditions do not carry over between calls.
    EXPECT_EQ(services.SelectFromFolder(kDocs, nullptr, 0, nullptr, data), resCancelled);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(md.nav.sent.size(), 3);
    EXPECT_EQ(md.nav.sent.last(), "select * from cat.dbo.vDocs");
}

TEST_F(Services, PickerFailures)
{
    const char *data = nullptr;
    EXPECT_EQ(services.SelectFromFolder(qvGuid("{00000000-0000-0000-0000-000000000001}"), nullptr, 0, nullptr, data),
              resUnknownEntity);
    // Without an answer the list query fails, so resNoData comes back before the picker runs.
    md.nav.answers.clear();
    EXPECT_EQ(services.SelectFromFolder(kDocs, nullptr, 0, nullptr, data), resNoData);
    EXPECT_EQ(picker.runs, 0);
}

TEST_F(Services, CommandOnAKeyedRecord)
{
    struct Case {
        int32_t cmd;
        bool fetched;
    };
    // Edit, reserved and copy each send one query to re-read the keyed record; new and delete send
    // none. With fx.result set to resOk, the data pointer stays null.
    const Case cases[] = {{cmdDocEdit, true}, {cmdDocReserved, true}, {cmdDocCopy, true}, {cmdDocNew, false},
                          {cmdDocDelete, false}};
    for (const Case &c : cases) {
        md.nav.sent.clear();
        md.nav.variables["fx.result"] = resOk;
        md.nav.variables["fx.packet"] = QByteArray();
        TRefExecuteParam param;
        param.KeyValue = 2;
        const char *data = nullptr;
        services.ExecFolderCommand(kDocs, c.cmd, &param, 0, nullptr, data);
        EXPECT_EQ(md.nav.sent.size(), c.fetched ? 1 : 0) << c.cmd;
        EXPECT_EQ(data, nullptr);
    }

    // A saved document comes back as the selection.
    md.nav.variables["fx.result"] = resChanged;
    // The packet names key 2, and the returned row is "2|b2" from the single-key query rather than
    // the list's "2|b".
    md.nav.variables["fx.packet"] = packetOf({"#doc_id"}, {{2}});
    TRefExecuteParam param;
    qvCopyText(param.KeyFields, "doc_id");
    param.KeyValue = 2;
    const char *data = nullptr;
    EXPECT_EQ(services.ExecFolderCommand(kDocs, cmdDocEdit, &param, 0, nullptr, data), resChanged);
    EXPECT_EQ(md.nav.variables.value("fx.cmd").toInt(), cmdDocEdit);
    EXPECT_EQ(rowsOf(data), QStringList{"2|b2"});

    // A zero command gives resUnsupported even without parameters.
    EXPECT_EQ(services.ExecFolderCommand(kDocs, 0, nullptr, 0, nullptr, data), resUnsupported);
    EXPECT_EQ(services.ExecFolderCommand(qvGuid("{00000000-0000-0000-0000-000000000001}"), cmdDocEdit, nullptr, 0,
                                         nullptr, data),
              resUnknownEntity);
}
