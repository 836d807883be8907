// One procedure call through the embedded gate: a "_save" that inserts a row
// and answers its key, the way a document form saves a new record, against a
// bare prepared SQLite insert of the same row and a read of its key. Both run
// inside one transaction per round and only the calls are timed, so that
// commits do not hide them.

#include "benchutil.h"
#include "widetable.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each round builds this many rows or calls before timing starts, and the per-call microseconds
// printed at the end divide a round's milliseconds by it: 12 ms over 400 calls prints 30.0 us.
constexpr int callsPerRound = 400;

// Registered below as the SQL function raiserror, taking any number of arguments, before the
// procedure text is prepared on the bare connection; whenever it is evaluated, its statement fails
// with the text "raiserror".
void raiseError(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_error(ctx, "raiserror", -1); }

// Collation registered as RU_CI: SQLite hands over byte runs with lengths and no terminating NUL,
// so each is decoded with its given length, then compared ignoring case, so "груз" and "ГРУЗ"
// compare as 0.
int compareNoCase(void *, int n1, const void *a, int n2, const void *b)
{
    const QString x = QString::fromUtf8(static_cast<const char *>(a), n1);
    const QString y = QString::fromUtf8(static_cast<const char *>(b), n2);
    return x.compare(y, Qt::CaseInsensitive);
}

// One cargo group row as UTF-8 bytes, bound with SQLITE_STATIC: the bytes must outlive each step,
// and they do, since the round's rows vector lives until the round ends.
struct Row {
    QByteArray rshort, eshort, rname, ename, code;
};

// Values unique per round and index: round 3, i 7 gives "Гр 3-7", "Gr 3-7", "Группа грузов 3-7",
// "Cargo group 3-7" and "C3-7". Because round counts up across the bare, called and floor paths,
// no two rounds write the same values.
Row rowOf(int round, int i)
{
    const QString n = QStringLiteral("%1-%2").arg(round).arg(i);
    return Row{("Гр " + n).toUtf8(), ("Gr " + n).toUtf8(), ("Группа грузов " + n).toUtf8(),
               ("Cargo group " + n).toUtf8(), ("C" + n).toUtf8()};
}

// The same five values are written into one exec text for the gate, each between single quotes,
// with @archive_sign='N' matching the "N" that the bare insert binds as its sixth value.
QByteArray callOf(const Row &r)
{
    return "exec frwd.dbo.refCargoGroupp_save @cargoGroupp_id=null, @cargoGroupp_rshort='" + r.rshort
           + "', @cargoGroupp_eshort='" + r.eshort + "', @cargoGroupp_rname='" + r.rname
           + "', @cargoGroupp_ename='" + r.ename + "', @cargoGroupp_nativeCode='" + r.code + "', @archive_sign='N'";
}

} // namespace

