// Log-in and rights: the log-in opens the catalogs, checks the password and
// sets up the connection (busy wait, text order, value checks); the
// authorizer keeps the password hashes for the log-in procedures and notes
// what each statement writes, so that only administrators write directly.

#include "session_p.h"

#include <sodium.h>
#include <strings.h>

#include <QFileInfo>

#include <thread>

namespace qv::sql {

Outcome Session::login(const QString &user, const QString &password)
{
    d->close();
    const QString failed = QStringLiteral("Ошибка входа пользователя \"%1\".").arg(user);
    QString error;
    d->db = openConnection(QStringLiteral(":memory:"), &d->context, &error);
    if (!d->db)
        return Outcome::failure(QStringLiteral("08001"), 0, error);
    for (const QString &name : d->server.catalogs()) {
        const QString file = d->server.catalogFile(name);
        const QFileInfo info(file);
        if (!info.exists()) {
            d->close();
            return Outcome::failure(QStringLiteral("42000"), 4060,
                                    QStringLiteral("Не удается открыть базу данных \"%1\": нет файла %2.")
                                        .arg(name, file));
        }
        // SQLite takes an empty file for an empty catalog; every statement would
        // then miss its tables.
        if (info.isFile() && info.size() == 0) {
            d->close();
            return Outcome::failure(QStringLiteral("42000"), 4060,
                                    QStringLiteral("Не удается открыть базу данных \"%1\": файл %2 поврежден (он пуст).")
                                        .arg(name, file));
        }
        Stmt attach;
        const QByteArray sql = QStringLiteral("attach database ?1 as %1").arg(quoteName(name)).toUtf8();
        sqlite3_prepare_v2(d->db, sql.constData(), -1, &attach.st, nullptr);
        bindValue(attach.st, 1, file);
        Diag diag;
        if (sqlite3_step(attach.st) != SQLITE_DONE
            || !d->exec(QStringLiteral("pragma %1.journal_mode = wal").arg(quoteName(name)).toUtf8().constData(),
                        &diag)) {
            diag = sqliteDiag(d->db, sqlite3_errcode(d->db));
            d->close();
            return Outcome::failure(QStringLiteral("42000"), 4060,
                                    QStringLiteral("Не удается открыть базу данных \"%1\": %2").arg(name, diag.message));
        }
        // A damaged file or schema is told now, not as a syntax error of the first statement.
        Stmt schema;
        const QByteArray read = QStringLiteral("select count(*) from %1.sqlite_master").arg(quoteName(name)).toUtf8();
        if (sqlite3_prepare_v2(d->db, read.constData(), -1, &schema.st, nullptr) != SQLITE_OK
            || sqlite3_step(schema.st) != SQLITE_ROW || sqlite3_column_int(schema.st, 0) == 0) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(d->db));
            d->close();
            return Outcome::failure(QStringLiteral("42000"), 4060,
                                    QStringLiteral("Не удается открыть базу данных \"%1\": файл %2 поврежден. (%3)")
                                        .arg(name, file, why));
        }
    }
    d->catalogNames.clear();
    for (const QString &name : d->server.catalogs())
        d->catalogNames.push_back(name.toUtf8());
    d->exec("pragma foreign_keys = on", nullptr);
    // "name" is a name, never a text that SQLite guesses when no column has that name.
    sqlite3_db_config(d->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_busy_handler(d->db, &Private::busyWait, d.get());
    if (!d->refreshTextOrder(&error)) {
        d->close();
        return Outcome::failure(QStringLiteral("42000"), 4060,
                                QStringLiteral("Не удается открыть базу данных: %1").arg(error));
    }
    const QString service = d->server.serviceCatalog();
    Stmt check;
    // A log-in lives as long as a user names it: one left without its user (a
    // catalog written before the user procedures removed such log-ins) lets
    // nobody in, whatever password it keeps.
    const QByteArray sql = QStringLiteral("select l.login_name, l.pwd_hash, l.login_id, l.login_epoch "
                                          "from %1.qvLogins l where l.login_name = ?1 collate RU_CI "
                                          "and exists (select 1 from %1.qvUsers u where u.srvName = l.login_name)")
                               .arg(quoteName(service))
                               .toUtf8();
    if (sqlite3_prepare_v2(d->db, sql.constData(), -1, &check.st, nullptr) != SQLITE_OK) {
        // A service catalog written before the log-ins had their identity
        // cannot tell one log-in from another of the same name: said as it
        // is, not as a wrong password.
        const QString why = QString::fromUtf8(sqlite3_errmsg(d->db));
        d->close();
        return Outcome::failure(QStringLiteral("42000"), 4060,
                                QStringLiteral("Не удается открыть базу данных \"%1\": %2").arg(service, why));
    }
    bindValue(check.st, 1, user);
    bool ok = false;
    QString canonical;
    qint64 loginId = 0;
    qint64 loginEpoch = 0;
    if (sqlite3_step(check.st) == SQLITE_ROW) {
        canonical = rawValue(check.st, 0).toString();
        loginId = sqlite3_column_int64(check.st, 2);
        loginEpoch = sqlite3_column_int64(check.st, 3);
        const auto *hash = reinterpret_cast<const char *>(sqlite3_column_text(check.st, 1));
        const QByteArray pw = password.toUtf8();
        ok = hash && crypto_pwhash_str_verify(hash, pw.constData(), pw.size()) == 0;
    }
    if (!ok) {
        d->close();
        return Outcome::failure(QStringLiteral("28000"), err::loginFailed, failed);
    }
    QString checkError;
    if (!d->installValueChecks(&checkError)) {
        d->close();
        return Outcome::failure(QStringLiteral("42000"), 4060,
                                QStringLiteral("Не удается открыть базу данных: %1").arg(checkError));
    }
    sqlite3_set_authorizer(d->db, &Private::authorize, d.get());
    d->context.login = canonical;
    d->loginId = loginId;
    d->loginEpoch = loginEpoch;
    d->current = service;
    return Outcome{};
}

