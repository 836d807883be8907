#pragma once
// The wide view the speed checks read: 100,000 rows (or as many as asked) by 20 columns of texts,
// integers, floats and dates (each row its own) in an embedded catalog "bench", the sqlite3
// passes they are measured against, and the embedded gate on it.

#include "qvGate.h"
#include "qvSqlServer.h"

#include <dlfcn.h>
#include <cstring>

#include <sqlite3.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace bench {
constexpr int rowCount = 100000;

inline bool check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        return false;
    }
    return true;
}

inline bool fill(const QString &file, int rows = rowCount)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    QString ddl = QStringLiteral("create table wide (id integer primary key");
    for (int c = 1; c < 20; ++c)
        ddl += c % 4 == 0   ? QStringLiteral(", f%1 float").arg(c)
               : c % 4 == 1 ? QStringLiteral(", s%1 nvarchar(40)").arg(c)
               : c % 4 == 2 ? QStringLiteral(", d%1 datetime").arg(c)
                            : QStringLiteral(", i%1 int").arg(c);
    ddl += QStringLiteral("); create view vWide as select * from wide;"
                          " create view vSmall as select id, s1 from wide where id <= 100;");
    bool ok = check(sqlite3_exec(db, ddl.toUtf8().constData(), nullptr, nullptr, nullptr), db)
              && check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *st = nullptr;
    QString insert = QStringLiteral("insert into wide values (?1");
    for (int c = 1; c < 20; ++c)
        insert += QStringLiteral(", ?%1").arg(c + 1);
    insert += u')';
    ok = ok && check(sqlite3_prepare_v2(db, insert.toUtf8().constData(), -1, &st, nullptr), db);
    const QDate firstDay(2022, 1, 1);
    for (int r = 0; ok && r < rows; ++r) {
        sqlite3_bind_int(st, 1, r + 1);
        for (int c = 1; c < 20; ++c) {
            if (c % 4 == 0)
                sqlite3_bind_double(st, c + 1, r * 1.25 + c);
            else if (c % 4 == 1) {
                const QByteArray s = QStringLiteral("Груз %1-%2").arg(r).arg(c).toUtf8();
                sqlite3_bind_text(st, c + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            } else if (c % 4 == 2) {
                // Dates and times that differ from row to row, as documents' do.
                const QDate day = firstDay.addDays((qint64(r) * 7 + c) % 1100);
                const int secs = int((qint64(r) * 37 + c * 600) % 86400);
                char text[32];
                const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(),
                                            day.day(), secs / 3600, secs / 60 % 60, secs % 60);
                sqlite3_bind_text(st, c + 1, text, n, SQLITE_TRANSIENT);
            }
            else
                sqlite3_bind_int64(st, c + 1, qint64(r) * c);
        }
        ok = check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = ok && check(sqlite3_exec(db, "commit; create table qvLogins (login_name text, pwd_hash text)", nullptr,
                                  nullptr, nullptr),
                     db);
    sqlite3_close(db);
    return ok;
}

// One pass of sqlite3 over the wide view, in milliseconds: the statement
// stepped to its end and each column read by read(st, column).
template <class Read>
double sqlitePass(const QString &file, Read &&read)
{
    // Opened as the embedded server opens its catalogs: one thread per
    // connection, so no call takes SQLite's mutex.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "select * from vWide", -1, &st, nullptr);
    QElapsedTimer timer;
    timer.start();
    long long sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 20; ++c)
            sink += read(st, c);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (sink == 42)
        std::puts("");
    return ms;
}

// The baseline of the speed figures: every value read with the accessor of its
// storage class, so that SQLite converts nothing (a text's bytes are asked
// after its text, as a reader of the UTF-8 must).
inline double typedPass(const QString &file)
{
    return sqlitePass(file, [](sqlite3_stmt *st, int c) -> long long {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(st, c);
        case SQLITE_FLOAT: return static_cast<long long>(sqlite3_column_double(st, c));
        case SQLITE_TEXT: return *sqlite3_column_text(st, c) + sqlite3_column_bytes(st, c);
        case SQLITE_BLOB: return sqlite3_column_bytes(st, c) + (sqlite3_column_blob(st, c) != nullptr);
        default: return 0;
        }
    });
}

// Every value's bytes asked for, which makes SQLite write each number out as
// a text first: slower than the typed pass, printed only for comparison.
inline double textPass(const QString &file)
{
    return sqlitePass(file, [](sqlite3_stmt *st, int c) -> long long {
        return sqlite3_column_bytes(st, c) + (sqlite3_column_type(st, c) == SQLITE_TEXT);
    });
}

// The demo databases and the wide catalog in dir: false (with a message on
// standard error) when they cannot be made.
inline bool makeWideDatabases(const QString &dir, QString &file, int rows = rowCount)
{
    QString error;
    if (!qv::sql::createDemoDatabases(dir, QStringLiteral("bench"), QStringLiteral("bench"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    file = dir + QStringLiteral("/bench.db");
    return fill(file, rows);
}

// The embedded gate connected to the catalogs in dir as "operator"; null
// (with a message on standard error) when it cannot be.
inline IDbGate *connectEmbeddedGate(const char *libraryPath, const QString &dir,
                                    const QString &catalogs = QStringLiteral("service;bench"))
{
    void *lib = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    auto alloc = lib ? reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate")) : nullptr;
    IDbGate *gate = nullptr;
    if (alloc)
        alloc(&gate, "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}");
    if (!gate) {
        std::fprintf(stderr, "embedded gate not loaded\n");
        return nullptr;
    }
    const QByteArray xml =
        QStringLiteral("<s dataDir=\"%1\" serviceDb=\"service\" catalogs=\"%2\"/>").arg(dir, catalogs).toUtf8();
    gate->SetConnectionXml(xml.constData());
    TLoginInfo login{};
    std::strcpy(login.UserName, "operator");
    std::strcpy(login.Password, "bench");
    gate->SetLoginInfo(&login);
    const char *err = nullptr;
    if (!gate->Connect(err)) {
        std::fprintf(stderr, "%s\n", err);
        return nullptr;
    }
    return gate;
}

} // namespace bench
