// The ODBC gates against a real ODBC driver (SQLite's), as the host drives them.
#include "odbcgate.h"

#include "qv/clientdataset.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qvPassword.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace qv::gate;

namespace {

// Each test gets a fresh temporary directory and an ADO gate that reaches the SQLite3 ODBC driver,
// with the database file gate.db inside that directory. The gate is connected as user clerk with
// an empty password.
class OdbcGateTest : public ::testing::Test
{
protected:
    // Connection XML and login info are handed to the gate before Connect; both live in members,
    // so what the gate was given stays valid for the whole test.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dbPath = dir.filePath(QStringLiteral("gate.db"));
        // The factory takes the gate id as text and leaves gate null for any other text, hence the
        // check that follows.
        CreateAdoGate(&gate, qvGuidToText(GateID_Ado).c_str());
        ASSERT_NE(gate, nullptr);
        xml = QStringLiteral("<main default=\"true\" gate=\"ado\" serviceDb=\"service\" "
                             "connectionParams=\"Driver=SQLite3;Database=%1\"/>")
                  .arg(dbPath)
                  .toUtf8();
        gate->SetConnectionXml(xml.constData());
        // Zeroing the whole struct leaves the password and every other field empty, and gives the
        // copied user name its terminating zero.
        std::memset(&login, 0, sizeof login);
        std::strcpy(login.UserName, "clerk");
        gate->SetLoginInfo(&login);
        const char *err = nullptr;
        // err may be left null, so it is guarded before being streamed into the message.
        ASSERT_TRUE(gate->Connect(err)) << (err ? err : "");
    }

    // Runs one statement and keeps what it returns in data and error. data is cleared first, so a
    // failed call cannot leave the previous packet behind; tests pass gateModeOpen for queries
    // whose rows they read.
    bool exec(const char *sql, uint8_t mode = gateModeExecute)
    {
        const char *err = nullptr;
        data = nullptr;
        const bool ok = gate->Execute(sql, data, err, mode, true);
        error = QString::fromUtf8(err ? err : "");
        return ok;
    }

    // Counts through the gate itself and reads the first field of the first record; -1 stands for
    // a failed query or a packet the client dataset would not load.
    int countRows(const char *table)
    {
        const QByteArray sql = QByteArray("select count(*) as n from ") + table;
        if (!exec(sql.constData(), gateModeOpen) || !data)
            return -1;
        qv::ClientDataSet ds;
        if (!ds.loadPacket(QByteArray(data)))
            return -1;
        return ds.value(0).toInt();
    }

    QTemporaryDir dir;
    QString dbPath;
    QByteArray xml;
    // Kept as a member: CredentialsCannotAddConnectionAttributes rewrites its password and
    // reconnects without calling SetLoginInfo again.
    TLoginInfo login;
    IDbGate *gate = nullptr;
    // Points at the packet text of the last Execute; tests copy it into a QByteArray before
    // loading.
    const char *data = nullptr;
    QString error;
};

} // namespace

// other starts as a non-null dummy, so a null afterwards shows the factory wrote it. The ADO
// factory refuses both an unrelated GUID text and the BDE gate's own id, while the BDE factory
// accepts the latter.
TEST_F(OdbcGateTest, FactoryAcceptsOnlyItsOwnExactGuidText)
{
    IDbGate *other = reinterpret_cast<IDbGate *>(0x1);
    CreateAdoGate(&other, "{29ef15e8-0c3b-40eb-8349-d35fab4e3438}");
    EXPECT_EQ(other, nullptr);
    CreateAdoGate(&other, qvGuidToText(GateID_Bde).c_str());
    EXPECT_EQ(other, nullptr);
    CreateBdeGate(&other, qvGuidToText(GateID_Bde).c_str());
    EXPECT_NE(other, nullptr);
}

