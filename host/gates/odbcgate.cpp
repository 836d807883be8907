/*
 * Provides two ODBC-backed database gates: one connects by a raw connection string plus login, the
 * other by a data source name plus login. Each builds its connection text from the login record
 * and runs SQLDriverConnect on a detached thread with a time limit. Once connected, it runs SQL
 * directly or with ":name" parameters rewritten to positional "?" markers, and reads every result
 * set into typed columns and QVariant rows. Driver diagnostics are appended to m_diags, and each
 * failure carries a short reason line. Nested "begin" calls are counted on top of autocommit, and
 * backendConnect must succeed before any statement or transaction call does anything.
 */
#include "odbcgate.h"
#include "gatecore.h"
#include "qvPassword.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::gate {

// Wraps the value in braces, doubling each "}", when the caller asks for it or the value has a
// special character or a leading or trailing space; for example, "a;b" becomes "{a;b}" and, when
// forced, "x}y" becomes "{x}}y}". Otherwise the value is returned unchanged.
QByteArray odbcAttributeValue(const QByteArray &value, bool always)
{
    // A ";" or "=" typed into a password must stay part of it: braces keep it whole.
    static const QByteArray special = ";{}=";
    bool needed = always || value.startsWith(' ') || value.endsWith(' ');
    for (char c : special)
        needed = needed || value.contains(c);
    if (!needed)
        return value;
    QByteArray v = value;
    v.replace("}", "}}");
    return "{" + v + "}";
}

QByteArray odbcConnectionString(const QString &connectionParams, const TLoginInfo *login)
{
    // The name and password fields are fixed-size buffers that may lack a terminator, so strnlen
    // caps each read at QV_TEXT_SIZE bytes; with no login both become empty.
    const QByteArray user = login ? QByteArray(login->UserName, int(strnlen(login->UserName, QV_TEXT_SIZE))) : "";
    const QByteArray password = login ? QByteArray(login->Password, int(strnlen(login->Password, QV_TEXT_SIZE)))
                                      : "";
    QByteArray conn = connectionParams.toUtf8();
    // Integrated security appends only Trusted_Connection, so no UID or PWD is sent and the
    // password never enters the string.
    if (login && login->Integrated)
        return conn + ";Trusted_Connection=yes";
    return conn + ";UID=" + odbcAttributeValue(user) + ";PWD=" + odbcAttributeValue(password);
}

// Returns an empty string when the login may proceed: there is no login, security is integrated,
// or both checks below pass. Otherwise it returns the message shown to the user.
QString odbcLoginRefusal(const TLoginInfo *login)
{
    if (!login || login->Integrated)
        return {};
    const auto holdsBrace = [](const char *text) {
        const size_t n = strnlen(text, QV_TEXT_SIZE);
        return std::memchr(text, '{', n) || std::memchr(text, '}', n);
    };
    // Any brace in the user name refuses the login before a connection string is built. The
    // password is judged by qvPasswordRefusal alone.
    if (holdsBrace(login->UserName))
        return QStringLiteral("Имя пользователя не может содержать фигурные скобки \"{\" и \"}\": драйвер базы данных "
                              "прочтет их как конец значения.");
    return qvPasswordRefusal(QString::fromUtf8(login->Password, qsizetype(strnlen(login->Password, QV_TEXT_SIZE))));
}

QByteArray odbcDataSourceString(const QString &dataSource, const TLoginInfo *login)
{
    const QByteArray user = login ? QByteArray(login->UserName, int(strnlen(login->UserName, QV_TEXT_SIZE))) : "";
    const QByteArray password = login ? QByteArray(login->Password, int(strnlen(login->Password, QV_TEXT_SIZE)))
                                      : "";
    // The alias names a data source; integrated security plays no part here.
    return "DSN=" + odbcAttributeValue(dataSource.toUtf8(), false) + ";UID=" + odbcAttributeValue(user)
           + ";PWD=" + odbcAttributeValue(password);
}

