/*
 * Exercises the server end to end. A fixture builds the demo catalogs once per suite and gives
 * each test a private copy with extra frwd tables and procedure files, registered with a Server.
 * Tests then log Sessions in and execute statement texts, checking each Outcome's errors (native
 * number, SQL state, message), result sets, column metadata and value types. Derived fixtures add
 * tables (ExpressionsTest, PrecedenceTest) or use only the library's procedures
 * (BuiltInProceduresTest). Free tests call helpers directly: the date text readers, the insert,
 * keyed-write and null-test recognizers, and the division rewrite. Some tests also open catalog
 * files with SQLite beside the server, replace the default VFS to fill the disk, run the demo tool
 * through a shell, or scan the sources for clock reads.
 */
#include "qvSqlServer.h"
#include "sqlserver_p.h"
#include "timezonescope.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace qv::sql;

namespace {

// The server's datetime is a wall-clock value with no zone: compared as the
// day and time it names, whatever zone tag the value carries.
QString wallClock(const QVariant &v)
{
    // toDateTime, then a format with no zone part, so two values naming the same day and time give
    // the same text whatever zone each carries. Milliseconds always show three digits, so a value
    // stored without them reads ".000".
    return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Writes the fixture's procedure files. The ASSERT ends only this helper, not the test that called
// it. The file is flushed and closed when f leaves scope, before the Server is given the folder.
void writeFile(const QString &path, const char *text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A statement the server refuses: its error number and what the message names.
struct Refusal
{
    // A batch text for Session::execute; expectRefused checks only its first error.
    const char *sql;
    int native;           // 0: any number
    const char *mentions; // a text the message holds
};

// Demo catalogs plus two document tables in frwd with their save procedures.
class SqlServerTest : public ::testing::Test
{
protected:
    // The demo catalogs are made once a suite (their passwords hashed once);
    // each test starts from a copy of its own.
    static void SetUpTestSuite()
    {
        // The pristine copy lives on the heap behind a static pointer until TearDownTestSuite.
        // Failures are stored in pristineError rather than asserted here, and every test's SetUp
        // reports them, so each test fails with the reason.
        pristine = new QTemporaryDir;
        QString error;
        if (!pristine->isValid())
            pristineError = "no temporary folder";
        else if (!createDemoDatabases(pristine->path(), QStringLiteral("adm-pass"), QStringLiteral("op-pass"), &error))
            pristineError = error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes its folder and the files in it.
        delete pristine;
        pristine = nullptr;
        pristineError.clear();
    }

    void SetUp() override
    {
        // Every test gets a fresh temporary folder, then a copy of the pristine catalogs below.
        // Tests can write freely without seeing one another's rows, and the demo passwords are not
        // hashed again.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(pristine && pristineError.empty()) << pristineError;
        const QDir made(pristine->path());
        // Only plain files are copied (QDir::Files).
        for (const QString &file : made.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(made.filePath(file), dir.filePath(file))) << file.toStdString();
        QString error;
        sqlite3 *db = nullptr;
        // The extra tables are created directly in the copied frwd file, before the Server opens
        // it. docHead and docItem back the save procedures below. docItem's check on weight is
        // what the constraint tests trip. typed holds one column of most types for the value and
        // cell tests.
        ASSERT_EQ(sqlite3_open(demoCatalogFile(dir.path(), QStringLiteral("frwd")).toUtf8().constData(), &db),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "create table docHead (head_id integer primary key autoincrement, "
                               "  headName nvarchar(60) not null);"
                               "create table docItem (item_id integer primary key autoincrement, "
                               "  head_code int not null, weight numeric(12,3) not null check (weight > 0), "
                               "  cargo nvarchar(60), arrived datetime);"
                               "create table typed (id integer primary key autoincrement, code nvarchar(3), "
                               "  n int, small smallint, tiny tinyint, amount numeric(5,2), d datetime, flag bit, "
                               "  ratio float);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before addCatalog below, so the Server is the only one using the file afterwards.
        sqlite3_close(db);
        // Procedure files for frwd. Their header comments declare the parameters ("-- @param"),
        // and each "-- @resultset" with its "-- @column" lines declares one result set. Tests rely
        // on these shapes, for example docHead_save's second column holding the new key.
        const QString procs = dir.filePath(QStringLiteral("frwd-procs"));
        QDir().mkpath(procs);
        // Tests read rows[0][1] of its answer as the new head_id.
        writeFile(procs + QStringLiteral("/docHead_save.sql"),
                  "-- @param @head_id int\n"
                  "-- @param @headName nvarchar(60)\n"
                  "-- @resultset\n"
                  "-- @column result int not null\n"
                  "-- @column head_id int\n"
                  "insert into docHead (headName) values (@headName);\n"
                  "select 1 as result, last_insert_rowid() as head_id;\n");
        // The raiserror statement stops the call when @weight is not positive. Tests expect native
        // error 50000 with exactly this text as the message.
        writeFile(procs + QStringLiteral("/docItem_save.sql"),
                  "-- @param @item_id int\n"
                  "-- @param @head_code int\n"
                  "-- @param @weight numeric(12,3)\n"
                  "-- @param @cargo nvarchar(60)\n"
                  "-- @param @arrived datetime\n"
                  "-- @resultset\n"
                  "-- @column result int not null\n"
                  "-- @column item_id int\n"
                  "select raiserror('Вес должен быть больше нуля') where @weight <= 0;\n"
                  "insert into docItem (head_code, weight, cargo, arrived) values (@head_code, @weight, @cargo, @arrived);\n"
                  "select 1 as result, last_insert_rowid() as item_id;\n");
        // The save procedures' shape: a check that reads, then the write.
        writeFile(procs + QStringLiteral("/docHead_rename.sql"),
                  "-- @param @head_id int\n"
                  "-- @param @headName nvarchar(60)\n"
                  "select raiserror('Запись не найдена') where not exists (select 1 from docHead where head_id = @head_id);\n"
                  "update docHead set headName = @headName where head_id = @head_id;\n");
        // code is nvarchar(3). @short fits once cut to three characters, while @long is cut to ten
        // and still fails the column, so the call shows whether a later failure also undoes the
        // earlier insert.
        writeFile(procs + QStringLiteral("/typed_put.sql"),
                  "-- @param @long nvarchar(10)\n"
                  "-- @param @short nvarchar(3)\n"
                  "insert into typed (code) values (@short);\n"
                  "insert into typed (code) values (@long);\n");
        // Each parameter answered as SQLite holds it: its storage class and its exact value.
        writeFile(procs + QStringLiteral("/echo_kinds.sql"),
                  "-- @param @n nvarchar(5)\n"
                  "-- @param @v varchar(3)\n"
                  "-- @param @ch char(1)\n"
                  "-- @param @t ntext\n"
                  "-- @param @i int\n"
                  "-- @param @s smallint\n"
                  "-- @param @b bit\n"
                  "-- @param @d datetime\n"
                  "-- @param @m money\n"
                  "-- @param @num numeric(6,2)\n"
                  "-- @param @f float\n"
                  "-- @param @big bigint\n"
                  "select typeof(@n) || ':' || quote(@n) || '|' || typeof(@v) || ':' || quote(@v) || '|'\n"
                  "  || typeof(@ch) || ':' || quote(@ch) || '|' || typeof(@t) || ':' || quote(@t) || '|'\n"
                  "  || typeof(@i) || ':' || quote(@i) || '|' || typeof(@s) || ':' || quote(@s) || '|'\n"
                  "  || typeof(@b) || ':' || quote(@b) || '|' || typeof(@d) || ':' || quote(@d) || '|'\n"
                  "  || typeof(@m) || ':' || quote(@m) || '|' || typeof(@num) || ':' || quote(@num) || '|'\n"
                  "  || typeof(@f) || ':' || quote(@f) || '|' || typeof(@big) || ':' || quote(@big) as held;\n");
        // A value that may leave the int its column declares.
        writeFile(procs + QStringLiteral("/as_int.sql"),
                  "-- @param @a bigint\n"
                  "-- @resultset\n"
                  "-- @column v int\n"
                  "select @a as v;\n");
        // Two result sets from one call. This is why the argument tests expect two sets, and the
        // batch test three when a select follows.
        writeFile(procs + QStringLiteral("/echo.sql"),
                  "-- @param @a int\n"
                  "-- @param @b nvarchar(50)\n"
                  "-- @param @c varbinary(10)\n"
                  "-- @resultset\n"
                  "-- @column a int\n"
                  "-- @column b nvarchar(50)\n"
                  "-- @column c varbinary(10)\n"
                  "select @a as a, @b as b, @c as c;\n"
                  "-- @resultset\n"
                  "-- @column n int\n"
                  "select 2 as n;\n");
        // A body that divides: SQLite would answer NULL for a zero divisor.
        writeFile(procs + QStringLiteral("/divide.sql"),
                  "-- @param @a int\n"
                  "-- @param @b int\n"
                  "-- @resultset\n"
                  "-- @column q int\n"
                  "-- @column r int\n"
                  "-- @column f float\n"
                  "-- a/b: a comment's slash divides nothing\n"
                  "select @a / @b as q, @a % @b as r, 1.0 * @a/(@b + 0) as f, '1/0' as t;\n");
        // service is registered with no procedure folder and frwd with the folder just written;
        // error receives the reason when a registration fails.
        ASSERT_TRUE(server.addCatalog(QStringLiteral("service"), demoCatalogFile(dir.path(), QStringLiteral("service")),
                                      QString(), &error))
            << error.toStdString();
        ASSERT_TRUE(server.addCatalog(QStringLiteral("frwd"), demoCatalogFile(dir.path(), QStringLiteral("frwd")),
                                      procs, &error))
            << error.toStdString();
    }

    // EXPECT rather than ASSERT, so the helper still returns. A session whose log-in failed then
    // fails every statement, which the caller's own checks report.
    std::unique_ptr<Session> loggedIn(const QString &user = QStringLiteral("operator"),
                                      const QString &password = QStringLiteral("op-pass"))
    {
        auto s = std::make_unique<Session>(server);
        const Outcome o = s->login(user, password);
        EXPECT_TRUE(o.ok) << (o.errors.empty() ? std::string() : o.errors[0].message.toStdString());
        return s;
    }

    // Keeps the stream output of a failed check from indexing an empty error list.
    static std::string firstError(const Outcome &o)
    {
        return o.errors.empty() ? std::string("(no error)") : o.errors[0].message.toStdString();
    }

    // Each statement fails with its number and a message naming what it refuses.
    void expectRefused(Session &s, std::initializer_list<Refusal> cases, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        // ASSERTs inside the loop end the whole helper at the first case that is not refused. A
        // zero native skips the number check, and an empty mentions text is contained in any
        // message, so such a case checks only that the statement fails with some message.
        for (const Refusal &c : cases) {
            SCOPED_TRACE(c.sql);
            const Outcome o = s.execute(QString::fromUtf8(c.sql));
            ASSERT_FALSE(o.ok);
            ASSERT_FALSE(o.errors.empty());
            if (c.native) {
                EXPECT_EQ(o.errors[0].nativeError, c.native) << firstError(o);
            }
            EXPECT_FALSE(o.errors[0].message.isEmpty());
            EXPECT_TRUE(o.errors[0].message.contains(QString::fromUtf8(c.mentions), cs)) << firstError(o);
        }
    }

    void expectPlainAnswersAsTokens(const QStringList &texts);

    // Returns an invalid QVariant when the statement fails or answers no row, and toInt() on that
    // gives 0. A count of zero checked through scalar therefore relies on the EXPECT here to catch
    // a failed statement.
    QVariant scalar(Session &s, const QString &sql)
    {
        const Outcome o = s.execute(sql);
        EXPECT_TRUE(o.ok) << sql.toStdString() << ": " << firstError(o);
        if (!o.ok || o.sets.empty() || o.sets[0].rows.empty())
            return {};
        return o.sets[0].rows[0][0];
    }

    // Per test: the folder holding this test's catalog copies and procedure files.
    QTemporaryDir dir;
    Server server;
    // Shared by every test in the suite; set in SetUpTestSuite and cleared in TearDownTestSuite.
    static inline QTemporaryDir *pristine = nullptr;
    static inline std::string pristineError;
};

// One procedure of the service catalog and its expected columns in order. The type is
// Column::typeName, which carries no size ("nvarchar", not "nvarchar(50)").
struct StartupCall
{
    const char *procedure;
    std::vector<std::pair<const char *, const char *>> columns; // name, server type
};

// Calls, as the operator, each procedure the client runs when it starts, and checks the shape of
// the answer. Each must give exactly one set with the expected number of columns, and each
// column's name and type name in order.
TEST_F(SqlServerTest, StartupProceduresAnswerTheOperatorWithTypedColumns)
{
    const std::vector<StartupCall> calls = {
        {"qvImages_list",
         {{"img_id", "int"}, {"img16x16", "image"}, {"img24x24", "image"}, {"img32x32", "image"},
          {"imgGroupp", "nvarchar"}, {"imgDescr", "nvarchar"}}},
        {"qvVarTypes_list",
         {{"varType_id", "int"}, {"varType_name", "nvarchar"}, {"varOrigin_type", "int"},
          {"varType_descr", "nvarchar"}, {"varEditorDLL", "nvarchar"}, {"varEditorGUID", "nvarchar"},
          {"varType_rem", "nvarchar"}}},
        {"getUserVariables",
         {{"variable_id", "int"}, {"ucode", "int"}, {"varGUID", "nvarchar"}, {"varName", "nvarchar"},
          {"varDescr", "nvarchar"}, {"varType_code", "int"}, {"varOrigin_type", "int"}, {"varType_name", "nvarchar"},
          {"varPrecision", "int"}, {"uVarValue", "ntext"}, {"varScale", "int"}, {"uVarPerm", "int"}}},
        {"getUserInfo",
         {{"uid", "int"}, {"gid", "int"}, {"srvName", "nvarchar"}, {"engDescr", "nvarchar"}, {"rusDescr", "nvarchar"},
          {"prnLabel", "nvarchar"}, {"grpEngDescr", "nvarchar"}, {"grpRusDescr", "nvarchar"},
          {"grpPrnLabel", "nvarchar"}}},
        {"getUserFolders",
         {{"folder_id", "int"}, {"folder_pid", "int"}, {"entity_code", "int"}, {"img_code", "int"},
          {"specialSign", "int"}, {"folderQuery", "ntext"}, {"folderFilter", "ntext"},
          {"folderGrouppFilter", "ntext"}, {"folderUserFilter", "ntext"}, {"folderText", "nvarchar"},
          {"folderTitle", "nvarchar"}, {"folderDescr", "nvarchar"}}},
        {"getUserFolderColumns",
         {{"folder_code", "int"}, {"parm_code", "int"}, {"colWidth", "int"}, {"specialSign", "int"},
          {"colWrder", "int"}, {"titleText", "nvarchar"}, {"displayFormat", "nvarchar"}, {"titleAlign", "nchar"},
          {"dataAlign", "nchar"}, {"titleOrientation", "nchar"}}},
        {"getUserReports",
         {{"qvExt_id", "int"}, {"img_code", "int"}, {"entity_code", "int"}, {"qvExtName", "nvarchar"},
          {"qvExtDll", "nvarchar"}, {"qvExtGUID", "nvarchar"}, {"qvExtHint", "nvarchar"},
          {"qvExtParam1", "nvarchar"}, {"qvExtParam2", "nvarchar"}, {"addSpliter", "nchar"}}},
        {"getUserCommands",
         {{"qvExt_id", "int"}, {"img_code", "int"}, {"entity_code", "int"}, {"qvExtName", "nvarchar"},
          {"qvExtDll", "nvarchar"}, {"qvExtGUID", "nvarchar"}, {"qvExtHint", "nvarchar"},
          {"qvExtParam1", "nvarchar"}, {"qvExtParam2", "nvarchar"}, {"addSpliter", "nchar"}}},
        {"dmEntity_list",
         {{"entity_id", "int"}, {"ecName", "nvarchar"}, {"dataDescr", "nvarchar"}, {"defaultFilter", "int"},
          {"owner", "nvarchar"}, {"entType", "nvarchar"}, {"entName", "nvarchar"}, {"entDescr", "nvarchar"},
          {"entTitle", "nvarchar"}, {"entDLL", "nvarchar"}, {"entGUID", "nvarchar"}, {"browseDLL", "nvarchar"},
          {"browseGUID", "nvarchar"}}},
        {"dmEntityParm_list",
         {{"entity_code", "int"}, {"parm_id", "int"}, {"parmName", "nvarchar"}, {"parmDescr", "nvarchar"},
          {"parmType", "nvarchar"}, {"dataWidth", "int"}, {"dataScale", "int"}, {"specialSign", "int"},
          {"displayFormat", "nvarchar"}, {"colWidth", "int"}, {"colOrder", "int"}, {"titleAlign", "nchar"},
          {"dataAlign", "nchar"}, {"titleOrientation", "nchar"}, {"titleText", "nvarchar"}}},
        {"dmRelation_list", {{"masterEntity_code", "int"}, {"detailEntity_code", "int"}, {"relationType", "nvarchar"}}},
        {"dmRelationParm_list",
         {{"masterEntity_code", "int"}, {"detailEntity_code", "int"}, {"masterParm_code", "int"},
          {"detailParm_code", "int"}}},
    };
    auto s = loggedIn();
    for (const StartupCall &call : calls) {
        SCOPED_TRACE(call.procedure);
        const Outcome o = s->execute(QStringLiteral("exec service.dbo.") + QLatin1String(call.procedure));
        ASSERT_TRUE(o.ok) << firstError(o);
        ASSERT_EQ(o.sets.size(), 1u);
        const ResultSet &rs = o.sets[0];
        ASSERT_EQ(rs.columns.size(), call.columns.size());
        for (size_t i = 0; i < call.columns.size(); ++i) {
            EXPECT_EQ(rs.columns[i].name.toStdString(), call.columns[i].first);
            EXPECT_EQ(rs.columns[i].typeName.toStdString(), call.columns[i].second);
        }
    }
    // The operator is found through the log-in.
    const Outcome info = s->execute(QStringLiteral("exec service.dbo.getUserInfo"));
    // Exactly one row, found through the log-in. In getUserInfo's column order, cell 2 is srvName
    // and cell 7 grpRusDescr, and the key comes back as a real Int.
    ASSERT_EQ(info.sets[0].rows.size(), 1u);
    EXPECT_EQ(info.sets[0].rows[0][2].toString(), QStringLiteral("operator"));
    EXPECT_EQ(info.sets[0].rows[0][7].toString(), QStringLiteral("Операторы"));
    EXPECT_EQ(info.sets[0].rows[0][0].typeId(), QMetaType::Int);
    const Outcome folders = s->execute(QStringLiteral("exec service.dbo.getUserFolders"));
    // The user's top folder (no parent) comes first, the demo's reference books below it.
    ASSERT_GE(folders.sets[0].rows.size(), 1u);
    // The top folder has a null parent, and the null still carries the column's Int type.
    EXPECT_TRUE(folders.sets[0].rows[0][1].isNull());
    EXPECT_EQ(folders.sets[0].rows[0][1].typeId(), QMetaType::Int);
}

// Wrong password, unknown user and empty password all fail the same way. Each gives exactly one
// error with state 28000 and native 18456; the session stays logged out and refuses statements.
TEST_F(SqlServerTest, LoginFailuresAreState28000Error18456)
{
    for (auto [user, password] : {std::pair{"operator", "wrong"}, std::pair{"nobody", "op-pass"},
                                  std::pair{"operator", ""}}) {
        Session s(server);
        const Outcome o = s.login(QString::fromUtf8(user), QString::fromUtf8(password));
        ASSERT_FALSE(o.ok);
        ASSERT_EQ(o.errors.size(), 1u);
        EXPECT_EQ(o.errors[0].sqlState, QStringLiteral("28000"));
        EXPECT_EQ(o.errors[0].nativeError, 18456);
        // The password must not appear in the message. "&& *password" skips the empty one, which
        // any message contains.
        EXPECT_FALSE(o.errors[0].message.contains(QString::fromUtf8(password)) && *password);
        EXPECT_FALSE(s.isLoggedIn());
        EXPECT_FALSE(s.execute(QStringLiteral("select 1")).ok);
    }
    // The user name matches ignoring case, and suser_sname answers the name as stored, in lower
    // case.
    auto s = loggedIn(QStringLiteral("OPERATOR"), QStringLiteral("op-pass"));
    EXPECT_EQ(scalar(*s, QStringLiteral("select suser_sname()")).toString(), QStringLiteral("operator"));
}

// A failed call inside an explicit transaction reports its error but leaves the transaction open.
// Only the client's rollback undoes the earlier saves.
TEST_F(SqlServerTest, FailedItemSaveRolledBackLeavesNothing)
{
    auto s = loggedIn();
    ASSERT_TRUE(s->execute(QStringLiteral("begin tran")).ok);
    const Outcome head = s->execute(QStringLiteral("exec frwd.dbo.docHead_save @head_id=null, @headName='Акт 1'"));
    ASSERT_TRUE(head.ok) << firstError(head);
    // The new head's key, from the second column of docHead_save's answer, passed on as the item's
    // head_code.
    const int headId = head.sets[0].rows[0][1].toInt();
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @head_code=%1, @weight=12.5, "
                                          "@cargo=N'Уголь', @arrived='20240131 12:30'")
                               .arg(headId))
                    .ok);
    const Outcome bad = s->execute(
        QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @head_code=%1, @weight=0, @cargo='Руда'").arg(headId));
    ASSERT_FALSE(bad.ok);
    // The raiserror text is the whole message, and 50000 the number.
    EXPECT_EQ(bad.errors[0].nativeError, 50000);
    EXPECT_EQ(bad.errors[0].message, QStringLiteral("Вес должен быть больше нуля"));
    // The failure did not end the transaction: trancount is still 1, both in the session and in
    // @@trancount.
    EXPECT_EQ(s->trancount(), 1);
    // the gate's clean-up, as it sends it
    EXPECT_EQ(scalar(*s, QStringLiteral("select trancount = @@trancount")).toInt(), 1);
    // One batch of two statements split at the line break. rollback answers no set, and "trancount
    // = @@trancount" names its column by the assignment form, so exactly one set comes back with
    // one column named trancount.
    const Outcome cleanup = s->execute(QStringLiteral("rollback\r\nselect trancount = @@trancount"));
    ASSERT_TRUE(cleanup.ok) << firstError(cleanup);
    ASSERT_EQ(cleanup.sets.size(), 1u);
    EXPECT_EQ(cleanup.sets[0].columns[0].name, QStringLiteral("trancount"));
    EXPECT_EQ(cleanup.sets[0].rows[0][0].toInt(), 0);
    EXPECT_EQ(s->trancount(), 0);
    // "frwd..docHead" and "frwd.dbo.docHead" name the same table. Both counts are zero, so both
    // saves were undone.
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docHead")).toInt(), 0);
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd.dbo.docItem")).toInt(), 0);
}

// A nested begin tran raises trancount. commit at level 2 only lowers it, and rollback ends every
// level, so the row saved inside is gone.
TEST_F(SqlServerTest, TransactionsNestAndCount)
{
    auto s = loggedIn();
    ASSERT_TRUE(s->execute(QStringLiteral("begin tran")).ok);
    ASSERT_TRUE(s->execute(QStringLiteral("begin tran")).ok);
    EXPECT_EQ(s->trancount(), 2);
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='A'")).ok);
    ASSERT_TRUE(s->execute(QStringLiteral("commit")).ok);
    EXPECT_EQ(s->trancount(), 1);
    // the inner commit wrote nothing yet: the outer rollback undoes it
    ASSERT_TRUE(s->execute(QStringLiteral("rollback")).ok);
    EXPECT_EQ(s->trancount(), 0);
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docHead")).toInt(), 0);

    // commit and rollback with no open transaction are errors 3902 and 3903.
    const Outcome commit = s->execute(QStringLiteral("commit"));
    ASSERT_FALSE(commit.ok);
    EXPECT_EQ(commit.errors[0].nativeError, 3902);
    const Outcome rollback = s->execute(QStringLiteral("rollback"));
    ASSERT_FALSE(rollback.ok);
    EXPECT_EQ(rollback.errors[0].nativeError, 3903);

    // A single-level transaction writes on commit; a second session, as the administrator, sees
    // exactly that one row.
    ASSERT_TRUE(s->execute(QStringLiteral("begin tran")).ok);
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='B'")).ok);
    ASSERT_TRUE(s->execute(QStringLiteral("commit")).ok);
    EXPECT_EQ(s->trancount(), 0);
    // another client sees the committed row
    auto other = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    EXPECT_EQ(scalar(*other, QStringLiteral("select count(*) from frwd..docHead")).toInt(), 1);
}

// What a client sends after a "begin tran" it got no answer to: the
// transaction, if the server opened one, ends; without one nothing happens.
TEST_F(SqlServerTest, TrancountGuardRollsBackOnlyAnOpenTransaction)
{
    // Only the guard's exact shape is accepted, in either case and with or without TRAN. With no
    // transaction open it succeeds and does nothing; with two levels open it rolls both back, and
    // the saved row is gone.
    auto s = loggedIn();
    for (const char *guard : {"if @@trancount > 0 rollback", "IF @@TRANCOUNT>0 ROLLBACK TRAN"}) {
        SCOPED_TRACE(guard);
        const Outcome idle = s->execute(QString::fromUtf8(guard));
        EXPECT_TRUE(idle.ok) << firstError(idle);
        EXPECT_EQ(s->trancount(), 0);
        ASSERT_TRUE(s->execute(QStringLiteral("begin tran")).ok);
        ASSERT_TRUE(s->execute(QStringLiteral("begin tran")).ok);
        ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='A'")).ok);
        const Outcome open = s->execute(QString::fromUtf8(guard));
        EXPECT_TRUE(open.ok) << firstError(open);
        EXPECT_EQ(s->trancount(), 0);
        EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docHead")).toInt(), 0);
    }
    // Any other condition stays refused.
    for (const char *other : {"if @@trancount > 1 rollback", "if 1 > 0 rollback", "if @@trancount > 0"})
        EXPECT_FALSE(s->execute(QString::fromUtf8(other)).ok) << other;
}

// Each statement gets the server's specific error. A call with one argument too many gives 8144, a
// positional argument after a named one 119, the same parameter named twice in different case
// 8143, text where an int is declared 8114, and an undeclared variable 137. The count at the end
// shows that none of the refused statements wrote a row.
TEST_F(SqlServerTest, RefusesWithAClearError)
{
    auto s = loggedIn();
    expectRefused(*s, {
        {"exec service.dbo.noSuchProc", 2812, "noSuchProc"},
        {"exec nowhere.dbo.getUserInfo", 911, "nowhere"},
        {"exec service..getUserInfo @nope = 1", 8145, "@nope"},
        {"exec frwd..echo 1, 'x', 0x01, 4", 8144, "echo"},
        {"exec frwd..echo @a=1, 'x'", 119, ""},
        {"exec frwd..echo @a=1, @A=2", 8143, "@a"},
        {"exec frwd..echo @a='abc'", 8114, "int"},
        {"exec frwd..echo @a=@b", 137, "@b"},
        {"drop table frwd..docHead", 156, "drop table"},
        {"create table x (a int)", 156, "create table"},
        {"select 1 into x", 0, ""},
        {"select 'abc", 105, "abc"},
        {"exec frwd..echo @b='abc", 105, "abc"},
        {"exec frwd..echo @a=12abc", 102, "12abc"},
        {"exec frwd..echo @c=0x1G", 102, "0x1G"},
        {"select 1.2.3", 102, "1.2.3"},
        {"select * from frwd..noSuchTable", 208, "noSuchTable"},
        {"select @x", 137, "@x"},
        {"select :p", 102, ":p"},
    });
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docHead")).toInt(), 0);
}

// Five spellings of one call: exec or execute, schema given or empty, spaces around "=" and
// commas, N before a text, positional arguments, a bare word taken as text, no exec keyword at
// all, and a "use" before an unqualified name. Each must answer the same two sets.
TEST_F(SqlServerTest, ArgumentsInEveryForm)
{
    auto s = loggedIn();
    const char *const calls[] = {
        "exec frwd.dbo.echo @a=1, @b='x', @c=0x0102",
        "exec frwd..echo @a = 1,@b = N'x' , @c =0x0102",
        "execute frwd..echo 1, 'x', 0x0102",
        "frwd.dbo.echo @c=0x0102, @b=x, @a=1",
        "use frwd\nexec echo 1, N'x', 0x0102",
    };
    for (const char *call : calls) {
        SCOPED_TRACE(call);
        const Outcome o = s->execute(QString::fromUtf8(call));
        ASSERT_TRUE(o.ok) << firstError(o);
        ASSERT_EQ(o.sets.size(), 2u);
        EXPECT_EQ(o.sets[0].rows[0][0], QVariant(1));
        EXPECT_EQ(o.sets[0].rows[0][1], QVariant(QStringLiteral("x")));
        // A hexadecimal literal arrives as its bytes: 0x0102 becomes the two bytes 1 and 2.
        EXPECT_EQ(o.sets[0].rows[0][2], QVariant(QByteArray("\x01\x02", 2)));
        EXPECT_EQ(o.sets[1].columns[0].name, QStringLiteral("n"));
    }
    // The "use" in the last spelling stays in force for the session.
    EXPECT_EQ(s->currentCatalog(), QStringLiteral("frwd"));
    // omitted arguments are null, of the declared type
    const Outcome o = s->execute(QStringLiteral("exec frwd..echo @b=null"));
    ASSERT_TRUE(o.ok) << firstError(o);
    // Only @b was given, so @a and @c are null but typed by their declarations, Int and
    // QByteArray.
    EXPECT_TRUE(o.sets[0].rows[0][0].isNull());
    EXPECT_EQ(o.sets[0].rows[0][0].typeId(), QMetaType::Int);
    EXPECT_EQ(o.sets[0].rows[0][2].typeId(), QMetaType::QByteArray);
    // A leading minus stays with a positional number.
    EXPECT_EQ(scalar(*s, QStringLiteral("exec frwd..echo -5")).toInt(), -5);
}

// A value that looks like statement text stays one value once its quotes are doubled, both in a
// procedure argument and in a direct insert.
TEST_F(SqlServerTest, QuotesInsideLiteralsChangeNothing)
{
    // Direct writes are the administrators' only.
    auto s = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    const QString evil = QStringLiteral("x'); delete from docHead; --");
    QString quoted = evil;
    // Every quote doubled, as a client writes a literal.
    quoted.replace(u'\'', QLatin1String("''"));
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='keep'")).ok);
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='%1'").arg(quoted)).ok);
    ASSERT_TRUE(s->execute(QStringLiteral("insert into frwd..docHead (headName) values (N'%1')").arg(quoted)).ok);
    const Outcome o = s->execute(QStringLiteral("select headName from frwd..docHead where headName = '%1'").arg(quoted));
    ASSERT_TRUE(o.ok) << firstError(o);
    // Two rows hold the text exactly, and the count of three ("keep" plus two) shows the embedded
    // delete never ran.
    ASSERT_EQ(o.sets[0].rows.size(), 2u);
    EXPECT_EQ(o.sets[0].rows[0][0].toString(), evil);
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docHead")).toInt(), 3);
    EXPECT_EQ(scalar(*s, QStringLiteral("select 'O''Brien'")).toString(), QStringLiteral("O'Brien"));
}

// Comparisons and LIKE ignore case for Cyrillic letters. This covers equality, the % and _
// wildcards, a bracket class, an escape character, and a range [а-я] that still matches the
// upper-case letter.
TEST_F(SqlServerTest, CyrillicComparisonIgnoresCase)
{
    auto s = loggedIn();
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when 'Груз' = 'груз' then 1 else 0 end")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when N'ГРУЗ' like '%уз' then 1 else 0 end")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when 'Уголь' like 'у_оль' then 1 else 0 end")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when 'Уголь' like '[тУ]%' then 1 else 0 end")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when 'Уголь' like 'руда%' then 1 else 0 end")).toInt(), 0);
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when '100%' like '100!%' escape '!' then 1 else 0 end")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when '1005' like '100!%' escape '!' then 1 else 0 end")).toInt(), 0);
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when 'Я' like '[а-я]' then 1 else 0 end")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when 'abcabd' like '%a%b%d' then 1 else 0 end")).toInt(), 1);
    // a pattern of many % over a long text answers at once
    const QString many = QStringLiteral("%a").repeated(30) + QStringLiteral("%b");
    EXPECT_EQ(scalar(*s, QStringLiteral("select case when '%1' like '%2' then 1 else 0 end")
                             .arg(QString(5000, u'a'), many))
                  .toInt(),
              0);
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName=N'Причал Северный'")).ok);
    // Stored values compare the same way: a saved name is found by equality in another case and by
    // LIKE, and so is the operators' group name in service.
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docHead where headName = 'ПРИЧАЛ северный'")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docHead where headName like '%СЕВЕР%'")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from service..qvGroups where rusDescr = 'операторы'")).toInt(), 1);
}