TEST_F(OdbcGateTest, TypedColumnsReachThePacket)
{
    ASSERT_TRUE(exec("create table t (id integer primary key autoincrement, name varchar(20), "
                     "price decimal(10,2), born date, ok bit, qty integer)"))
        << error.toStdString();
    // The doubled quote in the SQL literal arrives as one quote, as the first check shows; the
    // next row leaves every column but id null.
    ASSERT_TRUE(exec("insert into t (name, price, born, ok, qty) values ('Груз ''А''', 12.5, '2026-12-14', 1, 7)"));
    ASSERT_TRUE(exec("insert into t (name) values (null)"));
    ASSERT_TRUE(exec("select name, price, born, qty from t order by id", gateModeOpen)) << error.toStdString();
    ASSERT_NE(data, nullptr);
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(QByteArray(data))) << ds.errorText().toStdString();
    // value() reads the current record, which starts at the first; next() moves to the row with
    // the null name.
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.value(QStringLiteral("name")).toString(), QStringLiteral("Груз 'А'"));
    // The driver's integer column must reach the client as an Integer field, not as text.
    EXPECT_EQ(ds.field(ds.fieldIndex(QStringLiteral("qty"))).type, qv::FieldType::Integer);
    EXPECT_EQ(ds.value(QStringLiteral("qty")).toInt(), 7);
    ds.next();
    EXPECT_TRUE(ds.isNull(ds.fieldIndex(QStringLiteral("name"))));
}

// Whatever names the driver gives the columns (none, twice the same, with
// blanks and punctuation, not Latin), the packet loads into the client
// dataset, whose own packet loads again with the same names.
TEST_F(OdbcGateTest, EveryResultColumnLoadsUnderTheNameItIsGiven)
{
    ASSERT_TRUE(exec("create table t (a integer, b varchar(10))")) << error.toStdString();
    ASSERT_TRUE(exec("insert into t values (1, 'x')"));
    const struct
    {
        const char *sql;
        QStringList names;
    } cases[] = {
        {"select a, a, b, a from t", {"a", "a_1", "b", "a_2"}},
        // (SQLite's driver describes a name by what follows its last ".": no dot here.)
        {"select a as \"Дата прибытия\", b as \"Кол-во, шт\", a as \"1-й (ключ)\", b as \"a:b\" from t",
         {"Дата прибытия", "Кол-во, шт", "1-й (ключ)", "a:b"}},
        // Named in order: the third finds "COLUMN1" taken by the first.
        {"select a as \"\", b as \"\", a as COLUMN1 from t", {"COLUMN1", "COLUMN2", "COLUMN1_1"}},
        // SQLite's driver names an expression by its text, as SQLite does.
        {"select count(*), max(a) + 1 from t", {"count(*)", "max(a) + 1"}},
    };
    // Each packet is loaded, written out again by the client dataset and loaded a second time; the
    // two written packets must be identical, and the names are read from the second load.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_TRUE(exec(c.sql, gateModeOpen)) << error.toStdString();
        qv::ClientDataSet first;
        ASSERT_TRUE(first.loadPacket(QByteArray(data))) << first.errorText().toStdString() << "\n" << data;
        qv::ClientDataSet second;
        ASSERT_TRUE(second.loadPacket(first.packet())) << second.errorText().toStdString();
        EXPECT_EQ(second.packet(), first.packet());
        QStringList names;
        for (int i = 0; i < second.fieldCount(); ++i)
            names << second.field(i).name;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(second.recordCount(), 1);
    }
}

