// The embedded gate library, loaded and driven the way the host does it, over
// freshly made demo databases.
#include "qvGate.h"
#include "qvSqlServer.h"

#include "qv/clientdataset.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace {

constexpr const char *kGateGuid = "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}";

class EmbeddedGateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        QString error;
        ASSERT_TRUE(qv::sql::createDemoDatabases(dir->path(), "admin-pw", "operator-pw", &error))
            << error.toStdString();
        void *lib = dlopen(QV_SQLITEGATE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        alloc = reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate"));
        ASSERT_NE(alloc, nullptr);
    }
    static void TearDownTestSuite() { delete dir; }

    IDbGate *connect(const char *user, const char *password, const char **error)
    {
        IDbGate *gate = nullptr;
        alloc(&gate, kGateGuid);
        if (!gate)
            return nullptr;
        xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" dataDir=\"%1\" "
                             "catalogs=\"service;frwd\"/>")
                  .arg(dir->path())
                  .toUtf8();
        gate->SetConnectionXml(xml.constData());
        std::memset(&login, 0, sizeof login);
        std::strcpy(login.UserName, user);
        std::strcpy(login.Password, password);
        gate->SetLoginInfo(&login);
        return gate->Connect(*error) ? gate : nullptr;
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline TAllocGate alloc = nullptr;
    QByteArray xml;
    TLoginInfo login;
};

bool openPacket(IDbGate *gate, const QByteArray &sql, qv::ClientDataSet &ds, QString *error = nullptr)
{
    const char *data = nullptr, *err = nullptr;
    if (!gate->Execute(sql.constData(), data, err, gateModeOpen, true) || !data) {
        if (error)
            *error = QString::fromUtf8(err ? err : "");
        return false;
    }
    return ds.loadPacket(QByteArray(data));
}

} // namespace

TEST_F(EmbeddedGateTest, AllocGateAnswersOnlyItsOwnGuid)
{
    IDbGate *gate = reinterpret_cast<IDbGate *>(0x1);
    alloc(&gate, "{b0e7d6a4-5c3f-4e21-9a8b-7d6c5e4f3a21}");
    EXPECT_EQ(gate, nullptr);
    alloc(&gate, nullptr);
    EXPECT_EQ(gate, nullptr);
}

TEST_F(EmbeddedGateTest, WrongPasswordGivesTheLoginErrorText)
{
    const char *error = nullptr;
    EXPECT_EQ(connect("operator", "wrong", &error), nullptr);
    ASSERT_NE(error, nullptr);
    const QString html = QString::fromUtf8(error);
    EXPECT_TRUE(html.contains(QStringLiteral("<td>28000&nbsp;</td>"))) << error;
    EXPECT_TRUE(html.contains(QStringLiteral("<td>18456</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Неверное имя пользователя или пароль</td>")));
}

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
    for (const Call &c : calls) {
        qv::ClientDataSet ds;
        QString err;
        ASSERT_TRUE(openPacket(gate, QByteArray("exec service.dbo.") + c.procedure, ds, &err))
            << c.procedure << ": " << err.toStdString();
        for (const char *column : c.columns)
            EXPECT_GE(ds.fieldIndex(QString::fromLatin1(column)), 0) << c.procedure << "." << column;
    }

    qv::ClientDataSet user;
    ASSERT_TRUE(openPacket(gate, "exec service.dbo.getUserInfo", user));
    ASSERT_EQ(user.recordCount(), 1);
    EXPECT_EQ(user.field(user.fieldIndex(u"uid")).type, qv::FieldType::Integer);
    EXPECT_EQ(user.value(u"srvName").toString(), QStringLiteral("operator"));
}