// Takes whole seconds from the attribute after trimming spaces: " 15 " gives 15. Empty,
// non-numeric, zero or negative input gives kOdbcLoginTimeoutDefault.
int odbcLoginTimeout(const QString &attribute)
{
    bool ok = false;
    const int seconds = attribute.trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : kOdbcLoginTimeoutDefault;
}

// The order of tests matters: 28000 means a refused login whether or not we are connecting, and
// HYT00 counts only during connection. Any other state while connecting falls to the generic
// connect message. Once connected, an 08-class state reads as a lost connection and anything else
// as a failed query.
QString odbcReason(const QString &sqlState, bool connecting)
{
    if (sqlState == QLatin1String("28000"))
        return QStringLiteral("Сервер базы данных отказал во входе: неверное имя пользователя или пароль.");
    if (sqlState == QLatin1String("HYT00") && connecting)
        return QStringLiteral("Сервер базы данных не ответил вовремя: время ожидания входа истекло.");
    if (connecting)
        return QStringLiteral("Не удалось соединиться с сервером базы данных.");
    if (sqlState.startsWith(QLatin1String("08")))
        return QStringLiteral("Соединение с сервером базы данных потеряно.");
    return QStringLiteral("Сервер базы данных не выполнил запрос.");
}

namespace {

// Driver-specific SQL type code; typeOf maps it to SqlType::Time alongside the standard time
// codes.
constexpr SQLSMALLINT kSqlSsTime2 = -154;

// One log-in attempt, shared by the gate and the thread that runs it.
struct ConnectAttempt {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    QByteArray conn;
    SQLRETURN rc = SQL_ERROR;
    bool done = false;
    bool abandoned = false; // the gate gave up: the thread frees the handles
    std::mutex mutex;
    std::condition_variable finished;
};

class OdbcGate final : public GateCore
{
public:
    // ConnectionString gates take the ADO policy and error style and build text with
    // odbcConnectionString. DataSourceName gates take the BDE ones and use odbcDataSourceString.
    enum class Flavour { ConnectionString, DataSourceName };

    explicit OdbcGate(Flavour flavour)
        : GateCore(flavour == Flavour::ConnectionString
                       ? GatePolicy{true, true, "ADO", ErrorStyle::Ado}
                       : GatePolicy{false, false, "BDE", ErrorStyle::Bde, true}),
          m_flavour(flavour)
    {
    }
    ~OdbcGate() override { disconnectHandles(); }

protected:
    RunResult backendConnect() override;
    // True only after SQLDriverConnect succeeded in backendConnect; disconnectHandles clears it.
    bool backendConnected() const override { return m_connected; }
    void backendDisconnect() override { disconnectHandles(); }
    RunResult backendRun(const QString &sql, bool wantRows, std::vector<ResultSet> &sets) override;
    RunResult backendRunParams(const QString &sql, const std::vector<Param> &params, bool wantRows,
                               std::vector<ResultSet> &sets) override;
    RunResult backendBegin(int &level) override;
    RunResult backendCommit() override;
    RunResult backendRollback() override;

private:
    // Owns one statement handle and frees it when it leaves scope, so every early return in the
    // run methods releases the statement.
    struct Stmt {
        SQLHSTMT h = SQL_NULL_HSTMT;
        ~Stmt()
        {
            if (h != SQL_NULL_HSTMT)
                SQLFreeHandle(SQL_HANDLE_STMT, h);
        }
    };

    void disconnectHandles();
    void collectDiags(SQLSMALLINT type, SQLHANDLE handle);
    RunResult failed(SQLSMALLINT type, SQLHANDLE handle);
    RunResult allocStatement(Stmt &stmt);
    RunResult readResults(Stmt &stmt, SQLRETURN rc, bool wantRows, std::vector<ResultSet> &sets);
    bool readResultSet(SQLHSTMT stmt, ResultSet &set);
    RunResult endTransaction(SQLSMALLINT completion);