// A failed Execute returns false and leaves an HTML message in err: a paragraph, then a table
// whose header row names the diagnostic columns, with the driver's text naming the missing table.
TEST_F(OdbcGateTest, ServerErrorGivesDiagnosticsTable)
{
    EXPECT_FALSE(exec("select * from no_such_table", gateModeOpen));
    EXPECT_TRUE(error.startsWith(QStringLiteral("<p>"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("<tr><td>SQL state</td><td>Native error</td><td>Description</td></tr>")));
    EXPECT_TRUE(error.contains(QStringLiteral("no_such_table")));
}

// The texts begin tran, commit and rollback are run as the connection's own transaction calls; row
// counts taken between them show which inserts stayed.
TEST_F(OdbcGateTest, TransactionTextsRunAsConnectionTransactions)
{
    ASSERT_TRUE(exec("create table t (a integer)"));
    ASSERT_TRUE(exec("begin tran"));
    ASSERT_TRUE(exec("insert into t values (1)"));
    ASSERT_TRUE(exec("rollback"));
    EXPECT_EQ(countRows("t"), 0);

    ASSERT_TRUE(exec("begin tran"));
    ASSERT_TRUE(exec("insert into t values (1)"));
    ASSERT_TRUE(exec("commit"));
    EXPECT_EQ(countRows("t"), 1);

    // A failure inside a transaction takes back what the transaction wrote.
    ASSERT_TRUE(exec("begin tran"));
    ASSERT_TRUE(exec("insert into t values (2)"));
    EXPECT_FALSE(exec("insert into missing values (3)"));
    // Still 1: only the row committed earlier remains.
    EXPECT_EQ(countRows("t"), 1);
    EXPECT_FALSE(exec("commit")) << "nothing is left open to commit";
}

// Parameter names are given as one ;-separated text, in the order of the QVariantList values;
// QVariant::fromValue(nullptr) stands for an SQL null. The bytes include a zero and 0xfe, so they
// must come back byte for byte.
TEST_F(OdbcGateTest, ParametersAreBoundAsBlobs)
{
    ASSERT_TRUE(exec("create table img (a blob, b blob)"));
    const char *err = nullptr;
    const QByteArray bytes("\x00\x01\xfe", 3);
    ASSERT_TRUE(gate->ExecuteParams("insert into img (a, b) values (:a, :b)", "a;b",
                                    QVariant(QVariantList{bytes, QVariant::fromValue(nullptr)}), data, err, 0, true))
        << err;
    ASSERT_TRUE(exec("select a, b from img", gateModeOpen));
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(QByteArray(data)));
    EXPECT_EQ(ds.value(0).toByteArray(), bytes);
    EXPECT_TRUE(ds.isNull(1));
}

// A value other than bytes is bound as its type, not as the bytes of its
// text: a date as a timestamp (the wall-clock time it shows, whatever the
// zone), a number as a number, a text as a text; so the driver finds the rows
// a date selects and counts with the numbers.
TEST_F(OdbcGateTest, ParametersAreBoundAsTheirTypes)
{
    ASSERT_TRUE(exec("create table v (d timestamp, n integer, r double, s varchar(20))")) << error.toStdString();
    const char *err = nullptr;
    ASSERT_TRUE(gate->ExecuteParams("insert into v (d, n, r, s) values (:d, :n, :r, :s)", "d;n;r;s",
                                    QVariant(QVariantList{QDateTime(QDate(2026, 12, 2), QTime(10, 30, 15)), 41, 0.25,
                                                          QStringLiteral("Груз")}),
                                    data, err, 0, true))
        << err;
    // typeof is SQLite's own function giving each value's storage class, so the checks below see
    // how every parameter was stored: the timestamp as text, then integer, real and text.
    ASSERT_TRUE(exec("select typeof(d) as td, d, typeof(n) as tn, n, typeof(r) as tr, r, typeof(s) as ts, s from v",
                     gateModeOpen))
        << error.toStdString();
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(QByteArray(data)));
    EXPECT_EQ(ds.value(QStringLiteral("td")).toString(), QStringLiteral("text"));
    // The stored text reads back as the same wall-clock date and time that was bound.
    const QDateTime stored = ds.value(QStringLiteral("d")).toDateTime();
    EXPECT_EQ(stored.date(), QDate(2026, 12, 2));
    EXPECT_EQ(stored.time(), QTime(10, 30, 15));
    EXPECT_EQ(ds.value(QStringLiteral("tn")).toString(), QStringLiteral("integer"));
    EXPECT_EQ(ds.value(QStringLiteral("n")).toInt(), 41);
    EXPECT_EQ(ds.value(QStringLiteral("tr")).toString(), QStringLiteral("real"));
    EXPECT_DOUBLE_EQ(ds.value(QStringLiteral("r")).toDouble(), 0.25);
    EXPECT_EQ(ds.value(QStringLiteral("ts")).toString(), QStringLiteral("text"));
    EXPECT_EQ(ds.value(QStringLiteral("s")).toString(), QStringLiteral("Груз"));
    // A QDate and a QDateTime of that day find the row by its day; a number
    // counts as a number.
    for (const QVariant &day : {QVariant(QDate(2026, 12, 2)), QVariant(QDateTime(QDate(2026, 12, 2), QTime(0, 0)))}) {
        SCOPED_TRACE(day.typeName());
        ASSERT_TRUE(gate->ExecuteParams("select count(*) as c, :n + 1 as m from v where d >= :d and d < :e", "d;e;n",
                                        QVariant(QVariantList{day, QDate(2026, 12, 3), 41}), data, err, 1, true))
            << err;
        qv::ClientDataSet found;
        ASSERT_TRUE(found.loadPacket(QByteArray(data)));
        EXPECT_EQ(found.value(QStringLiteral("c")).toInt(), 1);
        EXPECT_EQ(found.value(QStringLiteral("m")).toInt(), 42);
    }
}

