// Saves through the embedded server: a procedure call that checks its key and
// inserts one row of ten typed columns, against the same insert prepared and
// stepped on a bare SQLite connection. The server adds the call's parsing, the
// parameters' conversion, the write lock, the savepoint and the column checks.

#include "benchutil.h"
#include "qvSqlServer.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each timed run makes 2000 saves, and the per-save figure divides by it: 900 ms prints 0.450 ms a
// save.
constexpr int saves = 2000;

// The type names are SQL Server's; SQLite takes any type name and gives the column an affinity
// from it, for instance TEXT for nvarchar and REAL for float.
const char *const tableDdl =
    "create table saved (id integer primary key autoincrement, code nvarchar(10), name nvarchar(60), "
    "qty int, weight numeric(12,3), price money, arrived datetime, flag bit, note nvarchar(255), "
    "small smallint, ratio float)";

// The comment lines at its head give each parameter its type and set out the result set (result,
// id). The raiserror guard looks up the code on every call, but no call passes a negative qty, so
// it never fires.
const char *const procedure =
    "-- @param @code nvarchar(10)\n-- @param @name nvarchar(60)\n-- @param @qty int\n"
    "-- @param @weight numeric(12,3)\n-- @param @price money\n-- @param @arrived datetime\n"
    "-- @param @flag bit\n-- @param @note nvarchar(255)\n-- @param @small smallint\n-- @param @ratio float\n"
    "-- @resultset\n-- @column result int not null\n-- @column id int\n"
    "select raiserror('Код занят') where exists (select 1 from saved where code = @code and qty < 0);\n"
    "insert into saved (code, name, qty, weight, price, arrived, flag, note, small, ratio)\n"
    "values (@code, @name, @qty, @weight, @price, @arrived, @flag, @note, @small, @ratio);\n"
    "select 1 as result, last_insert_rowid() as id;\n";

// i 5 gives @code='C5', @name=N'Груз номер 5' and @qty=5; the other values match the constants of
// the bare insert, the date written in '20241214 10:30' form.
QString call(int i)
{
    return QStringLiteral("exec bench.dbo.saved_save @code='C%1', @name=N'Груз номер %1', @qty=%1, @weight=12.5, "
                          "@price=100.25, @arrived='20241214 10:30', @flag=1, @note=N'примечание', @small=7, "
                          "@ratio=0.5")
        .arg(i);
}

} // namespace

int main()
{
    using namespace bench;
    // In memory where the machine offers it: the disk's flushes would drown the figures.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/qvbench-XXXXXX")
                                                                : QDir::tempPath() + QStringLiteral("/qvbench-XXXXXX"));
    QString error;
    if (!qv::sql::createDemoDatabases(dir.path(), QStringLiteral("bench"), QStringLiteral("bench"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    const QString procs = dir.filePath(QStringLiteral("procs"));
    QDir().mkpath(procs);
    QFile p(procs + QStringLiteral("/saved_save.sql"));
    if (!p.open(QIODevice::WriteOnly) || p.write(procedure) < 0)
        return 1;
    p.close();
    sqlite3 *db = nullptr;
    // The table is created on this connection before anything is timed; the server opens the same
    // file later.
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "pragma journal_mode = wal", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, tableDdl, nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;

    // The bare figure: the same statement text prepared and stepped per row, in autocommit.
    const double bare = bestMs(3, [&] {
        // Emptying the table lets each of the three runs insert 2000 rows into an empty table, and
        // lets the codes C0 to C1999 be used again.
        sqlite3_exec(db, "delete from saved", nullptr, nullptr, nullptr);
        for (int i = 0; i < saves; ++i) {
            // The statement is prepared and finalized for each row, as the server handles each
            // call's text, and each step commits on its own.
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db,
                               "insert into saved (code, name, qty, weight, price, arrived, flag, note, small, ratio) "
                               "values (?1, ?2, ?3, 12.5, 100.25, '2024-12-14 10:30:00', 1, ?4, 7, 0.5)",
                               -1, &st, nullptr);
            const QByteArray code = QStringLiteral("C%1").arg(i).toUtf8();
            const QByteArray name = QStringLiteral("Груз номер %1").arg(i).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes when binding.
            sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 3, i);
            sqlite3_bind_text(st, 4, "примечание", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
    });
    // The connection is closed before the server adds the same file as its bench catalog.
    sqlite3_close(db);

    qv::sql::Server server;
    if (!server.addCatalog(QStringLiteral("service"), qv::sql::demoCatalogFile(dir.path(), QStringLiteral("service")),
                           QString(), &error)
        || !server.addCatalog(QStringLiteral("bench"), file, procs, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    qv::sql::Session session(server);
    if (!session.login(QStringLiteral("operator"), QStringLiteral("bench")).ok)
        return 1;
    bool ok = true;
    // Nothing is deleted between these runs, so the table grows by 2000 rows per run; ok stops the
    // loop at the first failed call.
    const double served = bestMs(3, [&] {
        for (int i = 0; i < saves && ok; ++i)
            ok = session.execute(call(i)).ok;
    });
    if (!ok) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    std::printf("%d saves of 10 columns\nbare insert: %.1f ms\nembedded server saves: %.1f ms (%.3f ms a save)\n", saves,
                bare, served, served / saves);
    // The procedure save may take at most 15 times the bare insert.
    ratio("procedure save / bare insert", served / bare, 15);
    return failures ? 1 : 0;
}