    Flavour m_flavour;
    // Set only once a connection attempt has finished or failed after allocation. While an
    // abandoned attempt still runs, both stay null, so the gate never frees handles the worker
    // owns.
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    int m_level = 0; // nesting of "begin tran" on this connection
};

bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Disconnects only a live connection, then frees the connection handle before its environment.
// Resetting m_level means a later connect starts with no open transaction.
void OdbcGate::disconnectHandles()
{
    if (m_dbc != SQL_NULL_HDBC) {
        if (m_connected)
            SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = SQL_NULL_HDBC;
    }
    if (m_env != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = SQL_NULL_HENV;
    }
    m_connected = false;
    m_level = 0;
}

void OdbcGate::collectDiags(SQLSMALLINT type, SQLHANDLE handle)
{
    // Record numbers start at 1 and rise until SQLGetDiagRec stops succeeding, normally with
    // SQL_NO_DATA, so every record on the handle is appended in order.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[2048] = {};
        SQLSMALLINT len = 0;
        if (!succeeded(SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len)))
            break;
        m_diags.push_back(Diag{QString::fromLatin1(reinterpret_cast<char *>(state)), int(native),
                               QString::fromUtf8(reinterpret_cast<char *>(text))});
    }
}

GateCore::RunResult OdbcGate::failed(SQLSMALLINT type, SQLHANDLE handle)
{
    // Remembers how many diagnostics existed so only the records this failure adds are consulted.
    const size_t before = m_diags.size();
    collectDiags(type, handle);
    // The driver's records are in English; the line above them says what happened.
    const QString state = m_diags.size() > before ? m_diags[before].state : QString();
    // The first new record's state picks the message, and m_connected decides whether it reads as
    // a connect or a run failure. With no new record the state is empty, giving the generic
    // message.
    return RunResult{false, odbcReason(state, !m_connected)};
}

GateCore::RunResult OdbcGate::backendConnect()
{
    // Drops any earlier connection and its transaction count before trying again.
    disconnectHandles();
    if (const QString refusal = odbcLoginRefusal(loginInfo()); !refusal.isEmpty()) {
        // A refused login is recorded as state 28000, the same state the server gives for a bad
        // password.
        m_diags.push_back(Diag{QStringLiteral("28000"), 0, refusal});
        return RunResult{false, refusal};
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return RunResult{false, odbcReason(QString(), true)};
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        // The environment is kept in m_env so disconnectHandles frees it later, and its
        // diagnostics explain the failure.
        m_env = env;
        return failed(SQL_HANDLE_ENV, m_env);
    }
    const int timeout = odbcLoginTimeout(sourceAttribute(QStringLiteral("loginTimeout")));
    // The same seconds value also bounds the wait below, so a driver that ignores these attributes
    // still cannot hold the gate longer than the time-out plus half a second.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);
    SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);

    // The attempt owns the handles and connection text from here until the gate either adopts them
    // or abandons them.
    auto attempt = std::make_shared<ConnectAttempt>();
    attempt->env = env;
    attempt->dbc = dbc;
    attempt->conn = m_flavour == Flavour::ConnectionString
                        ? odbcConnectionString(sourceAttribute(QStringLiteral("connectionParams")), loginInfo())
                        : odbcDataSourceString(sourceAttribute(QStringLiteral("server")), loginInfo());
    // A driver may not keep the log-in time-out (or a peer may accept and never
    // answer): the attempt runs aside, and past the time-out plus a grace the
    // gate gives up on it; the attempt then frees its own handles when it ends.
    std::thread([attempt] {
        SQLCHAR out[1024];
        SQLSMALLINT outLen = 0;
        // SQL_DRIVER_NOPROMPT keeps the driver from opening a dialog for missing values; the call
        // blocks this worker, not the gate.
        const SQLRETURN rc = SQLDriverConnect(attempt->dbc, nullptr, reinterpret_cast<SQLCHAR *>(attempt->conn.data()),
                                              SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
        // The connection string holds the password: wipe our copy at once.
        attempt->conn.fill('\0');
        // Taken after the call returns, so the gate's timed wait and this publication of the
        // result never interleave.
        std::lock_guard<std::mutex> lock(attempt->mutex);
        attempt->rc = rc;
        attempt->done = true;
        // The gate gave up and will never read these handles, so the worker disconnects a
        // successful login and frees both handles itself.
        if (attempt->abandoned) {
            if (succeeded(rc))
                SQLDisconnect(attempt->dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, attempt->dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, attempt->env);
        }
        attempt->finished.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(attempt->mutex);
    // The predicate guards against spurious wakeups. Wait_for returns false only if done is still
    // false at the deadline, so the worker, which sets done under this same lock, is sure to see
    // abandoned.
    if (!attempt->finished.wait_for(lock, std::chrono::seconds(timeout) + std::chrono::milliseconds(500),
                                    [&] { return attempt->done; })) {
        // Marks the attempt as the worker's to clean up; m_env and m_dbc stay null. The time-out
        // is reported as HYT00 with the configured seconds.
        attempt->abandoned = true;
        const QString message = QStringLiteral("Сервер базы данных не ответил за %1 с: время ожидания входа истекло.")
                                    .arg(timeout);
        m_diags.push_back(Diag{QStringLiteral("HYT00"), 0, message});
        return RunResult{false, message};
    }
    // The handles are adopted even on failure: diagnostics are read from the connection handle,
    // and disconnectHandles later frees both without calling SQLDisconnect because m_connected is
    // still false.
    m_env = attempt->env;
    m_dbc = attempt->dbc;
    if (!succeeded(attempt->rc))
        return failed(SQL_HANDLE_DBC, m_dbc);
    m_connected = true;
    return RunResult{true, QString()};
}

GateCore::RunResult OdbcGate::allocStatement(Stmt &stmt)
{
    // Without a connection, the missing handle is reported as state 08003 in the same diagnostic
    // form.
    if (!m_connected) {
        m_diags.push_back(Diag{QStringLiteral("08003"), 0, QStringLiteral("Нет соединения с базой данных")});
        return RunResult{false, QStringLiteral("Нет соединения с базой данных")};
    }
    // On failure the handle stays null, so Stmt's destructor frees nothing.
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt.h)))
        return failed(SQL_HANDLE_DBC, m_dbc);
    return RunResult{true, QString()};
}