// One case: the user and password copied into a login, and the whole connection string expected
// from them.
struct Credentials
{
    const char *user, *password, *expected;
};

// The exact text the gate hands the driver: a user name or password can never
// end an attribute or open another one.
TEST(OdbcConnectionString, CredentialsStayInsideTheirAttributes)
{
    // Each value is wrapped in braces, and a } inside it is doubled, while {, ;, = and spaces stay
    // as they are. So x}y becomes {x}}y}, a lone } becomes {}}}, and an empty password still gives
    // PWD={}.
    const Credentials cases[] = {
        {"clerk", "secret", "Driver=X;Database=d;UID={clerk};PWD={secret}"},
        {"clerk", "a;Database=other", "Driver=X;Database=d;UID={clerk};PWD={a;Database=other}"},
        {"clerk", "x}y", "Driver=X;Database=d;UID={clerk};PWD={x}}y}"},
        {"clerk", "}", "Driver=X;Database=d;UID={clerk};PWD={}}}"},
        {"clerk", "{x", "Driver=X;Database=d;UID={clerk};PWD={{x}"},
        {"clerk", "a=b", "Driver=X;Database=d;UID={clerk};PWD={a=b}"},
        {"clerk", " pad ", "Driver=X;Database=d;UID={clerk};PWD={ pad }"},
        {"ив ан;PWD=x", "p", "Driver=X;Database=d;UID={ив ан;PWD=x};PWD={p}"},
        {"a}b{", "", "Driver=X;Database=d;UID={a}}b{};PWD={}"},
    };
    for (const Credentials &c : cases) {
        TLoginInfo login{};
        std::strcpy(login.UserName, c.user);
        std::strcpy(login.Password, c.password);
        EXPECT_EQ(odbcConnectionString(QStringLiteral("Driver=X;Database=d"), &login), QByteArray(c.expected))
            << c.user << " / " << c.password;
    }
    // With Integrated set, neither UID nor PWD is written, whatever the password holds;
    // Trusted_Connection=yes is appended instead.
    TLoginInfo integrated{};
    integrated.Integrated = 1;
    std::strcpy(integrated.Password, "ignored");
    EXPECT_EQ(odbcConnectionString(QStringLiteral("Driver=X"), &integrated), QByteArray("Driver=X;Trusted_Connection=yes"));
    // A data source name is braced only when it holds a semicolon: qv test stays bare, while a;b
    // becomes {a;b}. User and password are braced and escaped as above.
    TLoginInfo bde{};
    std::strcpy(bde.UserName, "u;x");
    std::strcpy(bde.Password, "p}");
    EXPECT_EQ(odbcDataSourceString(QStringLiteral("qv test"), &bde), QByteArray("DSN=qv test;UID={u;x};PWD={p}}}"));
    EXPECT_EQ(odbcDataSourceString(QStringLiteral("a;b"), &bde), QByteArray("DSN={a;b};UID={u;x};PWD={p}}}"));
}