// The administrator's direct statements, checked piece by piece: @@identity, rowsAffected, len,
// convert with a style, column metadata, repeated names, and dates written as texts.
TEST_F(SqlServerTest, PlainStatementsTranslate)
{
    // Direct writes are the administrators' only.
    auto s = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    ASSERT_TRUE(s->execute(QStringLiteral("insert into frwd.dbo.docHead (headName) values ('A')")).ok);
    // The table's first row gets key 1, which @@identity answers after the insert.
    const QVariant id = scalar(*s, QStringLiteral("select @@identity"));
    // As on the server, the bare value has no column name.
    EXPECT_TRUE(s->execute(QStringLiteral("select @@identity")).sets[0].columns[0].name.isEmpty());
    EXPECT_EQ(s->execute(QStringLiteral("select @@identity as id")).sets[0].columns[0].name, QStringLiteral("id"));
    EXPECT_EQ(id.toInt(), 1);
    const Outcome upd = s->execute(QStringLiteral("update frwd..docHead set headName = isnull(null, 'B') where head_id = 1"));
    ASSERT_TRUE(upd.ok) << firstError(upd);
    EXPECT_EQ(upd.rowsAffected, 1);
    // len ignores trailing spaces: 'ab  ' has length 2.
    EXPECT_EQ(scalar(*s, QStringLiteral("select len('ab  ')")).toInt(), 2);
    EXPECT_EQ(scalar(*s, QStringLiteral("select convert(varchar(10), convert(datetime, '20240131 12:30'), 104)")).toString(),
              QStringLiteral("31.01.2024"));
    EXPECT_EQ(scalar(*s, QStringLiteral("select convert(int, '42') + 1")).toInt(), 43);
    // The table joined with itself gives one row, and the metadata follows the table: head_id is
    // int identity, and headName is nvarchar of size 60, not null. "x = 1" names a column by
    // assignment.
    const Outcome typed = s->execute(QStringLiteral("select h.head_id, h.headName, x = 1 from frwd..docHead h, frwd..docHead h2"));
    ASSERT_TRUE(typed.ok) << firstError(typed);
    const ResultSet &rs = typed.sets[0];
    EXPECT_EQ(rs.columns[0].typeName, QStringLiteral("int"));
    EXPECT_TRUE(rs.columns[0].identity);
    EXPECT_EQ(rs.columns[1].typeName, QStringLiteral("nvarchar"));
    EXPECT_EQ(rs.columns[1].size, 60);
    EXPECT_FALSE(rs.columns[1].nullable);
    EXPECT_EQ(rs.columns[2].name, QStringLiteral("x"));
    // repeated and empty names are kept as the statement gives them
    const Outcome dup = s->execute(QStringLiteral("select 1 as a, 2 as a, 3 as ''"));
    ASSERT_TRUE(dup.ok) << firstError(dup);
    EXPECT_EQ(dup.sets[0].columns[1].name, QStringLiteral("a"));
    EXPECT_EQ(dup.sets[0].columns[2].name, QString());
    // dates written as the client writes them compare as dates
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docItem_save @head_code=1, @weight=2, @arrived='20240131 12:30'")).ok);
    // The date went in through the procedure. The comparisons read quoted texts as dates: the row
    // lies inside its day and not after a minute later.
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docItem where arrived >= '20240131 00:00' "
                                        "and arrived < '20240201 00:00'")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docItem where arrived > '20240131 12:31'")).toInt(), 0);
    // A quoted number compared with the numeric column is read as a number: 2 > 1.5.
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..docItem where weight > '1.5'")).toInt(), 1);
    // "delete" without "from" is accepted and counts one row.
    const Outcome del = s->execute(QStringLiteral("delete frwd..docHead where head_id = 1"));
    ASSERT_TRUE(del.ok) << firstError(del);
    EXPECT_EQ(del.rowsAffected, 1);
}

// executeParams binds the :names to values by position in the two lists. A null QVariant stores
// NULL, and a QByteArray stores its bytes as given.
TEST_F(SqlServerTest, ImagesSaveWithBlobParameters)
{
    auto s = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    const QByteArray img16("BM\x00\x01\x02", 5);
    const Outcome ins = s->executeParams(
        QStringLiteral("insert into service.dbo.qvImages (img16x16, img24x24, img32x32, imgGroupp, imgDescr) "
                       "values (:img16, :img24, :img32, 'папки', 'It''s a folder')"),
        {QStringLiteral("img16"), QStringLiteral("img24"), QStringLiteral("img32")},
        {img16, QVariant(), QByteArray("32")});
    ASSERT_TRUE(ins.ok) << firstError(ins);
    const int id = scalar(*s, QStringLiteral("select @@identity")).toInt();
    // The list answers image columns as bytes. The demo's own pictures come first, so the new row
    // is last.
    const Outcome list = s->execute(QStringLiteral("exec service.dbo.qvImages_list"));
    // The demo's own pictures come first; the new one is the last row.
    ASSERT_FALSE(list.sets[0].rows.empty());
    const auto &row = list.sets[0].rows.back();
    EXPECT_EQ(row[0].toInt(), id);
    EXPECT_EQ(row[1].toByteArray(), img16);
    EXPECT_TRUE(row[2].isNull());
    EXPECT_EQ(row[5].toString(), QStringLiteral("It's a folder"));
    // A name list that does not cover the statement's :img16 makes the statement fail.
    const Outcome missing = s->executeParams(QStringLiteral("update service..qvImages set img16x16 = :img16"),
                                             {QStringLiteral("img99")}, {QByteArray("x")});
    EXPECT_FALSE(missing.ok);
}

// sp_password checks the old password before taking the new one.
TEST_F(SqlServerTest, PasswordChangeChecksTheOldOne)
{
    auto s = loggedIn();
    const Outcome wrong = s->execute(QStringLiteral("sp_password 'bad', 'new-pass'"));
    ASSERT_FALSE(wrong.ok);
    // With a wrong old password the answer is 15151, and the message never shows the new password.
    EXPECT_EQ(wrong.errors[0].nativeError, 15151);
    EXPECT_FALSE(wrong.errors[0].message.contains(QStringLiteral("new-pass")));
    // 'new''pass' is a quoted literal, so the stored password holds one quote.
    const Outcome ok = s->execute(QStringLiteral("sp_password 'op-pass', 'new''pass'"));
    ASSERT_TRUE(ok.ok) << firstError(ok);
    Session again(server);
    EXPECT_FALSE(again.login(QStringLiteral("operator"), QStringLiteral("op-pass")).ok);
    EXPECT_TRUE(again.login(QStringLiteral("operator"), QStringLiteral("new'pass")).ok);
    // the file holds a hash, and no client statement reads even that
    sqlite3 *db = nullptr;
    // The file is read directly, outside the server. The last row of qvLogins is the operator's,
    // and its hash must start with the argon2id prefix and not contain the password.
    ASSERT_EQ(sqlite3_open(demoCatalogFile(dir.path(), QStringLiteral("service")).toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select pwd_hash from qvLogins order by rowid desc", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW); // the operator's row is the last one
    const QString hash = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_FALSE(hash.contains(QStringLiteral("new'pass")));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    // Even when logged in, a client statement that reads or writes qvLogins is refused with 229,
    // whether or not the table is named with its catalog.
    for (const char *sql : {"select pwd_hash from service..qvLogins", "select 1 where exists (select 1 from qvLogins)",
                            "update service.dbo.qvLogins set pwd_hash = ''"}) {
        const Outcome o = again.execute(QString::fromUtf8(sql));
        ASSERT_FALSE(o.ok) << sql;
        EXPECT_EQ(o.errors[0].nativeError, 229) << sql;
    }
}

// The operator saves a user variable through the procedure. The variable's group decides whether
// the save is allowed.
TEST_F(SqlServerTest, UserVariableSaveStaysInOwnGroup)
{
    auto s = loggedIn();
    // variable 2 belongs to the operators, 1 to the administrators
    const Outcome saved =
        s->execute(QStringLiteral("exec service..qvUVariable_save @variable_id=2, @ucode=2, @varValue = N'Порт Восточный'"));
    ASSERT_TRUE(saved.ok);
    // The right check written after the procedure's comments gives no result set of its own.
    ASSERT_EQ(saved.sets.size(), 1u);
    // Exactly one set, whose column is named result.
    EXPECT_EQ(saved.sets[0].columns[0].name, QStringLiteral("result"));
    const Outcome vars = s->execute(QStringLiteral("exec service.dbo.getUserVariables"));
    // The operator sees one variable, and cell 9, uVarValue, holds the new text.
    ASSERT_EQ(vars.sets[0].rows.size(), 1u);
    EXPECT_EQ(vars.sets[0].rows[0][9].toString(), QStringLiteral("Порт Восточный"));
    // Variable 1 belongs to the administrators, so the operator's save is refused.
    const Outcome foreign = s->execute(QStringLiteral("exec service..qvUVariable_save @variable_id=1, @ucode=1, @varValue = 'x'"));
    EXPECT_FALSE(foreign.ok);
}

} // namespace

namespace {

// Two sessions and a short lock wait. A reader is never blocked; a second writer fails after the
// timeout rather than overwriting, and succeeds once the first commits.
TEST_F(SqlServerTest, TwoClientsConflictIsAnErrorNotALoss)
{
    // 100 milliseconds, so the blocked write fails quickly.
    server.setLockTimeout(100);
    auto a = loggedIn();
    auto b = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    ASSERT_TRUE(a->execute(QStringLiteral("begin tran")).ok);
    ASSERT_TRUE(a->execute(QStringLiteral("exec frwd..docHead_save @headName='A'")).ok);
    // a reader is not blocked and sees only committed rows
    EXPECT_EQ(scalar(*b, QStringLiteral("select count(*) from frwd..docHead")).toInt(), 0);
    // The write waits for the lock held by a's open transaction, then fails with 1222 and state
    // HYT00. It opened no transaction of its own, so trancount stays 0.
    const Outcome blocked = b->execute(QStringLiteral("exec frwd..docHead_save @headName='B'"));
    ASSERT_FALSE(blocked.ok);
    EXPECT_EQ(blocked.errors[0].nativeError, 1222);
    EXPECT_EQ(blocked.errors[0].sqlState, QStringLiteral("HYT00"));
    EXPECT_EQ(b->trancount(), 0);
    ASSERT_TRUE(a->execute(QStringLiteral("commit")).ok);
    ASSERT_TRUE(b->execute(QStringLiteral("exec frwd..docHead_save @headName='B'")).ok);
    // Both rows are there after the second try, so nothing was lost.
    EXPECT_EQ(scalar(*a, QStringLiteral("select count(*) from frwd..docHead")).toInt(), 2);
}

} // namespace

namespace {

struct BatchShape
{
    // A batch for execute; sets is the exact number of result sets expected.
    const char *sql;
    size_t sets;
    int firstValue; // first value of the last set, or -1 when there is none
};

// Statements in one batch are found with or without semicolons. Comments are skipped, and
// statements that only write answer no set of their own.
TEST_F(SqlServerTest, BatchesSplitIntoStatements)
{
    // Direct writes are the administrators' only.
    auto s = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // Row 1 for the cases below. Case five adds row 2 ('b'), and the last case renames it 'c'.
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='Акт'")).ok);
    // Traced: "exec echo 1 select 5" answers echo's two sets and then 5. The insert followed by a
    // count answers one set holding 2. 'АКТ' finds the stored name ignoring case, and the update
    // to 'c' is then found by 'C', giving head_id 2.
    const BatchShape cases[] = {
        {"select 1 select 2", 2, 2},
        {"select 1; select 3;", 2, 3},
        {"-- note\nselect 4 /* inline */", 1, 4},
        {"exec frwd..echo 1 select 5", 3, 5},
        {"insert into frwd..docHead (headName) select 'b'\nselect count(*) from [frwd].[dbo].[docHead]", 1, 2},
        {"select count(*) from frwd.dbo.docHead where head_id in (select head_id from frwd..docHead where headName = 'АКТ')", 1, 1},
        {"select 1 union select 2 order by 1 desc", 1, 2},
        {"select n = count(*), m = max(head_id) from frwd..docHead h where h.headName like N'%к%'", 1, 1},
        {"update frwd..docHead set headName = 'c' where head_id = 2 select head_id from frwd..docHead where headName = 'C'", 1, 2},
    };
    for (const BatchShape &c : cases) {
        SCOPED_TRACE(c.sql);
        const Outcome o = s->execute(QString::fromUtf8(c.sql));
        ASSERT_TRUE(o.ok) << firstError(o);
        ASSERT_EQ(o.sets.size(), c.sets);
        if (c.firstValue >= 0) {
            ASSERT_FALSE(o.sets.back().rows.empty());
            EXPECT_EQ(o.sets.back().rows[0][0].toInt(), c.firstValue);
        }
    }
}

} // namespace

#include <cstdlib>

namespace {

// Runs the demo tool through the shell with both password variables removed, setting only the
// administrator's the first time. Each run's printed output must not contain that password. The
// catalogs written must accept the administrator's password from the environment (or the default
// when none was set) and the operator's default password both times.
TEST(DemoTool, PasswordsComeFromTheEnvironmentWithDefaults)
{
    QTemporaryDir dir;
    const QString tool = QStringLiteral(QV_DEMODB_TOOL);
    auto run = [&](const QString &target, const QString &adminPassword) {
        const QString out = target + QStringLiteral(".out");
        // env -u keeps values set in the test's own environment from reaching the tool.
        QString command = QStringLiteral("env -u QV_DEMO_OPERATOR_PASSWORD -u QV_DEMO_ADMIN_PASSWORD ");
        if (!adminPassword.isEmpty())
            command += QStringLiteral("QV_DEMO_ADMIN_PASSWORD='%1' ").arg(adminPassword);
        // Output and errors go to a file read below. The tool, run through the shell, must exit
        // with status 0.
        command += QStringLiteral("'%1' '%2' >'%3' 2>&1").arg(tool, target, out);
        EXPECT_EQ(std::system(command.toUtf8().constData()), 0);
        QFile printed(out);
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        const QByteArray text = printed.readAll();
        EXPECT_FALSE(!adminPassword.isEmpty() && text.contains(adminPassword.toUtf8())) << text.toStdString();
    };
    const QString first = dir.filePath(QStringLiteral("a")), second = dir.filePath(QStringLiteral("b"));
    run(first, QStringLiteral("Секрет-1"));
    run(second, QString());
    for (const auto &[target, admin] : {std::pair{first, QStringLiteral("Секрет-1")}, std::pair{second, QStringLiteral("admin")}}) {
        Server server;
        QString error;
        ASSERT_TRUE(server.addCatalog(QStringLiteral("service"), demoCatalogFile(target, QStringLiteral("service")),
                                      QString(), &error));
        Session s(server);
        EXPECT_TRUE(s.login(QStringLiteral("admin"), admin).ok);
        EXPECT_TRUE(s.login(QStringLiteral("operator"), QStringLiteral("operator")).ok);
        // The administrator's password is not the operator's default.
        EXPECT_FALSE(s.login(QStringLiteral("admin"), QStringLiteral("operator")).ok);
    }
}

} // namespace

namespace {

// Texts cut short or malformed. Each must either succeed or fail with a message, and none may
// leave a transaction open, "begin" and a commit with extra words included. The empty text
// succeeds.
TEST_F(SqlServerTest, OddTextsFailCleanly)
{
    auto s = loggedIn();
    const char *const texts[] = {";", ")", "(((", "exec", "exec .", "exec a..", "exec service...x", "select", "use",
                                 "use nowhere", "begin", "commit tran x y", "'", "N", "0x", "@", "@@", ":", "[",
                                 "select (", "select )", "select 1 from", "insert into", "delete", "update frwd..",
                                 "exec frwd..echo @a=", "exec frwd..echo 1,", "exec frwd..echo ,1", "select convert(",
                                 "select convert(int", "select convert(nosuchtype, 1)", "/* open", "select a = ",
                                 "frwd..echo 1 2", "select 1 + @@nosuch", "exec frwd..echo @a=1 output"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const Outcome o = s->execute(QString::fromUtf8(text));
        if (!o.ok) {
            ASSERT_FALSE(o.errors.empty());
            EXPECT_FALSE(o.errors[0].message.isEmpty());
        }
        EXPECT_EQ(s->trancount(), 0);
    }
    EXPECT_TRUE(s->execute(QString()).ok);
}

} // namespace

// One procedure called ten times over two log-ins, with failing calls among them; each call
// answers with its own values.
TEST_F(SqlServerTest, RepeatedCallsOfAProcedureAnswerAsTheFirstDid)
{
    auto s = loggedIn();
    const Outcome head = s->execute(QStringLiteral("exec frwd.dbo.docHead_save @head_id=null, @headName='Акт'"));
    ASSERT_TRUE(head.ok) << firstError(head);
    const int headId = head.sets[0].rows[0][1].toInt();
    // One call's arguments after head_code, and the number its refusal should carry.
    struct Call {
        const char *args;
        int error; // 0: saved
    };
    // The body is compiled once; each call binds its own values, failed ones included.
    const Call calls[] = {
        {"@weight=1.5, @cargo='Уголь'", 0},
        {"@weight=0, @cargo='Руда'", 50000},
        {"@weight=2, @cargo=null", 0},
        {"@weight=-1", 50000},
        {"@weight=3, @cargo='Лес', @arrived='20240131 12:30'", 0},
    };
    // lastKey carries across both rounds, so keys must keep rising after the log-out too; the
    // table's autoincrement never reuses a key.
    int lastKey = 0;
    // The second round, after a fresh log-in, must answer exactly as the first.
    for (int round = 0; round < 2; ++round) {
        for (const Call &c : calls) {
            SCOPED_TRACE(c.args);
            const Outcome o = s->execute(QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @head_code=%1, %2")
                                             .arg(headId)
                                             .arg(QString::fromUtf8(c.args)));
            if (c.error) {
                ASSERT_FALSE(o.ok);
                EXPECT_EQ(o.errors[0].nativeError, c.error);
                continue;
            }
            ASSERT_TRUE(o.ok) << firstError(o);
            ASSERT_EQ(o.sets.size(), 1u);
            const int key = o.sets[0].rows[0][1].toInt();
            // Every saved item gets a larger key than the one before.
            EXPECT_GT(key, lastKey);
            lastKey = key;
        }
        // A new log-in starts with nothing compiled.
        s->logout();
        ASSERT_TRUE(s->login(QStringLiteral("operator"), QStringLiteral("op-pass")).ok);
    }
    // Three saves per round make six rows. Two have a null cargo, one per round, from
    // "@cargo=null".
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd.dbo.docItem")).toInt(), 6);
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd.dbo.docItem where cargo is null")).toInt(), 2);
    // Nothing of the calls keeps the catalog busy: another client writes at once.
    auto other = loggedIn();
    // A second session writes inside a transaction straight away, so no statement or lock of the
    // first session is left holding the catalog.
    ASSERT_TRUE(other->execute(QStringLiteral("begin tran")).ok);
    const Outcome written = other->execute(QStringLiteral("exec frwd.dbo.docHead_save @head_id=null, @headName='Б'"));
    EXPECT_TRUE(written.ok) << firstError(written);
    EXPECT_TRUE(other->execute(QStringLiteral("commit")).ok);
}

// Everything a call answers, for comparing two answers.
static std::string describe(const Outcome &o)
{
    // Turns everything an Outcome holds into text. That is the ok flag, rowsAffected, every error,
    // each column's name, type name, size, scale, nullable and identity, and each value's metatype
    // name, null flag and text (bytes as hex). Two answers are equal only when all of this is,
    // typed nulls included.
    QString text = QStringLiteral("ok=%1 affected=%2\n").arg(o.ok).arg(o.rowsAffected);
    for (const Diag &d : o.errors)
        text += QStringLiteral("error %1 %2 %3\n").arg(d.sqlState).arg(d.nativeError).arg(d.message);
    for (const ResultSet &set : o.sets) {
        for (const Column &c : set.columns)
            text += QStringLiteral("column %1 %2 %3 %4 %5 %6\n")
                        .arg(c.name, c.typeName)
                        .arg(c.size)
                        .arg(c.scale)
                        .arg(c.nullable)
                        .arg(c.identity);
        for (const auto &row : set.rows) {
            text += QStringLiteral("row");
            for (const QVariant &v : row)
                text += QStringLiteral(" %1:%2:%3")
                            .arg(QLatin1String(v.metaType().name()))
                            .arg(v.isNull())
                            .arg(v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                     : v.toString());
            text += u'\n';
        }
    }
    return text.toStdString();
}

// Each text, run twice over, answers as it does when a leading comment sends
// it the long way, through the tokens.
void SqlServerTest::expectPlainAnswersAsTokens(const QStringList &texts)
{
    auto direct = loggedIn();
    auto tokens = loggedIn();
    for (int round = 0; round < 2; ++round) {
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString());
            const std::string expected = describe(tokens->execute(QStringLiteral("/**/") + text));
            EXPECT_EQ(describe(direct->execute(text)), expected);
            EXPECT_EQ(direct->trancount(), 0);
        }
    }
}