// typeName serves only to tell money from other exact numerics; all other kinds follow the ODBC
// type code alone.
SqlType typeOf(SQLSMALLINT odbcType, const QByteArray &typeName)
{
    const QByteArray name = typeName.toLower();
    switch (odbcType) {
    case SQL_CHAR: return SqlType::Char;
    case SQL_VARCHAR: return SqlType::VarChar;
    case SQL_WCHAR: return SqlType::WChar;
    case SQL_WVARCHAR: return SqlType::WVarChar;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return SqlType::LongVarChar;
    case SQL_BIT: return SqlType::Bit;
    case SQL_TINYINT: return SqlType::TinyInt;
    case SQL_SMALLINT: return SqlType::SmallInt;
    case SQL_INTEGER: return SqlType::Integer;
    case SQL_BIGINT: return SqlType::BigInt;
    case SQL_DECIMAL:
    // The lowered driver type name decides, so both "money" and "SMALLMONEY" map to Money.
    case SQL_NUMERIC: return name.contains("money") ? SqlType::Money : SqlType::Decimal;
    case SQL_REAL: return SqlType::Real;
    case SQL_FLOAT:
    case SQL_DOUBLE: return SqlType::Float;
    case SQL_TYPE_DATE:
    case SQL_DATE: return SqlType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSqlSsTime2: return SqlType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return SqlType::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY: return SqlType::VarBinary;
    case SQL_LONGVARBINARY: return SqlType::LongVarBinary;
    case SQL_GUID: return SqlType::Guid;
    default: return SqlType::Unknown;
    }
}

