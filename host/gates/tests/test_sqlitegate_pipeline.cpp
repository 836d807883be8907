// The packets of large result sets, written on a thread of their own past a
// number of rows, against the same answers written row by row on the calling
// thread: the same bytes, the same refusals, whatever the rows hold.
#include "embeddedgatetest.h"
#include "qvGate.h"
#include "qvSqlServer.h"

#include "qv/clientdataset.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <sqlite3.h>

namespace {

// Both the row count of table kinds and the first packet's expected rows; "every third row"
// expects 9000 / 3 = 3000, and the part-way gate's threshold of 2500 falls inside it.
constexpr int kRows = 9000; // seven batches and more of the widest table

// What one call answered: its packets, or its error.
struct Answer
{
    bool ok = false;
    // execute pushes at most one packet; executeMulti pushes one per set, and only when the call
    // succeeded.
    std::vector<QByteArray> packets;
    QByteArray error;
};

// A text cell's bytes for row r: cut by the column's width or not, escapes,
// controls, letters of two, three and four bytes, and bytes that are no UTF-8.
QByteArray textOf(int r)
{
    // Row r gets kind r % 11: r = 4 is even and takes "1234567z" then the four-byte letter, while
    // r = 15 is odd and takes "12345", the letter, then "z".
    switch (r % 11) {
    case 0: return QByteArray();
    case 1: return QStringLiteral("Груз №%1").arg(r).toUtf8();
    case 2: return QStringLiteral("<&> \"%1\" 'x'").arg(r).toUtf8();
    case 3: return QByteArray("a\tb\nc\rd\x01\x1F") + QByteArray::number(r);
    case 4: return r % 2 ? QByteArray("12345\xF0\x9F\x98\x80z") : QByteArray("1234567z\xF0\x9F\x98\x80"); // pairs by the cut
    case 5: return QByteArray("ab\xFF\xC2z") + QByteArray::number(r);
    case 6: return QStringLiteral("€ёЖ%1\uFEFF").arg(r).toUtf8();
    case 7: return QByteArray("\xEE\x80\x80 private ") + QByteArray::number(r);
    case 8: return QByteArray("del \x7F and \x1B esc");
    case 9: return QStringLiteral("Контейнер %1 — Новороссийск").arg(r).toUtf8();
    default: return QByteArray("plain ascii text ") + QByteArray::number(r);
    }
}

// The stored text of a datetime, valid or not (those are read another way).
QByteArray dateOf(int r)
{
    // Kinds 0 to 6 are fixed texts; any other row builds a date from r, e.g. r = 7 gives
    // "1760-08-08 07:07:49".
    switch (r % 13) {
    case 0: return "2023-02-29 10:00:00";
    case 1: return "0000-01-01 00:00:00";
    case 2: return "2024-13-01 00:00:00";
    case 3: return "2024-01-31 24:00:00";
    case 4: return "20240131";
    case 5: return "not a date";
    case 6: return "2024-02-29 23:59:59";
    default:
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", 1753 + r % 8000, 1 + r % 12, 1 + r % 28, r % 24,
                                 r % 60, (r * 7) % 60)
            .toLatin1();
    }
}

// Reports a failed statement with SQLite's message and returns the outcome, so fillCatalog can
// chain steps with && and skip the rest after the first failure.
bool exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok)
        ADD_FAILURE() << sql << ": " << (message ? message : "");
    sqlite3_free(message);
    return ok;
}