int Session::Private::authorize(void *self, int action, const char *object, const char *detail, const char *database,
                                   const char *trigger)
{
    auto *d = static_cast<Private *>(self);
    // Views and triggers are the catalogs' own and call what they were
    // written with; the statement itself reaches no helper of theirs, no
    // SQLite built-in outside the list and no table-valued function of the
    // connection's own schema (dbstat, pragma_...), whatever its spelling.
    if (d->clientStatement && !trigger) {
        if (action == SQLITE_FUNCTION && !clientStatementMayCall(detail)) {
            deniedObject() = QString::fromUtf8(detail ? detail : "?");
            return SQLITE_DENY;
        }
        if (action == SQLITE_READ && database
            && (std::strcmp(database, "main") == 0 || std::strcmp(database, "temp") == 0)) {
            deniedObject() = QString::fromUtf8(object ? object : "?");
            return SQLITE_DENY;
        }
    }
    // The password hashes are for the log-in and the password procedures:
    // refused here, every spelling of a read reaches SQLite as this same
    // table, and so does every call of the password test.
    if (!d->loginsAllowed) {
        // A table read for no column (count(*), exists) comes without
        // its schema when the statement did not name one.
        if (action == SQLITE_READ && object && strcasecmp(object, "qvLogins") == 0
            && (!database || strcasecmp(database, d->serviceName.constData()) == 0)) {
            deniedObject() = QStringLiteral("qvLogins");
            return SQLITE_DENY;
        }
        if (action == SQLITE_FUNCTION && detail
            && (strcasecmp(detail, "qv_password_verify") == 0 || strcasecmp(detail, "qv_password_hash") == 0)) {
            deniedObject() = QString::fromUtf8(detail);
            return SQLITE_DENY;
        }
    }
    // Writes made by triggers are the table owner's, not the statement's.
    if (!d->recordWrites || trigger || !object || !database || std::strcmp(database, "temp") == 0)
        return SQLITE_OK;
    const char *verb = action == SQLITE_INSERT   ? "INSERT"
                       : action == SQLITE_UPDATE ? "UPDATE"
                       : action == SQLITE_DELETE ? "DELETE"
                                                 : nullptr;
    if (!verb)
        return SQLITE_OK;
    const QString table = QString::fromUtf8(object);
    for (const WriteTarget &w : d->writes)
        if (w.table == table && w.verb == QLatin1String(verb))
            return SQLITE_OK;
    QString catalog = QString::fromUtf8(database);
    for (const QString &c : d->server.catalogs())
        if (equalNoCase(c, catalog))
            catalog = c;
    d->writes.push_back(WriteTarget{QString::fromLatin1(verb), catalog, table});
    return SQLITE_OK;
}