// Reads a long character or binary value in chunks; false on NULL.
bool readLong(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, QByteArray &out)
{
    // Reads until the driver reports SQL_SUCCESS or SQL_NO_DATA. A NULL and a failed read both
    // return false, and callers treat both as NULL.
    out.clear();
    char chunk[8192];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt, col, cType, chunk, sizeof chunk, &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!succeeded(rc))
            return false;
        if (ind == SQL_NULL_DATA)
            return false;
        // For text, the driver spends one byte of each full chunk on a terminator. A 20000-byte
        // text therefore arrives as 8191, 8191 and then 3618 bytes, the last call returning
        // SQL_SUCCESS.
        const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
        // SQL_NO_TOTAL or a remaining length at least the buffer size means the chunk was filled;
        // otherwise ind is the exact byte count of this final piece.
        SQLLEN got = (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof chunk)) ? SQLLEN(sizeof chunk) - terminator : ind;
        out.append(chunk, qsizetype(got));
        if (rc == SQL_SUCCESS)
            break;
    }
    return true;
}

bool OdbcGate::readResultSet(SQLHSTMT stmt, ResultSet &set)
{
    SQLSMALLINT cols = 0;
    // First pass: describe each column. Second pass: fetch each row and read every column by the
    // SqlType chosen here.
    SQLNumResultCols(stmt, &cols);
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(cols); ++i) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt, i, name, sizeof name, &nameLen, &type, &size, &scale, &nullable);
        SQLCHAR typeName[128] = {};
        SQLSMALLINT typeNameLen = 0;
        SQLColAttribute(stmt, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameLen, nullptr);
        SQLLEN autoUnique = SQL_FALSE;
        SQLColAttribute(stmt, i, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoUnique);
        // The server's column of no name (an expression, a value) is named by
        // the packet; a driver may still describe it by the expression's text.
        SQLLEN unnamed = SQL_NAMED;
        SQLColAttribute(stmt, i, SQL_DESC_UNNAMED, nullptr, 0, nullptr, &unnamed);
        Column c;
        // An unnamed column keeps an empty name rather than the text the driver may describe it
        // by.
        if (unnamed != SQL_UNNAMED)
            c.name = QString::fromUtf8(reinterpret_cast<char *>(name));
        c.type = typeOf(type, QByteArray(reinterpret_cast<char *>(typeName)));
        // A driver size beyond int range becomes 0 rather than wrapping.
        c.size = size > 0x7FFFFFFF ? 0 : int(size);
        c.precision = int(size);
        c.scale = scale;
        c.autoIncrement = autoUnique == SQL_TRUE;
        // A character or binary column with no bound or one over 8000 is promoted to its long
        // type, so its value is read in chunks through readLong.
        if ((c.type == SqlType::VarChar || c.type == SqlType::WVarChar) && (size == 0 || size > 8000))
            c.type = SqlType::LongVarChar;
        if (c.type == SqlType::VarBinary && (size == 0 || size > 8000))
            c.type = SqlType::LongVarBinary;
        set.columns.push_back(c);
    }

    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!succeeded(rc))
            return false;
        std::vector<QVariant> row(set.columns.size());
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(cols); ++i) {
            const Column &c = set.columns[i - 1];
            QVariant &v = row[i - 1];
            SQLLEN ind = 0;
            switch (c.type) {
            case SqlType::Bit:
            case SqlType::TinyInt:
            case SqlType::SmallInt:
            case SqlType::Integer:
            case SqlType::BigInt: {
                SQLBIGINT n = 0;
                // All integer kinds, and bit, are fetched as a signed 64-bit value. Bit becomes a
                // bool: nonzero is true.
                SQLGetData(stmt, i, SQL_C_SBIGINT, &n, 0, &ind);
                if (ind != SQL_NULL_DATA)
                    v = c.type == SqlType::Bit ? QVariant(n != 0) : QVariant(qlonglong(n));
                break;
            }
            case SqlType::Real:
            case SqlType::Float:
            // Money is fetched as a double, like the floating types.
            case SqlType::Money: {
                double d = 0;
                SQLGetData(stmt, i, SQL_C_DOUBLE, &d, 0, &ind);
                if (ind != SQL_NULL_DATA)
                    v = d;
                break;
            }
            case SqlType::Date: {
                SQL_DATE_STRUCT d{};
                SQLGetData(stmt, i, SQL_C_TYPE_DATE, &d, sizeof d, &ind);
                if (ind != SQL_NULL_DATA)
                    v = QDate(d.year, d.month, d.day);
                break;
            }
            case SqlType::Time: {
                SQL_TIME_STRUCT t{};
                SQLGetData(stmt, i, SQL_C_TYPE_TIME, &t, sizeof t, &ind);
                // Only whole seconds are kept for time columns.
                if (ind != SQL_NULL_DATA)
                    v = QTime(t.hour, t.minute, t.second);
                break;
            }
            case SqlType::DateTime: {
                SQL_TIMESTAMP_STRUCT t{};
                SQLGetData(stmt, i, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind);
                if (ind != SQL_NULL_DATA)
                    v = QDateTime(QDate(t.year, t.month, t.day),
                                  QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)), Qt::UTC);
                break;
            }
            case SqlType::Binary:
            case SqlType::VarBinary:
            case SqlType::LongVarBinary: {
                QByteArray bytes;
                if (readLong(stmt, i, SQL_C_BINARY, bytes))
                    v = bytes;
                break;
            }
            // Char, decimal, GUID and any unknown types arrive as text decoded from UTF-8.
            default: {
                QByteArray text;
                if (readLong(stmt, i, SQL_C_CHAR, text))
                    v = QString::fromUtf8(text);
                break;
            }
            }
            // An unread, NULL or failed column still gets a null QVariant of string type, so every
            // cell in a row is valid.
            if (!v.isValid())
                v = QVariant(QMetaType::fromType<QString>()); // a typed NULL
        }
        set.rows.push_back(std::move(row));
    }
    return true;
}

