// The embedded gate library, loaded and driven the way the host does it, over
// freshly made demo databases.
#include "qvGate.h"
#include "qvSqlServer.h"
#include "sqlserver_p.h"
#include "embeddedgatetest.h"

#include "qv/clientdataset.h"

#include <QFile>
#include <QTemporaryDir>

#include "timezonescope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <sqlite3.h>
#include <dlfcn.h>

using namespace gatetest;

// Asking for a gate under a GUID other than the gate's own, or under a null GUID, must leave a
// null gate.
TEST_F(EmbeddedGateTest, AllocGateAnswersOnlyItsOwnGuid)
{
    // The gate pointer starts as a non-null sentinel. The null checks below can then only pass if
    // alloc wrote null into it, not if it left the pointer untouched.
    IDbGate *gate = reinterpret_cast<IDbGate *>(0x1);
    alloc(&gate, "{b0e7d6a4-5c3f-4e21-9a8b-7d6c5e4f3a21}");
    EXPECT_EQ(gate, nullptr);
    alloc(&gate, nullptr);
    EXPECT_EQ(gate, nullptr);
}

TEST_F(EmbeddedGateTest, WrongPasswordGivesTheLoginErrorText)
{
    // A refused log-in gives no gate and an HTML error text. The test looks for three table cells
    // in it: 28000 followed by a non-breaking space, 18456, and the Russian wording for a wrong
    // user name or password.
    const char *error = nullptr;
    EXPECT_EQ(connect("operator", "wrong", &error), nullptr);
    ASSERT_NE(error, nullptr);
    const QString html = QString::fromUtf8(error);
    EXPECT_TRUE(html.contains(QStringLiteral("<td>28000&nbsp;</td>"))) << error;
    EXPECT_TRUE(html.contains(QStringLiteral("<td>18456</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Неверное имя пользователя или пароль</td>")));
}

// Each of the twelve service procedures a desk calls after logging in must open as a packet and
// carry the listed columns. An empty column list only checks that the call opens.
TEST_F(EmbeddedGateTest, OperatorRunsTheTwelveStartUpCalls)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr) << (error ? error : "");

    struct Call {
        const char *procedure;
        std::vector<const char *> columns;
    } calls[] = {
        {"qvImages_list", {"img_id", "img16x16"}},
        {"qvVarTypes_list", {}},
        {"getUserVariables", {"variable_id", "ucode", "varName", "uVarValue"}},
        {"getUserInfo", {"uid", "gid", "srvName", "engDescr", "rusDescr", "prnLabel", "grpEngDescr",
                         "grpRusDescr", "grpPrnLabel"}},
        {"getUserFolders", {}},
        {"getUserFolderColumns", {"colWrder"}},
        {"getUserReports", {"qvExt_id", "qvExtName", "qvExtDll", "qvExtGUID", "addSpliter"}},
        {"getUserCommands", {"qvExt_id", "qvExtName", "qvExtDll", "qvExtGUID", "addSpliter"}},
        {"dmEntity_list", {"entGUID", "entDLL", "ecName"}},
        {"dmEntityParm_list", {"parmName", "specialSign"}},
        {"dmRelation_list", {}},
        {"dmRelationParm_list", {}},
    };
    // Each entry becomes "exec service.dbo.<procedure>". The ASSERT stops at the first procedure
    // that fails to open, while the per-column EXPECT reports every missing column of an opened
    // one.
    for (const Call &c : calls) {
        qv::ClientDataSet ds;
        QString err;
        ASSERT_TRUE(openPacket(gate, QByteArray("exec service.dbo.") + c.procedure, ds, &err))
            << c.procedure << ": " << err.toStdString();
        for (const char *column : c.columns)
            EXPECT_GE(ds.fieldIndex(QString::fromLatin1(column)), 0) << c.procedure << "." << column;
    }

    // getUserInfo is opened once more to check its row itself: exactly one record, uid typed
    // Integer and srvName equal to the log-in name.
    qv::ClientDataSet user;
    ASSERT_TRUE(openPacket(gate, "exec service.dbo.getUserInfo", user));
    ASSERT_EQ(user.recordCount(), 1);
    EXPECT_EQ(user.field(user.fieldIndex(u"uid")).type, qv::FieldType::Integer);
    EXPECT_EQ(user.value(u"srvName").toString(), QStringLiteral("operator"));
}

// A save succeeds inside an open transaction, then a call to a missing procedure fails. Afterwards
// no transaction is left open and the variable's value is the one read before, so the earlier save
// was undone too.
TEST_F(EmbeddedGateTest, FailedSaveInsideTransactionLeavesNothingOpenOrWritten)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr) << (error ? error : "");
    qv::ClientDataSet vars;
    ASSERT_TRUE(openPacket(gate, "exec service.dbo.getUserVariables", vars));
    // The demo catalogs must hold at least one user variable, or the save below has nothing to
    // change.
    ASSERT_GT(vars.recordCount(), 0) << "the demo user needs a variable";
    // The first variable's id and ucode are turned into number text to splice into the save
    // statement. Its value is kept to compare after the failure.
    const QByteArray id = QByteArray::number(vars.value(u"variable_id").toInt());
    const QByteArray ucode = QByteArray::number(vars.value(u"ucode").toInt());
    const QVariant before = vars.value(u"uVarValue");

    const char *data = nullptr, *err = nullptr;
    // Control statements go through gateModeExecute, while the save procedure goes through
    // gateModeOpen because it answers with rows.
    ASSERT_TRUE(gate->Execute("begin tran", data, err, gateModeExecute, true)) << err;
    ASSERT_TRUE(gate->Execute(("exec service..qvUVariable_save @variable_id=" + id + ", @ucode=" + ucode
                               + ", @varValue='изменено'")
                                  .constData(),
                              data, err, gateModeOpen, true))
        << err;
    // The failing call must report 2812 in its HTML error text.
    EXPECT_FALSE(gate->Execute("exec service..qvNoSuch_save @x=1", data, err, gateModeOpen, true));
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("<td>2812</td>"))) << err;

    qv::ClientDataSet count;
    // A zero @@trancount shows the failure closed the transaction rather than leaving it open for
    // the desk.
    ASSERT_TRUE(openPacket(gate, "select trancount = @@trancount", count));
    EXPECT_EQ(count.value(0).toInt(), 0);
    ASSERT_TRUE(openPacket(gate, "exec service.dbo.getUserVariables", vars));
    // locate finds the same variable by id in the fresh answer, so the comparison is against that
    // row and not whichever row comes first.
    ASSERT_TRUE(vars.locate(QStringLiteral("variable_id"), {id.toInt()}));
    EXPECT_EQ(vars.value(u"uVarValue"), before);
}