// The loginTimeout attribute counts only as a positive whole number, with spaces around it
// allowed; empty, zero, negative or non-numeric text falls back to kOdbcLoginTimeoutDefault.
TEST(OdbcConnectionString, LoginTimeoutComesFromTheDataSource)
{
    const struct {
        const char *attribute;
        int seconds;
    } cases[] = {{"", kOdbcLoginTimeoutDefault}, {"5", 5}, {" 30 ", 30}, {"0", kOdbcLoginTimeoutDefault},
                 {"-3", kOdbcLoginTimeoutDefault}, {"x", kOdbcLoginTimeoutDefault}};
    for (const auto &c : cases)
        EXPECT_EQ(odbcLoginTimeout(QString::fromUtf8(c.attribute)), c.seconds) << c.attribute;
}

namespace {

// A server on 127.0.0.1 that accepts a connection and never says a word.
struct SilentServer
{
    int listener = -1;
    int port = 0;
    // Accepted sockets stay open until the destructor, so the client sees a live connection on
    // which nothing ever arrives.
    std::vector<int> accepted;
    std::thread acceptor;

    // Binding to port 0 lets the system choose a free port, which getsockname then reads back into
    // port.
    SilentServer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        listen(listener, 4);
        acceptor = std::thread([this] {
            // Blocks until a client connects or the listener is shut down; at most one connection
            // is taken.
            const int s = accept(listener, nullptr, nullptr);
            if (s >= 0)
                accepted.push_back(s);
        });
    }
    // The listener is shut down before the thread is joined, so an accept still waiting returns
    // and join does not hang. accepted is read only after join, when the thread has finished
    // writing it.
    ~SilentServer()
    {
        shutdown(listener, SHUT_RDWR);
        close(listener);
        acceptor.join();
        for (int s : accepted)
            close(s);
    }
};

IDbGate *silentDriverGate(int port, const char *timeout, QByteArray &xml, TLoginInfo &login)
{
    IDbGate *gate = nullptr;
    CreateAdoGate(&gate, qvGuidToText(GateID_Ado).c_str());
    // The first arg call fills %1 and %2; the port fills %3 in a second call.
    xml = QStringLiteral("<main default=\"true\" gate=\"ado\" serviceDb=\"service\" loginTimeout=\"%1\" "
                         "connectionParams=\"Driver=%2;Server=127.0.0.1;Port=%3\"/>")
              .arg(QLatin1String(timeout), QStringLiteral(QV_SILENT_DRIVER))
              .arg(port)
              .toUtf8();
    gate->SetConnectionXml(xml.constData());
    std::memset(&login, 0, sizeof login);
    std::strcpy(login.UserName, "clerk");
    std::strcpy(login.Password, "secret");
    gate->SetLoginInfo(&login);
    return gate;
}

} // namespace