GateCore::RunResult OdbcGate::readResults(Stmt &stmt, SQLRETURN rc, bool wantRows, std::vector<ResultSet> &sets)
{
    // SQL_NO_DATA from execution, as for a statement that touched no rows, is still a success.
    if (!succeeded(rc) && rc != SQL_NO_DATA)
        return failed(SQL_HANDLE_STMT, stmt.h);
    // Walks every result the batch produced. Sets without columns, such as row counts, are
    // skipped, and so are all sets when wantRows is false. Draining them all lets an error in a
    // later statement surface.
    for (;;) {
        SQLSMALLINT cols = 0;
        SQLNumResultCols(stmt.h, &cols);
        if (cols > 0 && wantRows) {
            ResultSet set;
            if (!readResultSet(stmt.h, set))
                return failed(SQL_HANDLE_STMT, stmt.h);
            sets.push_back(std::move(set));
        }
        const SQLRETURN more = SQLMoreResults(stmt.h);
        if (more == SQL_NO_DATA)
            break;
        if (!succeeded(more))
            return failed(SQL_HANDLE_STMT, stmt.h);
    }
    return RunResult{true, QString()};
}

GateCore::RunResult OdbcGate::backendRun(const QString &sql, bool wantRows, std::vector<ResultSet> &sets)
{
    Stmt stmt;
    // The Stmt frees its handle on every return path, including a failed execution.
    if (RunResult r = allocStatement(stmt); !r.ok)
        return r;
    QByteArray text = sql.toUtf8();
    const SQLRETURN rc = SQLExecDirect(stmt.h, reinterpret_cast<SQLCHAR *>(text.data()), SQLINTEGER(text.size()));
    return readResults(stmt, rc, wantRows, sets);
}