// Several statements in one text come back as one packet each, in order.
TEST_F(EmbeddedGateTest, SeveralResultSetsComeBackTogether)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr);
    // ExecuteMulti is only used after the gate reports multi-recordset support.
    ASSERT_TRUE(gate->SupportsMultiRecordset());
    const char *const *packets = nullptr;
    int32_t count = 0;
    const char *err = nullptr;
    // Three statements give three packets. The second names column b twice and the third carries
    // Cyrillic text, so packet 1 checks renaming and packet 2 checks text encoding.
    ASSERT_TRUE(gate->ExecuteMulti("select 1 as a; select 2 as b, 3 as b; select 'три' as c", packets, count, err,
                                   true))
        << err;
    ASSERT_EQ(count, 3);
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(QByteArray(packets[1])));
    // The repeated name b arrives as b_1 in the second field, and the first b keeps its name.
    EXPECT_EQ(ds.field(1).name, QStringLiteral("b_1"));
    ASSERT_TRUE(ds.loadPacket(QByteArray(packets[2])));
    EXPECT_EQ(ds.value(0).toString(), QStringLiteral("три"));
}

TEST_F(EmbeddedGateTest, SetsReadStraightIntoPacketsKeepTheirPlaceAmongTheOthers)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr);
    const char *const *packets = nullptr;
    int32_t count = 0;
    const char *err = nullptr;
    // Columns of a table are typed before the rows are read; computed ones only after.
    ASSERT_TRUE(gate->ExecuteMulti("select 1 as a; select cargoGroupp_id, cargoGroupp_rname from "
                                   "frwd.dbo.refCargoGroupp; select 'x' as c",
                                   packets, count, err, true))
        << err;
    // The table query sits between two computed ones, so a packet typed at a different moment from
    // its neighbours must still land at its own index.
    ASSERT_EQ(count, 3);
    const char *firstNames[] = {"a", "cargoGroupp_id", "c"};
    // Each packet is matched to its statement by its first field name: "a", "cargoGroupp_id", "c".
    for (int i = 0; i < count; ++i) {
        qv::ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(QByteArray(packets[i]))) << i;
        EXPECT_EQ(ds.field(0).name, QString::fromLatin1(firstNames[i])) << i;
    }
}

// A gate reusing its packet memory must still hand each Execute a complete packet of its own, even
// after a shorter one or a failure.
TEST_F(EmbeddedGateTest, EachOpenHandsOutItsOwnWholePacket)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr);
    // A longer packet, a shorter one written over its bytes, the longer again.
    const QByteArray all = "select * from frwd.dbo.refCargoGroupp";
    const QByteArray one = "select cargoGroupp_id from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1";
    const char *data = nullptr, *err = nullptr;
    ASSERT_TRUE(gate->Execute(all.constData(), data, err, gateModeOpen, true)) << err;
    // data points into memory the gate owns, so each answer is copied into a QByteArray before the
    // next Execute can write over it.
    const QByteArray first(data);
    ASSERT_TRUE(gate->Execute(one.constData(), data, err, gateModeOpen, true)) << err;
    const QByteArray shorter(data);
    ASSERT_TRUE(gate->Execute(all.constData(), data, err, gateModeOpen, true)) << err;
    // The long answer written after the short one must equal the first long answer byte for byte.
    // No tail of an earlier packet may survive, and the short one must still load on its own.
    EXPECT_EQ(QByteArray(data), first);
    EXPECT_LT(shorter.size(), first.size());
    qv::ClientDataSet ds;
    // The shorter packet is one row of one column, from the where cargoGroupp_id = 1 statement.
    ASSERT_TRUE(ds.loadPacket(shorter)) << ds.errorText().toStdString();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldCount(), 1);
    ASSERT_TRUE(ds.loadPacket(first)) << ds.errorText().toStdString();
    EXPECT_GT(ds.recordCount(), 1);

    // A statement that fails hands out no packet and leaves the next one whole.
    EXPECT_FALSE(gate->Execute("select * from frwd.dbo.noSuchView", data, err, gateModeOpen, true));
    // After the refused view, the same long statement again gives exactly the first packet.
    ASSERT_TRUE(gate->Execute(all.constData(), data, err, gateModeOpen, true)) << err;
    EXPECT_EQ(QByteArray(data), first);
}

// A folder takes its packet over from the gate instead of copying it; asked
// again for the same statement, the gate writes into room made for a packet of
// that size, and a larger answer than that grows out of it. Every packet is
// the one a statement of its own writes.
TEST_F(EmbeddedGateTest, PacketsTakenOverComeBackTheSameWhenAskedAgain)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr) << error;
    // IDbGateData is a second interface of the same gate object. QueryInterface must answer
    // QV_S_OK before TakeData can be used.
    void *obj = nullptr;
    ASSERT_EQ(gate->QueryInterface(IID_IDbGateData, &obj), QV_S_OK);
    auto *taker = static_cast<IDbGateData *>(obj);
    // Every group with every other, six times over: 3^6 rows, then 4^6.
    QByteArray sql = "select a.cargoGroupp_id, a.cargoGroupp_rname, b.cargoGroupp_ename, c.cargoGroupp_rshort, "
                     "d.archive_sign, e.cargoGroupp_nativeCode, f.cargoGroupp_id as f_id from frwd.dbo.refCargoGroupp a";
    // The loop appends five more copies of the table, aliased b to f, so the from clause joins the
    // table with itself six times.
    for (const char *alias : {"b", "c", "d", "e", "f"})
        sql += QByteArray(", frwd.dbo.refCargoGroupp ") + alias;
    const char *data = nullptr, *err = nullptr;
    ASSERT_TRUE(gate->Execute(sql.constData(), data, err, gateModeOpen, true)) << err;
    const QByteArray first(data);
    // The cross join must produce more than 64 KiB of packet, so the test works on a large buffer
    // rather than a small one.
    ASSERT_GT(first.size(), 64 * 1024);
    QByteArray taken;
    // TakeData moves the packet into taken instead of copying it. taken must equal the copy made
    // from data just before.
    ASSERT_TRUE(taker->TakeData(data, taken));
    EXPECT_EQ(taken, first);

    // Asked the same statement after a take-over, the gate writes the same bytes again into fresh
    // room. Taking that packet must leave the first taken one as it was.
    ASSERT_TRUE(gate->Execute(sql.constData(), data, err, gateModeOpen, true)) << err;
    EXPECT_EQ(QByteArray(data), first);
    QByteArray again;
    ASSERT_TRUE(taker->TakeData(data, again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(taken, first);

    // Inside a transaction a fourth group is saved. Its name carries guillemets, an ampersand and
    // angle brackets, all of which the packet has to carry as text.
    ASSERT_TRUE(gate->Execute("begin tran", data, err, gateModeExecute, true)) << err;
    ASSERT_TRUE(gate->Execute("exec frwd.dbo.refCargoGroupp_save @cargoGroupp_id=null, "
                              "@cargoGroupp_rname=N'Четвёртая «группа» & <ещё>'",
                              data, err, gateModeOpen, true))
        << err;
    ASSERT_TRUE(gate->Execute(sql.constData(), data, err, gateModeOpen, true)) << err;
    const QByteArray grown(data);
    // The statement differs only by a trailing blank, so it is a statement of its own. Its answer
    // must still equal the grown packet written for the plain text.
    ASSERT_TRUE(gate->Execute((sql + ' ').constData(), data, err, gateModeOpen, true)) << err;
    EXPECT_EQ(grown, QByteArray(data));
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(grown)) << ds.errorText().toStdString();
    // With four groups the six-way join gives 4^6 = 4096 rows. This confirms the grown packet
    // holds the whole larger answer.
    EXPECT_EQ(ds.recordCount(), 4 * 4 * 4 * 4 * 4 * 4);
    // The rollback removes the fourth group. The packet taken over at the start still equals
    // first, so nothing written later reached its memory.
    ASSERT_TRUE(gate->Execute("rollback", data, err, gateModeExecute, true)) << err;
    EXPECT_EQ(taken, first);
    gate->Disconnect();
}

