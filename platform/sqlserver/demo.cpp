// The demo databases: the schema and demo content built into this library,
// with logins whose passwords the caller supplies.

#include "sqlserver_p.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

namespace qv::sql {

// Joins the folder and the catalog name with a ".db" suffix: dir "/data" and catalog "service"
// give "/data/service.db". The same path is used to delete the old file and to open the new one.
QString demoCatalogFile(const QString &dir, const QString &catalog)
{
    return QDir(dir).filePath(catalog + QStringLiteral(".db"));
}

// Reads the whole resource as UTF-8 and runs it as a single script. On failure, the message names
// the file: the resource path when it cannot be opened, or "path: reason" when a statement fails.
// error may be null.
static bool runResource(sqlite3 *db, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не найден файл %1.").arg(path);
        return false;
    }
    QString message;
    if (!execScript(db, QString::fromUtf8(f.readAll()), &message)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, message);
        return false;
    }
    return true;
}

static bool createCatalog(const QString &dir, const QString &catalog, const QStringList &scripts,
                          const std::vector<std::pair<QString, QString>> &logins, QString *error)
{
    // Deletes the database file and its WAL, shared-memory and journal companions, so that no
    // leftover companion from an earlier file is mixed into the new one.
    const QString file = demoCatalogFile(dir, catalog);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
    // A null handle ends the build with nothing written.
    sqlite3 *db = openConnection(file, nullptr, error);
    if (!db)
        return false;
    // Written in today's text order: its indexes need no rebuild at log-in.
    bool ok = execScript(db,
                         QStringLiteral("pragma journal_mode = wal; pragma user_version = %1; begin").arg(kTextOrderVersion),
                         error);
    // Each plug-in brings its tables, views and metadata as a module of its own,
    // run in name order after the catalog's base scripts.
    QStringList all;
    // The catalog's own scripts run first, in the order the caller lists them. For "service" these
    // are schema.sql and then demo.sql.
    for (const QString &script : scripts)
        all << QStringLiteral(":/qv/db/%1/%2").arg(catalog, script);
    const QDir modules(QStringLiteral(":/qv/db/%1/modules").arg(catalog));
    // Only *.sql files are taken, sorted by name, so a module can depend on a module whose name
    // sorts earlier.
    for (const QString &name : modules.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        all << modules.filePath(name);
    // "ok &&" stops at the first failing script, so error keeps that script's message.
    for (const QString &script : all)
        ok = ok && runResource(db, script, error);
    // The password is bound as a parameter and hashed by qv_password_hash inside the insert.
    // SQLITE_TRANSIENT makes SQLite copy the bytes before l and p go out of scope.
    for (const auto &[login, password] : logins) {
        if (!ok)
            break;
        sqlite3_stmt *st = nullptr;
        ok = sqlite3_prepare_v2(db, "insert into qvLogins (login_name, pwd_hash) values (?1, qv_password_hash(?2))", -1,
                                &st, nullptr)
             == SQLITE_OK;
        const QByteArray l = login.toUtf8(), p = password.toUtf8();
        if (ok) {
            sqlite3_bind_text(st, 1, l.constData(), int(l.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(st) == SQLITE_DONE;
        }
        if (!ok && error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        // Called on every pass, including when prepare failed and st is still null; finalizing a
        // null statement does nothing.
        sqlite3_finalize(st);
    }
    // Commit runs only when every step succeeded. Otherwise the connection is closed with the
    // transaction still open, and closing it discards the uncommitted work.
    ok = ok && execScript(db, QStringLiteral("commit"), error);
    sqlite3_close_v2(db);
    return ok;
}

bool createDemoDatabases(const QString &dir, const QString &adminPassword, const QString &operatorPassword,
                         QString *error)
{
    // mkpath also succeeds when the folder already exists, and it creates any missing parent
    // folders.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Не удалось создать папку %1.").arg(dir);
        return false;
    }
    // "service" gets the admin and operator logins. "frwd" gets its schema only and no logins, and
    // it is built only if "service" succeeded.
    return createCatalog(dir, QStringLiteral("service"), {QStringLiteral("schema.sql"), QStringLiteral("demo.sql")},
                         {{QStringLiteral("admin"), adminPassword}, {QStringLiteral("operator"), operatorPassword}},
                         error)
           && createCatalog(dir, QStringLiteral("frwd"), {QStringLiteral("schema.sql")}, {}, error);
}

} // namespace qv::sql
