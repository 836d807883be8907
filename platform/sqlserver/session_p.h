#pragma once
// The state of a client session (Session::Private) and the pieces its source
// files share. Which file owns what:
//   session.cpp    the session's public face and its batches: splitting,
//                  transactions, "use", the statement dispatch
//   login.cpp      log-in and rights: opening the catalogs, the value checks,
//                  the authorizer, who may write tables directly
//   values.cpp     values: stored dates, columns and cells read into the
//                  server's types, result sets, texts compared with columns
//   calls.cpp      the general call: its name, its arguments, "exec"
//   plaincall.cpp  the plain call: a one-call batch read without tokens
//   runner.cpp     the procedure runner and its statement cache
//   translate.cpp  statement translation from T-SQL to SQLite
//   errors.cpp     the server's answers to SQLite's failures
//   server.cpp     the server's catalogs and their procedures

#include "sqlserver_p.h"

#include <sqlite3.h>

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qv::sql {

using Tokens = std::vector<Token>;

struct Range
{
    int begin = 0; // token indices, end exclusive
    int end = 0;
};

inline const char *const statementStarts[] = {
    "select", "insert", "update", "delete", "exec", "execute", "begin", "commit", "rollback", "use",
    // statements this server refuses, listed so that a batch splits before them
    "create", "drop", "alter", "truncate", "declare", "set", "if", "while", "grant", "revoke", "deny", "print",
    "waitfor", "shutdown", "kill", "dbcc", "backup", "restore", "bulk", "merge", "return", "goto", "fetch",
    "deallocate", "raiserror", "attach", "detach", "pragma", "vacuum", "reindex"};

inline bool startsStatement(QStringView word)
{
    // Every word of a batch is asked: words longer than any keyword, or not
    // plain letters, are told apart without comparing.
    if (word.size() > 10)
        return false;
    char lower[11];
    const qsizetype n = word.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = word[i].unicode();
        if (c >= u'A' && c <= u'Z')
            lower[i] = char(c - u'A' + 'a');
        else if (c >= u'a' && c <= u'z')
            lower[i] = char(c);
        else if (c < 0x80)
            return false;
        else // a letter that folds to a Latin one
            return std::any_of(std::begin(statementStarts), std::end(statementStarts),
                               [word](const char *w) { return equalNoCase(word, QLatin1StringView(w)); });
    }
    static const auto lengths = [] {
        std::array<size_t, std::size(statementStarts)> l{};
        for (size_t k = 0; k < l.size(); ++k)
            l[k] = std::strlen(statementStarts[k]);
        return l;
    }();
    for (size_t k = 0; k < lengths.size(); ++k)
        if (lengths[k] == size_t(n) && std::memcmp(statementStarts[k], lower, size_t(n)) == 0)
            return true;
    return false;
}

inline bool startsStatement(const Token &t)
{
    return t.kind == Tok::Word && startsStatement(QStringView(t.text));
}

Diag syntaxNear(const QString &what);
QString tokenText(const Token &t);

inline QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

inline QVariant rawValue(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(st, i);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st, i)));
    }
    default: return QVariant();
    }
}

// An argument of a plain call as written: views of the call's text, made a
// value only where the fast forms do not take it.
struct PlainArgument
{
    enum Kind { Null, Text, Number, Word };
    QStringView name; // null: positional
    Kind kind = Null;
    QStringView raw;      // a text between its quotes (doubled quotes kept), a number's digits, a word
    qsizetype quotes = 0; // doubled quotes in a text
    bool negative = false;

    // The value as the token reader makes it.
    QVariant value() const;
};

// A value as SQLite takes it: made once per call for the arguments that several
// statements of a procedure bind.
struct BindForm
{
    int type = SQLITE_NULL; // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB
    qlonglong integer = 0;
    double real = 0;
    QByteArray bytes; // UTF-8 for a text
};