bool Session::Private::keepsLogins(const ProcedureInfo &proc) const
{
    if (!equalNoCase(proc.catalog, server.serviceCatalog()))
        return false;
    for (const char *name : {"sp_password", "qvUser_write", "qvUser_drop", "getSysUsers"})
        if (equalNoCase(proc.name, QLatin1String(name)))
            return true;
    return false;
}

bool Session::Private::isAdmin()
{
    recordWrites = false;
    Stmt st;
    const QString service = quoteName(server.serviceCatalog());
    const QByteArray sql = QStringLiteral("select 1 from %1.qvUsers u join %1.qvAdminGroups a on a.gid = u.gid "
                                          "where u.srvName = ?1 collate RU_CI")
                               .arg(service)
                               .toUtf8();
    bool admin = false;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st.st, nullptr) == SQLITE_OK) {
        bindValue(st.st, 1, context.login);
        admin = sqlite3_step(st.st) == SQLITE_ROW;
    }
    recordWrites = true;
    return admin;
}

Session::Private::LoginState Session::Private::readLogin(qint64 *epoch, Diag *diag)
{
    // Read as the log-in itself reads the table: no client statement does.
    struct Restore
    {
        bool &flag;
        bool saved;
        ~Restore() { flag = saved; }
    } logins{loginsAllowed, loginsAllowed}, recording{recordWrites, recordWrites},
        client{clientStatement, clientStatement};
    loginsAllowed = true;
    recordWrites = false;
    clientStatement = false;
    if (!loginCheck) {
        // A log-in no user names any more (its user renamed or dropped, also by
        // an administrator's direct statement) is gone for its sessions too.
        const QByteArray sql = QStringLiteral("select l.login_epoch from %1.qvLogins l where l.login_id = ?1 "
                                              "and exists (select 1 from %1.qvUsers u where u.srvName = l.login_name)")
                                   .arg(quoteName(server.serviceCatalog()))
                                   .toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &loginCheck, nullptr) != SQLITE_OK) {
            sqlite3_finalize(loginCheck);
            loginCheck = nullptr;
            *diag = sqliteDiag(db, sqlite3_errcode(db));
            return LoginState::Failed;
        }
    }
    sqlite3_bind_int64(loginCheck, 1, loginId);
    const int rc = sqlite3_step(loginCheck);
    if (rc == SQLITE_ROW)
        *epoch = sqlite3_column_int64(loginCheck, 0);
    sqlite3_reset(loginCheck);
    if (rc == SQLITE_ROW)
        return LoginState::Kept;
    if (rc != SQLITE_DONE) {
        *diag = sqliteDiag(db, rc);
        return LoginState::Failed;
    }
    return LoginState::Removed;
}

bool Session::Private::loginExists(Diag *diag)
{
    qint64 epoch = 0;
    switch (readLogin(&epoch, diag)) {
    case LoginState::Failed: return false;
    case LoginState::Removed:
        *diag = makeDiag(err::loginRemoved,
                         QStringLiteral("Учетная запись \"%1\" удалена администратором: инструкция не выполнена, "
                                        "ничего не сохранено. Обратитесь к администратору.")
                             .arg(context.login));
        return false;
    case LoginState::Kept: break;
    }
    if (epoch == loginEpoch)
        return true;
    *diag = makeDiag(err::loginRemoved,
                     QStringLiteral("Пароль входа \"%1\" задан заново администратором: инструкция не выполнена, "
                                    "ничего не сохранено. Войдите в программу с новым паролем.")
                         .arg(context.login));
    return false;
}

void Session::Private::keepOwnEpoch()
{
    qint64 epoch = 0;
    Diag ignored;
    if (readLogin(&epoch, &ignored) == LoginState::Kept)
        loginEpoch = epoch;
}

int Session::Private::busyWait(void *self, int count)
{
    auto *d = static_cast<Private *>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        d->busySince = now;
    if (now - d->busySince >= std::chrono::milliseconds(d->server.lockTimeout()))
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(count < 20 ? 200 : 1000));
    return 1;
}

bool Session::Private::refreshTextOrder(QString *error)
{
    QStringList stale;
    for (const QString &name : server.catalogs()) {
        Stmt version;
        const QByteArray sql = QStringLiteral("pragma %1.user_version").arg(quoteName(name)).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &version.st, nullptr) == SQLITE_OK
            && sqlite3_step(version.st) == SQLITE_ROW && sqlite3_column_int(version.st, 0) >= kTextOrderVersion)
            continue;
        stale << name;
    }
    if (stale.isEmpty())
        return true;
    Diag diag;
    bool ok = exec("begin immediate", &diag) && exec("reindex RU_CI", &diag);
    for (const QString &name : stale) {
        const QByteArray sql =
            QStringLiteral("pragma %1.user_version = %2").arg(quoteName(name)).arg(kTextOrderVersion).toUtf8();
        ok = ok && exec(sql.constData(), &diag);
    }
    ok = ok && exec("commit", &diag);
    if (!ok) {
        if (!sqlite3_get_autocommit(db))
            exec("rollback", nullptr);
        if (error)
            *error = diag.message;
    }
    return ok;
}

