// The GU-12 editor end to end over the embedded gate and the demo databases.
#include "embeddedtest.h"
#include "railapps.h"
#include "windowcheck.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Lets gtest show QString values as their UTF-8 text in failure messages instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// Reads a literal as UTF-8 so the Cyrillic texts compare correctly.
QString u(const char *t) { return QString::fromUtf8(t); }

class RailAppsDb : public EmbeddedDbTest
{
protected:
    // The form gets the scripted dialogs, so its dialog steps run the test's script and answers.
    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        form.setDialogs(&user);
    }
    // Calls Execute with both parameters 0 on the fixture's folder. The result string is copied
    // out only when a pointer is given.
    int run(int cmd, const char **res = nullptr)
    {
        const char *r = nullptr;
        const int code = form.Execute(cmd, 0, 0, folder.get(), r);
        if (res)
            *res = r;
        return code;
    }
    // Replaces the folder's selection with the view rows for one id.
    void select(int id) { folder->select(nav->list(u("select * from frwd.dbo.vrwGU12doc where gu12doc_id = %1").arg(id))); }
    int count() { return scalar(u("select count(*) as n from frwd.dbo.rwGU12doc")).toInt(); }
    qv::ClientDataSet &doc() { return form.editor().document(); }
    // True only for a close with Ok; Stay and any other outcome count as false.
    bool ok() { return form.editor().pressOk(user) == DocumentEditor::Close::Ok; }

    TfGU12 form;
    ScriptedDialogs user;
};

} // namespace

TEST_F(RailAppsDb, NewThenEditedApplicationRoundTrips)
{
    user.script = [this] {
        doc().edit();
        // A number with an apostrophe has to come back unchanged from the database.
        doc().setValue(u"gu12doc_number", u("0077'01"));
        doc().setValue(u"gu12doc_regDate", QDateTime(QDate(2026, 12, 14), QTime(9, 15)));
        doc().setValue(u"gu12_rwCarCount", 18);
        doc().setValue(u"gu12_crgWghtNt", 1206.375);
        return ok();
    };
    const char *res = nullptr;
    ASSERT_EQ(run(cmdDocNew, &res), resChanged) << errors().toStdString();
    // The new key is read from the result string. It has to be above 2, the ids the other tests
    // take from the demo data.
    const int key = keysOf(res, "gu12doc_id").value(0);
    ASSERT_GT(key, 2);

    select(key);
    user.script = [this] {
        EXPECT_EQ(doc().value(u"gu12doc_number").toString(), u("0077'01"));
        // Dates are compared as formatted text down to the millisecond.
        EXPECT_EQ(doc().value(u"gu12doc_regDate").toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"), QDateTime(QDate(2026, 12, 14), QTime(9, 15)).toString(u"yyyy-MM-dd hh:mm:ss.zzz"));
        EXPECT_EQ(doc().value(u"gu12_rwCarCount").toInt(), 18);
        // 1206.375 is 1206 + 3/8, exact in binary and within three decimals, so exact double
        // equality holds after the round trip.
        EXPECT_DOUBLE_EQ(doc().value(u"gu12_crgWghtNt").toDouble(), 1206.375);
        doc().edit();
        doc().setValue(u"gu12_rwCarCount", 20);
        return ok();
    };
    ASSERT_EQ(run(cmdDocEdit, &res), resChanged) << errors().toStdString();
    EXPECT_EQ(keysOf(res, "gu12doc_id"), QList<int>{key});
    // Read straight from the table rather than the view, so the edited count is confirmed in
    // storage.
    EXPECT_EQ(rows(u("select gu12_rwCarCount from frwd.dbo.rwGU12doc where gu12doc_id = %1").arg(key)).value(0).toInt(), 20);
}

// A copy of application 1 has its number emptied, so pressOk stays on the dialog. The script then
// gives up, and the command ends cancelled with one message and no new row.
TEST_F(RailAppsDb, EmptyCopyIsRefusedWithAMessageAndWritesNothing)
{
    const int before = count();
    select(1);
    user.answers = {true};
    user.script = [this] {
        EXPECT_EQ(form.editor().pressOk(user), DocumentEditor::Close::Stay);
        return false;
    };
    EXPECT_EQ(run(cmdDocCopy), resCancelled);
    ASSERT_EQ(nav->errors.size(), 1);
    EXPECT_TRUE(nav->errors[0].contains(u("Не указан номер заявки ГУ-12"))) << nav->errors[0].toStdString();
    EXPECT_EQ(count(), before);
}

// Deleting application 2 lowers the table's count by one, and the view no longer shows the row.
TEST_F(RailAppsDb, DeleteRemovesTheApplication)
{
    const int before = count();
    select(2);
    EXPECT_EQ(run(cmdDocDelete), resDeleted) << errors().toStdString();
    EXPECT_EQ(count(), before - 1);
    EXPECT_EQ(rows(u("select count(*) as n from frwd.dbo.vrwGU12doc where gu12doc_id = 2")).value(0).toInt(), 0);
}

// The demo metadata: the application list served by qv_railapps, keyed by
// gu12doc_id, in a folder with columns under each user's top folder.
TEST_F(RailAppsDb, DemoMetadataListsTheApplications)
{
    qv::ClientDataSet &ent = rows(u("select entity_id, entDLL from service.dbo.qvEntities where entGUID = '%1'")
                                      .arg(u(DocID_GU12Applications.text)));
    ASSERT_EQ(ent.recordCount(), 1);
    EXPECT_EQ(ent.value(u"entDLL").toString(), u("qv_railapps.so"));
    const int entity = ent.value(u"entity_id").toInt();
    EXPECT_EQ(scalar(u("select parmName from service.dbo.qvEntityParms where entity_code = %1 and (specialSign & 1) <> 0")
                         .arg(entity))
                  .toString(),
              u("gu12doc_id"));
    // Takes the lowest id among folders with this text whose parent is a top folder, meaning one
    // with a null parent.
    const int folder = scalar(u("select min(folder_id) as f from service.dbo.qvFolders f where entity_code = %1 "
                                "and folderText = 'Заявки ГУ-12' and folder_pid in "
                                "(select folder_id from service.dbo.qvFolders where folder_pid is null)")
                                  .arg(entity))
                           .toInt();
    ASSERT_GT(folder, 0);
    // The folder found must have exactly 4 columns.
    EXPECT_EQ(scalar(u("select count(*) as n from service.dbo.qvFolderColumns where folder_code = %1").arg(folder)).toInt(), 4);
}

TEST_F(RailAppsDb, WindowIsUsableAtItsOpeningSize)
{
    // Opens the lowest existing id, so the test works on whichever rows the other tests leave.
    folder->select(nav->list(u("select * from frwd.dbo.vrwGU12doc where gu12doc_id = (select min(gu12doc_id) from frwd.dbo.vrwGU12doc)")));
    const QStringList problems = openedWindowProblems(form, folder.get(), cmdDocEdit, u("TfGU12"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
