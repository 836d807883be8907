// The functions a client's statement reaches. The connection also holds the
// helpers the translator writes into statements, the ones the value-check
// triggers call (one of them writes to any table), the password functions and
// every SQLite built-in; a client names none of those. The session's
// authorizer asks these lists for each function a client statement calls, so
// a name that is not here is refused however the statement spells it.

#include "sqlserver_p.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>
#include <strings.h>

#include <set>

namespace qv::sql {

namespace {

bool listed(const char *name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (strcasecmp(name, n) == 0)
            return true;
    return false;
}

} // namespace

bool clientMayCall(const char *name)
{
    // The server's functions this server answers (docs/sqlserver.md), and
    // "like", which SQLite calls for the LIKE operator.
    return name
           && listed(name, {"count", "sum", "avg", "min", "max", "abs", "isnull", "coalesce", "nullif", "getdate",
                            "len", "year", "month", "day", "upper", "lower", "convert", "cast", "datediff", "dateadd",
                            "suser_sname", "like"});
}

bool isTranslatorHelper(const char *name)
{
    // What the translator writes in place of the client's own words:
    // ifnull for isnull, qv_left and qv_substring for left and substring
    // (SQLite's own substring counts otherwise), qv_convert for convert and cast, qv_datediff and
    // qv_dateadd, a date plus or minus days, a date converted to a number,
    // the int range checks, the divisor check and @@identity.
    return name
           && listed(name, {"ifnull", "qv_left", "qv_substring", "qv_convert", "qv_datediff", "qv_dateadd", "qv_datearith", "qv_datedays",
                            "qv_int", "qv_bigint", "qv_divisor", "last_insert_rowid"});
}

bool clientStatementMayCall(const char *name)
{
    return clientMayCall(name) || isTranslatorHelper(name);
}

bool isSqliteOwnTable(const QString &name)
{
    // The modules SQLite brings (dbstat, json_each, fts3tokenize, ...), read
    // once from a connection of its own: the same library serves every one.
    static const std::set<QString> modules = [] {
        std::set<QString> names;
        sqlite3 *db = nullptr;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_open(":memory:", &db) == SQLITE_OK
            && sqlite3_prepare_v2(db, "select name from pragma_module_list", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                names.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).toLower());
        sqlite3_finalize(st);
        sqlite3_close(db);
        return names;
    }();
    const QString lower = name.toLower();
    return lower.startsWith(QLatin1String("pragma_")) || lower.startsWith(QLatin1String("sqlite_"))
           || modules.count(lower) > 0;
}

} // namespace qv::sql
