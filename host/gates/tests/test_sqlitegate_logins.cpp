// Log-ins under running sessions, over the embedded gate with two desks: a
// session lives exactly as long as the log-in it authenticated, whatever is
// done later under the same name.
#include "embeddedgatetest.h"
#include "sqlserver_p.h"

#include <functional>
#include <sqlite3.h>

using namespace gatetest;

namespace {

// Its own demo databases: these tests remove and create log-ins.
class EmbeddedGateLogins : public EmbeddedGateTest
{
};

const QString kRemoved = QStringLiteral("<td>18470</td>");

} // namespace

// An administrator removes a log-in while its session runs: the removal is
// answered OK, and that session's next statements are refused, writing
// nothing; the log-in's statements before it were answered as ever.
TEST_F(EmbeddedGateLogins, ALogInRemovedWhileItsSessionRunsWritesNothing)
{
    const char *error = nullptr;
    IDbGate *admin = connect("admin", "admin-pw", &error);
    ASSERT_NE(admin, nullptr) << (error ? error : "");
    qv::ClientDataSet created;
    QString why;
    ASSERT_TRUE(openPacket(admin,
                           "exec service..qvUser_write @gid = 2, @srvName = 'clerk44', @engDescr = 'Clerk', "
                           "@rusDescr = N'Клерк', @prnLabel = N'Клерк', @password = 'clerk-pw'",
                           created, &why))
        << why.toStdString();
    const int uid = created.value(0).toInt();
    ASSERT_GT(uid, 0);

    IDbGate *clerk = connect("clerk44", "clerk-pw", &error);
    ASSERT_NE(clerk, nullptr) << (error ? error : "");
    const auto saveRow = [&](int row) {
        return run(clerk, QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = null, @fileName = 'drop44.xlsx', "
                                         "@fileRowNN = %1")
                              .arg(row));
    };
    ASSERT_TRUE(saveRow(1).ok);
    ASSERT_TRUE(run(clerk, QStringLiteral("begin tran")).ok);
    ASSERT_TRUE(saveRow(2).ok);
    ASSERT_TRUE(run(clerk, QStringLiteral("commit")).ok);

    const GateAnswer dropped = run(admin, QStringLiteral("exec service.dbo.qvUser_drop @uid = %1").arg(uid));
    ASSERT_TRUE(dropped.ok) << dropped.error.toStdString();

    const GateAnswer refusals[] = {
        saveRow(3),
        run(clerk, QStringLiteral("begin tran")),
        run(clerk, QStringLiteral("select count(*) as n from frwd..shpdCargo")),
        runEveryWay(clerk, "select count(*) as n from frwd..shpdCargo where fileRowNN > 0", 1),
        runEveryWay(clerk, "select count(*) as n from frwd..shpdCargo where fileRowNN > 0", 2),
    };
    for (const GateAnswer &a : refusals) {
        EXPECT_FALSE(a.ok);
        EXPECT_TRUE(a.error.contains(kRemoved)) << a.error.toStdString();
        EXPECT_TRUE(a.error.contains(QStringLiteral("Учетная запись \"clerk44\" удалена"))) << a.error.toStdString();
    }
    // The transaction the refused "begin tran" would have opened is not open.
    EXPECT_FALSE(saveRow(4).ok);

    qv::ClientDataSet rows;
    ASSERT_TRUE(openPacket(admin,
                           "select fileRowNN, entryUser from frwd..shpdCargo where fileName = 'drop44.xlsx' "
                           "order by fileRowNN",
                           rows, &why))
        << why.toStdString();
    ASSERT_EQ(rows.recordCount(), 2);
    for (rows.first(); !rows.eof(); rows.next())
        EXPECT_EQ(rows.value(1).toString(), QStringLiteral("clerk44"));
    clerk->Disconnect();
    // Nor does the removed log-in log in again.
    EXPECT_EQ(connect("clerk44", "clerk-pw", &error), nullptr);
    EXPECT_TRUE(run(admin, QStringLiteral("delete from frwd..shpdCargo where fileName = 'drop44.xlsx'")).ok);
    admin->Disconnect();
}