// Row r of every kind of column, with nulls in each now and then; the
// table "bad" refuses its row 6000 (300 is no tinyint).
bool fillCatalog(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // Schema first, then "begin", so that all 9000 inserts and the copy into bad share one
    // transaction closed by the final "commit"; if a step fails, commit is never reached.
    bool ok = exec(db, "create table qvLogins (login_name text, pwd_hash text);"
                       "create table kinds (id int primary key, i int, bi bigint, si smallint, ti tinyint, b bit,"
                       " f float, m money, dec decimal(12,2), dt datetime, s nvarchar(8), vs varchar(40), tx ntext,"
                       " vb varbinary(6), g uniqueidentifier);"
                       "create table bad (id int primary key, ti tinyint, s nvarchar(20));"
                       "begin")
              && [&] {
                     sqlite3_stmt *st = nullptr;
                     // Prepared once and reset after each row rather than prepared per row.
                     if (sqlite3_prepare_v2(db, "insert into kinds values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11,"
                                                " ?12, ?13, ?14, ?15)",
                                            -1, &st, nullptr)
                         != SQLITE_OK)
                         return false;
                     bool fine = true;
                     // Stops at the first row whose step fails, and fillCatalog then reports
                     // failure.
                     for (int r = 1; fine && r <= kRows; ++r) {
                         sqlite3_bind_int(st, 1, r);
                         // The column of the row's number, besides the key, is null in turn.
                         const int nullColumn = 2 + r % 17;
                         // Checked before 397, though no row up to 9000 is a multiple of both; r =
                         // 499 stores text in an int column and r = 397 a value past 32 bits;
                         // otherwise r = 1 gives -99963.
                         if (r % 499 == 0)
                             sqlite3_bind_text(st, 2, "not a number", -1, SQLITE_TRANSIENT);
                         else if (r % 397 == 0)
                             sqlite3_bind_int64(st, 2, 3000000000LL); // past an int
                         else
                             sqlite3_bind_int(st, 2, r * 37 - 100000);
                         // Odd rows positive, even rows negative: r = 1 gives 1000000000007, r = 2
                         // gives -2000000000014; r = 9000 stays well within 64 bits.
                         sqlite3_bind_int64(st, 3, qint64(r) * 1000000000007LL * (r % 2 ? 1 : -1));
                         sqlite3_bind_int(st, 4, r % 60000 - 30000);
                         // Always 0..255 here; only table bad holds a value out of range.
                         sqlite3_bind_int(st, 5, r % 256);
                         sqlite3_bind_int(st, 6, r % 2);
                         // Every fifth row a very large float, e.g. r = 5 gives 2e299.
                         sqlite3_bind_double(st, 7, r % 5 == 0 ? 1e300 / r : r * 1.25 - 7.1);
                         sqlite3_bind_double(st, 8, r * 0.01);
                         sqlite3_bind_double(st, 9, r / 4.0);
                         const QByteArray date = dateOf(r);
                         sqlite3_bind_text(st, 10, date.constData(), int(date.size()), SQLITE_TRANSIENT);
                         const QByteArray text = textOf(r);
                         sqlite3_bind_text(st, 11, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                         const QByteArray other = textOf(r + 3) + "\"quoted\"";
                         sqlite3_bind_text(st, 12, other.constData(), int(other.size()), SQLITE_TRANSIENT);
                         // Every 500th row stores 300 copies of its text, a memo far longer than
                         // the rest.
                         const QByteArray memo = r % 500 == 0 ? textOf(r).repeated(300) : textOf(r + 5);
                         sqlite3_bind_text(st, 13, memo.constData(), int(memo.size()), SQLITE_TRANSIENT);
                         // r in hex, cut to six bytes; 9000 is "2328", so no row reaches the cut.
                         const QByteArray blob = QByteArray::number(r, 16).left(6);
                         sqlite3_bind_blob(st, 14, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
                         // The guid's first group is r in eight upper-case hex digits; the rest is
                         // the same for every row.
                         const QByteArray guid = QString::asprintf("{%08X-8B86-D011-B42D-00C04FC964FF}", r).toLatin1();
                         sqlite3_bind_text(st, 15, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
                         // Every parameter is bound again above, so a null set here never carries
                         // into the next row even though reset keeps bindings; r = 3 gives
                         // nullColumn 5, so ti is null.
                         if (r % 3 == 0)
                             sqlite3_bind_null(st, nullColumn);
                         fine = sqlite3_step(st) == SQLITE_DONE;
                         sqlite3_reset(st);
                     }
                     sqlite3_finalize(st);
                     return fine;
                 }()
              && exec(db, "insert into bad select id, case when id = 6000 then 300 else id % 200 end, s from kinds;"
                          "commit");
    // Closed on every path, whether or not the fill succeeded.
    sqlite3_close(db);
    return ok;
}

class PacketThreadTest : public ::testing::Test
{
protected:
    // Builds the demo databases and loads the gate into the shared dir and alloc, then adds
    // catalog "pipe" beside them; a fatal failure stops before the fill.
    static void SetUpTestSuite()
    {
        gatetest::makeDemoDatabasesAndLoadGate(dir, alloc);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(fillCatalog(qv::sql::demoCatalogFile(dir->path(), QStringLiteral("pipe"))));
    }
    static void TearDownTestSuite() { delete dir; }

    // A gate whose sets go to a writer thread past threadRows rows.
    IDbGate *connect(int threadRows)
    {
        // Each call allocates a new gate logged in as the demo operator; null on any failure,
        // which the test asserts against.
        IDbGate *gate = nullptr;
        alloc(&gate, gatetest::kGateGuid);
        if (!gate)
            return nullptr;
        // Lists "pipe" among the catalogs so queries can name pipe.dbo tables; packetThreadRows
        // carries the threshold.
        const QByteArray xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" "
                                              "dataDir=\"%1\" catalogs=\"service;pipe\" packetThreadRows=\"%2\"/>")
                                   .arg(dir->path())
                                   .arg(threadRows)
                                   .toUtf8();
        gate->SetConnectionXml(xml.constData());
        TLoginInfo login{};
        std::strcpy(login.UserName, "operator");
        std::strcpy(login.Password, "operator-pw");
        gate->SetLoginInfo(&login);
        const char *error = nullptr;
        return gate->Connect(error) ? gate : nullptr;
    }

    // Shared by every test of the suite, set once in SetUpTestSuite.
    static inline QTemporaryDir *dir = nullptr;
    static inline TAllocGate alloc = nullptr;
};

// Copies the packet and error into the answer at once; a null error becomes empty so answers from
// different gates compare equal.
Answer execute(IDbGate *gate, const char *sql)
{
    Answer answer;
    const char *data = nullptr, *error = nullptr;
    answer.ok = gate->Execute(sql, data, error, gateModeOpen, true);
    if (data)
        answer.packets.push_back(QByteArray(data));
    answer.error = QByteArray(error ? error : "");
    return answer;
}

// Packets are copied only on success, so a refused multi call yields no packets whatever count
// says.
Answer executeMulti(IDbGate *gate, const char *sql)
{
    Answer answer;
    const char *const *packets = nullptr;
    int32_t count = 0;
    const char *error = nullptr;
    answer.ok = gate->ExecuteMulti(sql, packets, count, error, true);
    for (int32_t i = 0; answer.ok && i < count; ++i)
        answer.packets.push_back(QByteArray(packets[i]));
    answer.error = QByteArray(error ? error : "");
    return answer;
}

} // namespace

// Every case through a gate that never starts the thread, one that starts it
// at the first row and one that starts it part way through the rows.
TEST_F(PacketThreadTest, PacketsAndRefusalsAreTheOnesWrittenOnTheCallingThread)
{
    // Far above any set's rows, so this gate never starts the writer thread and serves as the
    // reference; 1 starts it at the first row, and 2500 starts it inside the 9000-row sets.
    IDbGate *alone = connect(1000000000);
    IDbGate *fromFirst = connect(1);
    IDbGate *partWay = connect(2500);
    ASSERT_TRUE(alone && fromFirst && partWay);

    struct Case {
        const char *name;
        const char *sql;
        bool multi;
        bool ok;       // the answer's outcome, the same on every path
        int firstRows; // rows of the first packet, when it comes
    };
    // SQLite raises integer overflow for the abs of the smallest 64-bit integer, so these
    // statements fail only on reaching id 7000 or 4000, after many rows were read; the last case
    // checks that each gate still answers afterwards.
    const Case cases[] = {
        {"every kind of cell", "select * from pipe.dbo.kinds order by id", false, true, kRows},
        {"every third row", "select * from pipe.dbo.kinds where id % 3 = 0 order by id desc", false, true, kRows / 3},
        {"no rows", "select * from pipe.dbo.kinds where id < 0", false, true, 0},
        {"a narrow set", "select id, s from pipe.dbo.kinds", false, true, kRows},
        {"several sets", "select * from pipe.dbo.kinds; select id, s from pipe.dbo.kinds where id < 10; "
                         "select id, dt, tx from pipe.dbo.kinds where id > 2000; select * from pipe.dbo.kinds",
         true, true, kRows},
        {"a row that does not fit its field", "select id, ti, s from pipe.dbo.bad order by id", false, false, 0},
        {"a large set before a refused one", "select * from pipe.dbo.kinds; select id, ti from pipe.dbo.bad", true,
         false, 0},
        {"a statement failing part way through its rows",
         "select id, s, dt from pipe.dbo.kinds where case when id = 7000 then abs(-9223372036854775807 - 1) else 1 "
         "end = 1",
         false, false, 0},
        {"a failure after a large set",
         "select * from pipe.dbo.kinds; select id from pipe.dbo.kinds where case when id = 4000 then "
         "abs(-9223372036854775807 - 1) else 1 end = 1",
         true, false, 0},
        {"the same again after the failures", "select * from pipe.dbo.kinds order by id", false, true, kRows},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&c](IDbGate *gate) { return c.multi ? executeMulti(gate, c.sql) : execute(gate, c.sql); };
        // The reference answer must match the case's outcome first; on success only the first
        // packet's row count is checked.
        const Answer expected = run(alone);
        ASSERT_EQ(expected.ok, c.ok) << expected.error.toStdString();
        if (c.ok) {
            ASSERT_FALSE(expected.packets.empty());
            qv::ClientDataSet ds;
            ASSERT_TRUE(ds.loadPacket(expected.packets.front())) << ds.errorText().toStdString();
            EXPECT_EQ(ds.recordCount(), c.firstRows);
        } else {
            EXPECT_FALSE(expected.error.isEmpty());
        }
        // Both thread gates must give byte-identical packets, the same count of packets and the
        // same error text as the reference.
        for (IDbGate *gate : {fromFirst, partWay}) {
            const Answer answer = run(gate);
            EXPECT_EQ(answer.ok, expected.ok);
            EXPECT_EQ(answer.error, expected.error);
            ASSERT_EQ(answer.packets.size(), expected.packets.size());
            for (size_t i = 0; i < answer.packets.size(); ++i)
                EXPECT_TRUE(answer.packets[i] == expected.packets[i]) << "packet " << i << " differs";
        }
    }
}