inline BindForm bindFormOf(const QVariant &v)
{
    BindForm f;
    if (!v.isValid() || v.isNull())
        return f;
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        f.type = SQLITE_BLOB;
        f.bytes = v.toByteArray();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        f.type = SQLITE_FLOAT;
        f.real = v.toDouble();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        f.type = SQLITE_INTEGER;
        f.integer = v.toLongLong();
        break;
    case QMetaType::QDateTime:
        // The wall-clock time the value shows, as the server's datetime holds it.
        if (v.toDateTime().isValid()) {
            f.type = SQLITE_TEXT;
            f.bytes = dateTimeText(v.toDateTime()).toUtf8();
        }
        break;
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            break;
        f.type = SQLITE_TEXT;
        f.bytes = dateTimeText(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC)).toUtf8();
        break;
    default:
        f.type = SQLITE_TEXT;
        f.bytes = v.toString().toUtf8();
    }
    return f;
}

// destructor: SQLITE_STATIC when the bytes outlive every step that reads them.
inline void bindForm(sqlite3_stmt *st, int index, const BindForm &f, sqlite3_destructor_type destructor)
{
    switch (f.type) {
    case SQLITE_BLOB: sqlite3_bind_blob(st, index, f.bytes.constData(), int(f.bytes.size()), destructor); break;
    case SQLITE_FLOAT: sqlite3_bind_double(st, index, f.real); break;
    case SQLITE_INTEGER: sqlite3_bind_int64(st, index, f.integer); break;
    case SQLITE_TEXT: sqlite3_bind_text(st, index, f.bytes.constData(), int(f.bytes.size()), destructor); break;
    default: sqlite3_bind_null(st, index);
    }
}

// The kind of a value a client binds to a parameter; nothing for null.
inline std::optional<ValueKind> valueKindOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::QByteArray: return ValueKind::Binary;
    case QMetaType::Double:
    case QMetaType::Float: return ValueKind::Double;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: return ValueKind::Int;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: return ValueKind::BigInt;
    case QMetaType::QDate:
    case QMetaType::QDateTime: return ValueKind::DateTime;
    default: return ValueKind::Text;
    }
}

inline void bindValue(sqlite3_stmt *st, int index, const QVariant &v)
{
    bindForm(st, index, bindFormOf(v), SQLITE_TRANSIENT);
}

// The table a statement writes, as the authorizer saw it while preparing it.
struct WriteTarget
{
    QString verb; // INSERT, UPDATE or DELETE
    QString catalog;
    QString table;
};

// What the authorizer refused last on this thread, for the message.
inline QString &deniedObject()
{
    thread_local QString name;
    return name;
}

// The server's answer to an SQLite failure; target: what the failed statement writes.
Diag sqliteDiag(sqlite3 *db, int rc, const WriteTarget *target = nullptr);
// Texts a statement compares with a column, read as the server reads them (values.cpp).
QString clientDateAsStored(const QString &text);
std::optional<Diag> comparedValue(const QString &text, ValueKind kind, QVariant *value);

// name ( "." name? )*: "a..b" has an empty middle part.
inline int parseDotted(const Tokens &toks, int i, int end, std::vector<QString> *parts)
{
    auto isName = [&](int k) {
        return k < end && (toks[k].kind == Tok::Word || toks[k].kind == Tok::QuotedName);
    };
    if (!isName(i))
        return -1;
    parts->push_back(toks[i++].text);
    while (i < end && toks[i].op(".")) {
        ++i;
        if (isName(i))
            parts->push_back(toks[i++].text);
        else if (i < end && toks[i].op("."))
            parts->push_back(QString());
        else
            return -1;
    }
    return i;
}

// A prepared statement's result columns as the server describes them, and the
// type each is read as.
struct ResultColumns
{
    bool known = false;
    std::vector<Column> columns;
    std::vector<ValueKind> kinds;
};

struct Stmt
{
    sqlite3_stmt *st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

struct Session::Private
{
    const Server &server;
    sqlite3 *db = nullptr;
    ConnectionContext context;
    // The log-in the session authenticated, by its identity: a log-in created
    // later under the same name is another one and lets this session in nowhere.
    qint64 loginId = 0;
    // Its login_epoch then: an administrator's reset of the password raises it
    // and ends the sessions opened before.
    qint64 loginEpoch = 0;
    QString current;
    int trancount = 0;
    QString text; // the batch being run, for messages
    RowSink *sink = nullptr;