GateCore::RunResult OdbcGate::backendRunParams(const QString &sql, const std::vector<Param> &params, bool wantRows,
                                               std::vector<ResultSet> &sets)
{
    // ODBC binds by position: every ":name" with a value becomes "?".
    QString text;
    std::vector<const Param *> order;
    qsizetype done = 0;
    // A marker with no matching parameter stays in the text as written; for example, "select :a,
    // :b" with only a becomes "select ?, :b". Names match case-insensitively, the last matching
    // parameter wins, and a name used twice is bound twice.
    for (const ParamMarker &m : parameterMarkers(sql)) {
        const Param *bound = nullptr;
        for (const Param &p : params)
            if (p.name.compare(m.name, Qt::CaseInsensitive) == 0)
                bound = &p;
        if (!bound)
            continue;
        text += QStringView(sql).mid(done, m.start - done);
        text += u'?';
        order.push_back(bound);
        done = m.end;
    }
    text += QStringView(sql).mid(done);

    Stmt stmt;
    if (RunResult r = allocStatement(stmt); !r.ok)
        return r;
    // Each value is bound as its type: a date as a timestamp (the wall-clock
    // time it shows), a number as a number, a text as a text; bytes and NULL
    // as a BLOB. The buffers live until the statement has run.
    std::vector<SQLLEN> lengths(order.size());
    // Each vector is sized once before any binding, so the addresses handed to SQLBindParameter
    // stay fixed until execution.
    std::vector<SQL_TIMESTAMP_STRUCT> stamps(order.size());
    std::vector<SQLBIGINT> integers(order.size());
    std::vector<double> reals(order.size());
    std::vector<QString> texts(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const Param *p = order[k];
        const QVariant &v = p->value;
        // A parameter marked null skips all typed branches and lands in the binary branch below,
        // bound as NULL.
        const int type = p->isNull ? QMetaType::UnknownType : v.typeId();
        SQLRETURN rc = SQL_SUCCESS;
        const auto index = SQLUSMALLINT(k + 1);
        if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
            // A plain date binds as midnight of that day.
            const QDateTime dt = type == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            SQL_TIMESTAMP_STRUCT &ts = stamps[k];
            ts.year = SQLSMALLINT(dt.date().year());
            ts.month = SQLUSMALLINT(dt.date().month());
            ts.day = SQLUSMALLINT(dt.date().day());
            ts.hour = SQLUSMALLINT(dt.time().hour());
            ts.minute = SQLUSMALLINT(dt.time().minute());
            ts.second = SQLUSMALLINT(dt.time().second());
            // Milliseconds become the nanosecond fraction; size 23 with scale 3 declares a
            // timestamp kept to the millisecond.
            ts.fraction = SQLUINTEGER(dt.time().msec()) * 1000000u;
            lengths[k] = sizeof ts;
            rc = SQLBindParameter(stmt.h, index, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                                  &ts, sizeof ts, &lengths[k]);
        } else if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
                   || type == QMetaType::ULongLong || type == QMetaType::Long || type == QMetaType::ULong
                   || type == QMetaType::Short || type == QMetaType::UShort || type == QMetaType::Bool) {
            integers[k] = SQLBIGINT(v.toLongLong());
            lengths[k] = sizeof(SQLBIGINT);
            rc = SQLBindParameter(stmt.h, index, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &integers[k],
                                  sizeof(SQLBIGINT), &lengths[k]);
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            reals[k] = v.toDouble();
            lengths[k] = sizeof(double);
            rc = SQLBindParameter(stmt.h, index, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &reals[k],
                                  sizeof(double), &lengths[k]);
        } else if (v.isValid() && !p->isNull) {
            texts[k] = v.toString();
            const auto chars = texts[k].size();
            // The length is in bytes of UTF-16. The declared size is at least 1, so an empty text
            // binds with length 0. Over 4000 characters, it is declared as a long text.
            lengths[k] = SQLLEN(chars * qsizetype(sizeof(char16_t)));
            rc = SQLBindParameter(stmt.h, index, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                  chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, SQLULEN(qMax<qsizetype>(chars, 1)),
                                  0, const_cast<char16_t *>(reinterpret_cast<const char16_t *>(texts[k].utf16())),
                                  lengths[k], &lengths[k]);
        } else {
            // A non-null parameter whose value is not a valid QVariant sends its bytes field as a
            // BLOB. The buffer stays with the caller's Param, which outlives this call.
            lengths[k] = p->isNull ? SQL_NULL_DATA : SQLLEN(p->bytes.size());
            rc = SQLBindParameter(stmt.h, index, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                  SQLULEN(qMax<qsizetype>(p->bytes.size(), 1)), 0,
                                  const_cast<char *>(p->bytes.constData()), SQLLEN(p->bytes.size()), &lengths[k]);
        }
        if (!succeeded(rc))
            return failed(SQL_HANDLE_STMT, stmt.h);
    }
    QByteArray utf8 = text.toUtf8();
    const SQLRETURN rc = SQLExecDirect(stmt.h, reinterpret_cast<SQLCHAR *>(utf8.data()), SQLINTEGER(utf8.size()));
    return readResults(stmt, rc, wantRows, sets);
}

