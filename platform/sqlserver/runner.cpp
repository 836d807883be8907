// The procedure runner: a body's statements prepared once a session and
// kept, then bound and run at each call inside its own write or savepoint,
// with the shortcuts a statement's text allows (null keys, null tests,
// single-row inserts).

#include "session_p.h"

#include <QRegularExpression>

#include <functional>

namespace qv::sql {

bool Session::Private::runCached(sqlite3_stmt *&st, const char *sql, Diag *error)
{
    if (!st && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
        if (error)
            *error = sqliteDiag(db, sqlite3_errcode(db), target());
        return false;
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        if (error)
            *error = sqliteDiag(db, rc, target());
        return false;
    }
    return true;
}

void Session::Private::forgetStatements()
{
    for (auto &[proc, cached] : procedures)
        for (const CachedStatement &c : cached.statements)
            sqlite3_finalize(c.st);
    procedures.clear();
    for (sqlite3_stmt *&st : {std::ref(savepoint), std::ref(release), std::ref(beginWrite), std::ref(commitWrite),
                              std::ref(loginCheck)}) {
        sqlite3_finalize(st);
        st = nullptr;
    }
}

int Session::Private::keyedWrite(const CachedStatement &c, const ProcedureInfo &proc)
{
    // A marker the procedure does not declare must still fail the call.
    if (std::find(c.params.begin(), c.params.end(), -1) != c.params.end())
        return -1;
    const std::optional<QString> name = keyedWriteParameter(QString::fromUtf8(sqlite3_sql(c.st)));
    if (!name)
        return -1;
    for (size_t k = 0; k < proc.params.size(); ++k)
        if (equalNoCase(proc.params[k].name, *name))
            return int(k);
    return -1;
}

void Session::Private::findNullTest(CachedStatement &c, const ProcedureInfo &proc)
{
    if (std::find(c.params.begin(), c.params.end(), -1) != c.params.end())
        return;
    const std::optional<NullTest> test = leadingNullTest(QString::fromUtf8(sqlite3_sql(c.st)));
    if (!test)
        return;
    for (size_t k = 0; k < proc.params.size(); ++k)
        if (equalNoCase(proc.params[k].name, test->parameter)) {
            c.nullTested = int(k);
            c.holdsWhenNull = test->holdsWhenNull;
            c.testIsWhole = test->whole;
            return;
        }
}

Session::Private::CachedStatement Session::Private::cachedStatement(sqlite3_stmt *st, const ProcedureInfo &proc) const
{
    CachedStatement c;
    c.st = st;
    for (int p = 1; p <= sqlite3_bind_parameter_count(st); ++p) {
        const QString pname = QString::fromUtf8(sqlite3_bind_parameter_name(st, p)).mid(1);
        int found = -1;
        for (size_t k = 0; k < proc.params.size(); ++k)
            if (equalNoCase(proc.params[k].name, pname))
                found = int(k);
        c.params.push_back(found);
        c.names.push_back(pname);
    }
    c.writes = writes;
    return c;
}

// An insert of one row from a select without FROM becomes a guard that tests
// the select's condition and the insert of the row as VALUES, run when the
// guard finds it true; when false, the statement as written runs (inserting
// nothing, as before). The statement is kept whole when the other forms do
// not compile or name a parameter the procedure lacks.
void Session::Private::addSingleRowInsert(const ProcedureInfo &proc, CachedStatement &original,
                                          std::vector<CachedStatement> &statements)
{
    if (sqlite3_stmt_readonly(original.st)
        || std::find(original.params.begin(), original.params.end(), -1) != original.params.end())
        return;
    const std::optional<SingleRowInsert> single = singleRowInsert(QByteArray(sqlite3_sql(original.st)));
    if (!single)
        return;
    auto prepare = [this, &proc](const QByteArray &sql, CachedStatement &c) {
        writes.clear();
        sqlite3_stmt *st = nullptr;
        const char *rest = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, &rest) != SQLITE_OK || !st
            || (rest && QByteArray(rest).trimmed().size())) {
            sqlite3_finalize(st);
            return false;
        }
        c = cachedStatement(st, proc);
        return std::find(c.params.begin(), c.params.end(), -1) == c.params.end();
    };
    CachedStatement guard, values;
    const bool guarded = !single->guard.isEmpty();
    if (!prepare(single->values, values) || (guarded && !prepare(single->guard, guard))) {
        sqlite3_finalize(values.st);
        sqlite3_finalize(guard.st);
        return;
    }
    if (!guarded) {
        // One row always: the VALUES form is the whole statement.
        sqlite3_finalize(original.st);
        original = std::move(values);
        return;
    }
    guard.role = StatementRole::Guard;
    findNullTest(guard, proc);
    values.role = StatementRole::WhenGuarded;
    original.role = StatementRole::OtherwiseGuarded;
    statements.push_back(std::move(guard));
    statements.push_back(std::move(values));
}