// The gate keeps what it learnt of the last answer's columns; answers whose
// columns differ in name, type, size or nothing at all are each written as a
// gate answering them first writes them.
TEST_F(EmbeddedGateTest, AnswersAreWrittenAloneWhateverCameBefore)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr) << error;
    // Statements 0–4 vary the columns' names, types and order. Statements 5 and 6 are saves, 7
    // repeats 0, and 8–12 mix a new shape with earlier ones.
    const char *const statements[] = {
        "select cargoGroupp_id, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        "select cargoGroupp_id, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 2",
        "select cargoGroupp_id as CARGOGROUPP_ID, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        "select cargoGroupp_id, cargoGroupp_rshort as cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        "select cargoGroupp_rname as cargoGroupp_id, cargoGroupp_id as cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        "exec frwd.dbo.refCargoGroupp_save @cargoGroupp_id=null, @cargoGroupp_rname=N'Первая'",
        "exec frwd.dbo.refCargoGroupp_save @cargoGroupp_id=null, @cargoGroupp_rname=N'Вторая'",
        "select cargoGroupp_id, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        // More shapes than the gate keeps, then earlier ones again.
        "select cargoGroupp_rshort, cargoGroupp_id from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        "select cargoGroupp_id as CARGOGROUPP_ID, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 2",
        "select cargoGroupp_rname as cargoGroupp_id, cargoGroupp_id as cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 2",
        "select cargoGroupp_id, cargoGroupp_rshort as cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 2",
        "select cargoGroupp_id, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 2",
    };
    const char *data = nullptr, *err = nullptr;
    QList<QByteArray> kept;
    // All answers are gathered inside one transaction, so the two saves can be rolled back
    // afterwards.
    ASSERT_TRUE(gate->Execute("begin tran", data, err, gateModeExecute, true)) << err;
    for (const char *sql : statements) {
        ASSERT_TRUE(gate->Execute(sql, data, err, gateModeOpen, true)) << sql << ": " << err;
        kept << QByteArray(data);
    }
    ASSERT_TRUE(gate->Execute("rollback", data, err, gateModeExecute, true)) << err;
    // Each statement is then answered by a freshly connected gate that has seen nothing before it.
    // Its packet must match the one kept from the long run.
    for (qsizetype i = 0; i < kept.size(); ++i) {
        IDbGate *fresh = connect("operator", "operator-pw", &error);
        ASSERT_NE(fresh, nullptr) << error;
        // The saves answer the next key, the same one after the rollback.
        ASSERT_TRUE(fresh->Execute("begin tran", data, err, gateModeExecute, true)) << err;
        // In the first run, statement 6 followed statement 5's save. The fresh gate therefore
        // repeats that save first, so statement 6 answers the same next key.
        if (i == 6)
            ASSERT_TRUE(fresh->Execute(statements[5], data, err, gateModeOpen, true)) << err;
        ASSERT_TRUE(fresh->Execute(statements[i], data, err, gateModeOpen, true)) << statements[i] << ": " << err;
        EXPECT_EQ(QByteArray(data), kept[i]) << statements[i];
        // The rollback's result is ignored. It only undoes a save so the next fresh gate starts
        // from the same data.
        fresh->Execute("rollback", data, err, gateModeExecute, true);
        fresh->Disconnect();
    }
}

namespace {

// What the rights tables and the metadata hold, as text, through a gate.
QStringList rightsRows(IDbGate *gate)
{
    QStringList rows;
    for (const char *sql : {"select * from service..qvUsers", "select * from service..qvAdminGroups",
                            "select * from service..qvGroups", "select entGUID, entDLL from service..qvEntities"}) {
        qv::ClientDataSet ds;
        QString error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(openPacket(gate, sql, ds, &error)) << sql << ": " << error.toStdString();
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList cells;
            for (int i = 0; i < ds.fieldCount(); ++i)
                cells << ds.value(i).toString();
            rows << QString::fromLatin1(sql) + u':' + cells.join(u'|');
        }
    }
    return rows;
}

} // namespace

// The operator's direct writes to the rights and extension tables are each refused with 229 and
// the Russian refusal text. The rights rows read before and after must be identical.
TEST_F(EmbeddedGateTest, OperatorCannotRaiseHisRightsWithDirectStatements)
{
    const char *error = nullptr;
    IDbGate *op = connect("operator", "operator-pw", &error);
    ASSERT_NE(op, nullptr) << (error ? error : "");
    // The snapshot must not be empty, or the before/after comparison would prove nothing.
    const QStringList before = rightsRows(op);
    ASSERT_FALSE(before.isEmpty());
    const char *const statements[] = {
        "update service.dbo.qvUsers set gid = 1 where srvName='operator'",
        "insert into service.dbo.qvAdminGroups (gid) select gid from service..qvUsers where srvName = 'operator'",
        "update service.dbo.qvEntities set entDLL = '/tmp/x.so'",
        "delete from service..qvAdminGroups",
    };
    for (const char *sql : statements) {
        const char *data = nullptr, *err = nullptr;
        // err may stay null on some failures, so it is guarded before being turned into text.
        EXPECT_FALSE(op->Execute(sql, data, err, gateModeExecute, true)) << sql;
        const QString html = QString::fromUtf8(err ? err : "");
        EXPECT_TRUE(html.contains(QStringLiteral("<td>229</td>"))) << sql << ": " << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("Отказано в разрешении"))) << html.toStdString();
    }
    EXPECT_EQ(rightsRows(op), before);
    op->Disconnect();
}