GateCore::RunResult OdbcGate::endTransaction(SQLSMALLINT completion)
{
    // Autocommit is restored and the nesting count cleared even when the commit or rollback fails,
    // so the gate never stays stuck inside a transaction.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion);
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    m_level = 0;
    if (!succeeded(rc))
        return failed(SQL_HANDLE_DBC, m_dbc);
    return RunResult{true, QString()};
}

GateCore::RunResult OdbcGate::backendBegin(int &level)
{
    if (!m_connected)
        return RunResult{false, QStringLiteral("Нет соединения с базой данных")};
    // Only the outermost begin turns autocommit off; inner ones only raise the count returned
    // through level.
    if (m_level == 0
        && !succeeded(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                        0)))
        return failed(SQL_HANDLE_DBC, m_dbc);
    level = ++m_level;
    return RunResult{true, QString()};
}

GateCore::RunResult OdbcGate::backendCommit()
{
    // An unmatched commit fails with a diagnostic and leaves the connection untouched.
    if (m_level == 0) {
        const QString text = QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
        m_diags.push_back(Diag{QStringLiteral("25000"), 3902, text});
        return RunResult{false, text};
    }
    // Inner commits only lower the count. With two begins, the first commit sends nothing and the
    // second ends the transaction.
    if (--m_level > 0)
        return RunResult{true, QString()};
    return endTransaction(SQL_COMMIT);
}

GateCore::RunResult OdbcGate::backendRollback()
{
    if (m_level == 0) {
        const QString text = QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
        m_diags.push_back(Diag{QStringLiteral("25000"), 3903, text});
        return RunResult{false, text};
    }
    // A rollback at any depth ends the whole transaction and sets the count back to zero.
    return endTransaction(SQL_ROLLBACK);
}

// Gates live until the process ends, as the host expects of every gate.
std::vector<std::unique_ptr<OdbcGate>> &liveGates()
{
    // Gates are only ever appended, so each pointer handed out stays valid for the life of the
    // process.
    static std::vector<std::unique_ptr<OdbcGate>> gates;
    return gates;
}

void create(IDbGate **gate, const char *guidText, const TGUID &own, OdbcGate::Flavour flavour)
{
    // With no place to write the result, nothing is created.
    if (!gate)
        return;
    *gate = nullptr;
    // A missing identifier or one not matching this gate's GUID leaves *gate null.
    if (!guidText || qvGuidToText(own) != guidText)
        return; // "Bad database gate identifier" is the caller's to report
    // Allocation failure is caught and reported only as a null *gate, since no exception may cross
    // the C entry points.
    try {
        liveGates().push_back(std::make_unique<OdbcGate>(flavour));
        *gate = liveGates().back().get();
    } catch (...) {
        *gate = nullptr;
    }
}

} // namespace

extern "C" void CreateAdoGate(IDbGate **Gate, const char *GuidText)
{
    // Entry point for connection-string gates.
    create(Gate, GuidText, GateID_Ado, OdbcGate::Flavour::ConnectionString);
}

extern "C" void CreateBdeGate(IDbGate **Gate, const char *GuidText)
{
    // Entry point for data-source-name gates.
    create(Gate, GuidText, GateID_Bde, OdbcGate::Flavour::DataSourceName);
}

} // namespace qv::gate