int main()
{
    using namespace bench;
    QTemporaryDir dir;
    QString error;
    if (!qv::sql::createDemoDatabases(dir.path(), QStringLiteral("bench"), QStringLiteral("bench"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The gate works on the service and frwd catalogs of the same folder, so the gate and the bare
    // connection below write to the same frwd file.
    IDbGate *gate = connectEmbeddedGate(QV_SQLITEGATE, dir.path(), QStringLiteral("service;frwd"));
    if (!gate)
        return 1;
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    // The bare connection opens the frwd catalog file, registers RU_CI, switches to WAL and
    // prepares the insert once; the first step that fails prints SQLite's message and ends the
    // run.
    if (sqlite3_open(qv::sql::demoCatalogFile(dir.path(), QStringLiteral("frwd")).toUtf8().constData(), &db)
            != SQLITE_OK
        || sqlite3_create_collation(db, "RU_CI", SQLITE_UTF8, nullptr, compareNoCase) != SQLITE_OK
        || sqlite3_exec(db, "pragma journal_mode = wal", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db,
                              "insert into refCargoGroupp (cargoGroupp_rshort, cargoGroupp_eshort, cargoGroupp_rname, "
                              "cargoGroupp_ename, cargoGroupp_nativeCode, archive_sign) values (?1, ?2, ?3, ?4, ?5, ?6)",
                              -1, &insert, nullptr)
               != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        return 1;
    }

    // The floor under the call: the procedure's own statements, compiled once
    // and run bare, with the savepoint every call is wrapped in.
    std::vector<sqlite3_stmt *> body;
    {
        sqlite3_create_function(db, "raiserror", -1, SQLITE_UTF8, nullptr, raiseError, nullptr, nullptr);
        // If the resource cannot be opened, the text is empty and body holds only the savepoint
        // and the release.
        QFile file(QStringLiteral(":/qv/db/frwd/procedures/refCargoGroupp_save.sql"));
        QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The ';' before the release ends the procedure's last statement when it has no semicolon
        // of its own; otherwise it leaves an empty statement, which prepares to nothing.
        text = "savepoint qv_call;" + text + ";release qv_call;";
        const char *tail = text.constData();
        // Each prepare consumes one statement and moves tail past it; the loop ends at the
        // terminating NUL.
        while (tail && *tail) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, tail, -1, &st, &tail) != SQLITE_OK) {
                std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
                return 1;
            }
            // Whitespace or an empty statement such as ";;" yields a null statement, which is not
            // kept.
            if (st)
                body.push_back(st);
        }
    }

    // These are shared by all three paths. sink adds up keys and packet lengths and is printed
    // modulo 10, so every result read is used.
    bool failed = false;
    int round = 0;
    long long sink = 0;
    // One round on the bare connection: the round's rows made first, then
    // only the writes of each row timed, inside one transaction.
    auto bareRound = [&](auto &&write) {
        ++round;
        std::vector<Row> rows;
        for (int i = 0; i < callsPerRound; ++i)
            rows.push_back(rowOf(round, i));
        // Begin and commit stay outside the timer, so only the writes are counted.
        failed = failed || !check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
        QElapsedTimer timer;
        timer.start();
        for (const Row &r : rows)
            write(r);
        const double ms = timer.nsecsElapsed() / 1e6;
        failed = failed || !check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
        return ms;
    };
    auto bare = [&] {
        return bareRound([&](const Row &r) {
            sqlite3_bind_text(insert, 1, r.rshort.constData(), int(r.rshort.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, r.eshort.constData(), int(r.eshort.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, r.rname.constData(), int(r.rname.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, r.ename.constData(), int(r.ename.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, r.code.constData(), int(r.code.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, "N", 1, SQLITE_STATIC);
            failed = failed || !check(sqlite3_step(insert), db);
            // The reset lets the same prepared insert run for the next row; all six values are
            // bound again each time.
            sqlite3_reset(insert);
            // The new key is read, as the gate call answers its key.
            sink += sqlite3_last_insert_rowid(db);
        });
    };
    auto called = [&] {
        ++round;
        std::vector<QByteArray> calls;
        for (int i = 0; i < callsPerRound; ++i)
            calls.push_back(callOf(rowOf(round, i)));
        const char *data = nullptr, *err = nullptr;
        failed = failed || !gate->Execute("begin tran", data, err, gateModeExecute, true);
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray &call : calls) {
            data = nullptr;
            // Each call must succeed, return a packet and carry cargoGroupp_id=" in it. The first
            // failure prints and leaves the loop, but the round still commits and returns its
            // time.
            if (!gate->Execute(call.constData(), data, err, gateModeOpen, true) || !data
                || !std::strstr(data, "cargoGroupp_id=\"")) {
                std::fprintf(stderr, "%s\n", err ? err : "no key answered");
                failed = true;
                break;
            }
            sink += std::strlen(data);
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        failed = failed || !gate->Execute("commit", data, err, gateModeExecute, true);
        return ms;
    };
    // Many short rounds: a burst of load on the shared machine spoils few of them.
    auto floor = [&] {
        // The floor replays body for each row: the savepoint, the procedure's statements and the
        // release, with parameters bound by name.
        return bareRound([&](const Row &r) {
            for (sqlite3_stmt *st : body) {
                // Parameters are numbered from 1, and their names include the '@' as written in
                // the SQL.
                for (int p = 1; p <= sqlite3_bind_parameter_count(st); ++p) {
                    const char *name = sqlite3_bind_parameter_name(st, p);
                    // Only the five row fields and @archive_sign get values; any other parameter
                    // is bound to null, as the gate call passes @cargoGroupp_id=null.
                    const QByteArray *v = std::strcmp(name, "@cargoGroupp_rshort") == 0 ? &r.rshort
                                          : std::strcmp(name, "@cargoGroupp_eshort") == 0 ? &r.eshort
                                          : std::strcmp(name, "@cargoGroupp_rname") == 0  ? &r.rname
                                          : std::strcmp(name, "@cargoGroupp_ename") == 0  ? &r.ename
                                          : std::strcmp(name, "@cargoGroupp_nativeCode") == 0 ? &r.code
                                                                                              : nullptr;
                    if (v)
                        sqlite3_bind_text(st, p, v->constData(), int(v->size()), SQLITE_STATIC);
                    else if (std::strcmp(name, "@archive_sign") == 0)
                        sqlite3_bind_text(st, p, "N", 1, SQLITE_STATIC);
                    else
                        sqlite3_bind_null(st, p);
                }
                int rc;
                // Every statement is stepped to its end, and the last column of each row it yields
                // is added to sink.
                while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                    sink += sqlite3_column_int64(st, sqlite3_column_count(st) - 1);
                // rc is the final step code, SQLITE_DONE when the statement ran through.
                failed = failed || !check(rc, db);
                sqlite3_reset(st);
            }
        });
    };
    // QV_BENCH_ROUNDS asks for more rounds when profiling.
    const int rounds = qEnvironmentVariableIsSet("QV_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("QV_BENCH_ROUNDS") : 25;
    // Both comparisons use the bare insert as their baseline, each bare round run just before its
    // partner, so each ratio compares rounds taken under the same load.
    const SideBySide s = sideBySide(rounds, bare, called);
    const SideBySide f = sideBySide(rounds, bare, floor);
    for (sqlite3_stmt *st : body)
        sqlite3_finalize(st);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (failed)
        return 1;
    // The per-call figures convert milliseconds to microseconds and divide by 400: a median of 20
    // ms prints 50.0 us.
    std::printf("%d calls per round, medians of %d rounds side by side (%lld)\n", callsPerRound, rounds, sink % 10);
    std::printf("bare prepared insert %.1f us, procedure call through the gate %.1f us\n",
                s.baseMs * 1000 / callsPerRound, s.measuredMs * 1000 / callsPerRound);
    // Only this figure has a limit, 4x; it is counted in bench::failures.
    ratio("procedure call (_save, key answered) / bare prepared insert", s.ratio, 4.0);
    note("  of which the procedure's statements run bare / bare insert", f.ratio, "x");
    // Both ratios share the bare baseline, so their quotient is floor over call: floor 1.5x and
    // call 3.0x prints 50%. The max keeps a zero ratio, which sideBySide gives when the baseline
    // took 0 ms, from dividing by zero.
    note("  the statements' share of the call", 100.0 * f.ratio / std::max(s.ratio, 1e-9), "%");
    // The failed flag has already returned 1 above, so this answers 1 only when the limited figure
    // is over its limit.
    return failures == 0 ? 0 : 1;
}