// newGate gives a gate that is not yet connected.
TEST_F(EmbeddedGateTest, WindowsLogInIsRefusedWithTheGatesOwnReason)
{
    IDbGate *gate = newGate();
    ASSERT_NE(gate, nullptr);
    // The fixture's login info is zeroed, so Integrated = 1 is the only field set and no user name
    // or password goes along.
    std::memset(&login, 0, sizeof login);
    login.Integrated = 1;
    gate->SetLoginInfo(&login);
    const char *error = nullptr;
    // Connect must fail with the gate's own wording about Windows log-in, not with the
    // wrong-password text.
    EXPECT_FALSE(gate->Connect(error));
    const QString html = QString::fromUtf8(error ? error : "");
    EXPECT_TRUE(html.contains(QStringLiteral("не поддерживает вход с паролем Windows"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("Неверное имя пользователя или пароль"))) << html.toStdString();
}

TEST_F(EmbeddedGateTest, RowIdColumnIsHiddenAndEmptyNamesMeanNone)
{
    const char *error = nullptr;
    // The admin log-in is used because this test reads service..qvAdminGroups.
    IDbGate *gate = connect("admin", "admin-pw", &error);
    ASSERT_NE(gate, nullptr) << (error ? error : "");
    const char *data = nullptr, *err = nullptr;
    // qvAdminGroups keys on an "int", so its rows keep SQLite's own row number apart.
    ASSERT_TRUE(gate->Execute("select rowid, gid from service..qvAdminGroups", data, err, gateModeOpen, true)) << err;
    const QByteArray packet(data);
    // The packet's XML must mark the rowid field with hidden="true" and leave gid unmarked.
    EXPECT_TRUE(packet.contains("<FIELD attrname=\"rowid\" hidden=\"true\"")) << packet.constData();
    EXPECT_FALSE(packet.contains("<FIELD attrname=\"gid\" hidden")) << packet.constData();
    // A key column of the table's own is data, not hidden.
    ASSERT_TRUE(gate->Execute("select uid from service..qvUsers", data, err, gateModeOpen, true)) << err;
    // A table's own key column is plain data: the packet for qvUsers.uid holds no "hidden"
    // anywhere.
    EXPECT_FALSE(QByteArray(data).contains("hidden")) << data;

    // An empty names text names no parameter: the value is the statement's first one.
    ASSERT_TRUE(gate->ExecuteParams("select n = len(:who)", "", QVariant(QByteArray("admin")), data, err,
                                    gateModeOpen, true))
        << err;
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(QByteArray(data)));
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0).toInt(), 5);
}

// The password hashes are refused to every statement whatever its spelling,
// as the operator and as an administrator; the password test is out of reach.
TEST_F(EmbeddedGateTest, PasswordHashesAreUnreadableWhateverTheSpelling)
{
    // The list covers direct selects, quoted and bracketed spellings, joins, subqueries,
    // aggregates, unions and calls to the qv_password functions in several letter cases.
    const char *const reads[] = {
        "select pwd_hash from service.dbo.qvUsers u join service.dbo.qvGroups g on 1 = 1, qvLogins",
        "select l.pwd_hash from service.dbo.qvUsers u join service.dbo.qvGroups g on 1 = 1, qvLogins l "
        "where qv_password_verify(l.pwd_hash, 'admin-pw') = 1",
        "select pwd_hash from qvLogins",
        "select * from service..qvLogins",
        "select * from [service].[dbo].[QVLOGINS]",
        "select * from \"qvLogins\"",
        "select login_name from qvUsers, qvLogins",
        "select * from qvUsers u left join qvLogins l on l.login_name = u.srvName",
        "select * from qvUsers cross join qvLogins",
        "select (select max(pwd_hash) from qvLogins) as h",
        "select 1 as x from qvUsers where exists (select 1 from qvLogins where pwd_hash like '$argon2id%')",
        "select count(*) as n from qvLogins",
        "select srvName from qvUsers union select login_name from qvLogins",
        "select qv_password_verify('$argon2id$v=19$m=65536,t=2,p=1$x$y', 'admin-pw') as v",
        "select qv_password_hash('x') as h",
        "select QV_PASSWORD_VERIFY(srvName, 'admin-pw') as v from qvUsers",
    };
    // Both log-ins run every statement in each of the three ways runEveryWay offers. Every run
    // must fail with 229 and the Russian refusal text.
    for (const char *user : {"operator", "admin"}) {
        const char *error = nullptr;
        // Comparing against std::string compares the text, not the pointer.
        IDbGate *gate = connect(user, user == std::string("admin") ? "admin-pw" : "operator-pw", &error);
        ASSERT_NE(gate, nullptr) << (error ? error : "");
        for (const char *sql : reads)
            for (int way = 0; way < 3; ++way) {
                SCOPED_TRACE(std::string(user) + " / way " + std::to_string(way) + ": " + sql);
                const GateAnswer a = runEveryWay(gate, sql, way);
                EXPECT_FALSE(a.ok);
                EXPECT_TRUE(a.error.contains(QStringLiteral("<td>229</td>"))) << a.error.toStdString();
                EXPECT_TRUE(a.error.contains(QStringLiteral("Отказано в разрешении"))) << a.error.toStdString();
                // The error text must not contain the quoted string, so a refusal never echoes it
                // back.
                EXPECT_FALSE(a.error.contains(QStringLiteral("argon2id$v"))) << a.error.toStdString();
            }
        // What the log-in procedures answer stays within reach.
        qv::ClientDataSet ds;
        QString why;
        if (user == std::string("admin")) {
            // Only the administrator calls getSysUsers, and must get at least two rows back.
            ASSERT_TRUE(openPacket(gate, "exec service..getSysUsers", ds, &why)) << why.toStdString();
            EXPECT_GE(ds.recordCount(), 2);
        }
        gate->Disconnect();
    }
}

namespace {

// A gate of its own over catalogs of its own: these tests take the files away.
struct OwnCatalogs
{
    QTemporaryDir dir;
    QByteArray xml;
    // Value-initialised so every field is zero before the user name and password are copied in.
    TLoginInfo login{};