    enum class StatementRole {
        Plain,
        Guard,           // "select 1 where ...": decides which of the next two runs
        WhenGuarded,     // runs when the guard found a row
        OtherwiseGuarded // runs when it found none
    };
    // Statements kept prepared for the connection's life: procedure bodies
    // are run far more often than they change, and compiling them is most
    // of a short call.
    struct CachedStatement
    {
        sqlite3_stmt *st = nullptr;
        std::vector<int> params; // per marker: the procedure's parameter, -1 when it has none of that name
        QStringList names;       // the markers' names, for the message
        bool isCheck = false;    // "select raiserror(...)": run for its error only
        std::vector<WriteTarget> writes; // what the authorizer saw it write while it was prepared
        ResultColumns columns;   // its result columns, once a call has described them
        StatementRole role = StatementRole::Plain;
        // An update or delete of the rows whose column equals this parameter
        // (the procedure's index): with the parameter null it touches nothing.
        int noRowsWhenNull = -1;
        // A check or guard whose condition starts with a null test of this
        // parameter (the procedure's index), told without running it.
        int nullTested = -1;
        bool holdsWhenNull = true;
        bool testIsWhole = false;
    };
    struct CachedProcedure
    {
        QByteArray body;
        qsizetype prepared = 0; // how much of the body is in statements
        bool complete = false;  // the rest of the body holds no statement
        std::vector<CachedStatement> statements;
        // The last call's arguments, bound without a copy: they live until the
        // next call binds its own.
        std::vector<BindForm> arguments;
        int keepsLogins = -1; // 1: one of the procedures that keep the log-ins; -1: not told yet
    };
    // The log-in and password procedures of the service catalog: the only
    // statements that read the password hashes.
    bool keepsLogins(const ProcedureInfo &proc) const;
    std::unordered_map<const ProcedureInfo *, CachedProcedure> procedures;
    sqlite3_stmt *savepoint = nullptr;
    sqlite3_stmt *release = nullptr;
    sqlite3_stmt *beginWrite = nullptr; // "begin immediate" of a call's own write
    sqlite3_stmt *commitWrite = nullptr;
    sqlite3_stmt *loginCheck = nullptr; // whether the session's log-in is still kept
    // What the statement prepared last writes (authorizer), while recordWrites holds.
    std::vector<WriteTarget> writes;
    bool recordWrites = true;
    // While a procedure that keeps the log-ins runs (and its statements are
    // prepared) the logins table and the password functions are within reach.
    bool loginsAllowed = false;
    // While a client's own statement is prepared and run: it calls only the
    // functions a client may name and reads only the catalogs.
    bool clientStatement = false;
    QByteArray serviceName; // the service catalog's name as SQLite reports it
    std::vector<QByteArray> catalogNames; // the attached catalogs, as SQLite names them
    std::vector<CheckedTable> checkedTables; // read by qv_check_row while the connection lives
    std::chrono::steady_clock::time_point busySince;

    explicit Private(const Server &s)
        : server(s), serviceName(s.serviceCatalog().toUtf8())
    {
    }

    void close();

    // While a procedure's statement runs: what it writes, as seen when it was prepared.
    const std::vector<WriteTarget> *runningWrites = nullptr;
    const WriteTarget *target() const
    {
        const std::vector<WriteTarget> &w = runningWrites ? *runningWrites : writes;
        return w.empty() ? nullptr : &w.front();
    }

    // The authorizer (login.cpp): keeps the password hashes from statements
    // outside the log-in procedures, and notes what a statement writes.
    static int authorize(void *self, int action, const char *object, const char *detail, const char *database,
                         const char *trigger);

    // SQLite's own handler backs off to 100 ms sleeps, so the desk that has waited
    // longest looks least often and loses the lock to newcomers until its time is
    // up; a short even step gives every waiter the same chance.
    static int busyWait(void *self, int count);

    // Membership of the log-in's user in an administrators' group, as it is now.
    bool isAdmin();