bool Session::Private::runProcedure(const ProcedureInfo &proc, std::vector<BindForm> &args, Outcome &out)
{
    // A statement's text starts with the comments written before it.
    static const QRegularExpression check(
        QStringLiteral(R"(^(?:\s|--[^\n]*(?:\n|$)|/\*.*?\*/)*select\s+raiserror\s*\()"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    CachedProcedure &cached = procedures[&proc];
    if (cached.keepsLogins < 0)
        cached.keepsLogins = keepsLogins(proc) ? 1 : 0;
    struct LoginsScope
    {
        bool &flag;
        bool before;
        ~LoginsScope() { flag = before; }
    } loginsScope{loginsAllowed, loginsAllowed};
    loginsAllowed = cached.keepsLogins == 1;
    struct RunningScope
    {
        const std::vector<WriteTarget> *&running;
        ~RunningScope() { running = nullptr; }
    } runningScope{runningWrites};
    Diag diag;
    bool own = false;
    if (proc.writes && !beginOwnWrite(&own, &diag)) {
        out.errors.push_back(diag);
        return false;
    }
    // A failed call leaves none of its own writes behind: the rollback of its
    // own transaction, or of a savepoint within the caller's.
    if (!own && !runCached(savepoint, "savepoint qv_call", &diag)) {
        out.errors.push_back(diag);
        if (own)
            endOwnWrite(false, nullptr);
        return false;
    }
    // The body's statements are prepared once per session, in order, as far
    // as a call gets; later calls bind and run them again.
    if (cached.body.isNull())
        cached.body = proc.body.toUtf8();
    // Each argument is made SQLite's once, however many statements read it;
    // the last call's forms go back to the caller for their buffers.
    cached.arguments.swap(args);
    size_t set = 0;
    bool ok = true;
    bool guardHeld = false; // the last guard found its condition true
    for (size_t index = 0; ok; ++index) {
        if (index == cached.statements.size()) {
            if (cached.complete)
                break;
            const char *tail = cached.body.constData() + cached.prepared;
            sqlite3_stmt *st = nullptr;
            runningWrites = nullptr; // the statements may move as one is added
            while (*tail && !st) {
                const char *rest = nullptr;
                writes.clear();
                if (sqlite3_prepare_v2(db, tail, -1, &st, &rest) != SQLITE_OK) {
                    sqlite3_finalize(st);
                    st = nullptr;
                    diag = sqliteDiag(db, sqlite3_errcode(db));
                    diag.message = QStringLiteral("%1 (процедура %2)").arg(diag.message, proc.name);
                    ok = false;
                    break;
                }
                tail = rest; // without a statement: comments or blanks
            }
            if (!st) {
                // Only comments were left: later calls need not read them again.
                cached.complete = ok;
                break;
            }
            cached.prepared = tail - cached.body.constData();
            CachedStatement c = cachedStatement(st, proc);
            c.isCheck = check.match(QString::fromUtf8(sqlite3_sql(st))).hasMatch();
            c.noRowsWhenNull = keyedWrite(c, proc);
            if (c.isCheck)
                findNullTest(c, proc);
            else
                addSingleRowInsert(proc, c, cached.statements);
            if (c.st)
                cached.statements.push_back(std::move(c));
        }
        CachedStatement &c = cached.statements[index];
        if ((c.role == StatementRole::WhenGuarded && !guardHeld)
            || (c.role == StatementRole::OtherwiseGuarded && guardHeld))
            continue;
        // "where key = @key" with a null key finds no row: a save of a new
        // record skips its update, as the server would find nothing to do.
        if (c.noRowsWhenNull >= 0 && cached.arguments[size_t(c.noRowsWhenNull)].type == SQLITE_NULL)
            continue;
        // A check whose null test fails raises nothing; a guard that is only
        // a null test is answered by it.
        if (c.nullTested >= 0) {
            const bool holds = (cached.arguments[size_t(c.nullTested)].type == SQLITE_NULL) == c.holdsWhenNull;
            if (c.role == StatementRole::Guard && (!holds || c.testIsWhole)) {
                guardHeld = holds;
                continue;
            }
            if (c.isCheck && !holds)
                continue;
        }
        sqlite3_stmt *st = c.st;
        // The authorizer saw its writes only while it was prepared: the messages name them.
        runningWrites = &c.writes;
        // Every marker is bound anew (or the call fails before running it).
        for (size_t p = 0; p < c.params.size(); ++p) {
            if (c.params[p] < 0) {
                diag = makeDiag(err::undeclaredVar, QStringLiteral("Необходимо объявить скалярную переменную "
                                                                   "\"@%1\" (процедура %2).")
                                                        .arg(c.names[p], proc.name));
                ok = false;
                break;
            }
            bindForm(st, int(p) + 1, cached.arguments[size_t(c.params[p])], SQLITE_STATIC);
        }
        if (!ok)
            break;
        if (c.role == StatementRole::Guard) {
            const int rc = sqlite3_step(st);
            guardHeld = rc == SQLITE_ROW;
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                diag = sqliteDiag(db, rc, target());
                ok = false;
            }
        } else if (sqlite3_column_count(st) > 0 && !c.isCheck) {
            const std::vector<Column> *declared = set < proc.resultSets.size() ? &proc.resultSets[set] : nullptr;
            ++set;
            ok = collect(st, declared, out, &diag, &c.columns);
        } else {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                diag = sqliteDiag(db, rc, target());
                ok = false;
            } else if (!c.isCheck && sqlite3_stmt_readonly(st) == 0) {
                out.rowsAffected += sqlite3_changes(db);
            }
        }
        sqlite3_reset(st);
    }
    if (!ok) {
        out.errors.push_back(diag);
        if (own)
            endOwnWrite(false, nullptr);
        else if (!sqlite3_get_autocommit(db))
            exec("rollback to qv_call; release qv_call", nullptr);
        return false;
    }
    if (cached.keepsLogins == 1)
        keepOwnEpoch();
    if (!own && !runCached(release, "release qv_call", &diag)) {
        out.errors.push_back(diag);
        if (own)
            endOwnWrite(false, nullptr);
        return false;
    }
    if (own && !endOwnWrite(true, &diag)) {
        out.errors.push_back(diag);
        return false;
    }
    return true;
}

} // namespace qv::sql