// Every step of a log-in's life, as an administrator on one desk takes the
// demo's "operator" through it while the clerk's desk stays logged in. A
// password changed, by its owner or by an administrator, is the same log-in:
// the session goes on. Removed, the log-in is gone for good: its session is
// refused every statement, whatever is created later under the same name and
// in whichever group, and nothing it sends is written; a desk that logs in
// anew with the new password works.
TEST_F(EmbeddedGateLogins, ASessionLivesAsLongAsTheLogInItAuthenticated)
{
    const char *error = nullptr;
    IDbGate *admin = connect("admin", "admin-pw", &error);
    ASSERT_NE(admin, nullptr) << (error ? error : "");
    IDbGate *desk = connect("operator", "operator-pw", &error);
    ASSERT_NE(desk, nullptr) << (error ? error : "");

    QString why;
    const auto scalar = [&](const QString &sql) {
        qv::ClientDataSet ds;
        const QByteArray text = sql.toUtf8();
        EXPECT_TRUE(openPacket(admin, text, ds, &why)) << sql.toStdString() << ": " << why.toStdString();
        return ds.isActive() && ds.recordCount() > 0 ? ds.value(0) : QVariant();
    };
    const auto operatorUid = [&] { return scalar(QStringLiteral("select uid from service..qvUsers where srvName = 'operator'")).toInt(); };
    const auto adminDoes = [&](const QString &sql) {
        const GateAnswer a = run(admin, sql);
        EXPECT_TRUE(a.ok) << sql.toStdString() << ": " << a.error.toStdString();
    };
    const auto writeUser = [&](const QString &key, int gid, const char *name, const char *password) {
        adminDoes(QStringLiteral("exec service..qvUser_write %1@gid = %2, @srvName = '%3', @engDescr = 'Operator', "
                                 "@rusDescr = N'Оператор', @prnLabel = N'Оператор'%4")
                      .arg(key)
                      .arg(gid)
                      .arg(QLatin1String(name),
                           password ? QStringLiteral(", @password = '%1'").arg(QLatin1String(password)) : QString()));
    };
    const auto dropOperator = [&] {
        adminDoes(QStringLiteral("exec service.dbo.qvUser_drop @uid = %1").arg(operatorUid()));
    };

    struct Step
    {
        const char *what;
        std::function<void()> act;
        bool sessionLives;
        // A desk that logs in now: this name and password work, the old password does not.
        const char *user;
        const char *password;
        const char *oldPassword;
        int group; // the group getUserInfo answers for the new desk
    };
    const Step steps[] = {
        {"logged in", [] {}, true, "operator", "operator-pw", nullptr, 2},
        {"own password changed",
         [&] { ASSERT_TRUE(run(desk, QStringLiteral("exec service..sp_password 'operator-pw', 'pw-own'")).ok); },
         true, "operator", "pw-own", "operator-pw", 2},
        {"password reset by an administrator",
         [&] { adminDoes(QStringLiteral("exec service..sp_password @old = 'pw-own', @new = 'pw-reset', "
                                        "@loginame = 'operator'")); },
         true, "operator", "pw-reset", "pw-own", 2},
        {"removed", dropOperator, false, nullptr, nullptr, "pw-reset", 0},
        {"created again in the clerks' group with another password",
         [&] { writeUser(QString(), 2, "operator", "pw-clerk"); }, false, "operator", "pw-clerk", "pw-reset", 2},
        {"removed and created again in the administrators' group",
         [&] {
             dropOperator();
             writeUser(QString(), 1, "operator", "pw-admin");
         },
         false, "operator", "pw-admin", "pw-clerk", 1},
        {"its user renamed to another log-in",
         [&] { writeUser(QStringLiteral("@uid = %1, ").arg(operatorUid()), 1, "operator2", "pw-renamed"); }, false,
         "operator2", "pw-renamed", "pw-admin", 1},
        // The log-in "operator" went with the rename: coming back, it is a new
        // one and needs its password.
        {"its user renamed back",
         [&] {
             const int uid = scalar(QStringLiteral("select uid from service..qvUsers where srvName = 'operator2'")).toInt();
             writeUser(QStringLiteral("@uid = %1, ").arg(uid), 1, "operator", "pw-back");
         },
         false, "operator", "pw-back", "pw-admin", 1},
    };

    // What the old desk sends after each step: a select, a call that reads,
    // a register row saved alone and inside a transaction, the transaction
    // texts, and a user created (the administrators' right).
    const auto deskSends = [&](int step) {
        const auto save = [&](int row) {
            return QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = null, @fileName = 'life.xlsx', "
                                  "@fileRowNN = %1")
                .arg(step * 100 + row);
        };
        struct Sent
        {
            QString sql;
            GateAnswer answer;
            int refusedWhileAlive; // the error a clerk gets for it anyway; 0: answered
        };
        std::vector<Sent> sent;
        const auto send = [&](const QString &sql, int refused = 0) { sent.push_back({sql, run(desk, sql), refused}); };
        const auto open = [&](const char *sql) { sent.push_back({QString::fromUtf8(sql), runEveryWay(desk, sql, 0), 0}); };
        open("select vehicle_ename from frwd..vdspVehicle");
        open("exec service..getUserInfo");
        send(save(1));
        send(QStringLiteral("begin tran"));
        send(save(2));
        send(QStringLiteral("commit"));
        send(QStringLiteral("begin tran"));
        send(save(3));
        send(QStringLiteral("rollback"));
        send(QStringLiteral("if @@trancount > 0 rollback"));
        send(QStringLiteral("exec service..qvUser_write @gid = 1, @srvName = 'intruder', @password = 'x'"), 229);
        return sent;
    };

    for (size_t k = 0; k < std::size(steps); ++k) {
        const Step &step = steps[k];
        SCOPED_TRACE(step.what);
        step.act();
        for (const auto &s : deskSends(int(k))) {
            SCOPED_TRACE(s.sql.toStdString());
            if (!step.sessionLives) {
                EXPECT_FALSE(s.answer.ok);
                EXPECT_TRUE(s.answer.error.contains(kRemoved)) << s.answer.error.toStdString();
                EXPECT_TRUE(s.answer.error.contains(QStringLiteral("Учетная запись \"operator\" удалена")))
                    << s.answer.error.toStdString();
            } else if (s.refusedWhileAlive) {
                EXPECT_FALSE(s.answer.ok);
                EXPECT_TRUE(s.answer.error.contains(QStringLiteral("<td>%1</td>").arg(s.refusedWhileAlive)))
                    << s.answer.error.toStdString();
            } else {
                EXPECT_TRUE(s.answer.ok) << s.answer.error.toStdString();
            }
        }
        if (step.user) {
            IDbGate *fresh = connect(step.user, step.password, &error);
            ASSERT_NE(fresh, nullptr) << (error ? error : "");
            qv::ClientDataSet info;
            ASSERT_TRUE(openPacket(fresh, "exec service..getUserInfo", info, &why)) << why.toStdString();
            ASSERT_EQ(info.recordCount(), 1);
            EXPECT_EQ(info.value(u"gid").toInt(), step.group);
            EXPECT_TRUE(run(fresh, QStringLiteral("select count(*) as n from frwd..vdspVehicle")).ok);
            fresh->Disconnect();
        }
        if (step.oldPassword)
            EXPECT_EQ(connect("operator", step.oldPassword, &error), nullptr);
    }

    // Written: the rows of the steps the session lived through, saved alone
    // and committed; nothing after the removal, and no user it asked for.
    qv::ClientDataSet rows;
    ASSERT_TRUE(openPacket(admin, "select fileRowNN, entryUser from frwd..shpdCargo where fileName = 'life.xlsx' "
                                  "order by fileRowNN",
                           rows, &why))
        << why.toStdString();
    QList<int> written;
    for (rows.first(); !rows.eof(); rows.next()) {
        written << rows.value(0).toInt();
        EXPECT_EQ(rows.value(1).toString(), QStringLiteral("operator"));
    }
    EXPECT_EQ(written, (QList<int>{1, 2, 101, 102, 201, 202}));
    EXPECT_FALSE(scalar(QStringLiteral("select count(*) as n from service..qvUsers where srvName = 'intruder'")).toInt());
    desk->Disconnect();
    admin->Disconnect();
}