    OwnCatalogs()
    {
        QString error;
        EXPECT_TRUE(qv::sql::createDemoDatabases(dir.path(), "admin-pw", "operator-pw", &error)) << error.toStdString();
        // The connection XML points the embedded gate at the temporary directory and lists service
        // and frwd as catalogs.
        xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" dataDir=\"%1\" "
                             "catalogs=\"service;frwd\"/>")
                  .arg(dir.path())
                  .toUtf8();
    }
    // The path of the frwd catalog file inside the temporary directory.
    QString frwd() const { return qv::sql::demoCatalogFile(dir.path(), QStringLiteral("frwd")); }

    IDbGate *connect(QString *error)
    {
        // A function-local static, so the library is opened and AllocGate looked up once per
        // process and shared by every OwnCatalogs.
        static TAllocGate alloc = [] {
            void *lib = dlopen(QV_SQLITEGATE, RTLD_NOW | RTLD_LOCAL);
            // If dlopen fails, no symbol lookup is tried and alloc is left null.
            return lib ? reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate")) : nullptr;
        }();
        IDbGate *gate = nullptr;
        alloc(&gate, kGateGuid);
        gate->SetConnectionXml(xml.constData());
        // The test always logs in as the operator with the demo password.
        std::strcpy(login.UserName, "operator");
        std::strcpy(login.Password, "operator-pw");
        gate->SetLoginInfo(&login);
        const char *err = nullptr;
        // On success the connected gate is returned. Otherwise the error text, or an empty text if
        // there is none, goes to *error and the result is null.
        if (gate->Connect(err))
            return gate;
        *error = QString::fromUtf8(err ? err : "");
        return nullptr;
    }
};

GateAnswer savePacket(IDbGate *gate, const char *name)
{
    // The name is spliced into the save's text, which adds one refPacket row of that name to frwd.
    return run(gate, QStringLiteral("exec frwd..refPacket_save @packet_rname=N'%1'").arg(QLatin1String(name)));
}

// The packing names the file itself holds, read past every desk.
QStringList packetsInFile(const QString &file, QString *integrity)
{
    // Returns an empty list and leaves *integrity untouched when the file cannot be opened.
    QStringList names;
    // The server's own connection: the indexes use its collation.
    qv::sql::ConnectionContext context;
    sqlite3 *db = qv::sql::openConnection(file, &context, integrity);
    if (!db)
        return names;
    sqlite3_stmt *st = nullptr;
    // integrity_check returns "ok" in its first row when the file is sound, and only that first
    // row is read. If prepare or step fails, SQLite's error message stands in its place.
    if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        *integrity = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    else
        *integrity = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    // Every packet name in the file, in the order SQLite returns them.
    if (sqlite3_prepare_v2(db, "select packet_rname from refPacket", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return names;
}

// A refusal must say the file was deleted or replaced while running; any other failure text does
// not count.
void expectMovedRefusal(const GateAnswer &a)
{
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.error.contains(QStringLiteral("удален или заменен во время работы"))) << a.error.toStdString();
}

} // namespace

// The catalog file deleted under a running desk: every later save, single or in
// a transaction, is refused; none is answered "OK".
TEST(CatalogFileUnderARunningGate, DeletedFileRefusesEverySave)
{
    OwnCatalogs files;
    QString error;
    IDbGate *gate = files.connect(&error);
    ASSERT_NE(gate, nullptr) << error.toStdString();
    // The first save, before the file goes, must succeed.
    ASSERT_TRUE(savePacket(gate, "before").ok);
    // A transaction open when the file goes: its commit is refused and nothing stays open.
    ASSERT_TRUE(run(gate, QStringLiteral("begin tran")).ok);
    ASSERT_TRUE(savePacket(gate, "in-transaction").ok);
    ASSERT_TRUE(QFile::remove(files.frwd()));
    // The file is removed while a transaction holds an unsaved save, so the commit must be
    // refused.
    expectMovedRefusal(run(gate, QStringLiteral("commit")));
    // Saves and reads are tried three times each, so the refusal is not a one-off for the first
    // call after the file went.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        expectMovedRefusal(savePacket(gate, "after"));
        expectMovedRefusal(run(gate, QStringLiteral("select count(*) from frwd..refPacket")));
    }
    const GateAnswer begin = run(gate, QStringLiteral("begin tran"));
    if (begin.ok) // the gate may take "begin" without asking the server
        expectMovedRefusal(savePacket(gate, "after"));
    else
        expectMovedRefusal(begin);
    gate->Disconnect();
    // Disconnecting must not recreate the deleted file.
    EXPECT_FALSE(QFile::exists(files.frwd()));
}

// A restored copy moved over the file under a running desk: the desk refuses
// to save into either, and the copy is left whole with what it held.
TEST(CatalogFileUnderARunningGate, ReplacedFileRefusesEverySaveAndStaysWhole)
{
    OwnCatalogs files;
    QString error;
    IDbGate *gate = files.connect(&error);
    ASSERT_NE(gate, nullptr) << error.toStdString();
    ASSERT_TRUE(savePacket(gate, "one").ok);
    const QString copy = files.dir.filePath(QStringLiteral("copy.db"));
    {
        // A restored copy: what the file holds now.
        sqlite3 *from = nullptr, *to = nullptr;
        ASSERT_EQ(sqlite3_open(files.frwd().toUtf8().constData(), &from), SQLITE_OK);
        ASSERT_EQ(sqlite3_open(copy.toUtf8().constData(), &to), SQLITE_OK);
        sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
        ASSERT_NE(backup, nullptr) << sqlite3_errmsg(to);
        // A step of -1 copies every page at once, so SQLITE_DONE is expected from one call.
        EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
        sqlite3_backup_finish(backup);
        sqlite3_close(to);
        sqlite3_close(from);
    }
    ASSERT_TRUE(savePacket(gate, "two").ok); // saved in the file that is about to go
    ASSERT_TRUE(run(gate, QStringLiteral("begin tran")).ok);
    ASSERT_TRUE(savePacket(gate, "in-transaction").ok);
    // rename puts the copy at the catalog's path while the gate still has the old file open.
    ASSERT_EQ(std::rename(copy.toUtf8().constData(), files.frwd().toUtf8().constData()), 0);
    expectMovedRefusal(run(gate, QStringLiteral("commit")));
    for (int i = 0; i < 3; ++i)
        expectMovedRefusal(savePacket(gate, "three"));
    gate->Disconnect();

    QString integrity;
    const QStringList names = packetsInFile(files.frwd(), &integrity);
    // After disconnecting, the file at that path must pass integrity_check. It holds "one" but
    // none of the names saved after the copy was made, so nothing written to the old file reached
    // it.
    EXPECT_EQ(integrity, QStringLiteral("ok"));
    EXPECT_TRUE(names.contains(QStringLiteral("one")));
    for (const char *lost : {"two", "in-transaction", "three"})
        EXPECT_FALSE(names.contains(QLatin1String(lost))) << lost;
    // A desk that logs in again works with the copy.
    IDbGate *again = files.connect(&error);
    ASSERT_NE(again, nullptr) << error.toStdString();
    const GateAnswer saved = savePacket(again, "four");
    EXPECT_TRUE(saved.ok) << saved.error.toStdString();
    again->Disconnect();
    // The save made after logging in again is in the file, and the file is still sound.
    EXPECT_TRUE(packetsInFile(files.frwd(), &integrity).contains(QStringLiteral("four")));
    EXPECT_EQ(integrity, QStringLiteral("ok"));
}