    // Every table of every catalog gets temporary triggers that check the values
    // written into it against the column types: SQLite would keep any value.
    bool installValueChecks(QString *error);

    // A call or statement that writes takes the write lock at its start when no
    // transaction is open: a read that later wants to write cannot wait in SQLite.
    bool beginOwnWrite(bool *own, Diag *diag)
    {
        *own = false;
        if (!sqlite3_get_autocommit(db))
            return true;
        if (!runCached(beginWrite, "begin immediate", diag))
            return false;
        if (!loginExists(diag)) {
            exec("rollback", nullptr);
            return false;
        }
        *own = true;
        return true;
    }
    bool endOwnWrite(bool ok, Diag *diag)
    {
        if (ok) {
            if (runCached(commitWrite, "commit", diag))
                return true;
        }
        if (!sqlite3_get_autocommit(db))
            exec("rollback", nullptr);
        return false;
    }

    // A log-in removed by an administrator while its session runs (or its
    // password reset by one): the session is refused every later statement, so that nothing is written or
    // read in the name of a log-in that is gone, even once a log-in of the
    // same name exists again (the check asks for loginId, not the name).
    // Asked before each transaction and single call, and again once a write
    // holds the lock, so that a removal that came in between is seen too.
    bool loginExists(Diag *diag);
    enum class LoginState { Kept, Removed, Failed };
    LoginState readLogin(qint64 *epoch, Diag *diag);
    // After a call of a log-in procedure that succeeded, still under its write
    // lock: a reset of the session's own password (an administrator's, without
    // the old one) ends his other sessions, not the one that asked for it.
    void keepOwnEpoch();

    // Rebuilds the RU_CI indexes of catalog files written under an older text
    // order (kTextOrderVersion) and marks them, before any statement reads.
    bool refreshTextOrder(QString *error);