bool Session::Private::installValueChecks(QString *error)
{
    registerValueChecks(db, &checkedTables);
    QString script;
    for (const QString &catalog : server.catalogs()) {
        Stmt tables;
        const QByteArray sql = QStringLiteral("select name from %1.sqlite_master where type = 'table' "
                                              "and substr(name, 1, 7) <> 'sqlite_' order by name")
                                   .arg(quoteName(catalog))
                                   .toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &tables.st, nullptr) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        while (sqlite3_step(tables.st) == SQLITE_ROW) {
            CheckedTable table{catalog, rawValue(tables.st, 0).toString(), {}};
            Stmt info;
            const QByteArray pragma = QStringLiteral("pragma %1.table_xinfo(%2)")
                                          .arg(quoteName(catalog), quoteName(table.table))
                                          .toUtf8();
            if (sqlite3_prepare_v2(db, pragma.constData(), -1, &info.st, nullptr) != SQLITE_OK) {
                *error = QString::fromUtf8(sqlite3_errmsg(db));
                return false;
            }
            while (sqlite3_step(info.st) == SQLITE_ROW) {
                const QString name = rawValue(info.st, 1).toString();
                const QString declared = rawValue(info.st, 2).toString();
                const bool key = sqlite3_column_int(info.st, 5) > 0;
                const bool hidden = sqlite3_column_int(info.st, 6) != 0;
                const auto type = parseTypeSpec(declared);
                // An "integer" key is the row id: SQLite takes nothing else there.
                if (!type || hidden || (key && equalNoCase(declared, QLatin1String("integer"))))
                    continue;
                table.columns.push_back(CheckedColumn{name, *type, kindOf(type->name)});
            }
            if (table.columns.empty())
                continue;
            QString inserted, updated;
            for (const CheckedColumn &c : table.columns) {
                const QString q = quoteName(c.name);
                inserted += QStringLiteral(", new.%1").arg(q);
                // A value left as it was is not checked again.
                updated += QStringLiteral(", case when new.%1 is old.%1 then null else new.%1 end").arg(q);
            }
            const int index = int(checkedTables.size());
            const QString on = quoteName(catalog) + u'.' + quoteName(table.table);
            script += QStringLiteral("create temp trigger qv_check_%1_i before insert on %2 begin "
                                     "select qv_check_row(%1%3); end;\n"
                                     "create temp trigger qv_check_%1_u before update on %2 begin "
                                     "select qv_check_row(%1%4); end;\n")
                          .arg(index)
                          .arg(on, inserted, updated);
            // A date written in another of the server's forms ('yyyymmdd', which
            // the column's affinity makes a number, or with milliseconds) is kept
            // in the stored form that every comparison and reader expects.
            int dateColumn = 0;
            for (const CheckedColumn &c : table.columns) {
                if (c.kind != ValueKind::DateTime)
                    continue;
                const QString q = quoteName(c.name);
                const QString when = QStringLiteral("typeof(new.%1) = 'integer' or (typeof(new.%1) = 'text' and "
                                                    "length(new.%1) <> 19)")
                                         .arg(q);
                QString name = c.name;
                const QString body = QStringLiteral("begin select qv_keep_date(%1, '%2', new.rowid, new.%3); end;\n")
                                         .arg(index)
                                         .arg(name.replace(u'\'', QLatin1String("''")), q);
                script += QStringLiteral("create temp trigger qv_date_%1_%2_i after insert on %3 when %4 %5")
                              .arg(index)
                              .arg(dateColumn)
                              .arg(on, when, body);
                script += QStringLiteral("create temp trigger qv_date_%1_%2_u after update of %3 on %4 when %5 %6")
                              .arg(index)
                              .arg(dateColumn)
                              .arg(q, on, when, body);
                ++dateColumn;
            }
            checkedTables.push_back(std::move(table));
        }
    }
    return script.isEmpty() || execScript(db, script, error);
}

} // namespace qv::sql