namespace {

// A statement and what the embedded gate answers it, as an administrator and
// as the operator: 0 is an answer, any other number the server's refusal.
struct Expected
{
    const char *sql;
    // 0 means the statement answers; any other number must appear as the refusal number for that
    // log-in.
    int admin;
    int operatorNumber;
};

// nested(2) gives "select ((1)) as x".
QString nested(int depth)
{
    return QStringLiteral("select ") + QString(depth, u'(') + u'1' + QString(depth, u')') + QStringLiteral(" as x");
}

// manyUnions(3) gives "select 0 as x union all select 1 as x union all select 2 as x".
QString manyUnions(int terms)
{
    QStringList parts;
    for (int i = 0; i < terms; ++i)
        parts << QStringLiteral("select %1 as x").arg(i);
    return parts.join(QStringLiteral(" union all "));
}

} // namespace

// Values the server refuses are refused, those it takes are kept, and the
// refusals SQLite words in English come in Russian first.
TEST_F(EmbeddedGateTest, StoredValuesAndRefusalsAsTheServerGivesThem)
{
    const char *error = nullptr;
    IDbGate *admin = connect("admin", "admin-pw", &error);
    ASSERT_NE(admin, nullptr) << (error ? error : "");
    // The administrator inserts document T-22, which every update case below targets by its
    // number.
    ASSERT_TRUE(run(admin, QStringLiteral("insert into frwd..cstmDeclDoc (cstmDocNumber, dateBegin, totalWeightGross) "
                                          "values ('T-22', '20261201', 1.5)"))
                    .ok);
    IDbGate *op = connect("operator", "operator-pw", &error);
    ASSERT_NE(op, nullptr) << (error ? error : "");
    // %1 takes each case's set clause.
    const QString set = QStringLiteral("update frwd..cstmDeclDoc set %1 where cstmDocNumber = 'T-22'");
    const Expected cases[] = {
        // Stored values.
        {"totalPlaceCount = 'NaN'", 245, 229},
        {"totalPlaceCount = '1.5'", 245, 229},
        {"totalPlaceCount = 2147483648", 8115, 229},
        {"totalWeightGross = 'NaN'", 8114, 229},
        {"totalWeightGross = 'inf'", 8114, 229},
        {"totalWeightGross = 999999999.9995", 8115, 229}, // rounded to three places it has ten digits before the point
        {"totalWeightGross = 999999999.9994", 0, 229},
        {"dateBegin = '1752-12-31'", 242, 229},
        {"dateBegin = '0001-01-01'", 242, 229},
        {"dateBegin = '17521231'", 242, 229},
        {"dateBegin = '20261231'", 0, 229},
        {"dateBegin = '20260101 10:00:00.123'", 0, 229},
        {"dateBegin = '99991231 23:59:59.997'", 0, 229},
        {"dateBegin = '1753-01-01'", 0, 229},
    };
    // Each case runs as the administrator and as the operator. In this table the operator is
    // refused with 229 in every case.
    for (const Expected &c : cases) {
        const QString sql = set.arg(QLatin1String(c.sql));
        expectAnswers(admin, sql, c.admin);
        expectAnswers(op, sql, c.operatorNumber);
    }
    // Statements whose refusals come from SQLite's own English messages. The Russian text in
    // expectAnswers is checked against the same numbers.
    const Expected english[] = {
        {"update frwd..vcstmDeclDoc set cstmDocNumber = 'x'", 4406, 4406},
        {"insert into frwd..refPacket (packet_id, packet_rname) values ('abc', 'x')", 245, 229},
        {"select load_extension('/tmp/qv-none.so') as x", 229, 229},
    };
    for (const Expected &c : english) {
        expectAnswers(admin, QString::fromUtf8(c.sql), c.admin);
        expectAnswers(op, QString::fromUtf8(c.sql), c.operatorNumber);
    }
    // Deep nesting (2000 levels) and a long union (600 terms) are refused with 191 and 8623 for
    // both log-ins.
    for (IDbGate *gate : {admin, op}) {
        expectAnswers(gate, nested(2000), 191);
        expectAnswers(gate, manyUnions(600), 8623);
    }
    op->Disconnect();
    admin->Disconnect();
}

// Integer arithmetic overflows where the server's int does, and a quoted value
// compared with a column by between or in converts to the column's type or is
// refused, for the operator and an administrator alike.
TEST_F(EmbeddedGateTest, ArithmeticAndQuotedValuesAnswerAsTheServersDo)
{
    const char *error = nullptr;
    IDbGate *admin = connect("admin", "admin-pw", &error);
    ASSERT_NE(admin, nullptr) << (error ? error : "");
    IDbGate *op = connect("operator", "operator-pw", &error);
    ASSERT_NE(op, nullptr) << (error ? error : "");
    // 2147483647 is the largest 32-bit int, so adding 1 must be refused with 8115. 2147483648
    // already lies outside int, and its sum is answered.
    const Expected refusals[] = {
        {"select 2147483647 + 1 as x", 8115, 8115},
        {"select totalPlaceCount * 2147483647 as x from frwd..vcstmDeclDoc", 8115, 8115},
        {"select count(*) as n from frwd..vcstmDeclDoc where totalWeightGross between '1,5' and '2'", 8114, 8114},
        {"select count(*) as n from frwd..cstmDeclDoc where dateBegin not between 'вчера' and '31.12.2026'", 241, 241},
        {"select count(*) as n from frwd..cstmDeclDoc where dateBegin in ('01.01.1700')", 242, 242},
        {"select count(*) as n from frwd..cstmDeclDoc where totalPlaceCount in ('1.5')", 245, 245},
        {"update frwd..cstmDeclDoc set totalPlaceCount = totalPlaceCount * 2147483647 where cstmDeclDoc_id = 1", 8115,
         229},
        {"select 2147483648 + 1 as x", 0, 0},
    };
    for (const Expected &c : refusals) {
        expectAnswers(admin, QString::fromUtf8(c.sql), c.admin);
        expectAnswers(op, QString::fromUtf8(c.sql), c.operatorNumber);
    }
    // Quoted values compared by between or in must convert to the column's type. Over documents 1
    // and 2 these conditions match the counts given.
    const std::pair<const char *, int> counts[] = {
        {"dateBegin between '01.12.2026' and '31.12.2026'", 1},
        {"dateBegin between '20261101' and '20261130 23:59'", 1},
        {"dateBegin in ('20261201', '15.11.2026')", 2},
        {"dateBegin not in ('01.12.2026')", 1},
        {"totalWeightGross between '64000' and '64000.5'", 1},
        {"totalPlaceCount in ('40', '120')", 2},
    };
    for (IDbGate *gate : {admin, op})
        for (const auto &[condition, expected] : counts) {
            // The id filter keeps the counts to the two demo documents, so the expected numbers
            // hold whatever else frwd holds.
            const QByteArray sql =
                QByteArray("select count(*) as n from frwd..vcstmDeclDoc where cstmDeclDoc_id in (1, 2) and ") + condition;
            SCOPED_TRACE(sql.constData());
            qv::ClientDataSet ds;
            QString err;
            ASSERT_TRUE(openPacket(gate, sql, ds, &err)) << err.toStdString();
            EXPECT_EQ(ds.value(u"n").toInt(), expected);
        }
    op->Disconnect();
    admin->Disconnect();
}

