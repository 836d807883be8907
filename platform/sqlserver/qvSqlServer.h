#pragma once
// The embedded database server: answers the T-SQL texts the system sends, over
// SQLite files, one file per catalog. A Server holds the configuration (catalog
// files and their procedures); each Session is one client connection with its
// own log-in, default catalog and transaction count.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace qv::sql {

// One server message: what a driver's diagnostic record carries.
struct Diag
{
    QString sqlState;    // five characters, e.g. "42000"
    int nativeError = 0; // the server's error number, e.g. 2812
    QString message;
};

// A result column as the server describes it.
struct Column
{
    QString name;     // exactly as the statement names it (may repeat or be empty)
    QString typeName; // server type name: int, bigint, smallint, tinyint, bit, float, real,
                      // money, numeric, decimal, datetime, smalldatetime, char, varchar, nchar,
                      // nvarchar, text, ntext, image, varbinary, uniqueidentifier
    int size = 0;     // characters or bytes for text and binary types
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    bool identity = false;
    bool rowId = false; // the table's own row identifier (rowid), no declared column
};

// Rows hold values of the column's Qt type: int, qlonglong, bool, double, QDateTime,
// QString or QByteArray; a null is a QVariant of that type for which isNull() holds.
struct ResultSet
{
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows;
    bool streamed = false; // the rows went to the session's row sink, not into rows
};

// One value of a row in the form the server read it, for a sink that writes
// it on without making a QVariant of it first. Each kind stands for exactly the
// value a ResultSet row would hold (valueOf makes it):
//   Null      a null of the column's type;
//   Int       an int (a column of 32-bit integers, the value within their range);
//   BigInt    a qlonglong;
//   Double    a double;
//   Text      a QString, given as its UTF-8 bytes (possibly not valid UTF-8,
//             which the QString holds as replacement characters);
//   DateTime  a QDateTime, given as its text "yyyy-MM-dd hh:mm:ss", a valid
//             date and time;
//   Value     any other value, given as itself.
// The bytes and the value live for the call only.
struct CellView
{
    enum Kind : unsigned char { Null, Int, BigInt, Double, Text, DateTime, Value };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    const char *bytes = nullptr;
    int size = 0;
    const QVariant *value = nullptr;
};

// The value a ResultSet row holds for a cell; nullOf is the null of the column
// a Null cell belongs to.
QVariant valueOf(const CellView &cell, const QVariant &nullOf);

// Takes the rows of result sets as they are read, so that a caller that turns
// them into something else (a data packet) never holds them all as values.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // A result set begins; false leaves its rows in the outcome as usual.
    virtual bool begin(const std::vector<Column> &columns) = 0;
    // One row, typed as ResultSet rows are; the values live for the call only.
    virtual void row(const std::vector<QVariant> &values) = 0;
    // True: the rows come to rowCells instead, as they were read.
    virtual bool takesCells() const { return false; }
    virtual void rowCells(const CellView *, size_t) {}
};

struct Outcome
{
    bool ok = true;
    std::vector<ResultSet> sets; // one per statement that returned rows, in order
    int rowsAffected = 0;
    std::vector<Diag> errors;

    static Outcome failure(const QString &sqlState, int nativeError, const QString &message);
};

struct ProcedureInfo;

// Catalog files and the procedures of each catalog. Lives at least as long as
// every Session made on it; configure it before the first Session.
class Server
{
public:
    // serviceCatalog: the catalog that holds the logins table.
    explicit Server(QString serviceCatalog = QStringLiteral("service"));
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Adds a catalog kept in the SQLite file `file`. procedureDir holds one
    // <procedure>.sql file per procedure (a Qt resource path works too); empty:
    // the procedures built into this library for that catalog, when there are any.
    bool addCatalog(const QString &name, const QString &file, const QString &procedureDir, QString *error);

    // How long a statement waits for another client's lock before it fails
    // with native error 1222 (SQL state HYT00).
    void setLockTimeout(int milliseconds) { m_lockTimeoutMs = milliseconds; }
    int lockTimeout() const { return m_lockTimeoutMs; }

    QString serviceCatalog() const { return m_serviceCatalog; }
    QStringList catalogs() const;
    QString catalogFile(QStringView name) const;
    // Case-insensitive lookup, as the server's default collation compares names.
    const ProcedureInfo *procedure(QStringView catalog, QStringView name) const;
    // The names of a catalog's procedures, in name order (as their files are named).
    QStringList procedureNames(const QString &catalog) const;

private:
    struct CatalogEntry;
    QString m_serviceCatalog;
    int m_lockTimeoutMs = 5000;
    std::vector<std::unique_ptr<CatalogEntry>> m_catalogs;
};

class Session
{
public:
    explicit Session(const Server &server);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Opens the connection and checks the log-in; a wrong name or password fails
    // with SQL state 28000 and native error 18456.
    Outcome login(const QString &user, const QString &password);
    void logout();
    bool isLoggedIn() const;
    QString loginName() const;
    QString currentCatalog() const;
    // Every function the connection has registered, SQLite's own included,
    // with its number of arguments (-1: any): what a client statement must
    // not reach unless it is listed.
    struct Function
    {
        QString name;
        int arguments = 0;
    };
    std::vector<Function> functions() const;

    // Runs a batch of statements; stops at the first failing one.
    Outcome execute(const QString &text);
    // One statement whose ":name" markers take the values given (QByteArray binds a
    // BLOB; a null QVariant binds NULL). Every name must occur in the statement.
    Outcome executeParams(const QString &text, const QStringList &names, const QVariantList &values);

    int trancount() const;

    // While set, each result set whose column types are known before its
    // rows goes to the sink row by row; the outcome keeps its columns only.
    void setRowSink(RowSink *sink);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Creates <dir>/service.db and <dir>/frwd.db from the schema and demo data built
// into this library, with the logins "admin" and "operator" holding the given
// passwords. Existing files of those names are replaced.
bool createDemoDatabases(const QString &dir, const QString &adminPassword, const QString &operatorPassword,
                         QString *error);
// The file name createDemoDatabases gives a catalog inside dir.
QString demoCatalogFile(const QString &dir, const QString &catalog);

} // namespace qv::sql