TEST_F(EmbeddedGateTest, FailedSaveInsideTransactionLeavesNothingOpenOrWritten)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr) << (error ? error : "");
    qv::ClientDataSet vars;
    ASSERT_TRUE(openPacket(gate, "exec service.dbo.getUserVariables", vars));
    ASSERT_GT(vars.recordCount(), 0) << "the demo user needs a variable";
    const QByteArray id = QByteArray::number(vars.value(u"variable_id").toInt());
    const QByteArray ucode = QByteArray::number(vars.value(u"ucode").toInt());
    const QVariant before = vars.value(u"uVarValue");

    const char *data = nullptr, *err = nullptr;
    ASSERT_TRUE(gate->Execute("begin tran", data, err, gateModeExecute, true)) << err;
    ASSERT_TRUE(gate->Execute(("exec service..qvUVariable_save @variable_id=" + id + ", @ucode=" + ucode
                               + ", @varValue='изменено'")
                                  .constData(),
                              data, err, gateModeOpen, true))
        << err;
    EXPECT_FALSE(gate->Execute("exec service..qvNoSuch_save @x=1", data, err, gateModeOpen, true));
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("<td>2812</td>"))) << err;

    qv::ClientDataSet count;
    ASSERT_TRUE(openPacket(gate, "select trancount = @@trancount", count));
    EXPECT_EQ(count.value(0).toInt(), 0);
    ASSERT_TRUE(openPacket(gate, "exec service.dbo.getUserVariables", vars));
    ASSERT_TRUE(vars.locate(QStringLiteral("variable_id"), {id.toInt()}));
    EXPECT_EQ(vars.value(u"uVarValue"), before);
}

TEST_F(EmbeddedGateTest, SeveralResultSetsComeBackTogether)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(gate->SupportsMultiRecordset());
    const char *const *packets = nullptr;
    int32_t count = 0;
    const char *err = nullptr;
    ASSERT_TRUE(gate->ExecuteMulti("select 1 as a; select 2 as b, 3 as b; select 'три' as c", packets, count, err,
                                   true))
        << err;
    ASSERT_EQ(count, 3);
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(QByteArray(packets[1])));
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
    ASSERT_EQ(count, 3);
    const char *firstNames[] = {"a", "cargoGroupp_id", "c"};
    for (int i = 0; i < count; ++i) {
        qv::ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(QByteArray(packets[i]))) << i;
        EXPECT_EQ(ds.field(0).name, QString::fromLatin1(firstNames[i])) << i;
    }
}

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
    const QByteArray first(data);
    ASSERT_TRUE(gate->Execute(one.constData(), data, err, gateModeOpen, true)) << err;
    const QByteArray shorter(data);
    ASSERT_TRUE(gate->Execute(all.constData(), data, err, gateModeOpen, true)) << err;
    EXPECT_EQ(QByteArray(data), first);
    EXPECT_LT(shorter.size(), first.size());
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(shorter)) << ds.errorText().toStdString();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldCount(), 1);
    ASSERT_TRUE(ds.loadPacket(first)) << ds.errorText().toStdString();
    EXPECT_GT(ds.recordCount(), 1);

    // A statement that fails hands out no packet and leaves the next one whole.
    EXPECT_FALSE(gate->Execute("select * from frwd.dbo.noSuchView", data, err, gateModeOpen, true));
    ASSERT_TRUE(gate->Execute(all.constData(), data, err, gateModeOpen, true)) << err;
    EXPECT_EQ(QByteArray(data), first);
}

