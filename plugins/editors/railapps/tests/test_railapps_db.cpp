// The GU-12 editor end to end over the embedded gate and the demo databases.
#include "gatehost.h"
#include "railapps.h"

#include <gtest/gtest.h>

#include <QDateTime>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

class RailAppsDb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QString error = db.open(QV_SQLITEGATE);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    static void TearDownTestSuite() { db.close(); }

    void SetUp() override
    {
        nav = std::make_unique<GateNavigator>(db.gate());
        folder = std::make_unique<FakeFolder>(nav.get());
        form.setDialogs(&user);
    }
    int run(int cmd, const char **res = nullptr)
    {
        const char *r = nullptr;
        const int code = form.Execute(cmd, 0, 0, folder.get(), r);
        if (res)
            *res = r;
        return code;
    }
    qv::ClientDataSet &rows(const QString &sql)
    {
        result.close();
        EXPECT_TRUE(result.loadPacket(nav->list(sql))) << sql.toStdString();
        result.first();
        return result;
    }
    void select(int id) { folder->select(nav->list(u("select * from frwd.dbo.vrwGU12doc where gu12doc_id = %1").arg(id))); }
    int count() { return rows(u("select count(*) as n from frwd.dbo.rwGU12doc")).value(0).toInt(); }
    qv::ClientDataSet &doc() { return form.editor().document(); }
    bool ok() { return form.editor().pressOk(user) == DocumentEditor::Close::Ok; }

    static inline DemoGate db;
    std::unique_ptr<GateNavigator> nav;
    std::unique_ptr<FakeFolder> folder;
    TfGU12 form;
    ScriptedDialogs user;
    qv::ClientDataSet result;
};

} // namespace

TEST_F(RailAppsDb, NewThenEditedApplicationRoundTrips)
{
    user.script = [this] {
        doc().edit();
        doc().setValue(u"gu12doc_number", u("0077'01"));
        doc().setValue(u"gu12doc_regDate", QDateTime(QDate(2026, 12, 14), QTime(9, 15)));
        doc().setValue(u"gu12_rwCarCount", 18);
        doc().setValue(u"gu12_crgWghtNt", 1206.375);
        return ok();
    };
    const char *res = nullptr;
    ASSERT_EQ(run(cmdDocNew, &res), resChanged) << nav->errors.join(u("; ")).toStdString();
    const int key = keysOf(res, "gu12doc_id").value(0);
    ASSERT_GT(key, 2);

    select(key);
    user.script = [this] {
        EXPECT_EQ(doc().value(u"gu12doc_number").toString(), u("0077'01"));
        EXPECT_EQ(doc().value(u"gu12doc_regDate").toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(9, 15)));
        EXPECT_EQ(doc().value(u"gu12_rwCarCount").toInt(), 18);
        EXPECT_DOUBLE_EQ(doc().value(u"gu12_crgWghtNt").toDouble(), 1206.375);
        doc().edit();
        doc().setValue(u"gu12_rwCarCount", 20);
        return ok();
    };
    ASSERT_EQ(run(cmdDocEdit, &res), resChanged) << nav->errors.join(u("; ")).toStdString();
    EXPECT_EQ(keysOf(res, "gu12doc_id"), QList<int>{key});
    EXPECT_EQ(rows(u("select gu12_rwCarCount from frwd.dbo.rwGU12doc where gu12doc_id = %1").arg(key)).value(0).toInt(), 20);
}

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

TEST_F(RailAppsDb, DeleteRemovesTheApplication)
{
    const int before = count();
    select(2);
    EXPECT_EQ(run(cmdDocDelete), resDeleted) << nav->errors.join(u("; ")).toStdString();
    EXPECT_EQ(count(), before - 1);
    EXPECT_EQ(rows(u("select count(*) as n from frwd.dbo.vrwGU12doc where gu12doc_id = 2")).value(0).toInt(), 0);
}
