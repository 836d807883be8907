// The vessel call form end to end over the embedded gate and the demo
// databases: its procedures round-trip, refusals leave the data as it was,
// the lists carry what the readers of calls pick, and the demo metadata
// names the library.
#include "arrivalStatus.h"
#include "embeddedhost.h"
#include "uDocID.h"
#include "vslarrival.h"
#include "windowcheck.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLineEdit>
#include <QTemporaryDir>
#include <map>
#include <memory>

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

class VslArrivalDb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<EmbeddedDatabase>();
        QString error;
        ASSERT_TRUE(db->start(QV_SQLITEGATE, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { db.reset(); }
    void SetUp() override
    {
        nav = std::make_unique<GateNavigator>(db->gate());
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
    QByteArray call(int id)
    {
        return nav->list(QStringLiteral("select * from frwd.dbo.vdspVesselArrival where arrival_id = %1").arg(id));
    }
    void select(int id) { folder->select(call(id)); }
    // One column of one call as the folder list shows it.
    QVariant shown(int id, const char *column)
    {
        qv::ClientDataSet ds;
        if (!ds.loadPacket(call(id)) || ds.recordCount() != 1)
            return {};
        return ds.value(u(column));
    }
    bool pressOk() { return form.editor().pressOk(user) == qv::DocumentEditor::Close::Ok; }
    qv::ClientDataSet &doc() { return form.editor().document(); }

    static inline std::unique_ptr<EmbeddedDatabase> db;
    std::unique_ptr<GateNavigator> nav;
    std::unique_ptr<FakeFolder> folder;
    TfVslArrival form;
    ScriptedDialogs user;
};

} // namespace

TEST_F(VslArrivalDb, NewEditCopyDropRoundTrip)
{
    // new: a status, a vessel, a flag, an agent and an arrival time
    user.script = [&] {
        EXPECT_TRUE(doc().edit());
        doc().setValue(u"arrivalStatus", int(arrivalApproaching));
        doc().setValue(u"vehicle_ename", u("NORD STAR"));
        doc().setValue(u"vehicle_rname", u("НОРД СТАР"));
        doc().setValue(u"flag_a2code", u("JP"));
        doc().setValue(u"impAgent_code", 2);
        doc().setValue(u"impAgent_ename", u("Vostochny Port JSC"));
        doc().setValue(u"arive_date", QDateTime(QDate(2026, 12, 20), QTime(7, 45)));
        doc().setValue(u"impFolderNumber", u("И-0500"));
        return pressOk();
    };
    const char *res = nullptr;
    ASSERT_EQ(run(cmdDocNew, &res), resChanged) << nav->errors.join(u'\n').toStdString();
    const QList<int> keys = keysOf(res, "arrival_id");
    ASSERT_EQ(keys.size(), 1);
    const int id = keys[0];
    EXPECT_EQ(shown(id, "flag_ename").toString(), u("Japan"));
    EXPECT_EQ(shown(id, "arrivalStatus_name").toString(), u("НА ПОДХОДЕ"));
    EXPECT_EQ(shown(id, "arive_date").toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"), QDateTime(QDate(2026, 12, 20), QTime(7, 45)).toString(u"yyyy-MM-dd hh:mm:ss.zzz"));

    // edit: the loaded call shows its stored values; the captain is added
    select(id);
    user.script = [&] {
        EXPECT_EQ(doc().value(u"flag_rname").toString(), u("Япония"));
        EXPECT_EQ(form.dateEdit(u("arive_date"))->text(), u("20.12.2026 07:45"));
        EXPECT_TRUE(doc().edit());
        doc().setValue(u"driverName", u("O'Neil"));
        doc().setValue(u"sailing_date", QDateTime(QDate(2026, 12, 24), QTime(16, 0)));
        return pressOk();
    };
    ASSERT_EQ(run(cmdDocEdit, &res), resChanged) << nav->errors.join(u'\n').toStdString();
    EXPECT_EQ(keysOf(res, "arrival_id"), QList<int>{id});
    EXPECT_EQ(shown(id, "driverName").toString(), u("O'Neil"));
    EXPECT_EQ(shown(id, "sailing_date").toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"), QDateTime(QDate(2026, 12, 24), QTime(16, 0)).toString(u"yyyy-MM-dd hh:mm:ss.zzz"));
    EXPECT_EQ(shown(id, "impAgent_ename").toString(), u("Vostochny Port JSC"));

    // copy: a new call of the same vessel without dates and file numbers
    select(id);
    user.script = [&] { return pressOk(); };
    ASSERT_EQ(run(cmdDocCopy, &res), resChanged) << nav->errors.join(u'\n').toStdString();
    const QList<int> copied = keysOf(res, "arrival_id");
    ASSERT_EQ(copied.size(), 1);
    EXPECT_NE(copied[0], id);
    EXPECT_EQ(shown(copied[0], "vehicle_ename").toString(), u("NORD STAR"));
    EXPECT_EQ(shown(copied[0], "driverName").toString(), u("O'Neil"));
    EXPECT_TRUE(qv::hasNoValue(shown(copied[0], "arive_date")));
    EXPECT_TRUE(qv::hasNoValue(shown(copied[0], "impFolderNumber")));

    // drop: both go
    for (int key : {copied[0], id}) {
        select(key);
        ASSERT_EQ(run(cmdDocDelete, &res), resDeleted) << nav->errors.join(u'\n').toStdString();
        EXPECT_EQ(keysOf(res, "arrival_id"), QList<int>{key});
        qv::ClientDataSet gone;
        ASSERT_TRUE(gone.loadPacket(call(key)));
        EXPECT_EQ(gone.recordCount(), 0);
    }
    EXPECT_TRUE(nav->errors.isEmpty());
}

TEST_F(VslArrivalDb, RefusedSavesLeaveTheCallAsItWas)
{
    const struct
    {
        const char *what;
        const char *field;
        QVariant value;
        const char *message;
    } cases[] = {
        {"unknown flag", "flag_a2code", u("ZZ"), "Страна флага не найдена в справочнике стран."},
        {"unknown status", "arrivalStatus", 3, "Неизвестный статус судозахода."},
        {"unknown agent", "expAgent_code", 999, "Агент на отходе не найден в справочнике бизнес-партнеров."},
        {"unknown owner", "vehicleOwner_code", 999, "Судовладелец не найден в справочнике бизнес-партнеров."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const QByteArray before = call(2);
        select(2);
        user.answers = {true};
        user.script = [&] {
            EXPECT_TRUE(doc().edit());
            doc().setValue(u(c.field), c.value);
            doc().setValue(u"driverName", u("Другой"));
            EXPECT_FALSE(pressOk());
            EXPECT_EQ(doc().value(u"driverName").toString(), u("Другой"));
            return false;
        };
        EXPECT_EQ(run(cmdDocEdit), resCancelled);
        ASSERT_EQ(nav->errors.size(), 1);
        EXPECT_TRUE(nav->errors[0].contains(u(c.message))) << nav->errors[0].toStdString();
        EXPECT_EQ(call(2), before);
    }

    // a call deleted by someone else meanwhile is not written back as new
    SetUp();
    user.script = [&] {
        EXPECT_TRUE(doc().edit());
        doc().setValue(u"arrival_id", 9999);
        doc().setValue(u"driverName", u("Призрак"));
        return pressOk();
    };
    EXPECT_EQ(run(cmdDocNew), resCancelled);
    ASSERT_EQ(nav->errors.size(), 1);
    EXPECT_TRUE(nav->errors[0].contains(u("Судозаход не найден"))) << nav->errors[0].toStdString();
    qv::ClientDataSet none;
    ASSERT_TRUE(none.loadPacket(nav->list(u("select * from frwd.dbo.vdspVesselArrival where driverName = 'Призрак'"))));
    EXPECT_EQ(none.recordCount(), 0);
}

TEST_F(VslArrivalDb, ListsCarryWhatTheReadersOfCallsPick)
{
    const struct
    {
        const char *view;
        QStringList columns;
    } cases[] = {
        {"vdspVesselArrival",
         {u("arrival_id"), u("arrivalStatus"), u("vehicle_ename"), u("vehicle_rname"), u("flag_a2code"),
          u("flag_rname"), u("flag_ename"), u("arive_date"), u("sailing_date"), u("manifest_date"), u("genAct_date"),
          u("driverName"), u("vehicleOwner_ename"), u("vehicleOwner_rname"), u("expFolderNumber"),
          u("impFolderNumber")}},
        {"vdspVehicle", {u("vehicle_ename"), u("vehicle_rname")}},
    };
    for (const auto &c : cases) {
        qv::ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(nav->list(QStringLiteral("select * from frwd.dbo.%1").arg(u(c.view))))) << c.view;
        EXPECT_GT(ds.recordCount(), 0) << c.view;
        for (const QString &col : c.columns)
            EXPECT_GE(ds.fieldIndex(col), 0) << c.view << " " << col.toStdString();
    }
    // a vessel met twice is listed once
    qv::ClientDataSet vessels;
    ASSERT_TRUE(vessels.loadPacket(
        nav->list(u("select * from frwd.dbo.vdspVehicle where vehicle_ename = 'KAPITAN LUKHMANOV'"))));
    EXPECT_EQ(vessels.recordCount(), 1);
}

TEST(VslArrivalMetadata, DemoServiceDatabaseNamesTheLibraryAndItsFolders)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(qv::sql::createDemoDatabases(dir.path(), u("a"), u("o"), &error)) << error.toStdString();
    qv::sql::Server server;
    ASSERT_TRUE(server.addCatalog(u("service"), qv::sql::demoCatalogFile(dir.path(), u("service")), QString(), &error));
    ASSERT_TRUE(server.addCatalog(u("frwd"), qv::sql::demoCatalogFile(dir.path(), u("frwd")), QString(), &error));
    qv::sql::Session op(server);
    ASSERT_TRUE(op.login(u("operator"), u("o")).ok);
    const auto folders = op.execute(u("exec getUserFolders"));
    const auto entities = op.execute(u("exec dmEntity_list"));
    const auto parms = op.execute(u("exec dmEntityParm_list"));
    ASSERT_TRUE(folders.ok && entities.ok && parms.ok);

    std::map<QString, std::pair<int, QString>> byGuid; // GUID -> entity id, library
    for (const auto &r : entities.sets[0].rows)
        byGuid[r[10].toString()] = {r[0].toInt(), r[9].toString()};
    ASSERT_TRUE(byGuid.count(u(DocID_VesselArrivals.text)));
    ASSERT_TRUE(byGuid.count(u(DocID_Vehicles.text)));
    EXPECT_EQ(byGuid[u(DocID_VesselArrivals.text)].second, u("qv_dispatch.so"));
    EXPECT_TRUE(byGuid[u(DocID_Vehicles.text)].second.isEmpty());

    const std::pair<const TDocId *, const char *> keys[] = {{&DocID_VesselArrivals, "arrival_id"},
                                                            {&DocID_Vehicles, "vehicle_ename"}};
    for (const auto &[id, key] : keys) {
        QStringList found;
        for (const auto &r : parms.sets[0].rows)
            if (r[0].toInt() == byGuid[u(id->text)].first && (r[7].toInt() & 1))
                found << r[2].toString();
        EXPECT_EQ(found, QStringList{u(key)}) << id->text;
    }
    // "Судозаходы" and "Суда" under the top folder; under the calls, a folder per status
    int top = 0, calls = 0;
    for (const auto &r : folders.sets[0].rows)
        if (qv::hasNoValue(r[1]))
            top = r[0].toInt();
    QStringList topNames;
    for (const auto &r : folders.sets[0].rows) {
        if (r[1].toInt() != top)
            continue;
        topNames << r[9].toString();
        if (r[9].toString() == u("Судозаходы"))
            calls = r[0].toInt();
    }
    EXPECT_TRUE(topNames.contains(u("Судозаходы")));
    EXPECT_TRUE(topNames.contains(u("Суда")));
    ASSERT_GT(calls, 0);
    QStringList statusFolders;
    for (const auto &r : folders.sets[0].rows)
        if (r[1].toInt() == calls) {
            statusFolders << r[9].toString();
            EXPECT_EQ(r[2].toInt(), byGuid[u(DocID_VesselArrivals.text)].first);
            const char *caption = arrivalStatusCaption(r[6].toString().section(QChar(u'='), 1).trimmed().toInt());
            EXPECT_EQ(r[9].toString(), u(caption ? caption : "?")) << r[6].toString().toStdString();
        }
    QStringList expected;
    for (const TArrivalStatusInfo &st : arrivalStatuses)
        expected << u(st.caption);
    EXPECT_EQ(statusFolders, expected);
}

TEST_F(VslArrivalDb, WindowIsUsableAtItsOpeningSize)
{
    folder->select(nav->list(u("select * from frwd.dbo.vdspVesselArrival where arrival_id = "
                               "(select min(arrival_id) from frwd.dbo.vdspVesselArrival)")));
    // The second panel is walked in the order its clerks enter a call.
    const QStringList order = {u("dbeVehicleOwner"), u("dbeFlag"),         u("driverName"),
                               u("dbeImpAgent"),     u("dbeExpAgent"),     u("arive_date"),
                               u("genAct_date"),     u("impFolderNumber"), u("sailing_date"),
                               u("manifest_date"),   u("expFolderNumber"), u("dbcArrivalStatus")};
    const QStringList problems = openedWindowProblems(form, folder.get(), cmdDocEdit, u("TfVslArrival"), order);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