    bool exec(const char *sql, Diag *error)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (error)
                *error = sqliteDiag(db, sqlite3_errcode(db), target());
            return false;
        }
        return true;
    }

    // A catalog file deleted or replaced while the session runs: SQLite would go
    // on writing into the file it holds open, which nobody will read again, and
    // answer "OK". One stat per catalog, before each transaction and single call
    // and before the commit that ends a transaction.
    bool filesInPlace(Diag *diag)
    {
        for (const QByteArray &attached : catalogNames) {
            int moved = 0;
            if (sqlite3_file_control(db, attached.constData(), SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
                continue;
            const QString name = QString::fromUtf8(attached);
            // The log left beside the file holds this session's last writes to
            // the old one: moved into that old file, so that a copy put in its
            // place does not read them as its own.
            const QByteArray checkpoint = QStringLiteral("pragma %1.wal_checkpoint(truncate)").arg(quoteName(name)).toUtf8();
            sqlite3_exec(db, checkpoint.constData(), nullptr, nullptr, nullptr);
            *diag = makeDiag(err::fileMoved,
                             QStringLiteral("Файл базы данных \"%1\" (%2) удален или заменен во время работы: "
                                            "изменения не сохранены. Войдите в программу заново.")
                                 .arg(name, server.catalogFile(name)),
                             QStringLiteral("HY000"));
            return false;
        }
        return true;
    }

    // After a failure SQLite may have ended the whole transaction (disk full,
    // I/O error); the count follows, as the server dooms the transaction then.
    void afterFailure()
    {
        if (trancount > 0 && sqlite3_get_autocommit(db))
            trancount = 0;
    }

    QString statementText(const Tokens &toks, Range r) const
    {
        const int from = toks[r.begin].pos;
        const int to = r.end < int(toks.size()) ? toks[r.end].pos : int(text.size());
        return text.mid(from, to - from).trimmed();
    }

    bool runStatement(const Tokens &toks, Range r, bool firstInBatch, bool allowParams, const QStringList &names,
                      const QVariantList &values, Outcome &out);
    bool runTransaction(const Tokens &toks, Range r, Outcome &out);
    bool runUse(const Tokens &toks, Range r, Outcome &out);
    bool runExec(const Tokens &toks, int begin, int end, Outcome &out);
    // A batch of one plain call, read without tokens; handled false: not such a batch.
    bool runPlainCall(const QString &text, Outcome &out, bool *handled);
    // parts: the call's name, [catalog.[owner.]]procedure; catalog: the catalog
    // named or the current one, as spelled (a view of parts or of current).
    const ProcedureInfo *callTarget(const std::vector<QStringView> &parts, QStringView *catalog, bool *system,
                                    Outcome &out) const;
    // The arguments of a call as they are given, checked as the server checks them.
    struct CallArguments
    {
        explicit CallArguments(const ProcedureInfo &p) : proc(&p), given(qsizetype(p.params.size()), false) {}
        // name: null for a positional argument.
        int slot(const QStringView *name, Outcome &out);
        bool set(int paramIndex, const QVariant &value, Outcome &out);
        // The arguments as SQLite takes them, written into forms (one per
        // parameter, their buffers reused).
        void formsInto(std::vector<BindForm> &forms);

        // The converted values, one per parameter once any is set (the plain
        // call's fast forms need none).
        std::vector<QVariant> &values()
        {
            args.resize(proc->params.size());
            return args;
        }

        const ProcedureInfo *proc;
        std::vector<QVariant> args;
        QVarLengthArray<bool, 64> given;
        int positional = 0;
        bool namedSeen = false;
        size_t nextNamed = 0;
    };
    // args: one form per parameter; taken (swapped with the last call's forms).
    bool runProcedure(const ProcedureInfo &proc, std::vector<BindForm> &args, Outcome &out);
    // The forms a plain call is read into, kept from call to call for their buffers.
    std::vector<BindForm> callForms;
    // A buffer lent to one call and given back when it ends, for its room: a
    // call made while it runs finds none lent and makes its own.
    template <class Buffer>
    struct Borrowed
    {
        Buffer &spare;
        Buffer held = std::move(spare);
        ~Borrowed() { spare = std::move(held); }
    };
    std::vector<PlainArgument> spareArguments;
    // The row a result set's values are read into on their way to a sink.
    std::vector<QVariant> spareRow;
    std::vector<CellView> spareCells;
    // The last plain call's head (verb and name, as written) and its procedure;
    // the server's catalogs and procedures do not change while sessions run.
    struct
    {
        QString head;
        QString current;
        const ProcedureInfo *proc = nullptr;
    } lastCall;
    CachedStatement cachedStatement(sqlite3_stmt *st, const ProcedureInfo &proc) const;
    // For an update or delete whose whole condition is "column = @parameter":
    // the parameter's index in proc; else -1.
    static int keyedWrite(const CachedStatement &c, const ProcedureInfo &proc);
    // Fills c's null test from its text when it has one.
    static void findNullTest(CachedStatement &c, const ProcedureInfo &proc);
    void addSingleRowInsert(const ProcedureInfo &proc, CachedStatement &original,
                            std::vector<CachedStatement> &statements);
    // Runs one statement kept prepared in st (prepared on first use).
    bool runCached(sqlite3_stmt *&st, const char *sql, Diag *error);
    void forgetStatements();
    bool runPlain(const Tokens &toks, Range r, bool allowParams, const QStringList &names, const QVariantList &values,
                  Outcome &out);
    // cache: the statement's columns kept from an earlier run, or filled in for later ones.
    bool collect(sqlite3_stmt *st, const std::vector<Column> *declared, Outcome &out, Diag *error,
                 ResultColumns *cache = nullptr);
    void describeColumns(sqlite3_stmt *st, const std::vector<Column> *declared, std::vector<Column> &columns,
                         std::vector<bool> &inferred) const;
    std::optional<Diag> qualifyTable(const std::vector<QString> &parts, QString *sql) const;
    struct RelationColumn
    {
        QString name;
        std::optional<ValueKind> kind; // nothing: a type this server does not know
    };
    std::unordered_map<QString, std::vector<RelationColumn>> relations; // "catalog.table", lower case
    const std::vector<RelationColumn> &relationColumns(const NamedRelation &rel);
    std::optional<ValueKind> columnKind(const std::vector<NamedRelation> &named, const ColumnName &column);
};

} // namespace qv::sql