// Tried as a new user would: the operator's statements that would reach the
// triggers' helper (renaming the administrator, rewriting every plug-in name, a
// declaration's date) or SQLite's own functions are refused every way in, and
// the administrator logs in to the folder tree he had.
TEST_F(EmbeddedGateTest, TheOperatorReachesNoHelperAndTheAdministratorKeepsHisTree)
{
    const char *error = nullptr;
    IDbGate *admin = connect("admin", "admin-pw", &error);
    ASSERT_NE(admin, nullptr) << (error ? error : "");
    // Collects the cell text of the administrator's folders, the users' ids and names, and every
    // extension library name. An unchanged list means nothing the operator tried reached those
    // rows.
    const auto state = [](IDbGate *gate) {
        QStringList rows;
        for (const char *sql : {"exec service..getUserFolders", "select uid, srvName from service..qvUsers",
                                "select qvExtDll from service.dbo.qvExtensions"}) {
            qv::ClientDataSet ds;
            QString why;
            EXPECT_TRUE(openPacket(gate, sql, ds, &why)) << why.toStdString();
            for (ds.first(); !ds.eof(); ds.next())
                for (int i = 0; i < ds.fieldCount(); ++i)
                    rows << ds.text(i);
        }
        return rows;
    };
    const QStringList before = state(admin);
    ASSERT_FALSE(before.isEmpty());
    // The administrator disconnects before the operator connects, and logs in again afterwards.
    admin->Disconnect();

    IDbGate *op = connect("operator", "operator-pw", &error);
    ASSERT_NE(op, nullptr) << (error ? error : "");
    // The statements call qv_keep_date, fts3_tokenizer, the qvLogins table and the dbstat table.
    // Each must be refused with 229 in each of the three ways.
    const char *const statements[] = {
        "select qv_keep_date(15, 'srvName', 1, '19991231') as r from service..qvUsers where uid = 1",
        "select count(qv_keep_date(6, 'qvExtDll', rowid, '20260101')) as n from service.dbo.qvExtensions",
        "select count(*) as n from frwd..expRecAct where qv_keep_date(22, 'dateBegin', 1, '19991231') is null",
        "select fts3_tokenizer('simple') as r from service..qvUsers",
        "select count(*) as n from service.dbo.qvUsers u join service.dbo.qvGroups g on 1 = 1, qvLogins",
        "select * from dbstat",
    };
    for (const char *sql : statements)
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::to_string(way) + ": " + sql);
            const GateAnswer a = runEveryWay(op, sql, way);
            EXPECT_FALSE(a.ok);
            EXPECT_TRUE(a.error.contains(QStringLiteral("<td>229</td>"))) << a.error.toStdString();
        }
    op->Disconnect();

    // A fresh admin log-in must see the same folders, users and extension names as before the
    // operator's tries.
    admin = connect("admin", "admin-pw", &error);
    ASSERT_NE(admin, nullptr) << (error ? error : "");
    EXPECT_EQ(state(admin), before);
    admin->Disconnect();
}

// The server's datetime has no zone: in zones with summer time a time the
// local clocks skip is saved through the gate, comes back in its packet and
// reads in the client dataset as written.
TEST_F(EmbeddedGateTest, ADateTimeTheClocksSkipTravelsAsWritten)
{
    struct Zone
    {
        const char *tz;
        const char *typed;  // as the client writes it
        const char *shown;  // as the dataset shows it
        QDate day;
        QTime time;
    };
    // Riga and New York each have a time listed that their clocks skip in spring, and UTC is
    // included alongside them. Each zone writes its date in a different format.
    const Zone zones[] = {
        {"Europe/Riga", "20260329 03:30", "29.03.2026 03:30", QDate(2026, 3, 29), QTime(3, 30)},
        {"America/New_York", "08.03.2026 02:30", "08.03.2026 02:30", QDate(2026, 3, 8), QTime(2, 30)},
        {"UTC", "2026-03-29T03:30:00", "29.03.2026 03:30", QDate(2026, 3, 29), QTime(3, 30)},
    };
    for (const Zone &zone : zones) {
        SCOPED_TRACE(zone.tz);
        // Constructed inside the loop body, so each zone's scope ends before the next zone's
        // begins.
        qv::test::TimeZoneScope scope(zone.tz);
        const char *error = nullptr;
        IDbGate *gate = connect("operator", "operator-pw", &error);
        ASSERT_NE(gate, nullptr) << (error ? error : "");
        // left(6) keeps the document numbers apart: "Europe/Riga" gives "TZ-Europe",
        // "America/New_York" gives "TZ-Americ", and "UTC" gives "TZ-UTC".
        const QString number = QStringLiteral("TZ-%1").arg(QLatin1String(zone.tz).left(6));
        qv::ClientDataSet saved;
        QString why;
        EXPECT_TRUE(openPacket(gate,
                               QStringLiteral("exec frwd.dbo.expRecAct_save @recAct_id=null, @recAct_number='%1', "
                                              "@recAct_date='%2'")
                                   .arg(number, QLatin1String(zone.typed))
                                   .toUtf8(),
                               saved, &why))
            << why.toStdString();
        // The whole row, and the row found by the date as the clerk types it.
        for (const QString &sql :
             {QStringLiteral("select * from frwd..expRecAct where recAct_number = '%1'").arg(number),
              QStringLiteral("select recAct_date from frwd..expRecAct where recAct_number = '%1' and recAct_date = '%2'")
                  .arg(number, QLatin1String(zone.shown))}) {
            qv::ClientDataSet ds;
            ASSERT_TRUE(openPacket(gate, sql.toUtf8(), ds, &why))
                << why.toStdString();
            ASSERT_EQ(ds.recordCount(), 1);
            const int field = ds.fieldIndex(u"recAct_date");
            ASSERT_GE(field, 0);
            // The value must read back with exactly the written date and wall-clock time, not
            // shifted by the zone's summer-time jump. Its text must begin with the shown form.
            const QDateTime read = ds.value(field).toDateTime();
            ASSERT_TRUE(read.isValid());
            EXPECT_EQ(read.date(), zone.day);
            EXPECT_EQ(read.time(), zone.time);
            EXPECT_TRUE(ds.text(field).startsWith(QLatin1String(zone.shown))) << ds.text(field).toStdString();
        }
        gate->Disconnect();
        // The suite's catalogs stay as they were for the tests after this one.
        IDbGate *admin = connect("admin", "admin-pw", &error);
        ASSERT_NE(admin, nullptr);
        // The saved document is removed after each zone so the next zone, and later tests, do not
        // see it.
        EXPECT_TRUE(run(admin, QStringLiteral("delete from frwd..expRecAct where recAct_number = '%1'").arg(number)).ok);
        admin->Disconnect();
    }
}