TEST_F(SqlServerTest, PlainCallsAnswerAsTheTokenReaderDoes)
{
    // A leading comment sends a text the long way, through the tokens; a plain
    // call is read straight from the text. Both must answer alike, refusals included.
    const char *const calls[] = {
        "exec frwd.dbo.echo @a=1, @b='x', @c=null",
        "exec frwd..echo @a = 1,@b = N'x'",
        "execute frwd..echo 1, 'it''s', default",
        "EXEC frwd..ECHO @A=-5, @B=+7",
        "exec\tfrwd . dbo . echo\n@a\n=\n- 3 ,\r\n@b='  a b  '",
        "exec frwd..echo @a=1.9",
        "exec frwd..echo @a=1e3, @b=2.5e-1",
        "exec frwd..echo @a=.5, @b=12.",
        "exec frwd..echo @b=bareword",
        "exec frwd..echo @b=_x1$y#z",
        "exec frwd..echo @b=null, @a=default",
        "exec frwd..echo @b='Группа грузов «Лес»'",
        "exec frwd..echo @b=N'x', @c=0x0102",
        "exec frwd..echo N'x'",
        "exec frwd..echo @b='x'--c",
        "exec frwd..echo @b='x' /* c */",
        "exec frwd..echo @b=select",
        "exec frwd..echo @b=Группа",
        "exec frwd..echo @a=99999999999",
        "exec frwd..echo @nope=1",
        "exec frwd..echo 1, 'x', null, 4",
        "exec frwd..echo @a=1, 'x'",
        "exec frwd..echo @a=1, @A=2",
        "exec frwd..echo @a='abc'",
        "exec frwd..echo @a=@b",
        "exec frwd..echo @a",
        "exec frwd..echo @@a=1",
        "exec frwd..noSuch 1",
        "exec nowhere.dbo.echo",
        "exec frwd.select.echo",
        "exec a.b.c.d",
        "exec .echo",
        "exec echo.",
        "exec frwd..",
        "exec N'x'",
        "exec [frwd]..echo 1",
        "exec frwd..echo @a=1,",
        "exec frwd..echo @a=1 @b='x'",
        "exec frwd..echo @a=12abc",
        "exec frwd..echo @a=1.2.3",
        "exec frwd..echo @a=1e",
        "exec frwd..echo @a=--1",
        "exec frwd..echo @a=- -1",
        "exec frwd..echo @b='abc",
        "exec frwd..echo (1)",
        "exec frwd..echo 1; select 2",
        "exec frwd..echo 1 select 2",
        "exec frwd..echo 1;",
        "execfrwd..echo 1",
        "exec sp_tables @table_name='docHead'",
        "exec frwd..docHead_rename @head_id=1, @headName='x'",
        // A head read before, and texts that start with it but name another procedure.
        "exec frwd..echo 1",
        "exec frwd..echo_kinds @i=1",
        "exec frwd..echo_kinds@i=2",
        "exec frwd..echo_kinds .x @i=1",
        "exec frwd..echo_kinds'x'",
        "exec frwd..echo_kindsЖ 1",
        "exec frwd..echo_kinds",
        "exec frwd..echo_kinds --",
        "exec frwd..echo 2",
        "use service",
        "exec echo 1",
        "exec ..echo 1",
        "use frwd",
        "exec echo 1",
        "exec ..echo 1",
    };
    QStringList texts;
    for (const char *call : calls)
        texts << QString::fromUtf8(call);
    // The texts run in the listed order, so the unqualified calls after "use service" and "use
    // frwd" resolve against those catalogs in both sessions.
    expectPlainAnswersAsTokens(texts);
}

// echo_kinds answers each parameter's storage class and quoted value, so describe catches any
// difference in what the two paths hand SQLite.
TEST_F(SqlServerTest, PlainCallsHandEachParameterTypeTheValueTheTokenReaderDoes)
{
    // What SQLite is given for each argument: a plain call makes most of them
    // without the general conversion, and must make the same, refusals included.
    const char *const arguments[] = {
        "@n='', @v='', @ch='', @t=''",
        "@n='abcde', @v='abc', @ch='N', @t='длинный текст'",
        "@n='abcdef', @v='abcd', @ch='NO'",
        "@n=N'Груз', @v='Лес', @ch='Ж'",
        "@n='it''s', @v='''', @ch='''', @t='a''''b'''",
        "@n='a''bcd', @v='a''bc'",
        "@n='😀x', @v='😀', @ch='😀'",
        "@n='😀😀😀', @t='😀😀😀'",
        "@n=N'  ', @v=' '",
        "@n=12345, @v=123456, @ch=7, @t=1.5",
        "@n=bareword, @v=ab, @t=null, @ch=default",
        "@i=5, @s=-5, @b=2, @big=0",
        "@i='5', @s=' 7 ', @b='1', @big='-3'",
        "@i=000123, @s=-0, @b=0, @big=-000",
        "@i=2147483647, @s=32767, @big=999999999999999999",
        "@i=2147483648",
        "@i=-2147483649",
        "@s=40000",
        "@i=999999999999999999",
        "@i=9999999999999999999",
        "@big=9223372036854775807",
        "@big=99999999999999999999",
        "@i=1.9, @s=-1.9, @b=0.5, @big=1e3",
        "@i=1e3, @s=.5",
        "@i='abc'",
        "@i='1.5'",
        "@i=abc",
        "@d='20241214 10:30', @m=100.25, @num=12.345, @f=0.5",
        "@d='14.12.2024', @m='100.25', @num='1', @f='2.5e-1'",
        "@d=N'2024-12-14 10:30:00', @m=-7, @num=-9999.994, @f=1e308",
        "@d='x'",
        "@d=5",
        "@d='17000101'",
        "@num=9999.995",
        "@num=99.999, @m=1",
        "@f='NaN'",
        "@f='inf'",
        "@m=abc",
        "@n=0x41",
        "@i=0x01",
        "@n=null, @v=null, @ch=null, @t=null, @i=null, @s=null, @b=null, @d=null, @m=null, @num=null, @f=null, "
        "@big=null",
        "'x', 'y', 'z', 'w', 1, 2, 3, '20240101', 4, 5, 6, 7",
        "'x', @i=1",
        "@i=1, 'x'",
    };
    QStringList texts;
    for (const char *a : arguments)
        texts << QStringLiteral("exec frwd..echo_kinds ") + QString::fromUtf8(a);
    // A text with half of a surrogate pair, as a QString may hold one.
    texts << QStringLiteral("exec frwd..echo_kinds @n='a") + QChar(0xD800) + QStringLiteral("b'");
    // Both sessions get every text, including the one with a lone high surrogate inside its
    // literal.
    expectPlainAnswersAsTokens(texts);
}

// Compares isValidDateTimeParts with Qt's own checks. It covers every year from 0 to 9999 with
// months 0 to 13 and days 0 to 32, one step past each limit, then hours, minutes and seconds
// around theirs on a leap day. Only the first four differences are reported, but differ counts
// them all.
TEST(DateTexts, StoredPartsAreValidExactlyWhenQtTakesThem)
{
    // Every date four and two digits can spell, the year 0000 included, and
    // the times around each part's limit.
    int differ = 0;
    for (int y = 0; y <= 9999; ++y)
        for (int mo = 0; mo <= 13; ++mo)
            for (int d = 0; d <= 32; ++d)
                if (isValidDateTimeParts(y, mo, d, 0, 0, 0) != QDate::isValid(y, mo, d) && ++differ < 5)
                    ADD_FAILURE() << y << '-' << mo << '-' << d;
    const int parts[] = {0, 1, 23, 24, 58, 59, 60, 99};
    for (int h : parts)
        for (int mi : parts)
            for (int s : parts)
                EXPECT_EQ(isValidDateTimeParts(2024, 2, 29, h, mi, s), QTime::isValid(h, mi, s))
                    << h << ':' << mi << ':' << s;
    EXPECT_EQ(differ, 0);
}

// plainDateTimeText is the quick reader. For each text it either declines (nullopt) or gives the
// stored form. That form must equal what parseDateTime followed by dateTimeText gives for the same
// text, and the parsed value must lie in the server's range.
TEST(DateTexts, PlainFormsReadAsTheGeneralParserReadsThem)
{
    // taken: the quick reader answers it (the rest are left to the parser).
    struct Case {
        const char *text;
        bool taken;
    };
    // Declined texts: impossible days and times, years outside the range, a T separator,
    // fractional seconds, some forms without seconds, short parts, other separators, a letter O in
    // place of a zero, full-width digits, and empty or plain text.
    const Case cases[] = {
        {"20241214 10:30", true},     {"20241214 10:30:59", true},   {"20241214", true},
        {"2024-12-14 10:30:00", true}, {"2024-12-14", true},          {"14.12.2024", true},
        {"  20241214 10:30 ", true},  {"17530101", true},            {"99991231 23:59:59", true},
        {"20240229", true},           {"2000-02-29 00:00:00", true}, {"31.12.9999", true},
        {"20230229", false},          {"19000229", false},           {"20241314", false},
        {"20241200", false},          {"20241231 24:00", false},     {"20241231 23:60", false},
        {"20241231 23:59:60", false}, {"17521231", false},           {"00000101", false},
        {"2024-12-14T10:30:00", false}, {"20241214 10:30:00.500", false}, {"2024-12-14 10:30", false},
        {"14.12.2024 10:30", false},  {"14/12/2024", false},         {"10:30", false},
        {"2024121", false},           {"2024121410:30", false},      {"2024-1-14", false},
        {"1.12.2024", false},         {"20241214 1:30", false},      {"2O241214", false},
        {"", false},                  {"x", false},                  {"２０２４１２１４", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const std::optional<QString> quick = plainDateTimeText(text);
        EXPECT_EQ(quick.has_value(), c.taken);
        if (!quick)
            continue;
        const std::optional<QDateTime> parsed = parseDateTime(text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(inDateTimeRange(*parsed));
        EXPECT_EQ(quick->toStdString(), dateTimeText(*parsed).toStdString());
    }
}

// A procedure whose body ends in comments, and one whose second statement names a missing table,
// in a catalog of their own. Three rounds check that every call is answered, not only the first.
TEST_F(SqlServerTest, ProcedureBodiesEndingInCommentsOrFaultsAnswerEveryCall)
{
    const QString procs = dir.filePath(QStringLiteral("more-procs"));
    QDir().mkpath(procs);
    writeFile(procs + QStringLiteral("/tail.sql"),
              "-- @param @b nvarchar(10)\n"
              "-- @resultset\n"
              "-- @column b nvarchar(10)\n"
              "-- @column twice nvarchar(20)\n"
              "select raiserror('Пусто') where @b = '';\n"
              "select @b as b, @b || @b as twice;\n"
              "-- What it answers: the text and the text twice.\n"
              "/* the end */\n");
    writeFile(procs + QStringLiteral("/broken.sql"),
              "-- @param @b nvarchar(10)\n"
              "select @b;\n"
              "select * from noSuchTable;\n");
    // A fresh file with one table backs the new catalog "more".
    const QString file = dir.filePath(QStringLiteral("more.db"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "create table t (id integer primary key)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QString error;
    ASSERT_TRUE(server.addCatalog(QStringLiteral("more"), file, procs, &error)) << error.toStdString();
    auto s = loggedIn();
    for (int round = 0; round < 3; ++round) {
        const QString value = QStringLiteral("ab%1").arg(round);
        const Outcome o = s->execute(QStringLiteral("exec more..tail @b='%1'").arg(value));
        ASSERT_TRUE(o.ok) << firstError(o);
        ASSERT_EQ(o.sets.size(), 1u);
        EXPECT_EQ(o.sets[0].rows[0][0].toString(), value);
        EXPECT_EQ(o.sets[0].rows[0][1].toString(), value + value);
        EXPECT_EQ(o.sets[0].columns[1].name, QStringLiteral("twice"));
        // The set reports the second column's declared nvarchar(20) size.
        EXPECT_EQ(o.sets[0].columns[1].size, 20);

        const Outcome empty = s->execute(QStringLiteral("exec more..tail @b=''"));
        ASSERT_FALSE(empty.ok);
        EXPECT_EQ(empty.errors[0].nativeError, 50000);

        // The broken body fails with 208 naming the table, on every round.
        const Outcome broken = s->execute(QStringLiteral("exec more..broken @b='x'"));
        ASSERT_FALSE(broken.ok) << "round " << round;
        EXPECT_EQ(broken.errors[0].nativeError, 208) << firstError(broken);
        EXPECT_TRUE(broken.errors[0].message.contains(QStringLiteral("noSuchTable"))) << firstError(broken);
    }
}

struct SingleRowShape
{
    const char *sql;
    const char *values; // nullptr: left as written
    // The condition as a statement of its own, "select 1 where ...", or empty when there is none.
    const char *guard;
};

// singleRowInsert recognizes only "insert into T (columns) select expressions [where condition]".
// The select list becomes a values list, and the condition becomes a guard select. Both texts are
// compared after simplified(), so line breaks and spaces do not matter. A "where" or "from" inside
// a quoted text or a comment does not count, and the line comment in the fifth case stays inside
// the values list.
TEST(SingleRowInsert, FoundOnlyInItsPlainShape)
{
    const SingleRowShape cases[] = {
        {"insert into t (a, b) select @a, ifnull(@b, 'N') where @id is null;",
         "insert into t (a, b) values (@a, ifnull(@b, 'N') )", "select 1 where @id is null"},
        {"INSERT INTO main.t(a) SELECT 1", "insert into main.t (a) values (1 )", ""},
        {"insert into \"t\" ([a]) select (select max(x) from u where y = 1) where exists (select 1 from u)",
         "insert into \"t\" ([a]) values ((select max(x) from u where y = 1) )",
         "select 1 where exists (select 1 from u)"},
        {"insert into t (a) select 'where from' where 1", "insert into t (a) values ('where from' )", "select 1 where 1"},
        {"insert into t (a) select 1 -- from u\n where 2", "insert into t (a) values (1 -- from u )", "select 1 where 2"},
        {"insert into t (a) select a from u where 1", nullptr, nullptr},
        {"insert into t (a) select 1 where 1 group by 1", nullptr, nullptr},
        {"insert into t (a) select distinct 1", nullptr, nullptr},
        {"insert into t (a) select 1 union select 2", nullptr, nullptr},
        {"insert into t (a) select 1 where 1 order by 1", nullptr, nullptr},
        {"insert into t (a) select 1 limit 1", nullptr, nullptr},
        {"insert into t (a) select 1 where 1 on conflict do nothing", nullptr, nullptr},
        {"insert into t (a) select 1 where 1 returning a", nullptr, nullptr},
        {"insert into t (a) select count(*) over () where 1", nullptr, nullptr},
        {"insert or replace into t (a) select 1", nullptr, nullptr},
        {"insert into t select 1", nullptr, nullptr},
        {"insert into t as x (a) select 1", nullptr, nullptr},
        {"insert into t (a) values (1)", nullptr, nullptr},
        {"with c as (select 1) insert into t (a) select 1", nullptr, nullptr},
        {"insert into t (a) select 'open", nullptr, nullptr},
        {"insert into t (a) select 1 where 1 where 2", nullptr, nullptr},
        {"update t set a = 1 where 1", nullptr, nullptr},
    };
    for (const SingleRowShape &c : cases) {
        SCOPED_TRACE(c.sql);
        const auto single = qv::sql::singleRowInsert(QByteArray(c.sql));
        // Every other shape gives nothing: a from, group by, distinct, union, order by, limit, on
        // conflict, returning, a window, "or replace", no column list, an alias, values, a with
        // clause, an unclosed quote, two wheres, or an update.
        if (!c.values) {
            EXPECT_FALSE(single.has_value());
            continue;
        }
        ASSERT_TRUE(single.has_value());
        EXPECT_EQ(QString::fromUtf8(single->values).simplified().toStdString(), c.values);
        EXPECT_EQ(QString::fromUtf8(single->guard).simplified().toStdString(), c.guard);
    }
}

// An update or delete that a null key makes find no row, and the shapes that
// must run whatever the key (a comment may hold a "where" the text has not).
TEST(KeyedWrite, FoundOnlyWhenTheWholeConditionIsOneColumnEqualToOneParameter)
{
    // The parameter name is reported without "@".
    const struct {
        const char *sql;
        const char *parameter; // nullptr: none
    } cases[] = {
        {"update t set a = @a, b = ifnull(@b, 'N')\nwhere t_id = @t_id;", "t_id"},
        {"-- saves the record\nUPDATE t SET a = 1 WHERE [t_id]=@Key", "Key"},
        {"delete from t where t_id = @t_id;\n", "t_id"},
        {"update t set a = (select max(x) from u where y = @y) where t_id = @t_id", "t_id"},
        {"update t set a = 1 where b = 2 and t_id = @t_id", nullptr},
        {"update t set a = 1 where t_id = @t_id or 1 = 1", nullptr},
        {"update t set a = (select x from u where y = @y)", nullptr},
        {"delete from t where t_id in (select x from u where y = @y)", nullptr},
        {"update t set a = 1 -- where t_id = @t_id\n;", nullptr},
        {"update t set a = 1 /* where t_id = @t_id */", nullptr},
        {"update t set a = 1 where t.t_id = @t_id", nullptr},
        {"update t set a = 1 where @t_id = t_id", nullptr},
        {"update t set a = 1 where t_id is @t_id", nullptr},
        {"update t set a = 1 where t_id = @t_id + 1", nullptr},
        {"update t set a = 1 from u where t_id = @t_id", "t_id"},
        {"select 1 where t_id = @t_id", nullptr},
        {"insert into t (a) select 1 where t_id = @t_id", nullptr},
    };
    // Found only when the whole where is a bare or bracketed column "=" a parameter, with the
    // column first. A second conjunct, an "or", a qualified column, the parameter on the left,
    // "is", an arithmetic right side, a where only inside a subquery or a comment, and select or
    // insert statements give nothing. An update with "from" still counts.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const std::optional<QString> found = qv::sql::keyedWriteParameter(QString::fromUtf8(c.sql));
        if (!c.parameter)
            EXPECT_FALSE(found.has_value());
        else
            EXPECT_EQ(found.value_or(QString()).toStdString(), c.parameter);
    }
}

// A check or guard whose answer a null test of one parameter decides, and
// the shapes where other parts of the condition could still decide it.
TEST(NullTest, FoundOnlyAsTheConditionsLeadingConjunct)
{
    // holdsWhenNull is true for "is null" and false for "is not null". whole says whether the test
    // is the entire condition rather than only its first conjunct.
    const struct {
        const char *sql;
        const char *parameter; // nullptr: none
        bool holdsWhenNull;
        bool whole;
    } cases[] = {
        {"select 1 where @id is null", "id", true, true},
        {"-- new rows only\nSELECT 1 WHERE @Id IS NOT NULL;", "Id", false, true},
        {"select raiserror('Нет: where @x is null or') where @id is not null and not exists "
         "(select 1 from t where t_id = @id or 1 = 1)",
         "id", false, false},
        {"select raiserror('x') where @id is not null and a = 1 or b = 2", nullptr, false, false},
        {"select raiserror('x') where @id is null or @code is null", nullptr, false, false},
        {"select raiserror('x') where (@id is null)", nullptr, false, false},
        {"select raiserror('x') where a = 1 and @id is null", nullptr, false, false},
        {"select raiserror('x') where @id is null -- and more", nullptr, false, false},
        {"select raiserror('x') from t where @id is null", "id", true, true},
        {"select 1 where @id is null group by 1", nullptr, false, false},
        {"select 1 where @id is null union select 2", nullptr, false, false},
        {"select raiserror('it''s') where @id is nullish", nullptr, false, false},
        {"update t set a = 1 where @id is null", nullptr, false, false},
        {"select 1 where @id = null", nullptr, false, false},
    };
    // Found only as the first conjunct, joined by "and". An "or" at the top level, parentheses, a
    // later position, a trailing comment, group by, union, an update, and near-misses like "is
    // nullish" or "= null" give nothing. A "where" inside a quoted text is not the condition.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const std::optional<qv::sql::NullTest> t = qv::sql::leadingNullTest(QString::fromUtf8(c.sql));
        if (!c.parameter) {
            EXPECT_FALSE(t.has_value());
            continue;
        }
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->parameter.toStdString(), c.parameter);
        EXPECT_EQ(t->holdsWhenNull, c.holdsWhenNull);
        EXPECT_EQ(t->whole, c.whole);
    }
}

// The single-row insert must write exactly what the plain insert writes: the update before it, the
// guard, the column check and the affected count.
TEST_F(SqlServerTest, OneRowInsertsFromASelectWriteAsWritten)
{
    const QString procs = dir.filePath(QStringLiteral("frwd-procs"));
    // A write before it, so that changes() shows which insert ran.
    writeFile(procs + QStringLiteral("/typed_guarded.sql"),
              "-- @param @code nvarchar(10)\n"
              "-- @param @skip int\n"
              "-- @resultset\n"
              "-- @column n int\n"
              "update typed set n = 7;\n"
              "insert into typed (code) select @code where @skip is null;\n"
              "select changes() as n;\n");
    // An aggregate answers one row even when its condition holds for none.
    writeFile(procs + QStringLiteral("/typed_aggregate.sql"),
              "-- @param @code nvarchar(10)\n"
              "insert into typed (code) select max(@code) where 0;\n");
    // A new Server given the same files, including the two procedure files written after the
    // fixture's server was set up.
    Server fresh;
    QString error;
    ASSERT_TRUE(fresh.addCatalog(QStringLiteral("service"), demoCatalogFile(dir.path(), QStringLiteral("service")),
                                 QString(), &error));
    ASSERT_TRUE(fresh.addCatalog(QStringLiteral("frwd"), demoCatalogFile(dir.path(), QStringLiteral("frwd")), procs,
                                 &error))
        << error.toStdString();
    Session s(fresh);
    ASSERT_TRUE(s.login(QStringLiteral("operator"), QStringLiteral("op-pass")).ok);
    struct Call
    {
        const char *args;
        int error;    // 0: answered
        int changes;  // what changes() read after the insert
        int affected; // rows the call reports
        int rows;     // rows of typed afterwards
    };
    // Traced for round 0, starting with typed empty. 'ab' inserts one row: changes() 1, affected 1
    // (update 0 plus insert 1). 'cd' gives update 1 plus insert 1, so 2. With @skip=1 the guard
    // fails: the update hits 2 rows, nothing is inserted, affected is 2, and changes() reads 0,
    // not the update's 2. @code=null inserts a null code. @skip=0 is not null, so nothing is
    // inserted. Round 1 adds the three rows already present to every count.
    const Call calls[] = {
        {"@code='ab'", 0, 1, 1, 1},
        {"@code='cd'", 0, 1, 2, 2},
        {"@code='ef', @skip=1", 0, 0, 2, 2},
        {"@code='ABCDEFGHIJKL'", 8152, 0, 0, 2}, // refused by the column's check, nothing left
        {"@code=null", 0, 1, 3, 3},
        {"@code='gh', @skip=0", 0, 0, 3, 3},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Call &c : calls) {
            SCOPED_TRACE(c.args);
            // Three rows exist before the second round.
            const int before = round == 0 ? 0 : 3;
            const Outcome o = s.execute(QStringLiteral("exec frwd..typed_guarded %1").arg(QString::fromUtf8(c.args)));
            if (c.error) {
                ASSERT_FALSE(o.ok);
                EXPECT_EQ(o.errors[0].nativeError, c.error) << firstError(o);
            } else {
                ASSERT_TRUE(o.ok) << firstError(o);
                EXPECT_EQ(o.sets[0].rows[0][0].toInt(), c.changes);
                EXPECT_EQ(o.rowsAffected, before + c.affected);
            }
            const Outcome n = s.execute(QStringLiteral("select count(*) from frwd..typed"));
            ASSERT_TRUE(n.ok);
            EXPECT_EQ(n.sets[0].rows[0][0].toInt(), before + c.rows);
        }
        // The last call's update reached every row.
        const Outcome all = s.execute(QStringLiteral("select count(*) from frwd..typed where n = 7"));
        // The update at the head of each call reached every row: all three after round 0, all six
        // after round 1.
        EXPECT_EQ(all.sets[0].rows[0][0].toInt(), (round + 1) * 3);
    }
    // max over no rows still answers one row, a null, so one row is written: rowsAffected is 1,
    // and a third null code joins the two from "@code=null".
    const Outcome aggregate = s.execute(QStringLiteral("exec frwd..typed_aggregate @code='zz'"));
    ASSERT_TRUE(aggregate.ok) << firstError(aggregate);
    EXPECT_EQ(aggregate.rowsAffected, 1);
    const Outcome nulls = s.execute(QStringLiteral("select count(*) from frwd..typed where code is null"));
    EXPECT_EQ(nulls.sets[0].rows[0][0].toInt(), 3);
}