// The gate keeps what it learnt of the last answer's columns; answers whose
// columns differ in name, type, size or nothing at all are each written as a
// gate answering them first writes them.
TEST_F(EmbeddedGateTest, AnswersAreWrittenAloneWhateverCameBefore)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr) << error;
    const char *const statements[] = {
        "select cargoGroupp_id, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        "select cargoGroupp_id, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 2",
        "select cargoGroupp_id as CARGOGROUPP_ID, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        "select cargoGroupp_id, cargoGroupp_rshort as cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        "select cargoGroupp_rname as cargoGroupp_id, cargoGroupp_id as cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
        "exec frwd.dbo.refCargoGroupp_save @cargoGroupp_id=null, @cargoGroupp_rname=N'Первая'",
        "exec frwd.dbo.refCargoGroupp_save @cargoGroupp_id=null, @cargoGroupp_rname=N'Вторая'",
        "select cargoGroupp_id, cargoGroupp_rname from frwd.dbo.refCargoGroupp where cargoGroupp_id = 1",
    };
    const char *data = nullptr, *err = nullptr;
    QList<QByteArray> kept;
    ASSERT_TRUE(gate->Execute("begin tran", data, err, gateModeExecute, true)) << err;
    for (const char *sql : statements) {
        ASSERT_TRUE(gate->Execute(sql, data, err, gateModeOpen, true)) << sql << ": " << err;
        kept << QByteArray(data);
    }
    ASSERT_TRUE(gate->Execute("rollback", data, err, gateModeExecute, true)) << err;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        IDbGate *fresh = connect("operator", "operator-pw", &error);
        ASSERT_NE(fresh, nullptr) << error;
        // The saves answer the next key, the same one after the rollback.
        ASSERT_TRUE(fresh->Execute("begin tran", data, err, gateModeExecute, true)) << err;
        if (i == 6)
            ASSERT_TRUE(fresh->Execute(statements[5], data, err, gateModeOpen, true)) << err;
        ASSERT_TRUE(fresh->Execute(statements[i], data, err, gateModeOpen, true)) << statements[i] << ": " << err;
        EXPECT_EQ(QByteArray(data), kept[i]) << statements[i];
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

TEST_F(EmbeddedGateTest, OperatorCannotRaiseHisRightsWithDirectStatements)
{
    const char *error = nullptr;
    IDbGate *op = connect("operator", "operator-pw", &error);
    ASSERT_NE(op, nullptr) << (error ? error : "");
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
        EXPECT_FALSE(op->Execute(sql, data, err, gateModeExecute, true)) << sql;
        const QString html = QString::fromUtf8(err ? err : "");
        EXPECT_TRUE(html.contains(QStringLiteral("<td>229</td>"))) << sql << ": " << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("Отказано в разрешении"))) << html.toStdString();
    }
    EXPECT_EQ(rightsRows(op), before);
    op->Disconnect();
}

TEST_F(EmbeddedGateTest, WindowsLogInIsRefusedWithTheGatesOwnReason)
{
    IDbGate *gate = nullptr;
    alloc(&gate, kGateGuid);
    ASSERT_NE(gate, nullptr);
    xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" dataDir=\"%1\" "
                         "catalogs=\"service;frwd\"/>")
              .arg(dir->path())
              .toUtf8();
    gate->SetConnectionXml(xml.constData());
    std::memset(&login, 0, sizeof login);
    login.Integrated = 1;
    gate->SetLoginInfo(&login);
    const char *error = nullptr;
    EXPECT_FALSE(gate->Connect(error));
    const QString html = QString::fromUtf8(error ? error : "");
    EXPECT_TRUE(html.contains(QStringLiteral("не поддерживает вход с паролем Windows"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("Неверное имя пользователя или пароль"))) << html.toStdString();
}

TEST_F(EmbeddedGateTest, RowIdColumnIsHiddenAndEmptyNamesMeanNone)
{
    const char *error = nullptr;
    IDbGate *gate = connect("admin", "admin-pw", &error);
    ASSERT_NE(gate, nullptr) << (error ? error : "");
    const char *data = nullptr, *err = nullptr;
    // qvAdminGroups keys on an "int", so its rows keep SQLite's own row number apart.
    ASSERT_TRUE(gate->Execute("select rowid, gid from service..qvAdminGroups", data, err, gateModeOpen, true)) << err;
    const QByteArray packet(data);
    EXPECT_TRUE(packet.contains("<FIELD attrname=\"rowid\" hidden=\"true\"")) << packet.constData();
    EXPECT_FALSE(packet.contains("<FIELD attrname=\"gid\" hidden")) << packet.constData();
    // A key column of the table's own is data, not hidden.
    ASSERT_TRUE(gate->Execute("select uid from service..qvUsers", data, err, gateModeOpen, true)) << err;
    EXPECT_FALSE(QByteArray(data).contains("hidden")) << data;

    // An empty names text names no parameter: the value is the statement's first one.
    ASSERT_TRUE(gate->ExecuteParams("select n = length(:who)", "", QVariant(QByteArray("admin")), data, err,
                                    gateModeOpen, true))
        << err;
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(QByteArray(data)));
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0).toInt(), 5);
}