namespace {

// The field names of a packet, after it has loaded into a client dataset and
// a second dataset has loaded that dataset's own packet back.
QStringList roundTrippedNames(const QByteArray &packet, QString *why)
{
    qv::ClientDataSet first;
    if (!first.loadPacket(packet)) {
        *why = first.errorText();
        return {};
    }
    qv::ClientDataSet second;
    // Both the reload and the equality of the two packets are required, so a dataset that changes
    // its packet on the way fails here.
    if (!second.loadPacket(first.packet()) || second.packet() != first.packet()) {
        *why = QStringLiteral("the dataset's own packet does not load back: ") + second.errorText();
        return {};
    }
    QStringList names;
    for (int i = 0; i < second.fieldCount(); ++i)
        names << second.field(i).name;
    return names;
}

} // namespace

// A column of no name is "COLUMN1", "COLUMN2", ..., a repeated name gets "_1",
// and a name the server allows keeps its letters, blanks and punctuation:
// every answer loads into the client dataset, whose own packet loads again,
// through Execute and ExecuteMulti alike.
TEST_F(EmbeddedGateTest, EveryResultColumnLoadsUnderTheNameItIsGiven)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr) << (error ? error : "");
    // Unnamed columns are numbered by their place among the unnamed, so "select 1 as COLUMN1, 2, 3
    // as column3, 4" gives COLUMN1, COLUMN2, column3, COLUMN4.
    const struct
    {
        const char *sql;
        QStringList names;
    } cases[] = {
        {"select count(*) from frwd..expRecAct", {"COLUMN1"}},
        {"select 1+1", {"COLUMN1"}},
        {"select max(recAct_id), min(recAct_id) from frwd.dbo.expRecAct", {"COLUMN1", "COLUMN2"}},
        {"select upper(recAct_number) from frwd.dbo.expRecAct", {"COLUMN1"}},
        {"select distinct -recAct_id, 'акт', null, @@trancount from frwd..expRecAct",
         {"COLUMN1", "COLUMN2", "COLUMN3", "COLUMN4"}},
        {"select case when recAct_id > 0 then 1 else 0 end, (select max(recAct_id) from frwd..expRecAct) "
         "from frwd..expRecAct",
         {"COLUMN1", "COLUMN2"}},
        {"select 1 as COLUMN1, 2, 3 as column3, 4", {"COLUMN1", "COLUMN2", "column3", "COLUMN4"}},
        {"select recAct_id, recAct_id, r.recAct_id from frwd..expRecAct r", {"recAct_id", "recAct_id_1", "recAct_id_2"}},
        {"select n = count(*), count(*) n2, count(*) as 'n 3', count(*) from frwd..expRecAct",
         {"n", "n2", "n 3", "COLUMN1"}},
        {"select recAct_date as [Дата прибытия], recAct_number [Кол-во, шт.], recAct_id as \"1-й (ключ)\" "
         "from frwd..expRecAct",
         {"Дата прибытия", "Кол-во, шт.", "1-й (ключ)"}},
        {"select [a:b] = 1, [xmlns] = 2, [_x0020_] = 3, [цена <с НДС> & \"скидкой\"] = 4",
         {"a:b", "xmlns", "_x0020_", "цена <с НДС> & \"скидкой\""}},
        {"select r.* from frwd..expRecAct r where 1 = 0", {}},
        {"select * from (select count(*) as c from frwd..expRecAct) x", {"c"}},
        {"select 1 union select 2", {"COLUMN1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const char *data = nullptr, *err = nullptr;
        ASSERT_TRUE(gate->Execute(c.sql, data, err, gateModeOpen, true)) << (err ? err : "");
        QString why;
        const QStringList names = roundTrippedNames(QByteArray(data), &why);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString() << "\n" << data;
        // The r.* case lists no names: with no rows it still answers every column of the table, so
        // only more than ten names are required.
        if (c.names.isEmpty())
            EXPECT_GT(names.size(), 10); // every column of the table
        else
            EXPECT_EQ(names, c.names);

        const char *const *packets = nullptr;
        int32_t count = 0;
        // The same statement through ExecuteMulti gives a single packet whose round-tripped names
        // match those from Execute.
        ASSERT_TRUE(gate->ExecuteMulti(c.sql, packets, count, err, true)) << (err ? err : "");
        ASSERT_EQ(count, 1);
        EXPECT_EQ(roundTrippedNames(QByteArray(packets[0]), &why), names) << why.toStdString();
    }
    // A name no packet can carry is refused, naming the column, not answered
    // with a packet that does not load.
    const char *data = nullptr, *err = nullptr;
    // The \x01 byte in the name must make the statement fail. The error quotes the column name
    // with a question mark in place of that byte.
    EXPECT_FALSE(gate->Execute("select [итог\x01сумма] = 1", data, err, gateModeOpen, true));
    EXPECT_TRUE(QString::fromUtf8(err ? err : "").contains(QStringLiteral("«итог?сумма»"))) << (err ? err : "");
    gate->Disconnect();
}