// Every way a log-in loses its user ends it: its password logs nobody in, the
// desk still logged in with it is refused and writes nothing, and the card's
// log-in list no longer offers it. A log-in left without its user in a catalog
// written before (put there directly) is no way in either, and a user given its
// name later gets a new log-in, never its old password.
TEST_F(EmbeddedGateLogins, ALogInWithoutItsUserIsNoWayIn)
{
    const char *error = nullptr;
    IDbGate *admin = connect("admin", "admin-pw", &error);
    ASSERT_NE(admin, nullptr) << (error ? error : "");
    QString why;
    const auto adminDoes = [&](const QString &sql) {
        const GateAnswer a = run(admin, sql);
        EXPECT_TRUE(a.ok) << sql.toStdString() << ": " << a.error.toStdString();
    };
    const auto uidOf = [&](const QString &name) {
        qv::ClientDataSet ds;
        const QByteArray sql = QStringLiteral("select uid from service..qvUsers where srvName = '%1'").arg(name).toUtf8();
        return openPacket(admin, sql, ds, &why) && ds.recordCount() == 1 ? ds.value(0).toInt() : 0;
    };
    const auto listed = [&](const QString &name) {
        qv::ClientDataSet ds;
        EXPECT_TRUE(openPacket(admin, "exec service..getSysUsers", ds, &why)) << why.toStdString();
        return ds.locate(QStringLiteral("sysUserName"), {name});
    };
    const auto create = [&](const QString &name) {
        adminDoes(QStringLiteral("exec service..qvUser_write @gid = 2, @srvName = '%1', @password = '%1-pw'").arg(name));
    };

    struct Way
    {
        const char *what;
        const char *name;
        std::function<void(const QString &)> act;
    };
    const Way ways[] = {
        {"its user renamed in the card", "lost1",
         [&](const QString &n) {
             adminDoes(QStringLiteral("exec service..qvUser_write @uid = %1, @gid = 2, @srvName = '%2x', "
                                      "@password = 'other-pw'")
                           .arg(uidOf(n))
                           .arg(n));
         }},
        {"its user dropped", "lost2",
         [&](const QString &n) { adminDoes(QStringLiteral("exec service..qvUser_drop @uid = %1").arg(uidOf(n))); }},
        {"its user renamed by an administrator's statement", "lost3",
         [&](const QString &n) {
             adminDoes(QStringLiteral("update service..qvUsers set srvName = '%1x' where srvName = '%1'").arg(n));
         }},
        {"its user deleted by an administrator's statement", "lost4",
         [&](const QString &n) { adminDoes(QStringLiteral("delete from service..qvUsers where srvName = '%1'").arg(n)); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        const QString name = QString::fromLatin1(way.name);
        create(name);
        const QByteArray user = name.toUtf8(), password = (name + QStringLiteral("-pw")).toUtf8();
        IDbGate *desk = connect(user.constData(), password.constData(), &error);
        ASSERT_NE(desk, nullptr) << (error ? error : "");
        EXPECT_TRUE(listed(name));
        way.act(name);
        const GateAnswer refused = run(desk, QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = null, "
                                                            "@fileName = 'lost.xlsx', @fileRowNN = 1"));
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.error.contains(kRemoved)) << refused.error.toStdString();
        desk->Disconnect();
        EXPECT_EQ(connect(user.constData(), password.constData(), &error), nullptr);
        EXPECT_FALSE(listed(name));
    }
    qv::ClientDataSet rows;
    ASSERT_TRUE(openPacket(admin, "select fileRowNN from frwd..shpdCargo where fileName = 'lost.xlsx'", rows, &why));
    EXPECT_EQ(rows.recordCount(), 0);

    // A log-in left without its user by an older catalog, put there directly.
    {
        qv::sql::ConnectionContext context;
        sqlite3 *db = qv::sql::openConnection(qv::sql::demoCatalogFile(dir->path(), QStringLiteral("service")),
                                              &context, &why);
        ASSERT_NE(db, nullptr) << why.toStdString();
        EXPECT_EQ(sqlite3_exec(db, "insert into qvLogins (login_name, pwd_hash) values ('stray', "
                                   "qv_password_hash('stray-pw'))",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    EXPECT_EQ(connect("stray", "stray-pw", &error), nullptr);
    EXPECT_FALSE(listed(QStringLiteral("stray")));
    // Given to a new user without a password, as the card sends a name picked
    // from a list: the log-in is no more, so the password is asked for.
    const GateAnswer adopted = run(admin, QStringLiteral("exec service..qvUser_write @gid = 1, @srvName = 'stray'"));
    EXPECT_FALSE(adopted.ok);
    EXPECT_TRUE(adopted.error.contains(QStringLiteral("Вход \"stray\" не существует"))) << adopted.error.toStdString();
    EXPECT_EQ(uidOf(QStringLiteral("stray")), 0);
    adminDoes(QStringLiteral("exec service..qvUser_write @gid = 1, @srvName = 'stray', @password = 'fresh-pw'"));
    EXPECT_EQ(connect("stray", "stray-pw", &error), nullptr);
    IDbGate *fresh = connect("stray", "fresh-pw", &error);
    ASSERT_NE(fresh, nullptr) << (error ? error : "");
    fresh->Disconnect();
    admin->Disconnect();
}

// A service catalog written before its log-ins had an identity is refused at
// log-in with the reason, not taken for a wrong password.
TEST_F(EmbeddedGateLogins, ACatalogWithoutLogInIdentitiesIsToldAtLogIn)
{
    QTemporaryDir old;
    QString made;
    ASSERT_TRUE(qv::sql::createDemoDatabases(old.path(), "admin-pw", "operator-pw", &made)) << made.toStdString();
    // The server's own connection: the table's text order is its collation.
    qv::sql::ConnectionContext context;
    sqlite3 *db = qv::sql::openConnection(qv::sql::demoCatalogFile(old.path(), QStringLiteral("service")), &context,
                                          &made);
    ASSERT_NE(db, nullptr) << made.toStdString();
    EXPECT_EQ(sqlite3_exec(db,
                           "create table oldLogins as select login_name, pwd_hash from qvLogins;"
                           "drop table qvLogins; alter table oldLogins rename to qvLogins;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    IDbGate *gate = nullptr;
    alloc(&gate, kGateGuid);
    ASSERT_NE(gate, nullptr);
    const QByteArray oldXml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" "
                                             "dataDir=\"%1\" catalogs=\"service;frwd\"/>")
                                  .arg(old.path())
                                  .toUtf8();
    gate->SetConnectionXml(oldXml.constData());
    TLoginInfo info{};
    std::strcpy(info.UserName, "operator");
    std::strcpy(info.Password, "operator-pw");
    gate->SetLoginInfo(&info);
    const char *error = nullptr;
    EXPECT_FALSE(gate->Connect(error));
    const QString html = QString::fromUtf8(error ? error : "");
    EXPECT_TRUE(html.contains(QStringLiteral("<td>4060</td>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("login_id"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("18456"))) << html.toStdString();
}