namespace {

// Takes the rows as cells and keeps the values they stand for.
struct CellSink : RowSink {
    // The values each rowCells call stood for, one vector per row.
    std::vector<std::vector<QVariant>> rows;
    // The kind of each cell, to check which path produced it.
    std::vector<std::vector<CellView::Kind>> kinds;
    bool begin(const std::vector<Column> &) override { return true; }
    void row(const std::vector<QVariant> &) override { ADD_FAILURE() << "rows come as cells"; }
    // Answering true asks for cells, so a call to row() would mean the request was ignored; it
    // fails the test.
    bool takesCells() const override { return true; }
    void rowCells(const CellView *cells, size_t count) override
    {
        std::vector<QVariant> values;
        std::vector<CellView::Kind> k;
        for (size_t i = 0; i < count; ++i) {
            // valueOf turns each cell back into a QVariant, given a QString-typed null as its
            // second argument.
            values.push_back(valueOf(cells[i], QVariant(QMetaType::fromType<QString>())));
            k.push_back(cells[i].kind);
        }
        rows.push_back(values);
        kinds.push_back(k);
    }
};

} // namespace

// The cells a sink takes stand for exactly the values the rows would hold,
// for values as the server stores them and for ones written behind its back.
TEST_F(SqlServerTest, CellsStandForTheValuesOfTheRows)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(demoCatalogFile(dir.path(), QStringLiteral("frwd")).toUtf8().constData(), &db), SQLITE_OK);
    // Rows written straight into the file, outside the server's checks, hold values the server
    // would never write: an int beyond its range, a day that does not exist, text in numeric
    // columns, and bytes that are not plain text. The streamed cells must stand for exactly the
    // values of the held rows, type included.
    ASSERT_EQ(sqlite3_exec(db,
                           "insert into typed (code, n, small, tiny, amount, d, flag, ratio) values "
                           "('Абв', 7, -3, 200, 12.5, '2024-01-31 12:30:05', 1, 0.25),"
                           "(null, null, null, null, null, null, null, null),"
                           "('x', 3000000000, 1, 1, 1, '2024-02-30 00:00:00', 0, 3),"
                           "(x'D0', '12', 1, 1, 1, '20240131', 2, '1.5'),"
                           "('\xF0', 1.75, 1, 1, 1, '2024-01-31T12:30:05', 1, 'x'),"
                           "('', -2147483648, 1, 1, 1, '0000-01-01 00:00:00', 1, 1e300),"
                           "(cast(x'C0AF' as text), 2147483647, 1, 1, 1, '9999-12-31 23:59:59', 1, -0.0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto s = loggedIn();
    const QString query = QStringLiteral("select code, n, small, tiny, amount, d, flag, ratio from frwd.dbo.typed order by id");
    // The held answer first, with no sink set.
    const Outcome held = s->execute(query);
    ASSERT_TRUE(held.ok) << firstError(held);
    ASSERT_EQ(held.sets.size(), 1u);

    CellSink sink;
    // The sink is set for one execute and removed right after, so later statements collect rows as
    // usual.
    s->setRowSink(&sink);
    const Outcome streamed = s->execute(query);
    s->setRowSink(nullptr);
    ASSERT_TRUE(streamed.ok) << firstError(streamed);
    ASSERT_EQ(sink.rows.size(), held.sets[0].rows.size());
    for (size_t r = 0; r < sink.rows.size(); ++r)
        for (size_t c = 0; c < sink.rows[r].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            const QVariant &want = held.sets[0].rows[r][c];
            const QVariant &got = sink.rows[r][c];
            // A Null cell is checked only against a null held value; any other kind must give the
            // same type and value.
            if (sink.kinds[r][c] == CellView::Null) {
                EXPECT_TRUE(want.isNull());
                continue;
            }
            EXPECT_EQ(got.typeId(), want.typeId());
            EXPECT_EQ(got.isNull(), want.isNull());
            // NaN never equals itself, so it is compared with isnan.
            if (want.typeId() == QMetaType::Double && std::isnan(want.toDouble()))
                EXPECT_TRUE(std::isnan(got.toDouble()));
            else
                EXPECT_EQ(got, want);
        }
    // The common cases come in the form they were read.
    EXPECT_EQ(sink.kinds[0][0], CellView::Text);
    EXPECT_EQ(sink.kinds[0][1], CellView::Int);
    EXPECT_EQ(sink.kinds[0][5], CellView::DateTime);
    EXPECT_EQ(sink.kinds[1][0], CellView::Null);
    EXPECT_EQ(sink.kinds[2][1], CellView::Value); // beyond the int range: the server's own conversion
    EXPECT_EQ(sink.kinds[2][5], CellView::Value); // no such day
}

namespace {

// Records each set offered through begin and every row it takes; accept decides whether a set is
// taken.
struct CollectingSink : RowSink {
    std::vector<std::vector<Column>> begun;
    std::vector<std::vector<QVariant>> rows;
    bool accept = true;
    bool begin(const std::vector<Column> &columns) override
    {
        begun.push_back(columns);
        return accept;
    }
    void row(const std::vector<QVariant> &values) override { rows.push_back(values); }
};

} // namespace

// A sink takes the rows of a set typed from a table, while a computed set stays in the Outcome. A
// sink that declines leaves everything as it was.
TEST_F(SqlServerTest, ARowSinkTakesTheRowsOfTypedSetsInTheirPlace)
{
    auto s = loggedIn();
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd.dbo.docHead_save @head_id=null, @headName='Первый'")).ok);
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd.dbo.docHead_save @head_id=null, @headName='Второй'")).ok);
    // The first statement reads a table, the second computes a constant.
    const QString batch =
        QStringLiteral("select head_id, headName from frwd.dbo.docHead order by head_id; select 1 as n");
    const Outcome held = s->execute(batch);
    ASSERT_TRUE(held.ok) << firstError(held);

    CollectingSink sink;
    s->setRowSink(&sink);
    const Outcome streamed = s->execute(batch);
    s->setRowSink(nullptr);
    ASSERT_TRUE(streamed.ok) << firstError(streamed);
    ASSERT_EQ(streamed.sets.size(), 2u);
    // The table's set went to the sink, typed as the held rows are; the computed one stayed.
    EXPECT_TRUE(streamed.sets[0].streamed);
    EXPECT_TRUE(streamed.sets[0].rows.empty());
    EXPECT_EQ(streamed.sets[0].columns.size(), held.sets[0].columns.size());
    // begin is offered only once, for the table's set.
    ASSERT_EQ(sink.begun.size(), 1u);
    ASSERT_EQ(sink.rows.size(), held.sets[0].rows.size());
    for (size_t r = 0; r < sink.rows.size(); ++r)
        for (size_t c = 0; c < sink.rows[r].size(); ++c) {
            EXPECT_EQ(sink.rows[r][c], held.sets[0].rows[r][c]);
            EXPECT_EQ(sink.rows[r][c].typeId(), held.sets[0].rows[r][c].typeId());
        }
    EXPECT_FALSE(streamed.sets[1].streamed);
    EXPECT_EQ(streamed.sets[1].rows, held.sets[1].rows);

    // A sink that declines leaves the rows where they always were.
    CollectingSink declining;
    declining.accept = false;
    s->setRowSink(&declining);
    const Outcome kept = s->execute(batch);
    s->setRowSink(nullptr);
    ASSERT_TRUE(kept.ok);
    EXPECT_FALSE(kept.sets[0].streamed);
    EXPECT_EQ(kept.sets[0].rows, held.sets[0].rows);
    EXPECT_TRUE(declining.rows.empty());
}

namespace {

// Every row of the tables a log-in could use to raise its own rights, as text.
QStringList rightsSnapshot(Session &s)
{
    // Each row of the tables a log-in's rights depend on, as "table:cell|cell", with nulls as
    // "<null>". Equal snapshots before and after mean nothing changed.
    QStringList rows;
    for (const char *table : {"service..qvUsers", "service..qvGroups", "service..qvAdminGroups", "service..qvEntities",
                              "frwd..docHead"}) {
        const Outcome o = s.execute(QStringLiteral("select * from %1").arg(QLatin1String(table)));
        EXPECT_TRUE(o.ok) << table;
        if (!o.ok)
            continue;
        for (const auto &row : o.sets[0].rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows << QLatin1String(table) + u':' + cells.join(u'|');
        }
    }
    return rows;
}

// A direct write the operator tries, and the table its refusal must name in double quotes.
struct DirectWrite
{
    const char *sql;
    const char *object;
};

// The operator's direct writes are all refused with 229 naming the table, however the table is
// spelled, even after a select in the same batch. No transaction is left open and no row changes.
// Procedures still write for him, and the administrator's direct update still works.
TEST_F(SqlServerTest, OperatorCannotWriteAnyTableDirectly)
{
    auto s = loggedIn();
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='keep'")).ok);
    const QStringList before = rightsSnapshot(*s);
    const DirectWrite cases[] = {
        {"update service.dbo.qvUsers set gid = 1 where srvName = 'operator'", "qvUsers"},
        {"insert into service.dbo.qvAdminGroups (gid) select gid from service..qvUsers where srvName = 'operator'",
         "qvAdminGroups"},
        {"update service.dbo.qvEntities set entDLL = '/tmp/x.so'", "qvEntities"},
        {"delete from service..qvGroups", "qvGroups"},
        {"delete frwd..docHead", "docHead"},
        {"insert into frwd.dbo.docHead (headName) values ('mine')", "docHead"},
        {"update [frwd].[dbo].[docHead] set headName = 'x'", "docHead"},
        {"select 1 update frwd..docHead set headName = 'y'", "docHead"},
    };
    for (const DirectWrite &c : cases) {
        SCOPED_TRACE(c.sql);
        const Outcome o = s->execute(QString::fromUtf8(c.sql));
        ASSERT_FALSE(o.ok);
        EXPECT_EQ(o.errors[0].nativeError, 229);
        EXPECT_TRUE(o.errors[0].message.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.object))))
            << firstError(o);
        EXPECT_EQ(s->trancount(), 0);
    }
    EXPECT_EQ(rightsSnapshot(*s), before);
    // Procedures go on writing for him, and an administrator may still write directly.
    EXPECT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='more'")).ok);
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    const Outcome direct = admin->execute(QStringLiteral("update frwd..docHead set headName = 'z' where headName = 'keep'"));
    EXPECT_TRUE(direct.ok) << firstError(direct);
    EXPECT_EQ(direct.rowsAffected, 1);
}

// A statement whose value must be refused, with the expected native number and SQL state.
struct BadValue
{
    const char *sql;
    int native;
    const char *state;
};

// Values that do not fit their column are refused with the server's number and state, and nothing
// is written.
TEST_F(SqlServerTest, ValuesAreStoredAsGivenOrRefused)
{
    auto s = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    ASSERT_TRUE(s->execute(QStringLiteral("insert into frwd..typed (code, n) values ('abc', 1)")).ok);
    // Traced: code is nvarchar(3), so ten letters and four letters are too long. n (int) refuses a
    // text and values past int's range, small (smallint) refuses 32768, tiny refuses -1, amount
    // (numeric(5,2)) refuses 1000, and d refuses an impossible day and words.
    const BadValue cases[] = {
        {"insert into frwd..typed (code) values ('ABCDEFGHIJ')", 8152, "22001"},
        {"insert into frwd..typed (code) values (N'АБВГ')", 8152, "22001"},
        // Four characters of UTF-16, as the server counts them, though two letters.
        {"insert into frwd..typed (code) values (N'😀😀')", 8152, "22001"},
        {"update frwd..typed set code = 'ABCD'", 8152, "22001"},
        {"insert into frwd..typed (n) values ('abc')", 245, "22018"},
        {"insert into frwd..typed (n) values (99999999999)", 8115, "22003"},
        {"insert into frwd..typed (n) values (-2147483649)", 8115, "22003"},
        {"insert into frwd..typed (small) values (32768)", 8115, "22003"},
        {"insert into frwd..typed (tiny) values (-1)", 8115, "22003"},
        {"insert into frwd..typed (amount) values (1000)", 8115, "22003"},
        {"insert into frwd..typed (amount) values ('много')", 8114, "22018"},
        {"insert into frwd..typed (ratio) values ('x1')", 8114, "22018"},
        {"insert into frwd..typed (flag) values ('да')", 245, "22018"},
        {"insert into frwd..typed (d) values ('2024-02-30')", 241, "22007"},
        {"insert into frwd..typed (d) values ('завтра')", 241, "22007"},
        {"update frwd..typed set d = 'never'", 241, "22007"},
    };
    for (const BadValue &c : cases) {
        SCOPED_TRACE(c.sql);
        const Outcome o = s->execute(QString::fromUtf8(c.sql));
        ASSERT_FALSE(o.ok);
        EXPECT_EQ(o.errors[0].nativeError, c.native) << firstError(o);
        EXPECT_EQ(o.errors[0].sqlState, QLatin1String(c.state));
    }
    // After all the refusals, only the first row is there, unchanged.
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..typed")).toInt(), 1);
    EXPECT_EQ(scalar(*s, QStringLiteral("select code from frwd..typed")).toString(), QStringLiteral("abc"));

    // What fits is kept exactly.
    const Outcome fits = s->execute(QStringLiteral(
        "insert into frwd..typed (code, n, small, tiny, amount, d, flag, ratio) "
        "values (N'АБВ', 2147483647, -32768, 255, 999.99, '20240131 12:30', 1, '2.5')"));
    ASSERT_TRUE(fits.ok) << firstError(fits);
    const Outcome row = s->execute(QStringLiteral("select code, n, small, tiny, amount, d, flag, ratio from frwd..typed "
                                                  "where id = @@identity"));
    ASSERT_TRUE(row.ok) << firstError(row);
    // Every value at its type's edge fits: int's top, smallint's bottom, tinyint 255 and
    // numeric(5,2) 999.99.
    const auto &r = row.sets[0].rows[0];
    EXPECT_EQ(r[0].toString(), QStringLiteral("АБВ"));
    EXPECT_EQ(r[1].toLongLong(), 2147483647);
    EXPECT_EQ(r[2].toInt(), -32768);
    EXPECT_EQ(r[3].toInt(), 255);
    EXPECT_DOUBLE_EQ(r[4].toDouble(), 999.99);
    // Only minutes were given, so seconds and milliseconds read as zero.
    EXPECT_EQ(wallClock(r[5]), QStringLiteral("2024-01-31 12:30:00.000"));
    EXPECT_TRUE(r[6].toBool());
    // ratio was given as the text '2.5' and is stored as the number.
    EXPECT_DOUBLE_EQ(r[7].toDouble(), 2.5);
    // Updating another column of a row is not blocked by the values it keeps.
    EXPECT_TRUE(s->execute(QStringLiteral("update frwd..typed set n = 3")).ok);
    // Five bytes, three characters: it fits.
    const Outcome wide = s->execute(QStringLiteral("insert into frwd..typed (code) values (N'a😀')"));
    EXPECT_TRUE(wide.ok) << firstError(wide);
}

TEST_F(SqlServerTest, ProcedureWritesAreCheckedButParametersAreCut)
{
    // Parameters are cut to their declared size before the body runs, but what the body writes is
    // still checked against the columns.
    auto s = loggedIn();
    // The parameter of 3 keeps "ABC"; the parameter of 10 keeps ten letters, which the column refuses.
    const Outcome o = s->execute(QStringLiteral("exec frwd..typed_put @short='ABCDEF', @long='ABCDEFGHIJKLMN'"));
    ASSERT_FALSE(o.ok);
    EXPECT_EQ(o.errors[0].nativeError, 8152) << firstError(o);
    EXPECT_TRUE(o.errors[0].message.contains(QStringLiteral("code"))) << firstError(o);
    // The first insert, of 'ABC', was undone together with the refused second one.
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..typed")).toInt(), 0) << "the call wrote nothing";
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..typed_put @short='ABCDEF', @long='XY'")).ok);
    // 'ABC' is the cut @short, written this time because 'XY' fits.
    EXPECT_EQ(scalar(*s, QStringLiteral("select min(code) from frwd..typed")).toString(), QStringLiteral("ABC"));
}

// Every construct the server refuses rather than answering differently.
TEST_F(SqlServerTest, ConstructsOutsideTheSubsetAreRefusedByName)
{
    // Every case must fail. The mention is matched ignoring case, so "top" also matches a message
    // that says "TOP".
    auto s = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    expectRefused(*s, {
        // Texts are joined by "+" (PrecedenceTest); beside a type not known here a text is refused.
        {"select 'a' + flag from frwd..typed", 156, "+"},
        {"select flag + N'x' from frwd..typed", 156, "+"},
        {"select \"quoted id\"", 207, "quoted id"},
        {"select top 1 head_id from frwd..docHead", 102, "top"},
        {"select @x", 137, "@x"},
        {"select @@version", 137, "@@version"},
        {"select * from #work", 208, "#work"},
        {"select nosuchfunc(1)", 195, "nosuchfunc"},
        {"begin", 156, "begin"},
        {"create table x (a int)", 156, "create"},
        {"drop table frwd..docHead", 156, "drop"},
        {"alter table frwd..docHead add x int", 156, "alter"},
        {"truncate table frwd..docHead", 156, "truncate"},
        {"declare @x int", 156, "declare"},
        {"set nocount on", 156, "set"},
        {"if 1 = 1 select 1", 156, "if"},
        {"while 1 = 0 select 1", 156, "while"},
        {"grant select on x to y", 156, "grant"},
        {"revoke select on x to y", 156, "revoke"},
        {"deny select on x to y", 156, "deny"},
        {"print 'x'", 156, "print"},
        {"waitfor delay '00:00:01'", 156, "waitfor"},
        {"shutdown", 156, "shutdown"},
        {"kill 1", 156, "kill"},
        {"dbcc checkdb", 156, "dbcc"},
        {"backup database frwd to disk = 'x'", 156, "backup"},
        {"restore database frwd from disk = 'x'", 156, "restore"},
        {"bulk insert x from 'y'", 156, "bulk"},
        {"merge into x using y on 1 = 1", 156, "merge"},
        {"return", 156, "return"},
        {"goto x", 156, "goto"},
        {"fetch next from c", 156, "fetch"},
        {"deallocate c", 156, "deallocate"},
        {"raiserror('x', 16, 1)", 156, "raiserror"},
        {"attach database 'x' as y", 156, "attach"},
        {"detach database frwd", 156, "detach"},
        {"pragma foreign_keys = off", 156, "pragma"},
        {"vacuum", 156, "vacuum"},
        {"reindex", 156, "reindex"},
    }, Qt::CaseInsensitive);
}