// With loginTimeout 1, Connect fails and the gate stays disconnected. The message opens with a
// sentence naming the 1 second, lists state HYT00 in its table, and does not repeat the password.
TEST(OdbcLogin, SilentServerEndsInATimeOutError)
{
    SilentServer server;
    QByteArray xml;
    TLoginInfo login;
    IDbGate *gate = silentDriverGate(server.port, "1", xml, login);
    const char *err = nullptr;
    EXPECT_FALSE(gate->Connect(err));
    EXPECT_FALSE(gate->IsConnected());
    const QString html = QString::fromUtf8(err ? err : "");
    EXPECT_TRUE(html.startsWith(QStringLiteral("<p>Сервер базы данных не ответил за 1 с"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td>HYT00&nbsp;</td>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("secret"))) << html.toStdString();
}

// A "}" would end the braced value early and the driver would read the rest
// as attributes of its own: such a log-in never reaches the driver.
TEST(OdbcLogin, BracesInNameOrPasswordAreRefusedBeforeTheDriverIsAsked)
{
    struct Case
    {
        const char *user;
        const char *password;
        // The start of the sentence the refusal must open with.
        const char *mentions; // empty: allowed
    };
    // Only braces are refused, in the user name as in the password; semicolons, = and spaces alone
    // pass.
    const Case cases[] = {
        {"clerk", "x};Server=127.0.0.1;Port=1;{", "Пароль не может содержать фигурные скобки"},
        {"clerk", "{x", "Пароль не может содержать фигурные скобки"},
        {"cl}erk", "secret", "Имя пользователя не может содержать фигурные скобки"},
        {"{clerk", "secret", "Имя пользователя не может содержать фигурные скобки"},
        {"clerk", "a;b=c d", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        TLoginInfo login{};
        std::strcpy(login.UserName, c.user);
        std::strcpy(login.Password, c.password);
        const QString refusal = odbcLoginRefusal(&login);
        // The refusal text is empty exactly when the case expects none.
        EXPECT_EQ(refusal.isEmpty(), *c.mentions == 0) << refusal.toStdString();
        if (*c.mentions)
            EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.mentions))) << refusal.toStdString();
        // The password window and the administration card refuse with the same sentence.
        if (!qvPasswordRefusal(QString::fromUtf8(c.password)).isEmpty())
            EXPECT_EQ(refusal, qvPasswordRefusal(QString::fromUtf8(c.password)));
    }
    // Through the gate: refused at once, the driver (silent, it would wait) never called.
    SilentServer server;
    QByteArray xml;
    TLoginInfo login;
    // loginTimeout 5: had the silent driver been called, Connect would have waited up to 5 s, so
    // finishing in under 4 s shows the refusal came first.
    IDbGate *gate = silentDriverGate(server.port, "5", xml, login);
    // Changed after silentDriverGate handed login to the gate; the refusal below shows Connect saw
    // the new password.
    std::strcpy(login.Password, "x};Port=1;{");
    const auto started = std::chrono::steady_clock::now();
    const char *err = nullptr;
    EXPECT_FALSE(gate->Connect(err));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    const QString html = QString::fromUtf8(err ? err : "");
    EXPECT_TRUE(html.contains(QStringLiteral("Пароль не может содержать фигурные скобки"))) << html.toStdString();
    // The refused password's text is not echoed into the message.
    EXPECT_FALSE(html.contains(QStringLiteral("Port=1"))) << html.toStdString();
}

TEST(OdbcLogin, RefusedConnectionGivesTheRussianReason)
{
    int port = 0;
    {
        SilentServer gone; // its port is closed again when the test connects
        port = gone.port;
    }
    QByteArray xml;
    TLoginInfo login;
    // Nothing listens on that port any more, so the connection is refused and the message opens
    // with the sentence for state 08001.
    IDbGate *gate = silentDriverGate(port, "5", xml, login);
    const char *err = nullptr;
    EXPECT_FALSE(gate->Connect(err));
    EXPECT_TRUE(QString::fromUtf8(err ? err : "").startsWith(QStringLiteral("<p>Не удалось соединиться с сервером базы данных.</p>")))
        << err;
    // odbcReason picks a sentence by SQL state and by whether a connection was being made; 42S02
    // outside connecting gets the general query-failure sentence.
    const struct {
        const char *state;
        bool connecting;
        const char *reason;
    } reasons[] = {
        {"28000", true, "Сервер базы данных отказал во входе: неверное имя пользователя или пароль."},
        {"08001", true, "Не удалось соединиться с сервером базы данных."},
        {"HYT00", true, "Сервер базы данных не ответил вовремя: время ожидания входа истекло."},
        {"08S01", false, "Соединение с сервером базы данных потеряно."},
        {"42S02", false, "Сервер базы данных не выполнил запрос."},
    };
    for (const auto &r : reasons)
        EXPECT_EQ(odbcReason(QString::fromLatin1(r.state), r.connecting), QString::fromUtf8(r.reason)) << r.state;
}