// Constructs the server answers: @@identity before any insert is null, style 104 gives
// day.month.year, nvarchar without a length keeps thirty characters, varchar(3) keeps three, and
// brackets and double quotes both name a column.
TEST_F(SqlServerTest, ConstructsAnsweredAsTheServerDoes)
{
    auto s = loggedIn();
    const Outcome none = s->execute(QStringLiteral("select @@identity"));
    ASSERT_TRUE(none.ok) << firstError(none);
    EXPECT_TRUE(none.sets[0].rows[0][0].isNull()) << "nothing inserted yet";
    EXPECT_EQ(scalar(*s, QStringLiteral("select convert(varchar, getdate(), 104)")).toString(),
              QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // Thirty-three letters in, the first thirty out.
    EXPECT_EQ(scalar(*s, QStringLiteral("select convert(nvarchar, 'абвгдеёжзийклмнопрстуфхцчшщъыьэюя')")).toString(),
              QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыь"));
    EXPECT_EQ(scalar(*s, QStringLiteral("select convert(varchar(3), 'abcdef')")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(scalar(*s, QStringLiteral("select 1 + 2")).toInt(), 3);
    ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='Акт'")).ok);
    EXPECT_EQ(scalar(*s, QStringLiteral("select [headName] from frwd..docHead")).toString(), QStringLiteral("Акт"));
    EXPECT_EQ(scalar(*s, QStringLiteral("select \"headName\" from frwd..docHead")).toString(), QStringLiteral("Акт"));
}

struct RefusedWrite
{
    // A statement that breaks a constraint.
    const char *sql;
    int native;
    const char *mentions;
};

// Constraint failures read in Russian with state 23000 and name the table, or the column for a
// missing value. A missing parent or a referenced child gives 547, the check on weight 547, a
// repeated name 2627, and a null 515. None contains the English phrases listed below.
TEST_F(SqlServerTest, ConstraintRefusalsReadInRussianAndNameTheTable)
{
    auto s = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // The fourth insert gives every group a user named admin, which collides with the existing
    // admin.
    const RefusedWrite cases[] = {
        {"insert into service..qvUsers (gid, srvName) values (9999, 'ghost')", 547, "qvUsers"},
        {"delete from service..qvGroups", 547, "qvGroups"},
        {"insert into frwd..docItem (head_code, weight) values (1, -1)", 547, "docItem"},
        {"insert into service..qvUsers (gid, srvName) select gid, 'admin' from service..qvGroups", 2627, "qvUsers"},
        {"insert into frwd..docHead (headName) values (null)", 515, "headName"},
    };
    for (const RefusedWrite &c : cases) {
        SCOPED_TRACE(c.sql);
        const Outcome o = s->execute(QString::fromUtf8(c.sql));
        ASSERT_FALSE(o.ok);
        EXPECT_EQ(o.errors[0].nativeError, c.native) << firstError(o);
        EXPECT_EQ(o.errors[0].sqlState, QStringLiteral("23000"));
        const QString message = o.errors[0].message;
        EXPECT_TRUE(message.contains(QLatin1String(c.mentions))) << firstError(o);
        for (const char *english : {"constraint failed", "FOREIGN KEY", "NOT NULL", "UNIQUE", "CHECK constraint"})
            EXPECT_FALSE(message.contains(QLatin1String(english))) << firstError(o);
    }
}

// A call that writes waits for another desk's write lock, as "begin tran" does,
// instead of failing at once when the other desk's write lands first.
TEST_F(SqlServerTest, WritingCallWaitsForAnotherDesksWriteLock)
{
    // A call that writes waits for the lock instead of failing; the main thread commits 300 ms
    // after the call starts.
    server.setLockTimeout(5000);
    auto a = loggedIn();
    auto b = loggedIn();
    // Creates row 1 for the rename below.
    ASSERT_TRUE(b->execute(QStringLiteral("exec frwd..docHead_save @headName='first'")).ok);
    ASSERT_TRUE(a->execute(QStringLiteral("begin tran")).ok);
    ASSERT_TRUE(a->execute(QStringLiteral("exec frwd..docHead_save @headName='A'")).ok);
    Outcome waited;
    // waited is written by the thread and read only after join.
    std::thread desk([&] { waited = b->execute(QStringLiteral("exec frwd..docHead_rename @head_id=1, @headName='B'")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(a->execute(QStringLiteral("commit")).ok);
    desk.join();
    // The rename ran after the commit: row 1 is 'B', and both rows are there.
    EXPECT_TRUE(waited.ok) << firstError(waited);
    EXPECT_EQ(scalar(*a, QStringLiteral("select headName from frwd..docHead where head_id = 1")).toString(),
              QStringLiteral("B"));
    EXPECT_EQ(scalar(*a, QStringLiteral("select count(*) from frwd..docHead")).toInt(), 2);
}

} // namespace

namespace {

// The demo catalogs with the procedures built into the library.
class BuiltInProceduresTest : public ::testing::Test
{
protected:
    // Each test builds its own demo catalogs and registers both without a procedure folder, so
    // only the library's procedures answer. The session logs in as the operator.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(createDemoDatabases(dir.path(), QStringLiteral("adm-pass"), QStringLiteral("op-pass"), &error))
            << error.toStdString();
        for (const char *catalog : {"service", "frwd"})
            ASSERT_TRUE(server.addCatalog(QLatin1String(catalog), demoCatalogFile(dir.path(), QLatin1String(catalog)),
                                          QString(), &error))
                << error.toStdString();
        ASSERT_TRUE(session.login(QStringLiteral("operator"), QStringLiteral("op-pass")).ok);
    }

    QTemporaryDir dir;
    Server server;
    // Constructed from server, so it must stay declared after server.
    Session session{server};
};

// A drop procedure, its key parameter, and the start of the message it refuses a missing record
// with.
struct Drop
{
    const char *procedure;
    const char *key;
    const char *message;
};

// Each drop procedure refuses a key no row has, and a null key, with 50000 and its own message.
TEST_F(BuiltInProceduresTest, DropOfAMissingRecordIsRefused)
{
    const Drop cases[] = {
        {"cmrAgrService_drop", "agrService_id", "Услуга договора не найдена"},
        {"cmrCargo_drop", "comerCargo_id", "Груз не найден"},
        {"cmrService_drop", "service_id", "Услуга не найдена"},
        {"cstmDeclCargo_drop", "cstmDeclCargo_id", "Задекларированный груз не найден"},
        {"cstmDeclDoc_drop", "cstmDeclDoc_id", "Таможенная декларация не найдена"},
        {"dspVesselArrival_drop", "arrival_id", "Судозаход не найден"},
        {"refCargoGroupp_drop", "cargoGroupp_id", "Группа грузов не найдена"},
        {"refCargo_drop", "cargo_id", "Груз не найден"},
        {"refDockPlace_drop", "dockPlace_id", "Место погрузки/выгрузки не найдено"},
        {"refPacket_drop", "packet_id", "Упаковка не найдена"},
        {"refPartner_drop", "partner_id", "Партнер не найден"},
        {"refRegion_drop", "region_id", "Район не найден"},
        {"refStoragePlace_drop", "splace_id", "Складская площадка не найдена"},
        {"refStorage_drop", "storage_id", "Склад не найден"},
        {"rwGU12doc_drop", "gu12doc_id", "Заявка ГУ-12 не найдена"},
        {"expBillOfLading_drop", "bll_id", "Коносамент не найден"},
        {"expBll2loItem_drop", "exp_bll_items_id", "Позиция коносамента не найдена"},
        {"expBllGood_drop", "bllGood_id", "Строка товаров коносамента не найдена"},
        {"expLoadInstruction_drop", "loadInst_id", "Инструкция не найдена"},
        {"expLoadOrderItem_drop", "loItem_id", "Позиция поручения не найдена"},
        {"expLoadOrder_drop", "loadOrder_id", "Поручение не найдено"},
        {"expUnderloadListItem_drop", "ulItem_id", "Позиция справки о недогрузе не найдена"},
        {"expUnderloadList_drop", "underloadList_id", "Справка о недогрузе не найдена"},
    };
    for (const Drop &c : cases) {
        SCOPED_TRACE(c.procedure);
        for (const char *key : {"987654", "null"}) {
            const Outcome o = session.execute(
                QStringLiteral("exec frwd.dbo.%1 @%2=%3").arg(QLatin1String(c.procedure), QLatin1String(c.key), QLatin1String(key)));
            ASSERT_FALSE(o.ok) << key;
            EXPECT_EQ(o.errors[0].nativeError, 50000);
            EXPECT_TRUE(o.errors[0].message.startsWith(QString::fromUtf8(c.message))) << o.errors[0].message.toStdString();
        }
    }
    // A record that is there still goes.
    const Outcome saved = session.execute(QStringLiteral("exec frwd.dbo.refPacket_save @packet_rname=N'Мешок'"));
    ASSERT_TRUE(saved.ok) << saved.errors[0].message.toStdString();
    // A packet is saved and dropped: the drop answers 1, and a second drop of the same key is
    // refused.
    const int id = saved.sets[0].rows[0][1].toInt();
    const Outcome dropped = session.execute(QStringLiteral("exec frwd.dbo.refPacket_drop @packet_id=%1").arg(id));
    ASSERT_TRUE(dropped.ok) << dropped.errors[0].message.toStdString();
    EXPECT_EQ(dropped.sets[0].rows[0][0].toInt(), 1);
    EXPECT_FALSE(session.execute(QStringLiteral("exec frwd.dbo.refPacket_drop @packet_id=%1").arg(id)).ok);
}

} // namespace

namespace {

// Eight desks saving at once, each a transaction of two saves then a single
// call that checks and writes: every one succeeds and every row is there.
TEST_F(SqlServerTest, EightDesksSavingAtOnceAreAllServed)
{
    // Eight sessions in eight threads, twenty-five rounds each, write the same two tables while
    // also renaming one shared row. With a five-second lock wait, every statement must succeed.
    server.setLockTimeout(5000);
    constexpr int desks = 8;
    constexpr int rounds = 25;
    std::vector<std::unique_ptr<Session>> sessions;
    for (int d = 0; d < desks; ++d)
        sessions.push_back(loggedIn());
    // Row 1, renamed by every desk each round.
    ASSERT_TRUE(sessions[0]->execute(QStringLiteral("exec frwd..docHead_save @headName='shared'")).ok);
    // One list per desk, so the threads never write to the same list.
    std::vector<QStringList> failures(desks);
    std::vector<std::thread> threads;
    for (int d = 0; d < desks; ++d)
        threads.emplace_back([&, d] {
            Session &s = *sessions[size_t(d)];
            auto run = [&](const QString &sql) {
                const Outcome o = s.execute(sql);
                if (!o.ok)
                    failures[size_t(d)] << sql + QStringLiteral(": ") + o.errors[0].message;
                return o.ok;
            };
            for (int r = 0; r < rounds; ++r) {
                if (!run(QStringLiteral("begin tran")))
                    continue;
                // The item save runs only when the head save succeeded. Commit or rollback
                // follows, and the rename runs outside the transaction.
                const bool saved = run(QStringLiteral("exec frwd..docHead_save @headName='d%1r%2'").arg(d).arg(r))
                                   && run(QStringLiteral("exec frwd..docItem_save @head_code=1, @weight=%1").arg(r + 1));
                run(saved ? QStringLiteral("commit") : QStringLiteral("rollback"));
                run(QStringLiteral("exec frwd..docHead_rename @head_id=1, @headName='d%1r%2'").arg(d).arg(r));
            }
        });
    for (std::thread &t : threads)
        t.join();
    for (int d = 0; d < desks; ++d)
        EXPECT_TRUE(failures[size_t(d)].isEmpty()) << failures[size_t(d)].join(u'\n').toStdString();
    // One shared row plus one head per desk and round gives 1 + 8 × 25 = 201; there are 200 items.
    EXPECT_EQ(scalar(*sessions[0], QStringLiteral("select count(*) from frwd..docHead")).toInt(), 1 + desks * rounds);
    EXPECT_EQ(scalar(*sessions[0], QStringLiteral("select count(*) from frwd..docItem")).toInt(), desks * rounds);
}

} // namespace

namespace {

// The logins table and the password test answer the log-in and password
// procedures only: statements are refused whatever their spelling or their
// author, and the procedures still work.
TEST_F(SqlServerTest, PasswordHashesAnswerOnlyTheLoginProcedures)
{
    // Both the operator and the administrator are checked.
    auto op = loggedIn();
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // Reads of qvLogins hidden in a join, spelled in another case, inside a subquery or a count,
    // plus direct calls of the password functions.
    const char *const reads[] = {
        "select pwd_hash from service.dbo.qvUsers u join service.dbo.qvGroups g on 1 = 1, qvLogins",
        "select * from qvUsers, QVLOGINS",
        "select (select min(pwd_hash) from service..qvLogins)",
        "select count(*) from qvLogins",
        "select qv_password_verify('h', 'admin')",
        "select qv_password_hash('admin')",
    };
    for (Session *s : {op.get(), admin.get()})
        for (const char *sql : reads) {
            SCOPED_TRACE(sql);
            // Each statement is run as written and again with a parameter added; both must be
            // refused with 229.
            for (const Outcome &o : {s->execute(QString::fromUtf8(sql)),
                                     s->executeParams(QString::fromUtf8(sql) + QStringLiteral(" where :a = 1"),
                                                      {QStringLiteral("a")}, {1})}) {
                ASSERT_FALSE(o.ok);
                EXPECT_EQ(o.errors[0].nativeError, 229) << firstError(o);
            }
        }
    // The procedures that keep the log-ins read and write them as before.
    const Outcome users = admin->execute(QStringLiteral("exec service..getSysUsers"));
    ASSERT_TRUE(users.ok) << firstError(users);
    // The log-in procedures still read and write: two users are listed, a new user can log in, and
    // a password change goes through.
    EXPECT_EQ(users.sets[0].rows.size(), 2u);
    const Outcome written = admin->execute(
        QStringLiteral("exec service..qvUser_write @gid=1, @srvName='petrov', @password='petrov-pw'"));
    ASSERT_TRUE(written.ok) << firstError(written);
    EXPECT_TRUE(Session(server).login(QStringLiteral("petrov"), QStringLiteral("petrov-pw")).ok);
    EXPECT_TRUE(op->execute(QStringLiteral("sp_password 'op-pass', 'op-pass-2'")).ok);
    // A statement refused before does not leave the hashes open to the next one.
    EXPECT_FALSE(op->execute(QStringLiteral("select pwd_hash from qvLogins")).ok);
}

// Every function the connection holds, called from a client statement by
// the operator and by the administrator, alone, in a batch and with a
// parameter: only the functions the server answers are reached; the helpers of
// the translator and the triggers, the password functions and SQLite's other
// built-ins are refused with the permission message before anything runs.
TEST_F(SqlServerTest, ClientStatementsReachOnlyTheListedFunctions)
{
    // The list docs/sqlserver.md gives.
    const QStringList answered = {"count", "sum", "avg", "min", "max", "abs", "isnull", "coalesce", "nullif",
                                  "getdate", "len", "year", "month", "day", "upper", "lower", "convert",
                                  "cast", "datediff", "dateadd", "suser_sname", "like"};
    auto op = loggedIn();
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // Every function the connection holds, with its argument count; -1 means any number.
    const std::vector<Session::Function> functions = op->functions();
    QStringList names;
    for (const Session::Function &f : functions)
        names << f.name;
    // Internal functions that must be in the list, so the loop below is sure to reach them.
    for (const char *expected : {"qv_keep_date", "qv_check_row", "qv_password_hash", "qv_password_verify",
                                 "fts3_tokenizer", "raiserror", "qv_number", "typeof", "load_extension",
                                 "qv_datearith", "qv_datedays", "qv_dateadd", "qv_int", "qv_left", "qv_substring"})
        EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected;
    const QString before = scalar(*admin, QStringLiteral("select srvName from service..qvUsers where uid = 1")).toString();
    int refused = 0;
    for (Session *s : {op.get(), admin.get()})
        for (const Session::Function &f : functions) {
            QStringList args;
            // Each call gets "1" for each argument; a function taking any number of arguments gets
            // two.
            for (int k = 0; k < (f.arguments < 0 ? 2 : f.arguments); ++k)
                args << QStringLiteral("1");
            // Quoted, so that a name SQLite keeps as a keyword is still a call.
            const QString call = QStringLiteral("\"%1\"(%2)").arg(f.name, args.join(QStringLiteral(", ")));
            const QString sql = QStringLiteral("select %1 as r from service..qvUsers where uid = 1").arg(call);
            const QString batch = QStringLiteral("select 1 as a; ") + sql;
            const QString params = sql + QStringLiteral(" and :p = 1");
            SCOPED_TRACE(sql.toStdString());
            // Three paths: alone, after another statement in a batch, and with a parameter bound.
            for (const Outcome &o : {s->execute(sql), s->execute(batch),
                                     s->executeParams(params, {QStringLiteral("p")}, {1})}) {
                const bool permission = !o.ok && !o.errors.empty() && o.errors[0].nativeError == err::permission;
                // Names in the answered list are compared ignoring case. These must never be
                // refused for permission; every other function must be, with its name in the
                // message.
                if (answered.contains(f.name, Qt::CaseInsensitive)) {
                    EXPECT_FALSE(permission) << firstError(o);
                    continue;
                }
                ASSERT_TRUE(permission) << firstError(o);
                EXPECT_TRUE(o.errors[0].message.contains(f.name, Qt::CaseInsensitive)) << firstError(o);
                ++refused;
            }
        }
    // Functions refused by both sessions on all three paths add up to more than a hundred
    // refusals.
    EXPECT_GT(refused, 100);
    // No helper ran: uid 1's name is unchanged.
    EXPECT_EQ(scalar(*admin, QStringLiteral("select srvName from service..qvUsers where uid = 1")).toString(), before);
}

// left and substring, which the translator writes in as functions of its
// own, answer the operator as the server does, lengths past either end and
// nulls among them; a negative length is refused with the server's number, and
// the functions they are written in as cannot be named by a client.
TEST_F(SqlServerTest, LeftAndSubstringAnswerTheOperatorAndTheirHelpersStayUnnamed)
{
    auto op = loggedIn();
    struct Case
    {
        const char *sql;
        QVariant answer; // a null QVariant: the answer is null
        int refusal;     // the server's number, 0 when answered
    };
    // Traced: substring counts positions before 1 toward the length, so start 0 with length 2
    // keeps one letter and start -5 keeps none. Lengths or starts past the end stop at the end,
    // the largest bigint included. A null argument gives null. A negative length is refused, 536
    // for left and 537 for substring. The helper names are refused with the permission number.
    const Case cases[] = {
        {"select left('Порт', 2) as r", QStringLiteral("По"), 0},
        {"select left('Порт', 0) as r", QString(""), 0},
        {"select left('Порт', 99) as r", QStringLiteral("Порт"), 0},
        {"select left(null, 2) as r", QVariant(), 0},
        {"select left('Порт', null) as r", QVariant(), 0},
        {"select left('Порт', -1) as r", {}, 536},
        {"select substring('Порт', 2, 2) as r", QStringLiteral("ор"), 0},
        {"select substring('Порт', 0, 2) as r", QStringLiteral("П"), 0},
        {"select substring('Порт', -5, 2) as r", QString(""), 0},
        {"select substring('Порт', 3, 99) as r", QStringLiteral("рт"), 0},
        {"select substring('Порт', 9, 2) as r", QString(""), 0},
        {"select substring('Порт', 2, 9223372036854775807) as r", QStringLiteral("орт"), 0},
        {"select substring('Порт', 9223372036854775807, 9223372036854775807) as r", QString(""), 0},
        {"select substring('Порт', null, 2) as r", QVariant(), 0},
        {"select substring('Порт', 1, -1) as r", {}, 537},
        {"select \"qv_left\"('Порт', 2) as r", {}, err::permission},
        {"select qv_substring('Порт', 1, 2) as r", {}, err::permission},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        for (const Outcome &o : {op->execute(QString::fromUtf8(c.sql)),
                                 op->executeParams(QString::fromUtf8(c.sql) + QStringLiteral(" where :p = 1"),
                                                   {QStringLiteral("p")}, {1})}) {
            if (c.refusal) {
                ASSERT_FALSE(o.ok);
                EXPECT_EQ(o.errors[0].nativeError, c.refusal) << firstError(o);
                continue;
            }
            ASSERT_TRUE(o.ok) << firstError(o);
            ASSERT_EQ(o.sets.size(), 1u);
            ASSERT_EQ(o.sets[0].rows.size(), 1u);
            const QVariant got = o.sets[0].rows[0][0];
            EXPECT_EQ(got.isNull(), c.answer.isNull());
            if (!c.answer.isNull())
                EXPECT_EQ(got.toString(), c.answer.toString());
        }
    }
}

// The helpers of the triggers rewrite rows and the catalog's own schema holds
// table-valued functions: no client statement reaches either, however it is
// written, and nothing changes.
TEST_F(SqlServerTest, NoClientStatementRunsATriggersHelperOrReadsTheConnectionsSchema)
{
    auto op = loggedIn();
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // Rows a helper could change, read by the administrator before and after.
    const auto snapshot = [&] {
        return admin->execute(QStringLiteral("select uid, srvName from service..qvUsers order by uid;"
                                             "select qvExt_id, qvExtDll from service..qvExtensions order by qvExt_id"))
            .sets;
    };
    const auto before = snapshot();
    const char *const statements[] = {
        "select qv_keep_date(15, 'srvName', 1, '19991231') as r",
        "select count(qv_keep_date(6, 'qvExtDll', rowid, '20260101')) as n from service.dbo.qvExtensions",
        "select count(*) as n from service..qvUsers where qv_keep_date(22, 'dateBegin', 1, '19991231') is null",
        "select [qv_keep_date](1, 'srvName', 1, '19991231') as r",
        "select \"QV_KEEP_DATE\" /* c */ (1, 'srvName', 1, '19991231') as r",
        "select qv_check_row(1, 'x') as r",
        "select fts3_tokenizer('simple') as r",
        "select * from dbstat",
        "select name from pragma_function_list",
        "select count(*) as n from (select 1 as a) x, dbstat",
        "select ifnull(1, 2) as r",
        "select qv_int(1) as r",
        "select last_insert_rowid() as r",
        "select typeof(1) as r",
        "select load_extension('x') as r",
    };
    for (Session *s : {op.get(), admin.get()})
        for (const char *sql : statements) {
            SCOPED_TRACE(sql);
            // The parameter is appended with "and" when the statement already has a " where ",
            // otherwise with "where".
            for (const Outcome &o : {s->execute(QString::fromUtf8(sql)),
                                     s->executeParams(QString::fromUtf8(sql) + (std::strstr(sql, " where ") ? QStringLiteral(" and :a = 1")
                                                                                           : QStringLiteral(" where :a = 1")),
                                                      {QStringLiteral("a")}, {1})}) {
                ASSERT_FALSE(o.ok);
                EXPECT_EQ(o.errors[0].nativeError, err::permission) << firstError(o);
                EXPECT_TRUE(o.errors[0].message.startsWith(QStringLiteral("Отказано в разрешении"))) << firstError(o);
            }
        }
    // Equal snapshots: nothing a refused call could have done happened.
    const auto after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k].rows, before[k].rows);
    // The translator's own helpers still stand in for the client's words.
    EXPECT_EQ(scalar(*op, QStringLiteral("select isnull(null, 2) as r")).toInt(), 2);
    EXPECT_EQ(scalar(*op, QStringLiteral("select 7 / 2 as r")).toInt(), 3);
    EXPECT_EQ(scalar(*op, QStringLiteral("select convert(int, '12') as r")).toInt(), 12);
    EXPECT_EQ(scalar(*op, QStringLiteral("select datediff(day, '20260101 00:00', '20260103 00:00') as r")).toInt(), 2);
    EXPECT_TRUE(scalar(*op, QStringLiteral("select @@identity")).isNull());
}

// The last member of the administrators' groups can be neither moved to
// another group nor removed, by himself or by anyone; once a second
// administrator exists either of them may go.
TEST_F(SqlServerTest, TheLastAdministratorStays)
{
    // The administrator works on his own account.
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    struct Step
    {
        const char *sql;
        const char *refusal; // empty: answers
    };
    // Traced: moving uid 1 to group 2, or dropping him, is refused while he is the only
    // administrator. Editing his card within group 1 is answered. A second administrator is added
    // to group 1, and after that the move succeeds.
    const Step steps[] = {
        {"exec service..qvUser_write @uid = 1, @gid = 2, @srvName = 'admin'", "последнего администратора"},
        {"exec service.dbo.qvUser_drop @uid = 1", "последнего администратора"},
        // Changing his own card within the group stays possible.
        {"exec service..qvUser_write @uid = 1, @gid = 1, @srvName = 'admin', @rusDescr = 'Главный'", ""},
        {"exec service..qvUser_write @gid = 1, @srvName = 'petrov', @password = 'petrov-pw'", ""},
        {"exec service..qvUser_write @uid = 1, @gid = 2, @srvName = 'admin'", ""},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.sql);
        const Outcome o = admin->execute(QString::fromUtf8(step.sql));
        if (!*step.refusal) {
            EXPECT_TRUE(o.ok) << firstError(o);
            continue;
        }
        ASSERT_FALSE(o.ok);
        EXPECT_EQ(o.errors[0].nativeError, err::userError);
        EXPECT_TRUE(o.errors[0].message.contains(QString::fromUtf8(step.refusal))) << firstError(o);
    }
    // Petrov is the one administrator left, and admin an operator now.
    auto petrov = loggedIn(QStringLiteral("petrov"), QStringLiteral("petrov-pw"));
    // The new administrator's uid, read through his own session.
    const QVariant petrovUid =
        scalar(*petrov, QStringLiteral("select uid from service..qvUsers where srvName = 'petrov'"));
    // Now the only administrator, he cannot drop himself but may drop uid 1, leaving one
    // administrator.
    const Outcome self = petrov->execute(QStringLiteral("exec service.dbo.qvUser_drop @uid = %1").arg(petrovUid.toInt()));
    ASSERT_FALSE(self.ok);
    EXPECT_TRUE(self.errors[0].message.contains(QStringLiteral("последнего администратора"))) << firstError(self);
    EXPECT_TRUE(petrov->execute(QStringLiteral("exec service.dbo.qvUser_drop @uid = 1")).ok);
    EXPECT_EQ(scalar(*petrov, QStringLiteral("select count(*) from service..qvUsers u join service..qvAdminGroups a "
                                             "on a.gid = u.gid"))
                  .toInt(),
              1);
}

// The smaller gaps: a read of the log-ins for no column, a derived table, and
// an int result column whose value leaves the int range.
TEST_F(SqlServerTest, LoginsStayClosedDerivedTablesAnswerAndIntResultsDoNotWrap)
{
    auto op = loggedIn();
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    struct Case
    {
        const char *sql;
        QVariant answer; // invalid: refused with `refusal`
        int refusal = 0;
    };
    // Traced: a join of users and groups with qvLogins is refused with 229 in every form. The left
    // join gives two users, each with one group, times the two rows of h, so 4. A derived table
    // answers like a table. as_int's declared int column takes int's two ends and refuses anything
    // beyond them with 8115 instead of wrapping. The lowest value is written as -2147483647 - 1
    // because 2147483648 is no int literal in C++.
    const Case cases[] = {
        {"select count(*) as n from service.dbo.qvUsers u join service.dbo.qvGroups g on 1 = 1, qvLogins", {}, 229},
        {"select exists (select 1 from service.dbo.qvUsers u join service.dbo.qvGroups g on 1 = 1, qvLogins) as n", {},
         229},
        {"select count(*) as n from service..qvUsers u join service..qvGroups g on u.gid = g.gid, service..qvLogins",
         {}, 229},
        {"select count(*) as n from service..qvUsers u left join service..qvGroups g on u.gid = g.gid, "
         "service..qvGroups h",
         4},
        {"select * from (select 1 as a) x", 1},
        {"select x.a from (select uid as a from service..qvUsers) x where x.a = 2", 2},
        {"select count(*) as n from service..qvUsers u, (select 1 as a) x", 2},
        {"select count(*) as n from (select uid from service..qvUsers) x join service..qvGroups g on g.gid = x.uid", 2},
        {"exec frwd..as_int @a = 2147483647", 2147483647},
        {"exec frwd..as_int @a = -2147483648", -2147483647 - 1},
        {"exec frwd..as_int @a = 2147483648", {}, 8115},
        {"exec frwd..as_int @a = -2147483649", {}, 8115},
        {"exec frwd..as_int @a = 9223372036854775807", {}, 8115},
    };
    // Both log-ins must answer alike.
    for (Session *s : {op.get(), admin.get()})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.sql);
            const Outcome o = s->execute(QString::fromUtf8(c.sql));
            if (!c.answer.isValid()) {
                ASSERT_FALSE(o.ok);
                EXPECT_EQ(o.errors[0].nativeError, c.refusal) << firstError(o);
                continue;
            }
            ASSERT_TRUE(o.ok) << firstError(o);
            ASSERT_FALSE(o.sets.empty());
            ASSERT_FALSE(o.sets[0].rows.empty());
            EXPECT_EQ(o.sets[0].rows[0][0].toLongLong(), c.answer.toLongLong());
        }
}

// The server's datetime has no zone: in zones with summer time, a time the
// local clocks skip is stored, compared and read back as written, in every
// form a client writes it, through the plain call and the token reader.
TEST_F(SqlServerTest, ADateTimeIsAWallClockValueInEveryZone)
{
    struct Zone
    {
        const char *tz;
        QDate day; // local clocks skip 02:30 .. 03:30 of it (none in UTC)
        QTime time;
    };
    const Zone zones[] = {
        {"Europe/Riga", QDate(2026, 3, 29), QTime(3, 30)},
        {"America/New_York", QDate(2026, 3, 8), QTime(2, 30)},
        {"UTC", QDate(2026, 3, 29), QTime(3, 30)},
    };
    // Keeps counting across zones, so every form in every zone gets a cargo text of its own.
    int serial = 0;
    for (const Zone &zone : zones) {
        SCOPED_TRACE(zone.tz);
        // TimeZoneScope sets the zone for this iteration, and the session logs in under it.
        qv::test::TimeZoneScope scope(zone.tz);
        auto op = loggedIn();
        // Four forms of the same wall-clock time.
        const QString forms[] = {
            zone.day.toString(u"yyyyMMdd") + zone.time.toString(u" hh:mm"),
            zone.day.toString(u"dd.MM.yyyy") + zone.time.toString(u" hh:mm"),
            zone.day.toString(u"yyyy-MM-dd") + zone.time.toString(u"Thh:mm:ss"),
            zone.day.toString(u"yyyy-MM-dd") + zone.time.toString(u" hh:mm:ss"),
        };
        QStringList numbers;
        for (const QString &form : forms) {
            const QString number = QStringLiteral("TZ%1").arg(++serial);
            numbers << QStringLiteral("'%1'").arg(number);
            // Each form goes in twice: once plain, once with the trailing comment that labels the
            // token reader's path.
            for (const QString &sql :
                 {QStringLiteral("exec frwd..docItem_save @head_code = 1, @weight = 1, @cargo = '%1', @arrived = '%2'"),
                  QStringLiteral("exec frwd..docItem_save @head_code = 1, @weight = 1, @cargo = '%1', "
                                 "@arrived = '%2' -- the token reader")}) {
                const Outcome o = op->execute(sql.arg(number, form));
                ASSERT_TRUE(o.ok) << form.toStdString() << ": " << firstError(o);
            }
        }
        // This zone's cargo texts, quoted, for an "in" list.
        const QString mine = numbers.join(QStringLiteral(", "));
        const QString written = zone.day.toString(u"dd.MM.yyyy") + zone.time.toString(u" hh:mm");
        // Eight rows, four forms written twice, all equal to the time written in a fifth form.
        EXPECT_EQ(scalar(*op, QStringLiteral("select count(*) from frwd..docItem where arrived = '%1' and "
                                             "cargo in (%2)")
                                  .arg(written, mine))
                      .toInt(),
                  8);
        // Style 120 reads the stored time back exactly as written.
        EXPECT_EQ(scalar(*op, QStringLiteral("select min(convert(varchar(19), arrived, 120)) from frwd..docItem "
                                             "where cargo in (%1)")
                                  .arg(mine))
                      .toString(),
                  zone.day.toString(u"yyyy-MM-dd") + zone.time.toString(u" hh:mm:ss"));
        // Every row of the general path reads, the date among them.
        const Outcome all = op->execute(QStringLiteral("select * from frwd..docItem where cargo in (%1)").arg(mine));
        ASSERT_TRUE(all.ok) << firstError(all);
        ASSERT_EQ(all.sets[0].rows.size(), 8u);
        int column = -1;
        for (size_t k = 0; k < all.sets[0].columns.size(); ++k)
            if (all.sets[0].columns[k].name == QLatin1String("arrived"))
                column = int(k);
        ASSERT_GE(column, 0);
        // Read back through a plain select, each row keeps the day and time it was given, whether
        // or not local clocks skip that hour.
        for (const auto &row : all.sets[0].rows) {
            const QDateTime read = row[size_t(column)].toDateTime();
            ASSERT_TRUE(read.isValid());
            EXPECT_EQ(read.date(), zone.day);
            EXPECT_EQ(read.time(), zone.time);
        }
        // A time outside the day's range is still refused.
        const Outcome wrong = op->execute(
            QStringLiteral("exec frwd..docItem_save @head_code = 1, @weight = 1, @cargo = 'x', @arrived = '%1'")
                .arg(zone.day.toString(u"dd.MM.yyyy") + QStringLiteral(" 24:30")));
        // 24:30 is no time of day, in any zone.
        EXPECT_FALSE(wrong.ok);
    }
}

// A password longer than a log-in keeps is refused whole by both procedures:
// a cut one would lock its owner out.
TEST_F(SqlServerTest, PasswordsOverTheLongestALoginKeepsAreRefusedNotCut)
{
    // 130 characters, two more than the 128 a log-in keeps.
    const QString tooLong(130, u'p');
    auto op = loggedIn();
    const Outcome changed = op->execute(QStringLiteral("sp_password 'op-pass', '%1'").arg(tooLong));
    ASSERT_FALSE(changed.ok);
    EXPECT_TRUE(changed.errors[0].message.contains(QStringLiteral("не может быть длиннее 128"))) << firstError(changed);
    // The refused change left the old password in place, and a cut copy of the new one never
    // became a password.
    EXPECT_TRUE(Session(server).login(QStringLiteral("operator"), QStringLiteral("op-pass")).ok);
    EXPECT_FALSE(Session(server).login(QStringLiteral("operator"), tooLong.left(128)).ok);
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // 129 characters for a new user: refused, so there is no user whose first 128 characters would
    // log in.
    const Outcome written = admin->execute(
        QStringLiteral("exec service..qvUser_write @gid=1, @srvName='petrov', @password='%1'").arg(QString(129, u'p')));
    ASSERT_FALSE(written.ok);
    EXPECT_TRUE(written.errors[0].message.contains(QStringLiteral("не может быть длиннее 128"))) << firstError(written);
    EXPECT_FALSE(Session(server).login(QStringLiteral("petrov"), QString(128, u'p')).ok);
    // The longest a log-in keeps is taken as it is.
    const QString longest(128, u'q');
    // Exactly 128 characters are accepted and log in.
    ASSERT_TRUE(op->execute(QStringLiteral("sp_password 'op-pass', '%1'").arg(longest)).ok);
    EXPECT_TRUE(Session(server).login(QStringLiteral("operator"), longest).ok);
}

} // namespace