// Reconnects with a password that tries to append its own Database attribute. Since it stays
// inside PWD's braces, the table is created in gate.db and other.db never appears.
TEST_F(OdbcGateTest, CredentialsCannotAddConnectionAttributes)
{
    gate->Disconnect();
    const QString other = dir.filePath(QStringLiteral("other.db"));
    // The fixture's login struct is rewritten in place; SetLoginInfo is not called again.
    std::strcpy(login.Password, QStringLiteral("x;Database=%1").arg(other).toUtf8().constData());
    const char *err = nullptr;
    ASSERT_TRUE(gate->Connect(err)) << (err ? err : "");
    ASSERT_TRUE(exec("create table marker (a integer)"));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(dbPath));
}

// The BDE gate connects by data source name. ODBCINI points the driver manager at a temporary
// odbc.ini whose qvtest entry names the SQLite3 driver and bde.db, and the server attribute names
// that entry.
TEST(BdeOdbcGate, ConnectsThroughDataSourceName)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
    const QString db = dir.filePath(QStringLiteral("bde.db"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[qvtest]\nDriver=SQLite3\nDatabase=%1\n").arg(db).toUtf8());
    f.close();
    // Overwrites ODBCINI for the rest of the process.
    setenv("ODBCINI", ini.toUtf8().constData(), 1);

    IDbGate *gate = nullptr;
    CreateBdeGate(&gate, qvGuidToText(GateID_Bde).c_str());
    ASSERT_NE(gate, nullptr);
    gate->SetConnectionXml("<main default=\"true\" gate=\"bde\" serviceDb=\"service\" server=\"qvtest\"/>");
    TLoginInfo login{};
    login.Integrated = 1; // not read by this gate
    gate->SetLoginInfo(&login);
    const char *err = nullptr, *data = nullptr;
    ASSERT_TRUE(gate->Connect(err)) << (err ? err : "");
    ASSERT_TRUE(gate->Execute("create table t (a integer)", data, err, 0, true)) << err;
    // The file exists only if the data source's Database setting was used.
    EXPECT_TRUE(QFile::exists(db));
    EXPECT_FALSE(gate->Execute("select * from nothing", data, err, 1, true));
    // The BDE form of an error opens with an empty paragraph before its table.
    EXPECT_TRUE(QString::fromUtf8(err).startsWith(QStringLiteral("<p></p><table"))) << err;

    // The data source's driver reports the key as auto-incremented; the BDE form drops the mark.
    ASSERT_TRUE(gate->Execute("create table k (id integer primary key autoincrement, n int)", data, err, 0, true))
        << err;
    ASSERT_TRUE(gate->Execute("insert into k (n) values (1)", data, err, 0, true)) << err;
    ASSERT_TRUE(gate->Execute("select id, n from k", data, err, 1, true)) << err;
    EXPECT_FALSE(QByteArray(data).contains("Autoinc")) << data;
    EXPECT_FALSE(QByteArray(data).contains("readonly")) << data;
    // The same table is read through the ADO gate on the same file, for comparison.
    IDbGate *ado = nullptr;
    CreateAdoGate(&ado, qvGuidToText(GateID_Ado).c_str());
    const QByteArray adoXml = QStringLiteral("<main default=\"true\" gate=\"ado\" serviceDb=\"service\" "
                                             "connectionParams=\"Driver=SQLite3;Database=%1\"/>")
                                  .arg(db)
                                  .toUtf8();
    ado->SetConnectionXml(adoXml.constData());
    ado->SetLoginInfo(&login);
    ASSERT_TRUE(ado->Connect(err)) << (err ? err : "");
    ASSERT_TRUE(ado->Execute("select id, n from k", data, err, 1, true)) << err;
    EXPECT_TRUE(QByteArray(data).contains("Autoinc")) << "the ADO form keeps it: " << data;
}