namespace {

// Dates in the server's portable forms are taken and kept in the stored form;
// what the server refuses is refused, by a statement and by a procedure.
TEST_F(SqlServerTest, ValuesTheServerRefusesAreRefusedAndItsDateFormsKept)
{
    auto s = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // Four dates in other forms. The plain date gets midnight, milliseconds are dropped, and the
    // lowest allowed year is accepted.
    const Outcome in = s->execute(QStringLiteral(
        "insert into frwd..typed (d) values ('20261231'); insert into frwd..typed (d) values ('20260101 10:00:00.123'); "
        "insert into frwd..typed (d) values ('99991231 23:59:59.997'); insert into frwd..typed (d) values ('1753-01-01')"));
    ASSERT_TRUE(in.ok) << firstError(in);
    const Outcome dates = s->execute(QStringLiteral("select d from frwd..typed order by id"));
    ASSERT_TRUE(dates.ok) << firstError(dates);
    ASSERT_EQ(dates.sets[0].rows.size(), 4u);
    // Both .123 and .997 read back as .000.
    const char *const expected[] = {"2026-12-31 00:00:00.000", "2026-01-01 10:00:00.000", "9999-12-31 23:59:59.000",
                                    "1753-01-01 00:00:00.000"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(wallClock(dates.sets[0].rows[i][0]), QLatin1String(expected[i])) << i;
    // Compared as the dates they are.
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..typed where d >= '2026-01-01 00:00:00' "
                                        "and d < '2027-01-01 00:00:00'"))
                  .toInt(),
              2);

    // Traced: a NaN text or a fraction into int gives 245. NaN and an overflowing value into
    // numeric give 8114 and 8115. Years before the range give 242, in a statement and in a
    // procedure's date parameter alike. A head_code beyond int gives 8115.
    const BadValue refused[] = {
        {"insert into frwd..typed (n) values ('NaN')", 245, "22018"},
        {"insert into frwd..typed (n) values ('1.5')", 245, "22018"},
        {"insert into frwd..typed (amount) values ('NaN')", 8114, "22018"},
        {"insert into frwd..typed (amount) values (999.995)", 8115, "22003"},
        {"insert into frwd..typed (ratio) values ('-inf')", 8114, "22018"},
        {"insert into frwd..typed (d) values ('1752-12-31')", 242, "22007"},
        {"insert into frwd..typed (d) values ('0001-01-01')", 242, "22007"},
        {"exec frwd..docItem_save @head_code=1, @weight='NaN'", 8114, "22018"},
        {"exec frwd..docItem_save @head_code=1, @weight=1, @arrived='1752-12-31'", 242, "22007"},
        {"exec frwd..docItem_save @head_code=1, @weight=1, @arrived='31.12.1752'", 242, "22007"},
        {"exec frwd..docItem_save @head_code=2147483648, @weight=1", 8115, "22003"},
    };
    for (const BadValue &c : refused) {
        SCOPED_TRACE(c.sql);
        const Outcome o = s->execute(QString::fromUtf8(c.sql));
        ASSERT_FALSE(o.ok);
        EXPECT_EQ(o.errors[0].nativeError, c.native) << firstError(o);
        EXPECT_EQ(o.errors[0].sqlState, QLatin1String(c.state));
    }
    // Nothing of the refused statements was written.
    EXPECT_EQ(scalar(*s, QStringLiteral("select count(*) from frwd..typed")).toInt(), 4);
    // A procedure's date parameter gets the same stored form as a statement.
    const Outcome saved = s->execute(QStringLiteral("exec frwd..docItem_save @head_code=1, @weight=1, @arrived='20261231'"));
    ASSERT_TRUE(saved.ok) << firstError(saved);
    EXPECT_EQ(wallClock(scalar(*s, QStringLiteral("select arrived from frwd..docItem"))),
              QStringLiteral("2026-12-31 00:00:00.000"));
}

// A file that is empty or damaged is refused at log-in, saying so.
TEST_F(SqlServerTest, EmptyOrDamagedCatalogFilesAreRefusedAtLogIn)
{
    const QString frwd = demoCatalogFile(dir.path(), QStringLiteral("frwd"));
    // The good file's bytes, kept to write the damaged versions and to restore it.
    const QByteArray whole = [&] {
        QFile f(frwd);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(whole.isEmpty());
    // The -wal and -shm files are removed first, so SQLite does not apply an old journal to the
    // new bytes.
    auto rewrite = [&](const QByteArray &bytes) {
        QFile::remove(frwd + QStringLiteral("-wal"));
        QFile::remove(frwd + QStringLiteral("-shm"));
        QFile f(frwd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const QByteArray garbage = QByteArray(4096, 'x');
    // An empty file, 4096 bytes of one letter, and only the first 100 bytes of the real file. Each
    // log-in fails with 4060 and a message saying the file is damaged.
    for (const QByteArray &bytes : {QByteArray(), garbage, whole.left(100)}) {
        rewrite(bytes);
        Session s(server);
        const Outcome o = s.login(QStringLiteral("operator"), QStringLiteral("op-pass"));
        ASSERT_FALSE(o.ok) << bytes.size();
        EXPECT_EQ(o.errors[0].nativeError, 4060);
        EXPECT_TRUE(o.errors[0].message.contains(QStringLiteral("поврежден"))) << firstError(o);
        EXPECT_FALSE(s.isLoggedIn());
    }
    // A schema whose text does not parse.
    rewrite(whole);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(frwd.toUtf8().constData(), &db), SQLITE_OK);
    // writable_schema lets the table's stored text be replaced with one that does not parse.
    ASSERT_EQ(sqlite3_exec(db,
                           "pragma writable_schema = on; update sqlite_master set sql = 'create table docHead (' "
                           "where name = 'docHead'; pragma writable_schema = off;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    Session s(server);
    const Outcome o = s.login(QStringLiteral("operator"), QStringLiteral("op-pass"));
    ASSERT_FALSE(o.ok);
    EXPECT_TRUE(o.errors[0].message.contains(QStringLiteral("поврежден"))) << firstError(o);
}

// The refusals SQLite words in English reach the user with a Russian sentence first.
TEST_F(SqlServerTest, RefusalsSQLiteWordsInEnglishComeInRussianFirst)
{
    auto s = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // Six hundred selects joined by "union all".
    QStringList parts;
    for (int i = 0; i < 600; ++i)
        parts << QStringLiteral("select %1").arg(i);
    // An update of a view, text into an integer key, a library that does not exist, two thousand
    // nested parentheses, and the long union. Each must fail with a nonzero number and a message
    // whose first letter is Cyrillic.
    const QString statements[] = {
        QStringLiteral("update frwd..vcstmDeclDoc set cstmDocNumber = 'x'"),
        QStringLiteral("insert into frwd..docHead (head_id, headName) values ('abc', 'x')"),
        QStringLiteral("select load_extension('/tmp/qv-none.so')"),
        QStringLiteral("select ") + QString(2000, u'(') + u'1' + QString(2000, u')'),
        parts.join(QStringLiteral(" union all ")),
    };
    for (const QString &sql : statements) {
        SCOPED_TRACE(sql.left(80).toStdString());
        const Outcome o = s->execute(sql);
        ASSERT_FALSE(o.ok);
        const QString message = o.errors[0].message;
        ASSERT_FALSE(message.isEmpty());
        // Only the first character's script is checked, so an English sentence may follow the
        // Russian one.
        EXPECT_TRUE(message.at(0).script() == QChar::Script_Cyrillic) << message.toStdString();
        EXPECT_NE(o.errors[0].nativeError, 0) << message.toStdString();
    }
}

} // namespace

namespace {

// Where the server refuses an expression it is refused here too, and where it
// answers (converting a quoted date or number compared with a column, counting
// dates) the answer is the server's.
TEST_F(SqlServerTest, ExpressionsAnswerOrFailAsOnTheServer)
{
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // Two rows in typed, each with n, amount and a date.
    ASSERT_TRUE(admin->execute(QStringLiteral(
                                   "insert into frwd..typed (n, amount, d) values (1, 1.25, '2026-12-01 00:00:00');"
                                   "insert into frwd..typed (n, amount, d) values (2, 2.5, '2031-03-15 08:30:00')"))
                    .ok);
    auto s = loggedIn();
    // Refusals traced: division by zero in literals, columns and subqueries gives 8134, and int
    // overflow 8115. Texts that are no number give 245 or 8114, no date 241, and a date before the
    // range 242. week is no datediff unit here (155), and adding 9000 years leaves the range
    // (517).
    expectRefused(*s, {
        {"select 1/0", 8134, "деление на ноль"},
        {"select 5 % 0", 8134, "деление на ноль"},
        {"select n / (n - n) from frwd..typed", 8134, "деление на ноль"},
        {"select 10.0 / -(select 0) ", 8134, "деление на ноль"},
        {"select convert(int, 2147483648)", 8115, "переполнения"},
        {"select cast(2147483648 as int)", 8115, "переполнения"},
        {"select cast('abc' as int)", 245, "abc"},
        {"select cast('1.5' as int)", 245, "1.5"},
        {"select cast('NaN' as float)", 8114, ""},
        {"select convert(decimal(4,2), 99.999)", 8115, "переполнения"},
        {"select cast(99.999 as decimal(4, 2))", 8115, "переполнения"},
        {"select 1e999999", 8115, "переполнения"},
        {"select count(*) from frwd..typed where amount > '1,5'", 8114, "1,5"},
        {"select count(*) from frwd..typed where n = '1.5'", 245, "1.5"},
        {"select count(*) from frwd..typed where d > 'завтра'", 241, "завтра"},
        {"select count(*) from frwd..typed where d > '01.01.1700'", 242, "01.01.1700"},
        {"select datediff(week, d, d) from frwd..typed", 155, "week"},
        {"select dateadd(year, 9000, d) from frwd..typed", 517, "переполнение"},
    });
    struct Answer
    {
        const char *sql;
        QVariant value;
    };
    // Answers traced: each quoted date form compares as a date. 7 / 2 is 3 and 7 % 4 is 3; 10 / (2
    // + 3) * 2 is 4. datediff counts boundaries crossed, so two hours across midnight are one day,
    // and a year's last day to the next year's first is one year. Adding a month to a 31st gives
    // the next month's last day.
    const Answer answers[] = {
        {"select count(*) from frwd..typed where d > '01.01.2030'", 1},
        {"select count(*) from frwd..typed where d = '20261201'", 1},
        {"select count(*) from frwd..typed where '15.03.2031 08:30' = d", 1},
        {"select count(*) from frwd..typed t where t.d < '2027-01-01'", 1},
        {"select count(*) from frwd..typed where amount > '1.5'", 1},
        {"select count(*) from frwd..typed where n >= '2'", 1},
        {"select 7 / 2", 3},
        {"select 7 % 4", 3},
        {"select 10 / (2 + 3) * 2", 4},
        {"select cast('12' as int) + 1", 13},
        {"select cast(n as nvarchar(5)) from frwd..typed where n = 2", QStringLiteral("2")},
        {"select datediff(day, '2026-12-31 23:00:00', '2027-01-01 01:00:00')", 1},
        {"select datediff(month, '2026-11-30', '2027-01-01')", 2},
        {"select datediff(year, '2026-12-31', '2027-01-01')", 1},
        {"select datediff(hour, '2026-12-31 23:59:00', '2027-01-01 00:01:00')", 1},
        {"select datediff(dd, d, '2031-03-20') from frwd..typed where n = 2", 5},
        {"select dateadd(day, 1, '2026-12-31')", QStringLiteral("2027-01-01 00:00:00")},
        {"select dateadd(month, 1, '2027-01-31')", QStringLiteral("2027-02-28 00:00:00")},
        {"select count(*) from frwd..typed where d > dateadd(day, -1, '20311231')", 0},
    };
    for (const Answer &a : answers) {
        SCOPED_TRACE(a.sql);
        const QVariant v = scalar(*s, QString::fromUtf8(a.sql));
        // A text answer is compared as text, any other as a 64-bit number.
        if (a.value.typeId() == QMetaType::QString)
            EXPECT_EQ(v.toString(), a.value.toString());
        else
            EXPECT_EQ(v.toLongLong(), a.value.toLongLong()) << v.toString().toStdString();
    }
}

} // namespace


namespace {

// An order no server used: texts by their bytes, backwards.
int reversedBytes(void *, int n1, const void *p1, int n2, const void *p2)
{
    // A collation no server uses: bytes are compared up to the shorter length, a tie is broken by
    // length, and the sign is reversed. For "a" against "b", memcmp is negative, so the result is
    // positive and "b" sorts first.
    const int r = std::memcmp(p1, p2, size_t(std::min(n1, n2)));
    return -(r != 0 ? r : n1 - n2);
}

} // namespace

// A catalog file written when RU_CI had another order keeps indexes sorted in
// that order; log-in rebuilds them once, so lookups and sorts find every row.
TEST(TextOrder, IndexesOfAnOlderOrderAreRebuiltAtLogIn)
{
    // Demo catalogs with the one-letter passwords used below.
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(createDemoDatabases(dir.path(), QStringLiteral("a"), QStringLiteral("o"), &error)) << error.toStdString();
    const QString frwd = demoCatalogFile(dir.path(), QStringLiteral("frwd"));
    // Opens the file separately each time and answers user_version, or -1 when it cannot be read.
    const auto userVersion = [&] {
        sqlite3 *db = nullptr;
        sqlite3_open(frwd.toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "pragma user_version", -1, &st, nullptr);
        const int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return v;
    };
    // A newly written file already has the current version.
    EXPECT_EQ(userVersion(), kTextOrderVersion); // a new file needs no rebuild
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(frwd.toUtf8().constData(), &db), SQLITE_OK);
    // The reversed order exists only on this connection, and the index is built with it.
    sqlite3_create_collation(db, "RU_CI", SQLITE_UTF8, nullptr, reversedBytes);
    // A unique index sorted in the reversed order, then user_version 0 to mark the file as written
    // under an older order.
    ASSERT_EQ(sqlite3_exec(db,
                           "create table w (word nvarchar(20) collate RU_CI);"
                           "create unique index w_word on w (word);"
                           "insert into w values ('Жук'), ('арбуз'), ('Ёлка'), ('ёж'), ('Zebra');"
                           "pragma user_version = 0;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    Server server;
    ASSERT_TRUE(server.addCatalog(QStringLiteral("service"), demoCatalogFile(dir.path(), QStringLiteral("service")),
                                  QString(), &error));
    ASSERT_TRUE(server.addCatalog(QStringLiteral("frwd"), frwd, QString(), &error));
    Session s(server);
    // The log-in sees the old user_version and rebuilds the indexes in the server's own RU_CI
    // order.
    ASSERT_TRUE(s.login(QStringLiteral("operator"), QStringLiteral("o")).ok);
    const auto words = [&](const char *where) {
        const Outcome o = s.execute(QStringLiteral("select word from frwd..w %1 order by word").arg(QString::fromUtf8(where)));
        EXPECT_TRUE(o.ok);
        QStringList out;
        for (const auto &row : o.ok ? o.sets.at(0).rows : std::vector<std::vector<QVariant>>())
            out << row[0].toString();
        return out.join(u',');
    };
    // Latin comes first, then the Cyrillic words with ё between е and ж, case ignored.
    EXPECT_EQ(words(""), QStringLiteral("Zebra,арбуз,ёж,Ёлка,Жук"));
    // An equality lookup through the rebuilt unique index finds the word written in another case.
    EXPECT_EQ(words("where word = 'АРБУЗ'"), QStringLiteral("арбуз"));
    // A range from е up to ж holds both ё words.
    EXPECT_EQ(words("where word >= 'е' and word < 'ж'"), QStringLiteral("ёж,Ёлка"));
    // The rebuild recorded the current order version, so the next log-in does not rebuild again.
    EXPECT_EQ(userVersion(), kTextOrderVersion);
}

namespace {

// Opens a catalog file of the fixture directly, before any session logs in.
void alterCatalog(const QString &file, const char *sql)
{
    // Used after the fixture's Server has registered the catalogs; sessions logged in afterwards
    // see the new tables.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The storage classes SQLite holds in a column, read from the file beside the
// server: a client statement calls no SQLite built-in such as typeof.
QStringList storedTypes(const QString &file, const char *sql)
{
    // Opened read-only. When the file or the statement cannot be opened, the list is empty, and
    // finalizing and closing the null handles does nothing.
    QStringList types;
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            types << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return types;
}

// A statement and what it answers: a number (or text), or the server's refusal.
struct Case
{
    // An answer typed QString is compared as text, a Double with a tolerance, anything else as a
    // 64-bit number. mentions defaults to empty, which any message contains.
    const char *sql;
    QVariant answer; // when refused: invalid
    int refusal = 0;
    const char *mentions = "";
};

// After the common setup, wide, twin and the view vwide go into frwd, and another twin with other
// column types into service. Three rows fill wide: row one at int's and bigint's tops with small
// 32767, row two at int's bottom with small -1, and row three with n 2 and big 2^32 (4294967296).
class ExpressionsTest : public SqlServerTest
{
protected:
    void SetUp() override
    {
        SqlServerTest::SetUp();
        // The same table name in both catalogs, its columns of other types.
        alterCatalog(demoCatalogFile(dir.path(), QStringLiteral("frwd")),
                     "create table wide (id integer primary key autoincrement, n int, small smallint, big bigint, "
                     "  amount numeric(12,3), d datetime);"
                     "create table twin (id integer primary key autoincrement, d datetime, code nvarchar(10));"
                     "create view vwide as select id, n, big, d from wide;");
        alterCatalog(demoCatalogFile(dir.path(), QStringLiteral("service")),
                     "create table twin (id integer primary key autoincrement, d nvarchar(10), code int);");
        auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
        const Outcome o = admin->execute(QStringLiteral(
            "insert into frwd..wide (n, small, big, amount, d) values (2147483647, 32767, 9223372036854775807, 1.25, "
            "'2026-12-01 00:00:00');"
            "insert into frwd..wide (n, small, big, amount, d) values (-2147483648, -1, 1, 2.5, "
            "'2031-03-15 08:30:00');"
            "insert into frwd..wide (n, small, big, amount, d) values (2, 2, 4294967296, 3, '2026-06-30 00:00:00')"));
        ASSERT_TRUE(o.ok) << firstError(o);
    }

    // ASSERTs end the helper at the first failing case.
    void expectCases(Session &s, std::initializer_list<Case> cases)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.sql);
            const Outcome o = s.execute(QString::fromUtf8(c.sql));
            if (c.refusal) {
                ASSERT_FALSE(o.ok);
                EXPECT_EQ(o.errors[0].nativeError, c.refusal) << firstError(o);
                EXPECT_TRUE(o.errors[0].message.contains(QString::fromUtf8(c.mentions))) << firstError(o);
                continue;
            }
            ASSERT_TRUE(o.ok) << firstError(o);
            ASSERT_FALSE(o.sets.empty());
            ASSERT_FALSE(o.sets[0].rows.empty());
            const QVariant v = o.sets[0].rows[0][0];
            if (c.answer.typeId() == QMetaType::QString)
                EXPECT_EQ(v.toString(), c.answer.toString());
            else if (c.answer.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(v.toDouble(), c.answer.toDouble());
            else
                EXPECT_EQ(v.toLongLong(), c.answer.toLongLong()) << v.toString().toStdString();
        }
    }
};

// Integer arithmetic overflows where the server's int or bigint would, and
// answers as before where an operand is a decimal or the result fits.
TEST_F(ExpressionsTest, IntegerArithmeticOverflowsAsTheServersIntDoes)
{
    // Traced: "where n > 2" selects row one, int's top, so n + 1 overflows int. n / -1 and -n
    // overflow at int's bottom, and small * n is -1 times int's bottom. sum(n) over n > 0 is int's
    // top plus 2. Where the result fits it is answered: sum(n) + 1 over rows two and three is
    // -2147483648 + 2 + 1. n + n + big adds 2 + 2 as int, then 2^32 as bigint, giving 4294967300.
    const std::initializer_list<Case> cases = {
        {"select 2147483647 + 1", {}, 8115, "int"},
        {"select 1 + 2147483647 - 1", {}, 8115, "int"},
        {"select -2147483647 - 2", {}, 8115, "int"},
        {"select 65536 * 65536", {}, 8115, "int"},
        {"select (2147483647 + 0) * 2 as x", {}, 8115, "int"},
        {"select n + 1 from frwd..wide where n = 2147483647", {}, 8115, "int"},
        {"select w.n * 2 from frwd..wide w where w.n < 0", {}, 8115, "int"},
        {"select n / -1 from frwd..wide where n < 0", {}, 8115, "int"},
        {"select small * n from frwd..wide where n < 0", {}, 8115, "int"},
        {"select n * 2 from frwd..vwide where n = 2147483647", {}, 8115, "int"},
        {"select cast(n as int) + 1 from frwd..wide where n > 2", {}, 8115, "int"},
        {"select count(*) + 2147483647 from frwd..wide", {}, 8115, "int"},
        {"select case when n > 0 then n + n end from frwd..wide where n > 2", {}, 8115, "int"},
        {"select big + 1 from frwd..wide where n > 2", {}, 8115, "bigint"},
        {"select n + big from frwd..wide where n > 2", {}, 8115, "bigint"},
        {"select big * 2 from frwd..wide where n > 2", {}, 8115, "bigint"},
        {"select count(*) from frwd..wide where n + 1 > 0", {}, 8115, "int"},
        {"select -n from frwd..wide where n < 0", {}, 8115, "int"},
        {"select 1 - -n from frwd..wide where n < 0", {}, 8115, "int"},
        {"select abs(n) from frwd..wide where n < 0", {}, 8115, "int"},
        {"select -big from frwd..wide where n = 2", QVariant(-4294967296LL)},
        {"select - -n from frwd..wide where n = 2", QVariant(2LL)},
        {"select abs(small) from frwd..wide where n < 0", QVariant(1LL)},
        // Within range, or widened, or decimal: answered.
        {"select 2147483646 + 1", QVariant(2147483647LL)},
        {"select 2147483648 + 1", QVariant(2147483649LL)}, // a larger literal is a decimal
        {"select 2147483647 + 1.0", QVariant(2147483648.0)},
        {"select cast(n as bigint) + 1 from frwd..wide where n > 2", QVariant(2147483648LL)},
        {"select n + cast(1 as bigint) from frwd..wide where n > 2", QVariant(2147483648LL)},
        {"select big - 1 from frwd..wide where n > 2", QVariant(9223372036854775806LL)},
        {"select n + amount from frwd..wide where n > 2", QVariant(2147483648.25)},
        {"select n * 1.0 * 2 from frwd..wide where n > 2", QVariant(4294967294.0)},
        {"select small + small from frwd..wide where n > 2", QVariant(65534LL)},
        {"select 10 / 3 * 3", QVariant(9LL)},
        {"select -7 / 2", QVariant(-3LL)},
        {"select 7 % -4", QVariant(3LL)},
        {"select n % 10 from frwd..wide where n > 2", QVariant(7LL)},
        {"select sum(n) from frwd..wide where n > 0", {}, 8115, "int"},
        {"select sum(n) + 1 from frwd..wide where n < 3", QVariant(-2147483645LL)},
        {"select n + n + big from frwd..wide where n = 2", QVariant(4294967300LL)}, // the outer sum is a bigint
        {"select big + n + n from frwd..wide where n = 2", QVariant(4294967300LL)},
        {"select sum(big) from frwd..wide where n = 2", QVariant(4294967296LL)},
        {"select len('abc') * 2", QVariant(6LL)},
    };
    // Both log-ins must answer every case alike.
    auto op = loggedIn();
    expectCases(*op, cases);
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    expectCases(*admin, cases);
    // A column name of an expression stays the one the statement gives.
    const Outcome named = op->execute(QStringLiteral("select n * 2 as doubled, (n + 1) twice from frwd..wide where n = 2"));
    ASSERT_TRUE(named.ok) << firstError(named);
    EXPECT_EQ(named.sets[0].columns[0].name, QStringLiteral("doubled"));
    // "(n + 1) twice" names a column without "as".
    EXPECT_EQ(named.sets[0].columns[1].name, QStringLiteral("twice"));
    EXPECT_EQ(named.sets[0].rows[0][1].toLongLong(), 3);
    // A write: refused as the server refuses it, nothing changed.
    expectCases(*admin, {{"update frwd..wide set small = small + n where n > 2", {}, 8115, "int"}});
    // 32767 plus int's top overflows, so small keeps its value.
    EXPECT_EQ(scalar(*admin, QStringLiteral("select small from frwd..wide where n > 2")).toInt(), 32767);
}

// A quoted value compared with a column by between or in is converted to the
// column's type as the server converts it, or refused where it would be.
TEST_F(ExpressionsTest, QuotedValuesInBetweenAndInConvertToTheColumnsType)
{
    // Traced: the year's date range finds two of wide's three rows, and each in list converts
    // every text to a date. '1.25' and '3' match amount as numbers. A text that is no date, one
    // before the range, a number with a comma, or a fraction for an int is refused, naming the
    // text.
    const std::initializer_list<Case> cases = {
        {"select count(*) from frwd..wide where d between '01.01.2026' and '31.12.2026'", 2},
        {"select count(*) from frwd..wide where d between '20260101' and '20261130 23:59'", 1},
        {"select count(*) from frwd..wide w where w.d not between '01.01.2026' and '31.12.2026'", 1},
        {"select count(*) from frwd..wide where d between '2026-12-01' and dateadd(day, 1, '20261201')", 1},
        {"select count(*) from frwd..wide where d in ('20261201', '15.03.2031 08:30')", 2},
        {"select count(*) from frwd..wide where d not in ('01.12.2026')", 2},
        {"select count(*) from frwd..vwide where d in ('30.06.2026')", 1},
        {"select count(*) from frwd..wide where amount in ('1.25', '3')", 2},
        {"select count(*) from frwd..wide where amount between '1' and '2.5'", 2},
        {"select count(*) from frwd..wide where n in ('2', '-2147483648')", 2},
        {"select count(*) from frwd..wide where n in (select n from frwd..wide where d > '01.01.2030')", 1},
        {"select count(*) from frwd..wide where d between 'вчера' and '31.12.2026'", {}, 241, "вчера"},
        {"select count(*) from frwd..wide where d in ('20261201', '31.02.2026')", {}, 241, "31.02.2026"},
        {"select count(*) from frwd..wide where d between '01.01.1700' and '31.12.2026'", {}, 242, "01.01.1700"},
        {"select count(*) from frwd..wide where amount in ('1,25')", {}, 8114, "1,25"},
        {"select count(*) from frwd..wide where amount not between '1' and 'много'", {}, 8114, "много"},
        {"select count(*) from frwd..wide where n in ('1.5')", {}, 245, "1.5"},
    };
    auto op = loggedIn();
    expectCases(*op, cases);
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    expectCases(*admin, cases);
}

// Where the same table name means other columns in another catalog, the
// conversion and the kept date form follow the table the statement names.
TEST_F(ExpressionsTest, DatesAndComparisonsFollowTheTableTheStatementNames)
{
    auto admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
    // The same date text goes into both twins. frwd's datetime column keeps it as a date, with
    // milliseconds dropped; service's nvarchar column keeps the text as given.
    const Outcome in = admin->execute(QStringLiteral(
        "insert into frwd..twin (d, code) values ('20261231', 'A');"
        "insert into service..twin (d, code) values ('20261231', 7);"
        "update frwd..twin set d = '20270101 10:00:00.123' where code = 'A';"
        "insert into frwd..twin (d, code) values ('20261231', 'B')"));
    ASSERT_TRUE(in.ok) << firstError(in);
    EXPECT_EQ(wallClock(scalar(*admin, QStringLiteral("select d from frwd..twin where code = 'A'"))),
              QStringLiteral("2027-01-01 10:00:00.000"));
    EXPECT_EQ(wallClock(scalar(*admin, QStringLiteral("select d from frwd..twin where code = 'B'"))),
              QStringLiteral("2026-12-31 00:00:00.000"));
    // storedTypes reads the file outside the server: service's twin holds text.
    EXPECT_EQ(scalar(*admin, QStringLiteral("select d from service..twin")).toString(), QStringLiteral("20261231"));
    EXPECT_EQ(storedTypes(demoCatalogFile(dir.path(), QStringLiteral("service")), "select typeof(d) from twin"),
              QStringList{QStringLiteral("text")});
    // Traced: frwd's twin compares text as a date in any form. service's twin compares text as
    // text, so another form of the same day finds nothing. Its int code compares with '7' as a
    // number and refuses '7.5'. A join applies each side's own rule.
    const std::initializer_list<Case> cases = {
        {"select count(*) from frwd..twin where d = '31.12.2026'", 1},
        {"select count(*) from frwd..twin where d between '01.01.2027' and '02.01.2027'", 1},
        {"select count(*) from service..twin where d = '20261231'", 1},
        {"select count(*) from service..twin where d in ('31.12.2026')", 0},
        {"select count(*) from service..twin where code = '7'", 1},
        {"select count(*) from frwd..twin f join service..twin s on s.d = '20261231' where f.d = '31.12.2026'", 1},
        {"select count(*) from frwd..twin where code = 'B'", 1},
        {"select count(*) from service..twin where code in ('7.5')", {}, 245, "7.5"},
        {"select count(*) from frwd..twin f, service..twin s where f.d = 'завтра'", {}, 241, "завтра"},
    };
    expectCases(*admin, cases);
    auto op = loggedIn();
    expectCases(*op, cases);
    // Every row of a write of many rows, however the rows are found.
    const Outcome many = admin->execute(QStringLiteral(
        "insert into frwd..twin (d, code) select '20290101', code || 'x' from frwd..twin;"
        "update frwd..twin set d = '20280229' where d > '01.01.2000'"));
    ASSERT_TRUE(many.ok) << firstError(many);
    const Outcome all = admin->execute(QStringLiteral("select d from frwd..twin"));
    ASSERT_TRUE(all.ok) << firstError(all);
    // The insert from a select doubled frwd's twin to four rows, and the update, whose rows are
    // found by a date comparison, gave every row the new date.
    ASSERT_EQ(all.sets[0].rows.size(), 4u);
    for (const auto &row : all.sets[0].rows)
        EXPECT_EQ(wallClock(row[0]), QStringLiteral("2028-02-29 00:00:00.000"));
    // In frwd too every date is held as text, one kind for all rows.
    EXPECT_EQ(storedTypes(demoCatalogFile(dir.path(), QStringLiteral("frwd")), "select distinct typeof(d) from twin"),
              QStringList{QStringLiteral("text")});
}

// A division by zero inside a procedure body fails the call as on the server.
TEST_F(SqlServerTest, DivisionByZeroInAProcedureBodyFailsTheCall)
{
    // divide answers an integer quotient and remainder, a float, and a quoted text holding a slash
    // that is left untouched.
    auto s = loggedIn();
    const Outcome ok = s->execute(QStringLiteral("exec frwd..divide @a = 7, @b = 2"));
    ASSERT_TRUE(ok.ok) << firstError(ok);
    EXPECT_EQ(ok.sets[0].rows[0][0].toInt(), 3);
    EXPECT_EQ(ok.sets[0].rows[0][1].toInt(), 1);
    EXPECT_DOUBLE_EQ(ok.sets[0].rows[0][2].toDouble(), 3.5);
    EXPECT_EQ(ok.sets[0].rows[0][3].toString(), QStringLiteral("1/0"));
    // A zero divisor fails with 8134 and state 22012.
    const Outcome zero = s->execute(QStringLiteral("exec frwd..divide @a = 7, @b = 0"));
    ASSERT_FALSE(zero.ok);
    EXPECT_EQ(zero.errors[0].nativeError, 8134);
    EXPECT_EQ(zero.errors[0].sqlState, QStringLiteral("22012"));
    EXPECT_TRUE(zero.errors[0].message.contains(QStringLiteral("деление на ноль"))) << firstError(zero);
    // A null divisor is no zero: null, as on the server.
    const Outcome null = s->execute(QStringLiteral("exec frwd..divide @a = 7, @b = null"));
    ASSERT_TRUE(null.ok) << firstError(null);
    EXPECT_TRUE(null.sets[0].rows[0][0].isNull());
}

TEST(CheckedDivisions, TheRightSideOfEveryDivisionIsChecked)
{
    // checkedDivisions wraps the right operand of every / and % in "qv_divisor( ... )". The
    // operand may be a signed or qualified name, a parenthesized expression, a call, a case ...
    // end, a literal with an exponent, a parameter, or a nested division. Slashes and % in
    // comments, quoted texts and like patterns stay as they are.
    const std::pair<const char *, const char *> cases[] = {
        {"select 1 / 0", "select 1 / qv_divisor( 0)"},
        {"select a/b/c from t", "select a/ qv_divisor(b)/ qv_divisor(c) from t"},
        {"select a / -t.b * 2", "select a / qv_divisor( -t.b) * 2"},
        {"select a % (b - c) + 1", "select a % qv_divisor( (b - c)) + 1"},
        {"select a / f(b, (c)) from t", "select a / qv_divisor( f(b, (c))) from t"},
        {"select a / case when x then 0 else 1 end + 2", "select a / qv_divisor( case when x then 0 else 1 end) + 2"},
        {"select x / 1.5e-3, y / @p", "select x / qv_divisor( 1.5e-3), y / qv_divisor( @p)"},
        {"select a / (b / c)", "select a / qv_divisor( (b / qv_divisor( c)))"},
        {"-- a/b\nselect '1/2 %' as t /* c/d */ where x like '%a'", "-- a/b\nselect '1/2 %' as t /* c/d */ where x like '%a'"},
    };
    for (const auto &[body, expected] : cases)
        EXPECT_EQ(checkedDivisions(QString::fromUtf8(body)), QString::fromUtf8(expected)) << body;
}

} // namespace

namespace {

// A disk that fills up and frees again: files opened while it is the default
// VFS write through the ordinary one until `full` is set, and then every write
// fails as the ordinary VFS fails one that meets ENOSPC.
class FillingDisk
{
public:
    // Copies the default VFS, renames it, makes room in each file for the wrapper plus the real
    // VFS's file, routes xOpen here, and registers it as the default. Only files opened after this
    // go through it.
    FillingDisk()
    {
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.pNext = nullptr;
        vfs.zName = "qv-filling-disk";
        vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
        vfs.xOpen = open;
        sqlite3_vfs_register(&vfs, 1);
    }
    // The real VFS is made the default again before this one is unregistered.
    ~FillingDisk()
    {
        sqlite3_vfs_register(real, 1);
        sqlite3_vfs_unregister(&vfs);
    }

    // Atomic because the test thread sets it while SQLite's calls read it.
    static inline std::atomic<bool> full{false};

private:
    // base comes first, so SQLite's sqlite3_file pointer is also a File pointer. inner points at
    // the real file, placed right after File in the same block.
    struct File
    {
        sqlite3_file base;
        sqlite3_file *inner;
    };
    static sqlite3_file *inner(sqlite3_file *f) { return reinterpret_cast<File *>(f)->inner; }
    static const sqlite3_io_methods *m(sqlite3_file *f) { return inner(f)->pMethods; }

    static int open(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
    {
        auto *file = reinterpret_cast<File *>(f);
        // file + 1 is the memory after the wrapper: the extra szOsFile bytes the constructor
        // added.
        file->inner = reinterpret_cast<sqlite3_file *>(file + 1);
        const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
        // The wrapper's methods are installed only when the real open succeeded and set its own. A
        // null pMethods tells SQLite there is nothing to close.
        f->pMethods = rc == SQLITE_OK && file->inner->pMethods ? &methods : nullptr;
        return rc;
    }

    static inline sqlite3_vfs *real = nullptr;
    static inline sqlite3_vfs vfs{};
    // Version 3, so the shared-memory and memory-map methods are forwarded too. Each entry passes
    // its call to the real file; only xWrite differs.
    static inline const sqlite3_io_methods methods = {
        3,
        [](sqlite3_file *f) { return m(f)->xClose(inner(f)); },
        [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return m(f)->xRead(inner(f), b, n, o); },
        [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
            // While full is set, every write answers SQLITE_FULL; reads, syncs and truncates go on
            // as usual.
            return full ? SQLITE_FULL : m(f)->xWrite(inner(f), b, n, o);
        },
        [](sqlite3_file *f, sqlite3_int64 size) { return m(f)->xTruncate(inner(f), size); },
        [](sqlite3_file *f, int flags) { return m(f)->xSync(inner(f), flags); },
        [](sqlite3_file *f, sqlite3_int64 *size) { return m(f)->xFileSize(inner(f), size); },
        [](sqlite3_file *f, int lock) { return m(f)->xLock(inner(f), lock); },
        [](sqlite3_file *f, int lock) { return m(f)->xUnlock(inner(f), lock); },
        [](sqlite3_file *f, int *out) { return m(f)->xCheckReservedLock(inner(f), out); },
        [](sqlite3_file *f, int op, void *arg) { return m(f)->xFileControl(inner(f), op, arg); },
        [](sqlite3_file *f) { return m(f)->xSectorSize(inner(f)); },
        [](sqlite3_file *f) { return m(f)->xDeviceCharacteristics(inner(f)); },
        [](sqlite3_file *f, int page, int size, int extend, void volatile **p) {
            return m(f)->xShmMap(inner(f), page, size, extend, p);
        },
        [](sqlite3_file *f, int offset, int n, int flags) { return m(f)->xShmLock(inner(f), offset, n, flags); },
        [](sqlite3_file *f) { m(f)->xShmBarrier(inner(f)); },
        [](sqlite3_file *f, int deleteFlag) { return m(f)->xShmUnmap(inner(f), deleteFlag); },
        [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return m(f)->xFetch(inner(f), o, n, p); },
        [](sqlite3_file *f, sqlite3_int64 o, void *p) { return m(f)->xUnfetch(inner(f), o, p); },
    };
};

} // namespace

// A full disk refuses the save with a Russian sentence first; what was saved
// stays, the refused save leaves nothing, and saves go on once there is room.
TEST_F(SqlServerTest, AFullDiskRefusesTheSaveInRussianAndLosesNothing)
{
    // Registered before the session logs in, so the catalog's connections go through it.
    FillingDisk disk;
    {
        auto s = loggedIn();
        ASSERT_TRUE(s->execute(QStringLiteral("exec frwd..docHead_save @headName='до'")).ok);
        FillingDisk::full = true;
        // A single save, and one inside begin and commit in one batch. Both fail with 1105 and a
        // Russian message, and no transaction stays open.
        const QString saves[] = {
            QStringLiteral("exec frwd..docHead_save @headName='без места'"),
            QStringLiteral("begin tran; exec frwd..docHead_save @headName='без места в транзакции'; commit"),
        };
        for (const QString &save : saves) {
            SCOPED_TRACE(save.toStdString());
            const Outcome full = s->execute(save);
            ASSERT_FALSE(full.ok);
            EXPECT_EQ(full.errors[0].nativeError, 1105) << firstError(full);
            EXPECT_TRUE(full.errors[0].message.startsWith(QStringLiteral("Недостаточно места на диске")))
                << firstError(full);
            EXPECT_EQ(s->trancount(), 0);
        }
        FillingDisk::full = false;
        // With room again the next save succeeds, and only the first and last saves are there.
        const Outcome after = s->execute(QStringLiteral("exec frwd..docHead_save @headName='после'"));
        ASSERT_TRUE(after.ok) << firstError(after);
        const Outcome names = s->execute(QStringLiteral("select headName from frwd..docHead order by head_id"));
        ASSERT_TRUE(names.ok) << firstError(names);
        ASSERT_EQ(names.sets[0].rows.size(), 2u);
        EXPECT_EQ(names.sets[0].rows[0][0].toString(), QStringLiteral("до"));
        EXPECT_EQ(names.sets[0].rows[1][0].toString(), QStringLiteral("после"));
    }
    // The file itself holds both, and is whole.
    QString error;
    // Opened after the session has gone, outside it. Two rows and a clean integrity check show the
    // refused writes left nothing half-written.
    sqlite3 *db = openConnection(demoCatalogFile(dir.path(), QStringLiteral("frwd")), nullptr, &error);
    ASSERT_NE(db, nullptr) << error.toStdString();
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select (select count(*) from docHead), (select integrity_check from "
                                     "pragma_integrity_check)",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << sqlite3_errmsg(db);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

namespace {

// A value as the server shows it: a date as its wall-clock text, anything else as text.
QString shown(const QVariant &v)
{
    // Dates, with or without a time, show as yyyy-MM-dd hh:mm:ss without milliseconds; null shows
    // as "NULL", other values as their text.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// A statement, its parameters, and the server's answer (the first cell of its
// first row, as shown) or its refusal.
struct Typing
{
    // The statement. When names is not empty, it runs through executeParams with values bound by
    // position.
    QString sql;
    // expectTyping compares answer with the shown first cell, or, for a refusal, requires the
    // message to contain it.
    QString answer; // when refused: the refusal's number
    int refusal = 0;
    QStringList names = {};
    QVariantList values = {};
};

// The acts of a day: dated rows, a text column holding dates, and rows dated
// relative to today, for the forms clients write.
class PrecedenceTest : public SqlServerTest
{
protected:
    void SetUp() override
    {
        // acts holds four numbered rows: 1201 to 1203 with dates, statuses 1 to 3 and codes
        // spelling dates in a text column, and T101 with no dates and status 5.
        SqlServerTest::SetUp();
        alterCatalog(demoCatalogFile(dir.path(), QStringLiteral("frwd")),
                     "create table acts (id integer primary key autoincrement, num nvarchar(10), d datetime, "
                     "  waybill datetime, status int, code nvarchar(20), amount numeric(12,3));");
        admin = loggedIn(QStringLiteral("admin"), QStringLiteral("adm-pass"));
        const Outcome o = admin->execute(QStringLiteral(
            "insert into frwd..acts (num, d, waybill, status, code, amount) values "
            "  ('1201', '2026-12-02 00:00:00', null, 1, '20261202', 1.5),"
            "  ('1202', '2026-11-20 10:00:00', '2026-11-01 00:00:00', 2, '20261120', 2),"
            "  ('1203', '2026-12-02 15:30:00', null, 3, '20261203', 3),"
            "  ('T101', null, null, 5, '20261201', null)"));
        ASSERT_TRUE(o.ok) << firstError(o);
        // Dated from 40 days ago to today, for "from midnight 30 days ago".
        const QDate today = QDate::currentDate();
        // Five rows dated 40, 31, 30 and 29 days before today, and today at midnight, bound as
        // QDateTime parameters.
        relativeDates = {QDateTime(today.addDays(-40), QTime(12, 0)), QDateTime(today.addDays(-31), QTime(23, 0)),
                         QDateTime(today.addDays(-30), QTime(10, 0)), QDateTime(today.addDays(-29), QTime(0, 0)),
                         QDateTime(today, QTime(0, 0))};
        for (const QDateTime &d : relativeDates) {
            const Outcome r = admin->executeParams(
                QStringLiteral("insert into frwd..acts (num, d, code) values ('R', :d, '20000101')"),
                {QStringLiteral("d")}, {d});
            ASSERT_TRUE(r.ok) << firstError(r);
        }
    }

    // Each case through Execute, or ExecuteParams when it has parameters.
    void expectTyping(Session &s, const std::vector<Typing> &cases)
    {
        // With names, the case runs through executeParams, otherwise through execute. For a
        // refusal, the first cell, if any, goes into the failure text to show what was answered
        // instead.
        for (const Typing &c : cases) {
            SCOPED_TRACE(c.sql.toStdString());
            const Outcome o = c.names.isEmpty() ? s.execute(c.sql) : s.executeParams(c.sql, c.names, c.values);
            if (c.refusal) {
                ASSERT_FALSE(o.ok) << shown(o.sets.empty() || o.sets[0].rows.empty() ? QVariant()
                                                                                     : o.sets[0].rows[0][0])
                                          .toStdString();
                EXPECT_EQ(o.errors[0].nativeError, c.refusal) << firstError(o);
                EXPECT_TRUE(o.errors[0].message.contains(c.answer)) << firstError(o);
                continue;
            }
            ASSERT_TRUE(o.ok) << firstError(o);
            ASSERT_FALSE(o.sets.empty());
            ASSERT_FALSE(o.sets[0].rows.empty());
            EXPECT_EQ(shown(o.sets[0].rows[0][0]), c.answer);
        }
    }

    // Both statements answer the same (the first cell of each).
    void expectSame(Session &s, const QString &sql, const QString &oracle, const QStringList &names = {},
                    const QVariantList &values = {})
    {
        SCOPED_TRACE(sql.toStdString());
        // Runs sql and oracle the same way. An empty answer means the run failed or gave no row.
        auto run = [&](const QString &text) {
            const Outcome o = names.isEmpty() ? s.execute(text) : s.executeParams(text, names, values);
            EXPECT_TRUE(o.ok) << text.toStdString() << ": " << firstError(o);
            return o.ok && !o.sets.empty() && !o.sets[0].rows.empty() ? shown(o.sets[0].rows[0][0]) : QString();
        };
        const QString answer = run(sql);
        EXPECT_FALSE(answer.isEmpty());
        EXPECT_EQ(answer, run(oracle)) << oracle.toStdString();
    }

    // The rows dated relative to the day they were written, counted from
    // midnight the given days before the server's today in the zone in force
    // now: late in the evening a zone east of the writer's is a day further.
    QString datedSinceMidnight(int daysAgo) const
    {
        // Counts the relative rows at or after midnight daysAgo days before today. For 30: the
        // rows 40 and 31 days back are out, while 30 days back at 10:00, 29 days back and today
        // are in, giving "3".
        const QDateTime from(QDate::currentDate().addDays(-daysAgo), QTime(0, 0));
        return QString::number(std::count_if(relativeDates.begin(), relativeDates.end(),
                                             [&](const QDateTime &d) { return d >= from; }));
    }

    std::unique_ptr<Session> admin;
    std::vector<QDateTime> relativeDates;
};

// Every comparison operator the server takes, "!<" and "!>" included.
const char *const comparisons[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};

} // namespace

// A date compared with a text expression (a conversion to a character type,
// upper, lower, left, substring, a "+" of texts, a character column, a text
// parameter) reads the text as a date, as the server converts the lower type
// to the higher: every operator and between, either side, in every zone.
TEST_F(PrecedenceTest, ADateMeetsATextExpressionAsADate)
{
    // A date literal; each text below gives its day as text.
    const QString date = QStringLiteral("convert(datetime, '20261202')");
    const QStringList texts = {
        QStringLiteral("convert(varchar(8), %1, 112)").arg(date),
        QStringLiteral("cast(convert(varchar(8), %1, 112) as nvarchar(8))").arg(date),
        QStringLiteral("upper(convert(varchar(8), %1, 112))").arg(date),
        QStringLiteral("lower(convert(varchar(10), %1, 104))").arg(date),
        QStringLiteral("left(convert(varchar(19), %1, 120), 10)").arg(date),
        QStringLiteral("substring(convert(varchar(19), %1, 120), 1, 10)").arg(date),
        QStringLiteral("left(convert(varchar(8), %1, 112), 4) + substring(convert(varchar(8), %1, 112), 5, 4)")
            .arg(date),
        QStringLiteral("(select code from frwd..acts where num = '1201')"),
        QStringLiteral(":s"),
    };
    // The oracle gives the date's midnight as a datetime, so every comparison of d with a text
    // must count the same as with it.
    const QString oracle = QStringLiteral("dateadd(day, datediff(day, 0, %1), 0)").arg(date);
    for (const char *zone : {"UTC", "Europe/Riga"}) {
        SCOPED_TRACE(zone);
        qv::test::TimeZoneScope scope(zone);
        auto op = loggedIn();
        const QStringList names{QStringLiteral("s")};
        const QVariantList values{QStringLiteral("20261202")};
        for (const QString &text : texts) {
            for (const char *cmp : comparisons) {
                const QString c = QLatin1String(cmp);
                // "and :s = :s" binds :s in every statement, so the parameter path runs even where
                // :s is not compared.
                expectSame(*op, QStringLiteral("select count(*) from frwd..acts where d %1 %2 and :s = :s").arg(c, text),
                           QStringLiteral("select count(*) from frwd..acts where d %1 %2 and :s = :s").arg(c, oracle),
                           names, values);
                // The same with the text on the left.
                expectSame(*op, QStringLiteral("select count(*) from frwd..acts where %2 %1 d and :s = :s").arg(c, text),
                           QStringLiteral("select count(*) from frwd..acts where %2 %1 d and :s = :s").arg(c, oracle),
                           names, values);
            }
            for (const char *between : {"between", "not between"})
                expectSame(*op,
                           QStringLiteral("select count(*) from frwd..acts where d %1 %2 and dateadd(day, 1, %2) "
                                          "and :s = :s")
                               .arg(QLatin1String(between), text),
                           QStringLiteral("select count(*) from frwd..acts where d %1 %2 and dateadd(day, 1, %2) "
                                          "and :s = :s")
                               .arg(QLatin1String(between), oracle),
                           names, values);
        }
        // The character column against the date column of the same row.
        expectTyping(*op, {
            {QStringLiteral("select count(*) from frwd..acts where d >= code and num <> 'R'"), QStringLiteral("2")},
            {QStringLiteral("select count(*) from frwd..acts where code between d and dateadd(day, 1, d)"),
             QStringLiteral("2")},
            {QStringLiteral("select count(*) from frwd..acts where d in (code, '20261120 10:00')"),
             QStringLiteral("2")},
            // The issue's forms: found as the server finds them.
            {QStringLiteral("select count(*) from frwd..acts where d = convert(varchar(8), "
                            "convert(datetime, '20261202'), 112)"),
             QStringLiteral("1")},
            {QStringLiteral("select count(*) from frwd..acts where d >= convert(varchar(8), getdate() - 30, 112) "
                            "and num = 'R'"),
             datedSinceMidnight(30)},
            {QStringLiteral("select count(*) from frwd..acts where d >= dateadd(day, datediff(day, 0, getdate()) - 30, 0) "
                            "and num = 'R'"),
             datedSinceMidnight(30)},
            // A text that is no date is refused beside a date, wherever it comes from.
            {QStringLiteral("select count(*) from frwd..acts where d > upper('завтра')"),
             QStringLiteral("символьной строки"), 241},
            {QStringLiteral("select count(*) from frwd..acts where d > :s"), QStringLiteral("символьной строки"), 241,
             {QStringLiteral("s")}, {QStringLiteral("вчера")}},
        });
    }
}

// A union's column is typed over all its selects: a null, a number or a text
// in the first one takes the type of the dates of the others.
TEST_F(PrecedenceTest, AUnionsColumnIsTypedOverAllItsSelects)
{
    for (const char *zone : {"UTC", "Europe/Riga"}) {
        SCOPED_TRACE(zone);
        qv::test::TimeZoneScope scope(zone);
        auto op = loggedIn();
        // Row 1201's date, which lies 46356 days after the base day.
        const QString act = QStringLiteral("select d from frwd..acts where num = '1201'");
        // Traced: the null takes the date type, and + 1 adds a day. 0 as a date is the base day,
        // and + 1 the next. 46360 is four days after the act, so it is the maximum. A text or a
        // text parameter becomes a date. The amount column is numeric, so 1 stays 1. 'abc' cannot
        // become a date and is refused with 241.
        expectTyping(*op, {
            {QStringLiteral("select u.e + 1 from (select null as e union all %1) u where u.e is not null").arg(act),
             QStringLiteral("2026-12-03 00:00:00")},
            {QStringLiteral("select min(u.e + 1) from (select 0 as e union all %1) u").arg(act),
             QStringLiteral("1900-01-02 00:00:00")},
            {QStringLiteral("select max(u.e) from (select 46360 as e union all %1) u").arg(act),
             QStringLiteral("2026-12-06 00:00:00")},
            {QStringLiteral("select min(u.e + 1) from (select '20261130' as e union all %1) u").arg(act),
             QStringLiteral("2026-12-01 00:00:00")},
            {QStringLiteral("select min(u.e) from (select :t as e union all %1) u").arg(act),
             QStringLiteral("2026-11-30 00:00:00"), 0, {QStringLiteral("t")}, {QStringLiteral("20261130")}},
            {QStringLiteral("select count(*) from (select 0 as e union all %1) u where u.e < '19000102'").arg(act),
             QStringLiteral("1")},
            {QStringLiteral("select 0 as e union all %1").arg(act), QStringLiteral("1900-01-01 00:00:00")},
            {QStringLiteral("select 1 as n union all select amount from frwd..acts where num = '1201'"),
             QStringLiteral("1")},
            {QStringLiteral("select min(u.e + 1) from (select 'abc' as e union all %1) u").arg(act),
             QStringLiteral("символьной строки"), 241},
        });
        expectSame(*op, QStringLiteral("select u.e + 1 from (select null as e union all %1) u where u.e is not null")
                            .arg(act),
                   QStringLiteral("select dateadd(day, 1, d) from frwd..acts where num = '1201'"));
    }
}

// A number where a date is wanted is that many days after 1900-01-01, as the
// server reads it; a date's function never calls a number a character string.
TEST_F(PrecedenceTest, ANumberWhereADateIsWantedIsDaysAfter1900)
{
    for (const char *zone : {"UTC", "Europe/Riga"}) {
        SCOPED_TRACE(zone);
        qv::test::TimeZoneScope scope(zone);
        auto op = loggedIn();
        // Today's midnight in the shown form.
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd") + QStringLiteral(" 00:00:00");
        // Traced: a number where a date is wanted counts days after the base day. So 46356 is the
        // act's day, 1.5 a day and a half on, -53690 the lowest allowed day, and year(0) the base
        // year. A number parameter works the same way, and an in list of numbers matches the act.
        // Numbers outside the range overflow (8115), and bytes are refused as varbinary (8114).
        expectTyping(*op, {
            {QStringLiteral("select dateadd(day, datediff(day, 0, getdate()), 0)"), today},
            {QStringLiteral("select datediff(day, 0, d) from frwd..acts where num = '1201'"), QStringLiteral("46356")},
            {QStringLiteral("select convert(datetime, 0)"), QStringLiteral("1900-01-01 00:00:00")},
            {QStringLiteral("select cast(46356 as datetime)"), QStringLiteral("2026-12-02 00:00:00")},
            {QStringLiteral("select convert(datetime, 1.5)"), QStringLiteral("1900-01-02 12:00:00")},
            {QStringLiteral("select convert(datetime, -53690)"), QStringLiteral("1753-01-01 00:00:00")},
            {QStringLiteral("select year(0)"), QStringLiteral("1900")},
            {QStringLiteral("select dateadd(month, 1, :n)"), QStringLiteral("2027-01-02 00:00:00"), 0,
             {QStringLiteral("n")}, {46356}},
            {QStringLiteral("select datediff(day, :n, d) from frwd..acts where num = '1201'"), QStringLiteral("1"), 0,
             {QStringLiteral("n")}, {46355}},
            {QStringLiteral("select count(*) from frwd..acts where d in (46356, 46346)"), QStringLiteral("1")},
            // Outside the date range: an overflow, never a character string.
            {QStringLiteral("select convert(datetime, 3000000)"), QStringLiteral("datetime"), 8115},
            {QStringLiteral("select datediff(day, 0, -60000)"), QStringLiteral("datetime"), 8115},
            {QStringLiteral("select dateadd(day, 1, 0x01)"), QStringLiteral("varbinary"), 8114},
        });
        // 0 and the base day written as text give the same day count.
        expectSame(*op, QStringLiteral("select datediff(day, 0, d) from frwd..acts where num = '1202'"),
                   QStringLiteral("select datediff(day, '19000101', d) from frwd..acts where num = '1202'"));
        expectSame(*op, QStringLiteral("select dateadd(day, datediff(day, 0, getdate()), 0)"),
                   QStringLiteral("select convert(datetime, convert(varchar(8), getdate(), 112))"));
    }
    // Written to a date column by a statement: the date that many days on.
    for (const char *sql : {"update frwd..acts set waybill = coalesce(null, 46356) where num = '1201'",
                            "update frwd..acts set waybill = 46356 where num = '1203'",
                            "insert into frwd..acts (num, d, waybill) values ('N1', 46356, 46356.5)",
                            "insert into frwd..acts (num, waybill) select 'N2', isnull(null, 46356)"}) {
        // Four writes of 46356 into waybill by different routes; N1 gets 46356.5, half a day
        // later.
        const Outcome o = admin->execute(QLatin1String(sql));
        ASSERT_TRUE(o.ok) << sql << ": " << firstError(o);
    }
    // Traced: three rows have a waybill at that day's midnight (1201, 1203 and N2). N1's is noon
    // of that day and does not match.
    expectTyping(*admin, {
        {QStringLiteral("select count(*) from frwd..acts where waybill = '20261202'"), QStringLiteral("3")},
        {QStringLiteral("select waybill from frwd..acts where num = 'N1'"), QStringLiteral("2026-12-02 12:00:00")},
        {QStringLiteral("select d from frwd..acts where num = 'N1'"), QStringLiteral("2026-12-02 00:00:00")},
    });
}

// Typing runs whatever the statement holds: a select without any operator
// converts as the same select with one.
TEST_F(PrecedenceTest, TypingRunsWithoutAnOperator)
{
    for (const char *zone : {"UTC", "Europe/Riga"}) {
        SCOPED_TRACE(zone);
        qv::test::TimeZoneScope scope(zone);
        auto op = loggedIn();
        // Traced for T101, whose d and waybill are null and whose status is 5. isnull(waybill, 0)
        // is the base day, and coalesce(d, status) five days on. The case whose branch is the null
        // d gives null. Status is null on the R rows, so '' is read as 0. max over waybill with ''
        // is the one real waybill. The parameter 2 gives two days on.
        expectTyping(*op, {
            {QStringLiteral("select isnull(waybill, 0) from frwd..acts where num in ('T101')"),
             QStringLiteral("1900-01-01 00:00:00")},
            {QStringLiteral("select coalesce(d, status) from frwd..acts where num in ('T101')"),
             QStringLiteral("1900-01-06 00:00:00")},
            {QStringLiteral("select case num when 'T101' then d else 5 end from frwd..acts where num in ('T101')"),
             QStringLiteral("NULL")},
            {QStringLiteral("select case when status > 1 then 0 else d end from frwd..acts where num in ('T101')"),
             QStringLiteral("1900-01-01 00:00:00")},
            {QStringLiteral("select isnull(status, '') from frwd..acts where num in ('R')"), QStringLiteral("0")},
            {QStringLiteral("select max(isnull(waybill, '')) from frwd..acts"), QStringLiteral("2026-11-01 00:00:00")},
            {QStringLiteral("select isnull(waybill, :z) from frwd..acts where num in ('T101')"),
             QStringLiteral("1900-01-03 00:00:00"), 0, {QStringLiteral("z")}, {2}},
        });
        // An in list and an equality select T101 alike, and each form must answer the same either
        // way.
        for (const char *form : {"isnull(waybill, 0)", "coalesce(d, status)", "coalesce(null, 46356)",
                                 "convert(varchar(10), isnull(waybill, 1), 104)"})
            expectSame(*op, QStringLiteral("select %1 from frwd..acts where num in ('T101')").arg(QLatin1String(form)),
                       QStringLiteral("select %1 from frwd..acts where num = 'T101'").arg(QLatin1String(form)));
    }
}

// What the server refuses of a date, and texts joined by "+".
TEST_F(PrecedenceTest, DatesAreNoNumbersAndTextsAreJoined)
{
    auto op = loggedIn();
    // Traced: sum, avg and ~ on a date give 8117, and abs gives 8116. Texts join with "+", and a
    // null in the join makes the result null. '5' + 1 is 6 because the number wins, while 'a' + 1
    // is refused with 245. - and * on texts give 402. sum(status) is 1 + 2 + 3 + 5 = 11, the R
    // rows' null status ignored.
    expectTyping(*op, {
        {QStringLiteral("select sum(d) from frwd..acts"), QStringLiteral("datetime недопустим для оператора sum"),
         8117},
        {QStringLiteral("select avg(d) from frwd..acts"), QStringLiteral("datetime недопустим для оператора avg"),
         8117},
        {QStringLiteral("select abs(d) from frwd..acts"), QStringLiteral("функции abs"), 8116},
        {QStringLiteral("select ~d from frwd..acts"), QStringLiteral("оператора ~"), 8117},
        {QStringLiteral("select sum(:d)"), QStringLiteral("sum"), 8117, {QStringLiteral("d")},
         {QDate(2026, 12, 2)}},
        {QStringLiteral("select :x + :y"), QStringLiteral("abcd"), 0, {QStringLiteral("x"), QStringLiteral("y")},
         {QStringLiteral("ab"), QStringLiteral("cd")}},
        {QStringLiteral("select 'a' + 'b'"), QStringLiteral("ab")},
        {QStringLiteral("select num + '-' + code from frwd..acts where num = '1201'"),
         QStringLiteral("1201-20261202")},
        {QStringLiteral("select N'№ ' + num + null from frwd..acts where num = '1201'"), QStringLiteral("NULL")},
        {QStringLiteral("select '5' + 1"), QStringLiteral("6")},
        {QStringLiteral("select 'a' + 1"), QStringLiteral("a"), 245},
        {QStringLiteral("select 'a' - 'b'"), QStringLiteral("subtract"), 402},
        {QStringLiteral("select num * code from frwd..acts"), QStringLiteral("multiply"), 402},
        {QStringLiteral("select sum(status) from frwd..acts"), QStringLiteral("11")},
    });
}

// Each pair of a date, a number and a text, as values and as parameters, on
// either side of each operator: the lower type converted to the higher.
TEST_F(PrecedenceTest, EveryPairMeetsInTheHigherType)
{
    struct Operand
    {
        const char *literal;
        const char *parameter;
        QVariant value;
    };
    // The text is a date (two days after 1900-01-01) and a number alike.
    const Operand date{"convert(datetime, '20261202')", ":d", QDate(2026, 12, 2)};
    const Operand number{"2", ":n", 2};
    // As a date this is two days after the base day; as a number it is 19000103.
    const Operand text{"'19000103'", ":t", QStringLiteral("19000103")};
    struct Pair
    {
        const Operand &a;
        const char *op;
        const Operand &b;
        const char *answer; // the refusal's number when it starts with '#'
    };
    // Traced: date + number adds two days, and date - date is the base day. number + text and text
    // + number add as numbers (19000105), while text + text joins. number - text is 2 - 19000103,
    // number / text is 0 in integer division, text / number 9500051 and text % number 1. - and *
    // between two texts are refused with 402.
    const Pair pairs[] = {
        {date, "+", date, "2153-11-02 00:00:00"},   {date, "+", number, "2026-12-04 00:00:00"},
        {number, "+", date, "2026-12-04 00:00:00"}, {date, "+", text, "2026-12-04 00:00:00"},
        {text, "+", date, "2026-12-04 00:00:00"},   {date, "-", date, "1900-01-01 00:00:00"},
        {date, "-", number, "2026-11-30 00:00:00"}, {number, "-", date, "1773-02-01 00:00:00"},
        {date, "-", text, "2026-11-30 00:00:00"},   {text, "-", date, "1773-02-01 00:00:00"},
        {number, "+", number, "4"},                 {number, "+", text, "19000105"},
        {text, "+", number, "19000105"},            {text, "+", text, "1900010319000103"},
        {number, "-", text, "-19000101"},           {text, "-", number, "19000101"},
        {text, "-", text, "#402"},                  {number, "*", text, "38000206"},
        {text, "*", text, "#402"},                  {text, "/", number, "9500051"},
        {number, "/", text, "0"},                   {text, "%", number, "1"},
    };
    const char *const dateOperators[] = {"*", "/", "%"};
    auto op = loggedIn();
    std::vector<Typing> cases;
    for (bool params : {false, true}) {
        // Gives the literal when params is false; otherwise the parameter's name, bound once per
        // case even when it appears on both sides.
        auto side = [&](const Operand &o, QStringList &names, QVariantList &values) {
            if (!params)
                return QString::fromUtf8(o.literal);
            const QString name = QString::fromUtf8(o.parameter).mid(1);
            if (!names.contains(name)) {
                names << name;
                values << o.value;
            }
            return QString::fromUtf8(o.parameter);
        };
        // An answer starting with "#" is a refusal number; any other is the expected shown value.
        auto add = [&](const Operand &a, const QString &op, const Operand &b, const QString &answer) {
            Typing c;
            const QString left = side(a, c.names, c.values);
            const QString right = side(b, c.names, c.values);
            c.sql = QStringLiteral("select %1 %2 %3").arg(left, op, right);
            if (answer.startsWith(u'#')) {
                c.refusal = answer.mid(1).toInt();
                c.answer = QString();
            } else {
                c.answer = answer;
            }
            cases.push_back(c);
        };
        for (const Pair &p : pairs)
            add(p.a, QLatin1String(p.op), p.b, QLatin1String(p.answer));
        // A date with *, / or % on either side.
        for (const char *o : dateOperators)
            for (const Operand *other : {&date, &number, &text}) {
                // *, / and % with a date on either side are refused with 8117.
                add(date, QLatin1String(o), *other, QStringLiteral("#8117"));
                add(*other, QLatin1String(o), date, QStringLiteral("#8117"));
            }
        // Comparisons: the number 2 is below the text 19000103 as numbers (as
        // texts it is above), and both are dates long before the act's.
        struct Compared
        {
            const Operand &a;
            const Operand &b;
            const char *less; // a < b
            const char *equal;
        };
        // Traced: 2 < '19000103' compares as numbers, so it holds. Against a date, the text is
        // read as a date two days after the base day, well before the act. A number against a date
        // is read as a date too, and 2 is also before it.
        for (const Compared &c : {Compared{number, text, "1", "0"}, Compared{text, number, "0", "0"},
                                  Compared{date, text, "0", "0"}, Compared{text, date, "1", "0"},
                                  Compared{date, number, "0", "0"}, Compared{number, date, "1", "0"},
                                  Compared{text, text, "0", "1"}, Compared{date, date, "0", "1"}}) {
            Typing less;
            const QString a = side(c.a, less.names, less.values);
            const QString b = side(c.b, less.names, less.values);
            less.sql = QStringLiteral("select case when %1 < %2 then 1 else 0 end").arg(a, b);
            less.answer = QLatin1String(c.less);
            cases.push_back(less);
            Typing equal = less;
            equal.sql = QStringLiteral("select case when %1 = %2 then 1 else 0 end").arg(a, b);
            equal.answer = QLatin1String(c.equal);
            cases.push_back(equal);
        }
    }
    // The same list in two zones, with one session.
    for (const char *zone : {"UTC", "Europe/Riga"}) {
        SCOPED_TRACE(zone);
        qv::test::TimeZoneScope scope(zone);
        expectTyping(*op, cases);
    }
}

// "Today" of the catalogs' procedures is the server's local date, also where
// it is another day in UTC: a zone is chosen from the hour so that it is.
TEST_F(BuiltInProceduresTest, TodayOfEveryProcedureIsTheLocalDate)
{
    // Picks a zone whose local date differs from UTC's right now. From 10:00 UTC on, UTC+14 is
    // already on the next day; before that, UTC-12 is still on the previous day.
    const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
    const char *zone = utcHour >= 10 ? "Pacific/Kiritimati" : "Etc/GMT+12"; // UTC+14 / UTC-12
    qv::test::TimeZoneScope scope(zone);
    SCOPED_TRACE(zone);
    const QDate local = QDate::currentDate();
    // Confirms the zone choice worked.
    ASSERT_NE(local, QDateTime::currentDateTimeUtc().date());
    // The second cell of expLoadOrder_defVal's answer is its default date.
    const Outcome order = session.execute(QStringLiteral("exec frwd.dbo.expLoadOrder_defVal"));
    ASSERT_TRUE(order.ok) << order.errors[0].message.toStdString();
    const QDateTime dated = order.sets[0].rows[0][1].toDateTime();
    // The second currentDate allows for midnight passing during the call.
    EXPECT_TRUE(dated.date() == local || dated.date() == QDate::currentDate()) << shown(dated).toStdString();
    EXPECT_EQ(dated.time(), QTime(0, 0));
    // The placement report counts days in store to the same day as the stock report's datediff.
    const Outcome arrivals = session.execute(QStringLiteral("select arrival_id from frwd..dspVesselArrival"));
    ASSERT_TRUE(arrivals.ok);
    int checked = 0;
    for (const auto &arrival : arrivals.sets[0].rows) {
        const Outcome cargo = session.execute(
            QStringLiteral("exec frwd.dbo.rptVessel_onBoardCargo @arrival_code = %1").arg(arrival[0].toInt()));
        ASSERT_TRUE(cargo.ok) << cargo.errors[0].message.toStdString();
        const auto &columns = cargo.sets[0].columns;
        // Column positions are found by name; columns.size() means not found.
        size_t srok = columns.size(), act = columns.size();
        for (size_t k = 0; k < columns.size(); ++k) {
            if (columns[k].name == QLatin1String("srok"))
                srok = k;
            if (columns[k].name == QLatin1String("recAct_date"))
                act = k;
        }
        ASSERT_LT(srok, columns.size());
        ASSERT_LT(act, columns.size());
        for (const auto &row : cargo.sets[0].rows) {
            const QDate actDate = row[act].toDateTime().date();
            const qint64 days = actDate.daysTo(QDate::currentDate());
            // srok counts the days from the act to the local today, again allowing for midnight.
            EXPECT_TRUE(row[srok].toLongLong() == days || row[srok].toLongLong() == actDate.daysTo(local))
                << row[srok].toLongLong() << " " << days;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// No procedure, view or script of the catalogs reads SQLite's own clock (UTC),
// and the server reads its one clock in one place.
TEST(ServerClock, NothingReadsSQLitesOwnClock)
{
    // Matches SQLite's own clock in SQL: a quoted 'now', the current_ keywords, the date functions
    // with no argument, and strftime with only a format.
    const QRegularExpression sqliteClock(
        QStringLiteral("['\"]now['\"]|\\bcurrent_(timestamp|date|time)\\b"
                       "|\\b(julianday|date|datetime|time|unixepoch)\\s*\\(\\s*\\)"
                       "|\\bstrftime\\s*\\(\\s*'[^']*'\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    int files = 0;
    // Every .sql file under db, subfolders included. More than 50 files must be read, so a wrong
    // path cannot pass by finding none.
    QDirIterator it(QStringLiteral(QV_SOURCE_DIR "/db"), {QStringLiteral("*.sql")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const auto m = sqliteClock.match(text);
        EXPECT_FALSE(m.hasMatch()) << f.fileName().toStdString() << ": " << m.captured(0).toStdString();
        ++files;
    }
    EXPECT_GT(files, 50);
    // Clock reads in C++: the QDate and QDateTime current calls, currentDateTimeUtc, time(nullptr)
    // and system_clock.
    const QRegularExpression clock(QStringLiteral(R"(currentDate(Time)?\s*\(|currentDateTimeUtc|\btime\s*\(\s*(nullptr|NULL|0)\s*\)|system_clock)"));
    // Only the folder's own .cpp files, not those in folders below it, so this file's clock reads
    // do not count.
    QDirIterator sources(QStringLiteral(QV_SOURCE_DIR "/platform/sqlserver"), {QStringLiteral("*.cpp")}, QDir::Files);
    int readings = 0;
    while (sources.hasNext()) {
        QFile f(sources.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // A match in types.cpp adds 1 and any other adds 100. A total of exactly 1 therefore means
        // one read in types.cpp and none elsewhere: two in types.cpp would give 2, and one
        // elsewhere at least 101.
        for (auto m = clock.globalMatch(text); m.hasNext(); m.next())
            readings += f.fileName().endsWith(QLatin1String("/types.cpp")) ? 1 : 100;
    }
    EXPECT_EQ(readings, 1) << "the server's clock is read by serverNow() alone";
}
