// Server configuration and client sessions: batches, procedure calls,
// the T-SQL subset translated to SQLite, transactions and result sets.

#include "sqlserver_p.h"

#include <sodium.h>
#include <sqlite3.h>
#include <strings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <set>
#include <thread>

namespace qv::sql {

// ============================================================================
// Server

struct Server::CatalogEntry
{
    QString name;
    QString file;
    std::map<QString, ProcedureInfo> procedures; // key: lower-case name
};

Server::Server(QString serviceCatalog)
    : m_serviceCatalog(std::move(serviceCatalog))
{
    // Dates are read and written as wall-clock values, with no time zone.
}

Server::~Server() = default;

bool Server::addCatalog(const QString &name, const QString &file, const QString &procedureDir, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!isIdentifier(name))
        return fail(QStringLiteral("Недопустимое имя каталога \"%1\".").arg(name));
    if (!catalogFile(name).isEmpty())
        return fail(QStringLiteral("Каталог \"%1\" уже добавлен.").arg(name));
    auto entry = std::make_unique<CatalogEntry>();
    entry->name = name;
    entry->file = file;
    QString dirPath = procedureDir;
    if (dirPath.isEmpty())
        dirPath = QStringLiteral(":/qv/db/%1/procedures").arg(name);
    const QDir dir(dirPath);
    if (!procedureDir.isEmpty() && !dir.exists())
        return fail(QStringLiteral("Папка процедур \"%1\" не найдена.").arg(procedureDir));
    if (dir.exists()) {
        const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString &fileName : files) {
            QFile f(dir.filePath(fileName));
            if (!f.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("Не удалось прочитать \"%1\".").arg(f.fileName()));
            const QString procName = QFileInfo(fileName).completeBaseName();
            if (!isIdentifier(procName))
                return fail(QStringLiteral("Недопустимое имя процедуры \"%1\".").arg(fileName));
            QString parseError;
            auto proc = parseProcedure(name, procName, QString::fromUtf8(f.readAll()), &parseError);
            if (!proc)
                return fail(parseError);
            entry->procedures[procName.toLower()] = std::move(*proc);
        }
    }
    m_catalogs.push_back(std::move(entry));
    return true;
}

QStringList Server::catalogs() const
{
    QStringList names;
    for (const auto &c : m_catalogs)
        names << c->name;
    return names;
}

QString Server::catalogFile(QStringView name) const
{
    for (const auto &c : m_catalogs)
        if (equalNoCase(c->name, name))
            return c->file;
    return {};
}

const ProcedureInfo *Server::procedure(QStringView catalog, QStringView name) const
{
    for (const auto &c : m_catalogs) {
        if (!equalNoCase(c->name, catalog))
            continue;
        // The usual Latin name is lowered into a buffer of the stack: asked at every call.
        char16_t lower[64];
        const qsizetype n = name.size();
        bool ascii = n <= qsizetype(std::size(lower));
        for (qsizetype i = 0; ascii && i < n; ++i) {
            const char16_t ch = name[i].unicode();
            ascii = ch < 0x80;
            lower[i] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + (u'a' - u'A')) : ch;
        }
        const QString key = ascii ? QString::fromRawData(reinterpret_cast<const QChar *>(lower), n) : name.toString().toLower();
        auto it = c->procedures.find(key);
        return it == c->procedures.end() ? nullptr : &it->second;
    }
    return nullptr;
}

QStringList Server::procedureNames(const QString &catalog) const
{
    QStringList names;
    for (const auto &c : m_catalogs)
        if (equalNoCase(c->name, catalog))
            for (const auto &entry : c->procedures)
                names << entry.second.name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

// ============================================================================
// Session

namespace {

using Tokens = std::vector<Token>;

struct Range
{
    int begin = 0; // token indices, end exclusive
    int end = 0;
};

const char *const statementStarts[] = {
    "select", "insert", "update", "delete", "exec", "execute", "begin", "commit", "rollback", "use",
    // statements this server refuses, listed so that a batch splits before them
    "create", "drop", "alter", "truncate", "declare", "set", "if", "while", "grant", "revoke", "deny", "print",
    "waitfor", "shutdown", "kill", "dbcc", "backup", "restore", "bulk", "merge", "return", "goto", "fetch",
    "deallocate", "raiserror", "attach", "detach", "pragma", "vacuum", "reindex"};

bool startsStatement(QStringView word)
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

bool startsStatement(const Token &t)
{
    return t.kind == Tok::Word && startsStatement(QStringView(t.text));
}

Diag syntaxNear(const QString &what)
{
    return makeDiag(err::syntax, QStringLiteral("Неправильный синтаксис около конструкции \"%1\".").arg(what));
}

QString tokenText(const Token &t)
{
    switch (t.kind) {
    case Tok::String: return QStringLiteral("'%1'").arg(t.text);
    case Tok::Variable: return u'@' + t.text;
    case Tok::SysVariable: return QStringLiteral("@@") + t.text;
    case Tok::Param: return u':' + t.text;
    case Tok::QuotedName: return QStringLiteral("[%1]").arg(t.text);
    case Tok::End: return QString();
    default: return t.text;
    }
}

QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

// "if @@trancount > 0", the one condition this server answers: the
// statement that follows runs only while a transaction is open.
bool isTrancountGuard(const Tokens &toks, Range r)
{
    return r.end - r.begin == 4 && toks[r.begin].is("if") && toks[r.begin + 1].kind == Tok::SysVariable
           && toks[r.begin + 1].text.compare(QLatin1String("trancount"), Qt::CaseInsensitive) == 0
           && toks[r.begin + 2].op(">") && toks[r.begin + 3].kind == Tok::Number
           && toks[r.begin + 3].text == QLatin1String("0");
}

// Splits a batch into statements: at ";" and at a keyword that starts a new
// statement at the outer level.
std::vector<Range> splitBatch(const Tokens &toks)
{
    std::vector<Range> out;
    int depth = 0;
    int start = 0;
    bool insertWaitsForSelect = false;
    auto close = [&](int at) {
        if (at > start)
            out.push_back(Range{start, at});
        start = at;
    };
    for (int i = 0; i < int(toks.size()); ++i) {
        const Token &t = toks[i];
        if (t.kind == Tok::End) {
            close(i);
            break;
        }
        if (t.op("(")) {
            ++depth;
            continue;
        }
        if (t.op(")")) {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        if (t.op(";")) {
            close(i);
            start = i + 1;
            continue;
        }
        if (i == start) {
            insertWaitsForSelect = t.is("insert");
            continue;
        }
        if (t.is("values"))
            insertWaitsForSelect = false;
        if (!startsStatement(t))
            continue;
        const Token &prev = toks[i - 1];
        if (t.is("select")
            && (prev.is("union") || prev.is("all") || prev.is("except") || prev.is("intersect")
                || insertWaitsForSelect)) {
            insertWaitsForSelect = false;
            continue;
        }
        if (t.is("set") && toks[start].is("update"))
            continue;
        close(i);
        insertWaitsForSelect = t.is("insert");
    }
    return out;
}

QVariant nullOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Int: return QVariant(QMetaType::fromType<int>());
    case ValueKind::BigInt: return QVariant(QMetaType::fromType<qlonglong>());
    case ValueKind::Bool: return QVariant(QMetaType::fromType<bool>());
    case ValueKind::Double: return QVariant(QMetaType::fromType<double>());
    case ValueKind::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
    case ValueKind::Text: return QVariant(QMetaType::fromType<QString>());
    case ValueKind::Binary: return QVariant(QMetaType::fromType<QByteArray>());
    }
    return {};
}

QVariant rawValue(sqlite3_stmt *st, int i)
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

// "yyyy-MM-dd hh:mm:ss", the stored form, holding a valid date and time.
bool isStoredDateTime(const char *p, int n, QDate *date = nullptr, QTime *time = nullptr)
{
    if (n != 19 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':')
        return false;
    bool digits = true;
    auto num = [p, &digits](int at, int len) {
        int v = 0;
        for (int k = at; k < at + len; ++k) {
            digits = digits && p[k] >= '0' && p[k] <= '9';
            v = v * 10 + (p[k] - '0');
        }
        return v;
    };
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), s = num(17, 2);
    if (!digits || !QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, s))
        return false;
    if (date)
        *date = QDate(y, mo, d);
    if (time)
        *time = QTime(h, mi, s);
    return true;
}

// The stored form read without the general parser.
std::optional<QDateTime> storedDateTime(const char *p, int n)
{
    // A column often holds the same date row after row. The value has no
    // zone: a local one would be invalid for a time the clocks skip.
    thread_local char lastText[19] = {};
    thread_local QDateTime last;
    if (n == 19 && last.isValid() && std::memcmp(lastText, p, 19) == 0)
        return last;
    QDate date;
    QTime time;
    if (!isStoredDateTime(p, n, &date, &time))
        return std::nullopt;
    last = QDateTime(date, time, Qt::UTC);
    std::memcpy(lastText, p, 19);
    return last;
}

QVariant typedValue(const QVariant &raw, ValueKind kind)
{
    if (raw.isNull() || !raw.isValid())
        return nullOf(kind);
    switch (kind) {
    case ValueKind::Int: return QVariant(raw.toInt());
    case ValueKind::BigInt: return QVariant(raw.toLongLong());
    case ValueKind::Bool: return QVariant(raw.toLongLong() != 0);
    case ValueKind::Double: return QVariant(raw.toDouble());
    case ValueKind::DateTime: {
        if (raw.typeId() == QMetaType::QString) {
            if (auto parsed = parseDateTime(raw.toString()))
                return QVariant(*parsed);
        }
        return nullOf(kind);
    }
    case ValueKind::Text:
        return raw.typeId() == QMetaType::QByteArray ? QVariant(QString::fromUtf8(raw.toByteArray()))
                                                      : QVariant(raw.toString());
    case ValueKind::Binary:
        return raw.typeId() == QMetaType::QByteArray ? raw : QVariant(raw.toString().toUtf8());
    }
    return raw;
}

// A column value read straight into the column's type, for the common cases.
QVariant columnValue(sqlite3_stmt *st, int i, ValueKind kind)
{
    const int type = sqlite3_column_type(st, i);
    if (type == SQLITE_NULL)
        return nullOf(kind);
    switch (kind) {
    case ValueKind::Int:
        if (type == SQLITE_INTEGER)
            return QVariant(sqlite3_column_int(st, i));
        break;
    case ValueKind::BigInt:
        if (type == SQLITE_INTEGER)
            return QVariant(qlonglong(sqlite3_column_int64(st, i)));
        break;
    case ValueKind::Double:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(st, i));
        break;
    case ValueKind::Text:
        if (type == SQLITE_TEXT)
            return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                              sqlite3_column_bytes(st, i)));
        break;
    case ValueKind::DateTime:
        if (type == SQLITE_TEXT)
            if (auto dt = storedDateTime(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                         sqlite3_column_bytes(st, i)))
                return QVariant(*dt);
        break;
    default: break;
    }
    return typedValue(rawValue(st, i), kind);
}

// A column value as a cell: the common cases in the form they were read, every
// other one as columnValue makes it (into spare, which outlives the row's use).
void cellOf(sqlite3_stmt *st, int i, ValueKind kind, CellView &cell, QVariant &spare)
{
    const int type = sqlite3_column_type(st, i);
    if (type == SQLITE_NULL) {
        cell.kind = CellView::Null;
        return;
    }
    switch (kind) {
    case ValueKind::Int:
        if (type == SQLITE_INTEGER) {
            const qint64 v = sqlite3_column_int64(st, i);
            if (v >= INT_MIN && v <= INT_MAX) {
                cell.kind = CellView::Int;
                cell.integer = v;
                return;
            }
        }
        break;
    case ValueKind::BigInt:
        if (type == SQLITE_INTEGER) {
            cell.kind = CellView::BigInt;
            cell.integer = sqlite3_column_int64(st, i);
            return;
        }
        break;
    case ValueKind::Double:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            cell.kind = CellView::Double;
            cell.real = sqlite3_column_double(st, i);
            return;
        }
        break;
    case ValueKind::Text:
        if (type == SQLITE_TEXT) {
            cell.kind = CellView::Text;
            cell.bytes = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
            cell.size = sqlite3_column_bytes(st, i);
            return;
        }
        break;
    case ValueKind::DateTime:
        if (type == SQLITE_TEXT) {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
            const int n = sqlite3_column_bytes(st, i);
            if (isStoredDateTime(p, n)) {
                cell.kind = CellView::DateTime;
                cell.bytes = p;
                cell.size = n;
                return;
            }
        }
        break;
    default: break;
    }
    spare = columnValue(st, i, kind);
    cell.kind = CellView::Value;
    cell.value = &spare;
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

BindForm bindFormOf(const QVariant &v)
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
    case QMetaType::Short:
    case QMetaType::Bool:
        f.type = SQLITE_INTEGER;
        f.integer = v.toLongLong();
        break;
    case QMetaType::QDateTime:
        f.type = SQLITE_TEXT;
        f.bytes = dateTimeText(v.toDateTime()).toUtf8();
        break;
    default:
        f.type = SQLITE_TEXT;
        f.bytes = v.toString().toUtf8();
    }
    return f;
}

// destructor: SQLITE_STATIC when the bytes outlive every step that reads them.
void bindForm(sqlite3_stmt *st, int index, const BindForm &f, sqlite3_destructor_type destructor)
{
    switch (f.type) {
    case SQLITE_BLOB: sqlite3_bind_blob(st, index, f.bytes.constData(), int(f.bytes.size()), destructor); break;
    case SQLITE_FLOAT: sqlite3_bind_double(st, index, f.real); break;
    case SQLITE_INTEGER: sqlite3_bind_int64(st, index, f.integer); break;
    case SQLITE_TEXT: sqlite3_bind_text(st, index, f.bytes.constData(), int(f.bytes.size()), destructor); break;
    default: sqlite3_bind_null(st, index);
    }
}

void bindValue(sqlite3_stmt *st, int index, const QVariant &v)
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

// "UNIQUE constraint failed: t.a, t.b": the table and the columns named.
void constraintColumns(const QString &message, QString *table, QStringList *columns)
{
    const int colon = int(message.indexOf(QLatin1String(": ")));
    if (colon < 0)
        return;
    for (const QString &item : message.mid(colon + 2).split(QLatin1String(", "), Qt::SkipEmptyParts)) {
        const int dot = int(item.lastIndexOf(u'.'));
        if (table->isEmpty())
            *table = item.left(std::max(dot, 0));
        *columns << item.mid(dot + 1);
    }
}

// What the authorizer refused last on this thread, for the message.
QString &deniedObject()
{
    thread_local QString name;
    return name;
}

// The server's answer to an SQLite failure; target: what the failed statement writes.
Diag sqliteDiag(sqlite3 *db, int rc, const WriteTarget *target = nullptr)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    const QString marker = QString::fromUtf8(raiserrorMarker);
    if (message.startsWith(marker)) {
        const QString rest = message.mid(marker.size());
        const int colon = int(rest.indexOf(u':'));
        const int number = rest.left(colon).toInt();
        return makeDiag(number, rest.mid(colon + 1), sqlStateOf(number));
    }
    const int ext = sqlite3_extended_errcode(db);
    if ((rc & 0xff) == SQLITE_AUTH || ext == SQLITE_AUTH || message.startsWith(QLatin1String("not authorized to use function")))
        return makeDiag(229, QStringLiteral("Отказано в разрешении на объект \"%1\".")
                                 .arg(deniedObject().isEmpty() ? QStringLiteral("?") : deniedObject()));
    const QString verb = target ? target->verb : QStringLiteral("INSERT");
    const QString inTable = target ? QStringLiteral(" в таблице \"%1.dbo.%2\"").arg(target->catalog, target->table)
                                   : QString();
    switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        QString table;
        QStringList columns;
        constraintColumns(message, &table, &columns);
        return makeDiag(err::uniqueKey,
                        QStringLiteral("Нарушение ограничения уникальности: в таблицу \"%1\" нельзя вставить "
                                       "повторяющийся ключ (столбцы: %2).")
                            .arg(table, columns.join(QLatin1String(", "))),
                        QStringLiteral("23000"));
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        QString table;
        QStringList columns;
        constraintColumns(message, &table, &columns);
        return makeDiag(err::notNull,
                        QStringLiteral("Не удается вставить значение NULL в столбец \"%1\" таблицы \"%2\": "
                                       "столбец не допускает значений NULL.")
                            .arg(columns.value(0), table),
                        QStringLiteral("23000"));
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return makeDiag(err::foreignKey,
                        target ? QStringLiteral("Конфликт инструкции %1 с ограничением внешнего ключа%2: связанная "
                                                "запись не найдена или на запись есть ссылки.")
                                     .arg(verb, inTable)
                               : QStringLiteral("Конфликт с ограничением внешнего ключа: связанная запись не найдена "
                                                "или на запись есть ссылки."),
                        QStringLiteral("23000"));
    case SQLITE_CONSTRAINT_CHECK: {
        const int colon = int(message.indexOf(QLatin1String(": ")));
        const QString rule = colon < 0 ? QString() : message.mid(colon + 2);
        return makeDiag(err::foreignKey,
                        QStringLiteral("Конфликт инструкции %1 с ограничением CHECK%2%3.")
                            .arg(verb, rule.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(rule), inTable),
                        QStringLiteral("23000"));
    }
    default: break;
    }
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        return makeDiag(err::foreignKey, QStringLiteral("Нарушение ограничения: %1").arg(message),
                        QStringLiteral("23000"));
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return makeDiag(err::busy, QStringLiteral("Превышено время ожидания запроса на блокировку."),
                        QStringLiteral("HYT00"));
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.*)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.*)$"));
    static const QRegularExpression noFunction(QStringLiteral("^no such function: (.*)$"));
    if (auto m = noTable.match(message); m.hasMatch())
        return makeDiag(err::invalidObject, QStringLiteral("Недопустимое имя объекта \"%1\".").arg(m.captured(1)),
                        QStringLiteral("42S02"));
    if (auto m = noColumn.match(message); m.hasMatch())
        return makeDiag(err::invalidColumn, QStringLiteral("Недопустимое имя столбца \"%1\".").arg(m.captured(1)),
                        QStringLiteral("42S22"));
    if (auto m = noFunction.match(message); m.hasMatch())
        return makeDiag(195, QStringLiteral("\"%1\" не является распознаваемым именем встроенной функции.")
                                 .arg(m.captured(1)));
    if (message.contains(QLatin1String("syntax error")))
        return makeDiag(err::syntax, QStringLiteral("Неправильный синтаксис: %1").arg(message));
    // The rest reach the user too: a Russian sentence first, SQLite's own words after it.
    static const QRegularExpression view(QStringLiteral("^cannot modify (.*) because it is a view$"));
    if (auto m = view.match(message); m.hasMatch())
        return makeDiag(4406, QStringLiteral("Нельзя изменить представление \"%1\": изменяются таблицы, из которых оно "
                                             "составлено. (%2)")
                                  .arg(m.captured(1), message));
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return makeDiag(1105, QStringLiteral("Недостаточно места на диске для файла базы данных: изменения не сохранены. "
                                             "Освободите место и повторите. (%1)")
                                  .arg(message),
                        QStringLiteral("HY000"));
    case SQLITE_MISMATCH:
        return makeDiag(err::valueConversion,
                        QStringLiteral("Ошибка преобразования: значение не подходит к типу ключевого столбца. (%1)")
                            .arg(message),
                        QStringLiteral("22018"));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return makeDiag(0, QStringLiteral("Файл базы данных поврежден. (%1)").arg(message), QStringLiteral("HY000"));
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return makeDiag(0, QStringLiteral("Ошибка чтения или записи файла базы данных. (%1)").arg(message),
                        QStringLiteral("HY000"));
    default: break;
    }
    // The authorizer's refusal of a read outside the catalogs.
    static const QRegularExpression prohibited(QStringLiteral("^access to (.*) is prohibited$"));
    if (auto m = prohibited.match(message); m.hasMatch())
        return makeDiag(err::permission, QStringLiteral("Отказано в разрешении на объект \"%1\".").arg(m.captured(1)));
    if (message == QLatin1String("not authorized"))
        return makeDiag(err::permission, QStringLiteral("Отказано в разрешении: эта функция встроенному серверу "
                                                        "недоступна. (%1)")
                                             .arg(message));
    if (message.contains(QLatin1String("parser stack overflow")) || message.contains(QLatin1String("too deep"))
        || message.startsWith(QLatin1String("Expression tree is too large")))
        return makeDiag(191, QStringLiteral("Часть инструкции вложена слишком глубоко: упростите выражение. (%1)")
                                 .arg(message));
    if (message.startsWith(QLatin1String("too many terms in compound SELECT")))
        return makeDiag(8623, QStringLiteral("Запрос слишком сложен: в нем слишком много частей, соединенных UNION. (%1)")
                                  .arg(message));
    return makeDiag(0, QStringLiteral("Ошибка базы данных. (%1)").arg(message), QStringLiteral("HY000"));
}

// The client writes every date literal as "yyyymmdd hh:nn"; compared with a
// stored date it must read as one, as the server converts it.
QString clientDateAsStored(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^\d{8} \d{2}:\d{2}$)"));
    if (text.size() != 14 || !form.match(text).hasMatch())
        return text;
    const auto dt = parseDateTime(text);
    return dt ? dateTimeText(*dt) : text;
}

// A string literal compared with a column of this kind, converted as the
// server converts it: dates in the log-in's day-first form and 'yyyymmdd',
// numbers with a point; a text that does not convert is refused.
std::optional<Diag> comparedValue(const QString &text, ValueKind kind, QVariant *value)
{
    const QString trimmed = text.trimmed();
    if (kind == ValueKind::DateTime) {
        if (trimmed.isEmpty()) { // the server reads an empty text as its first day
            *value = QStringLiteral("1900-01-01 00:00:00");
            return std::nullopt;
        }
        const auto dt = parseDateTime(trimmed);
        if (!dt)
            return makeDiag(err::dateConversion,
                            QStringLiteral("Ошибка преобразования даты или времени из символьной строки \"%1\".")
                                .arg(text.left(40)),
                            QStringLiteral("22007"));
        if (!inDateTimeRange(*dt))
            return makeDiag(err::dateRange,
                            QStringLiteral("Преобразование типа данных varchar в тип данных datetime привело к выходу "
                                           "значения \"%1\" за пределы диапазона.")
                                .arg(text.left(40)),
                            QStringLiteral("22007"));
        *value = dateTimeText(*dt);
        return std::nullopt;
    }
    bool ok = false;
    if (kind == ValueKind::Int || kind == ValueKind::BigInt) {
        const qlonglong v = trimmed.toLongLong(&ok);
        if (!ok)
            return makeDiag(err::valueConversion,
                            QStringLiteral("Ошибка преобразования значения varchar \"%1\" в тип данных int.").arg(text.left(40)),
                            QStringLiteral("22018"));
        *value = v;
        return std::nullopt;
    }
    const double v = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(v))
        return makeDiag(err::conversion,
                        QStringLiteral("Ошибка преобразования типа данных varchar \"%1\" в numeric.").arg(text.left(40)),
                        QStringLiteral("22018"));
    *value = v;
    return std::nullopt;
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

} // namespace

struct Session::Private
{
    const Server &server;
    sqlite3 *db = nullptr;
    ConnectionContext context;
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
    bool keepsLogins(const ProcedureInfo &proc) const
    {
        if (!equalNoCase(proc.catalog, server.serviceCatalog()))
            return false;
        for (const char *name : {"sp_password", "qvUser_write", "qvUser_drop", "getSysUsers"})
            if (equalNoCase(proc.name, QLatin1String(name)))
                return true;
        return false;
    }
    std::unordered_map<const ProcedureInfo *, CachedProcedure> procedures;
    sqlite3_stmt *savepoint = nullptr;
    sqlite3_stmt *release = nullptr;
    sqlite3_stmt *beginWrite = nullptr; // "begin immediate" of a call's own write
    sqlite3_stmt *commitWrite = nullptr;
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

    void close()
    {
        forgetStatements();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
        context.login.clear();
        trancount = 0;
        writes.clear();
        checkedTables.clear();
        relations.clear();
    }

    // While a procedure's statement runs: what it writes, as seen when it was prepared.
    const std::vector<WriteTarget> *runningWrites = nullptr;
    const WriteTarget *target() const
    {
        const std::vector<WriteTarget> &w = runningWrites ? *runningWrites : writes;
        return w.empty() ? nullptr : &w.front();
    }

    static int authorize(void *self, int action, const char *object, const char *detail, const char *database,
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

    // SQLite's own handler backs off to 100 ms sleeps, so the desk that has waited
    // longest looks least often and loses the lock to newcomers until its time is
    // up; a short even step gives every waiter the same chance.
    static int busyWait(void *self, int count)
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

    // Membership of the log-in's user in an administrators' group, as it is now.
    bool isAdmin()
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

    // Rebuilds the RU_CI indexes of catalog files written under an older text
    // order (kTextOrderVersion) and marks them, before any statement reads.
    bool refreshTextOrder(QString *error)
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

Session::Session(const Server &server)
    : d(std::make_unique<Private>(server))
{
}

Session::~Session()
{
    d->close();
}

bool Session::isLoggedIn() const
{
    return d->db != nullptr;
}

QString Session::loginName() const
{
    return d->context.login;
}

QString Session::currentCatalog() const
{
    return d->current;
}

std::vector<Session::Function> Session::functions() const
{
    std::vector<Function> list;
    Stmt st;
    if (d->db && sqlite3_prepare_v2(d->db, "select distinct name, narg from pragma_function_list order by name, narg",
                                    -1, &st.st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st.st) == SQLITE_ROW)
            list.push_back(Function{rawValue(st.st, 0).toString(), sqlite3_column_int(st.st, 1)});
    return list;
}

int Session::trancount() const
{
    return d->trancount;
}

QVariant valueOf(const CellView &cell, const QVariant &nullOf)
{
    switch (cell.kind) {
    case CellView::Null: return nullOf;
    case CellView::Int: return QVariant(int(cell.integer));
    case CellView::BigInt: return QVariant(qlonglong(cell.integer));
    case CellView::Double: return QVariant(cell.real);
    case CellView::Text: return QVariant(QString::fromUtf8(cell.bytes, cell.size));
    case CellView::DateTime: {
        auto dt = storedDateTime(cell.bytes, cell.size);
        return dt ? QVariant(*dt) : nullOf;
    }
    case CellView::Value: return cell.value ? *cell.value : QVariant();
    }
    return QVariant();
}

void Session::setRowSink(RowSink *sink)
{
    d->sink = sink;
}

void Session::logout()
{
    d->close();
}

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
    const QByteArray sql = QStringLiteral("select login_name, pwd_hash from %1.qvLogins where login_name = ?1 collate RU_CI")
                               .arg(quoteName(service))
                               .toUtf8();
    if (sqlite3_prepare_v2(d->db, sql.constData(), -1, &check.st, nullptr) != SQLITE_OK) {
        d->close();
        return Outcome::failure(QStringLiteral("28000"), err::loginFailed, failed);
    }
    bindValue(check.st, 1, user);
    bool ok = false;
    QString canonical;
    if (sqlite3_step(check.st) == SQLITE_ROW) {
        canonical = rawValue(check.st, 0).toString();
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
    d->current = service;
    return Outcome{};
}

Outcome Session::execute(const QString &text)
{
    return executeParams(text, {}, {});
}

Outcome Session::executeParams(const QString &text, const QStringList &names, const QVariantList &values)
{
    if (!d->db)
        return Outcome::failure(QStringLiteral("08003"), 0, QStringLiteral("Соединение с сервером не установлено."));
    const bool withParams = !names.isEmpty();
    if (names.size() != values.size())
        return Outcome::failure(QStringLiteral("07002"), 0, QStringLiteral("Неверное количество параметров"));
    d->text = text;
    if (d->trancount == 0) {
        Diag moved;
        if (!d->filesInPlace(&moved)) {
            Outcome out;
            out.ok = false;
            out.errors.push_back(moved);
            return out;
        }
    }
    // Most batches are one call of a procedure: read without making tokens.
    if (!withParams) {
        Outcome out;
        bool handled = false;
        if (!d->runPlainCall(text, out, &handled) && handled) {
            out.ok = false;
            d->afterFailure();
        }
        if (handled)
            return out;
    }
    LexResult lex = tokenize(text);
    if (lex.error) {
        Outcome out;
        out.ok = false;
        out.errors.push_back(*lex.error);
        return out;
    }
    const std::vector<Range> statements = splitBatch(lex.tokens);
    Outcome out;
    if (withParams && statements.size() != 1)
        return Outcome::failure(QStringLiteral("42000"), err::syntax,
                                QStringLiteral("Запрос с параметрами должен состоять из одной инструкции."));
    for (size_t i = 0; i < statements.size(); ++i) {
        // "if @@trancount > 0 rollback": how a client ends a transaction it
        // may or may not hold (after a "begin tran" whose answer it never got).
        if (i + 1 < statements.size() && isTrancountGuard(lex.tokens, statements[i])
            && lex.tokens[statements[i + 1].begin].is("rollback")) {
            if (d->trancount == 0)
                ++i;
            continue;
        }
        if (!d->runStatement(lex.tokens, statements[i], i == 0, withParams, names, values, out)) {
            out.ok = false;
            d->afterFailure();
            break;
        }
    }
    return out;
}

bool Session::Private::runStatement(const Tokens &toks, Range r, bool firstInBatch, bool allowParams,
                                    const QStringList &names, const QVariantList &values, Outcome &out)
{
    const Token &first = toks[r.begin];
    auto refuse = [&]() {
        out.errors.push_back(makeDiag(err::keywordSyntax,
                                      QStringLiteral("Инструкция не поддерживается встроенным сервером: %1")
                                          .arg(statementText(toks, r).left(200))));
        return false;
    };
    if (first.is("begin") || first.is("commit") || first.is("rollback"))
        return runTransaction(toks, r, out);
    if (first.is("use"))
        return runUse(toks, r, out);
    if (first.is("exec") || first.is("execute"))
        return runExec(toks, r.begin + 1, r.end, out);
    if (first.is("select") || first.is("insert") || first.is("update") || first.is("delete"))
        return runPlain(toks, r, allowParams, names, values, out);
    if (startsStatement(first))
        return refuse();
    // A procedure named at the start of a batch runs without "exec".
    if (firstInBatch && (first.kind == Tok::Word || first.kind == Tok::QuotedName))
        return runExec(toks, r.begin, r.end, out);
    if (first.kind == Tok::Word)
        return refuse();
    out.errors.push_back(syntaxNear(tokenText(first)));
    return false;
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

bool Session::Private::runTransaction(const Tokens &toks, Range r, Outcome &out)
{
    const Token &first = toks[r.begin];
    int i = r.begin + 1;
    const bool tranWord = i < r.end && (toks[i].is("tran") || toks[i].is("transaction") || toks[i].is("work"));
    if (tranWord)
        ++i;
    if (first.is("begin") && !tranWord) {
        out.errors.push_back(makeDiag(err::keywordSyntax,
                                      QStringLiteral("Инструкция не поддерживается встроенным сервером: %1")
                                          .arg(statementText(toks, r).left(200))));
        return false;
    }
    // A transaction name may follow; it changes nothing here.
    if (i < r.end && (toks[i].kind == Tok::Word || toks[i].kind == Tok::QuotedName))
        ++i;
    if (i != r.end) {
        out.errors.push_back(syntaxNear(tokenText(toks[i])));
        return false;
    }
    Diag diag;
    if (first.is("begin")) {
        // Write intent up front: a second client waits or fails here, never
        // half-way through the caller's saves.
        if (trancount == 0 && !exec("begin immediate", &diag)) {
            out.errors.push_back(diag);
            return false;
        }
        ++trancount;
        return true;
    }
    if (trancount == 0) {
        out.errors.push_back(first.is("commit")
                                 ? makeDiag(err::commitNoBegin,
                                            QStringLiteral("Для запроса COMMIT TRANSACTION нет соответствующего "
                                                           "BEGIN TRANSACTION."),
                                            QStringLiteral("25000"))
                                 : makeDiag(err::rollbackNoBegin,
                                            QStringLiteral("Для запроса ROLLBACK TRANSACTION нет соответствующего "
                                                           "BEGIN TRANSACTION."),
                                            QStringLiteral("25000")));
        return false;
    }
    if (first.is("commit")) {
        if (trancount == 1 && !filesInPlace(&diag)) {
            exec("rollback", nullptr);
            trancount = 0;
            out.errors.push_back(diag);
            return false;
        }
        if (trancount == 1 && !exec("commit", &diag)) {
            out.errors.push_back(diag);
            return false;
        }
        --trancount;
        return true;
    }
    // Rollback undoes everything since the outermost "begin tran".
    trancount = 0;
    if (!sqlite3_get_autocommit(db) && !exec("rollback", &diag)) {
        out.errors.push_back(diag);
        return false;
    }
    return true;
}

bool Session::Private::runUse(const Tokens &toks, Range r, Outcome &out)
{
    if (r.end - r.begin != 2 || (toks[r.begin + 1].kind != Tok::Word && toks[r.begin + 1].kind != Tok::QuotedName)) {
        out.errors.push_back(syntaxNear(statementText(toks, r)));
        return false;
    }
    const QString name = toks[r.begin + 1].text;
    for (const QString &c : server.catalogs())
        if (equalNoCase(c, name)) {
            current = c;
            return true;
        }
    out.errors.push_back(makeDiag(err::noDatabase,
                                  QStringLiteral("База данных \"%1\" не существует. Проверьте правильность имени.")
                                      .arg(name)));
    return false;
}

// name ( "." name? )*: "a..b" has an empty middle part.
static int parseDotted(const Tokens &toks, int i, int end, std::vector<QString> *parts)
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

// The procedure a call names: of the catalog named or the current one, a
// system procedure from any catalog, or the server's own catalog procedures.
const ProcedureInfo *Session::Private::callTarget(const std::vector<QStringView> &parts, QStringView *catalog,
                                                  bool *system, Outcome &out) const
{
    *catalog = current;
    *system = false;
    if (parts.size() == 3) {
        *catalog = parts[0];
        if (server.catalogFile(*catalog).isEmpty()) {
            out.errors.push_back(makeDiag(
                err::noDatabase,
                QStringLiteral("База данных \"%1\" не существует. Проверьте правильность имени.").arg(*catalog)));
            return nullptr;
        }
    }
    const QStringView name = parts.back();
    const ProcedureInfo *proc = server.procedure(*catalog, name);
    // System procedures are found from any catalog, as the server finds them in master.
    if (!proc && parts.size() == 1 && name.startsWith(QLatin1String("sp_"), Qt::CaseInsensitive))
        proc = server.procedure(server.serviceCatalog(), name);
    // The catalog browsing procedures are the server's own, answered over the catalog named or current.
    if (!proc) {
        proc = systemProcedure(name);
        *system = proc != nullptr;
    }
    if (!proc) {
        QString written;
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k)
                written += u'.';
            written += parts[k];
        }
        out.errors.push_back(
            makeDiag(err::noProcedure, QStringLiteral("Не удалось найти хранимую процедуру \"%1\".").arg(written)));
    }
    return proc;
}

// The parameter an argument goes to: named, or the next in order; -1 after
// the server's refusal.
int Session::Private::CallArguments::slot(const QStringView *name, Outcome &out)
{
    int paramIndex = -1;
    if (name) {
        namedSeen = true;
        // Callers mostly name the parameters in their declared order: the
        // search starts after the one named last.
        const size_t count = proc->params.size();
        for (size_t step = 0; step < count && paramIndex < 0; ++step) {
            const size_t k = (nextNamed + step) % count;
            if (equalNoCase(proc->params[k].name, *name))
                paramIndex = int(k);
        }
        if (paramIndex >= 0)
            nextNamed = size_t(paramIndex) + 1;
        if (paramIndex < 0) {
            out.errors.push_back(makeDiag(
                err::notAParameter,
                QStringLiteral("\"@%1\" не является параметром для процедуры \"%2\".").arg(*name, proc->name)));
            return -1;
        }
    } else {
        if (namedSeen) {
            out.errors.push_back(makeDiag(err::namedThenPositional,
                                          QStringLiteral("Параметр номер %1 и последующие параметры должны "
                                                         "передаваться в виде \"@имя = значение\".")
                                              .arg(positional + 1)));
            return -1;
        }
        if (positional >= int(proc->params.size())) {
            out.errors.push_back(makeDiag(
                err::tooManyArgs,
                QStringLiteral("Для процедуры или функции \"%1\" задано слишком много аргументов.").arg(proc->name)));
            return -1;
        }
        paramIndex = positional++;
    }
    if (given[size_t(paramIndex)]) {
        out.errors.push_back(makeDiag(
            err::paramTwice,
            QStringLiteral("Параметр \"@%1\" задан несколько раз.").arg(proc->params[size_t(paramIndex)].name)));
        return -1;
    }
    given[size_t(paramIndex)] = true;
    return paramIndex;
}

// The value converted to its parameter's declared type.
bool Session::Private::CallArguments::set(int paramIndex, const QVariant &value, Outcome &out)
{
    const Converted c = convertValue(proc->params[size_t(paramIndex)].type, value);
    if (c.error) {
        out.errors.push_back(*c.error);
        return false;
    }
    values()[size_t(paramIndex)] = c.value;
    return true;
}

void Session::Private::CallArguments::formsInto(std::vector<BindForm> &forms)
{
    const std::vector<QVariant> &all = values();
    forms.resize(all.size());
    for (size_t k = 0; k < all.size(); ++k)
        forms[k] = bindFormOf(all[k]);
}

// A number argument as the server reads it: whole when it fits, else a float.
static QVariant numberArgument(bool negative, QStringView digits)
{
    QString text;
    if (negative)
        text += u'-';
    text += digits;
    bool isInt = false;
    const qlonglong n = text.toLongLong(&isInt);
    return isInt ? QVariant(n) : QVariant(text.toDouble());
}

QVariant PlainArgument::value() const
{
    switch (kind) {
    case Null: return QVariant();
    case Word: return raw.toString(); // the server takes a bare word for a string
    case Number: {
        // Up to 18 digits are a whole number however they read.
        if (raw.size() <= 18 && std::all_of(raw.begin(), raw.end(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            })) {
            qlonglong n = 0;
            for (QChar c : raw)
                n = n * 10 + (c.unicode() - u'0');
            return negative ? -n : n;
        }
        return numberArgument(negative, raw);
    }
    case Text: break;
    }
    if (quotes == 0)
        return raw.toString();
    QString value;
    value.reserve(raw.size() - quotes);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        value += raw[i];
        if (raw[i] == u'\'')
            ++i; // the second quote of a pair
    }
    return value;
}

bool Session::Private::runExec(const Tokens &toks, int i, int end, Outcome &out)
{
    std::vector<QString> parts;
    const int next = parseDotted(toks, i, end, &parts);
    if (next < 0 || parts.size() > 3 || parts.back().isEmpty()) {
        out.errors.push_back(syntaxNear(tokenText(toks[std::min(i, end)])));
        return false;
    }
    const std::vector<QStringView> views(parts.begin(), parts.end());
    QStringView catalog;
    bool system = false;
    const ProcedureInfo *proc = callTarget(views, &catalog, &system, out);
    if (!proc)
        return false;
    CallArguments call(*proc);
    i = next;
    while (i < end) {
        int paramIndex = -1;
        if (toks[i].kind == Tok::Variable && i + 1 < end && toks[i + 1].op("=")) {
            const QStringView name(toks[i].text);
            paramIndex = call.slot(&name, out);
            i += 2;
        } else {
            paramIndex = call.slot(nullptr, out);
        }
        if (paramIndex < 0)
            return false;
        // The argument: one literal, an optional sign before a number.
        if (i >= end) {
            out.errors.push_back(syntaxNear(QStringLiteral("=")));
            return false;
        }
        QVariant value;
        const Token &v = toks[i];
        bool negative = false;
        int k = i;
        if ((v.op("-") || v.op("+")) && k + 1 < end && toks[k + 1].kind == Tok::Number) {
            negative = v.op("-");
            ++k;
        }
        const Token &lit = toks[k];
        switch (lit.kind) {
        case Tok::Number: value = numberArgument(negative, lit.text); break;
        case Tok::String: value = lit.text; break;
        // With quoted identifiers on, the server still takes "..." as a text argument.
        case Tok::QuotedName: value = lit.text; break;
        case Tok::Hex: value = lit.bytes; break;
        case Tok::Word:
            if (lit.is("null") || lit.is("default"))
                value = QVariant();
            else
                value = lit.text; // the server takes a bare word for a string
            break;
        case Tok::Variable:
            out.errors.push_back(makeDiag(err::undeclaredVar,
                                          QStringLiteral("Необходимо объявить скалярную переменную \"@%1\".").arg(lit.text)));
            return false;
        default: out.errors.push_back(syntaxNear(tokenText(lit))); return false;
        }
        i = k + 1;
        if (!call.set(paramIndex, value, out))
            return false;
        if (i < end) {
            if (!toks[i].op(",")) {
                out.errors.push_back(syntaxNear(tokenText(toks[i])));
                return false;
            }
            ++i;
            if (i >= end) {
                out.errors.push_back(syntaxNear(QStringLiteral(",")));
                return false;
            }
        }
    }
    if (system)
        return runSystemProcedure(db, server, catalog.toString(), *proc, call.values(), out);
    call.formsInto(callForms);
    return runProcedure(*proc, callForms, out);
}

namespace {

// Reads a batch that is one call in the plain form the client sends it:
//   exec[ute] name[.name[.name]] [[@param =] value [, ...]]
// with values that are texts, numbers or bare words, and nothing else: no
// comment, no second statement, no quoted name. Any other text, a faulty one
// included, is left to the token reader, which answers it as always.
class PlainCallReader
{
public:
    using Argument = PlainArgument;

    explicit PlainCallReader(const QString &text) : m_text(text), m_n(text.size()) {}

    // The verb and the procedure's name; headEnd() is then where the name ends.
    bool readHead(std::vector<QStringView> &parts)
    {
        skipSpace();
        const QStringView verb = word();
        if (!equalNoCase(verb, QLatin1StringView("exec")) && !equalNoCase(verb, QLatin1StringView("execute")))
            return false;
        skipSpace();
        if (!name(parts))
            return false;
        for (skipSpace(); at('.'); skipSpace()) {
            ++m_i;
            skipSpace();
            if (at('.'))
                parts.emplace_back(); // "a..b": the owner left out
            else if (!name(parts))
                return false;
        }
        if (parts.size() > 3 || parts.back().isEmpty())
            return false;
        return true;
    }
    qsizetype headEnd() const { return m_headEnd; }

    // Whether the text starts with a head read before (its text exactly) and
    // would be read as that head again; the reading then goes on after it.
    bool startsWithHead(const QString &head)
    {
        if (head.isEmpty() || !m_text.startsWith(head))
            return false;
        qsizetype k = head.size();
        if (k < m_n) {
            const char16_t c = m_text[k].unicode();
            // The name would go on, or be a text (N'...').
            if (asciiNamePart(c) || c == u'\'' || c >= 0x80)
                return false;
        }
        while (k < m_n && m_text[k].isSpace())
            ++k;
        if (k < m_n && m_text[k] == u'.')
            return false; // a longer name
        m_i = head.size();
        return true;
    }

    // The arguments after the head.
    bool readArguments(std::vector<Argument> &args)
    {
        skipSpace();
        while (m_i < m_n) {
            Argument arg;
            if (at('@')) {
                ++m_i;
                arg.name = word();
                skipSpace();
                if (arg.name.isEmpty() || !at('='))
                    return false;
                ++m_i;
                skipSpace();
            }
            if (!value(arg))
                return false;
            args.push_back(arg);
            skipSpace();
            if (m_i == m_n)
                break;
            if (!at(','))
                return false;
            ++m_i;
            skipSpace();
            if (m_i == m_n)
                return false;
        }
        return !m_failed;
    }

private:
    bool at(char16_t c) const { return m_i < m_n && m_text[m_i].unicode() == c; }
    char16_t peek(qsizetype k = 0) const { return m_i + k < m_n ? m_text[m_i + k].unicode() : 0; }
    static bool asciiNamePart(char16_t c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
               || c == u'#' || c == u'$';
    }

    void skipSpace()
    {
        while (m_i < m_n && m_text[m_i].isSpace())
            ++m_i;
        // A comment goes to the token reader.
        if (m_i + 1 < m_n && ((at('-') && peek(1) == u'-') || (at('/') && peek(1) == u'*'))) {
            m_failed = true;
            m_i = m_n;
        }
    }

    bool name(std::vector<QStringView> &parts)
    {
        const QStringView part = word();
        if (part.isEmpty() || startsStatement(part))
            return false;
        parts.push_back(part);
        m_headEnd = m_i;
        return true;
    }

    // A name of Latin letters, digits and _ # $, starting with a letter, _ or #;
    // anything else makes it empty (and the reading fails).
    QStringView word()
    {
        if (m_i >= m_n)
            return {};
        const char16_t c = peek();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'#'))
            return {};
        const qsizetype start = m_i;
        while (m_i < m_n && asciiNamePart(peek()))
            ++m_i;
        // A letter of another alphabet goes on with the name; N'...' is a text.
        if (m_i < m_n && (peek() >= 0x80 || (m_i - start == 1 && (c == u'N' || c == u'n') && peek() == u'\'')))
            return {};
        return QStringView(m_text).mid(start, m_i - start);
    }

    bool value(Argument &out)
    {
        const char16_t c = peek();
        if (c == u'\'' || ((c == u'N' || c == u'n') && peek(1) == u'\''))
            return text(out);
        if (c == u'-' || c == u'+' || (c >= u'0' && c <= u'9') || c == u'.') {
            if (c == u'-' || c == u'+') {
                out.negative = c == u'-';
                ++m_i;
                skipSpace();
            }
            return number(out);
        }
        const QStringView w = word();
        if (equalNoCase(w, QLatin1StringView("null")) || equalNoCase(w, QLatin1StringView("default"))) {
            out.kind = Argument::Null;
        } else if (w.isEmpty() || startsStatement(w)) {
            return false;
        } else {
            out.kind = Argument::Word;
            out.raw = w;
        }
        return true;
    }

    bool text(Argument &out)
    {
        m_i += peek() == u'\'' ? 1 : 2;
        const qsizetype start = m_i;
        for (;;) {
            const qsizetype quote = m_text.indexOf(u'\'', m_i);
            if (quote < 0)
                return false;
            m_i = quote + 1;
            if (!at('\''))
                break;
            ++out.quotes;
            ++m_i;
        }
        out.kind = Argument::Text;
        out.raw = QStringView(m_text).mid(start, m_i - 1 - start);
        return true;
    }

    // Digits, a fraction and an exponent; a number run into a name, a second
    // point or a quote is a fault the token reader reports. "0x" is a hex literal.
    bool number(Argument &out)
    {
        const qsizetype start = m_i;
        auto digit = [this] { return peek() >= u'0' && peek() <= u'9'; };
        if (at('0') && (peek(1) == u'x' || peek(1) == u'X'))
            return false;
        if (at('.') && !(peek(1) >= u'0' && peek(1) <= u'9'))
            return false;
        if (!digit() && !at('.'))
            return false;
        while (digit())
            ++m_i;
        if (at('.')) {
            ++m_i;
            while (digit())
                ++m_i;
        }
        if (at('e') || at('E')) {
            qsizetype k = m_i + 1;
            if (k < m_n && (m_text[k] == u'+' || m_text[k] == u'-'))
                ++k;
            if (k < m_n && m_text[k] >= u'0' && m_text[k] <= u'9') {
                m_i = k;
                while (digit())
                    ++m_i;
            }
        }
        const char16_t after = peek();
        if (asciiNamePart(after) || after == u'.' || after == u'\'' || after >= 0x80)
            return false;
        out.kind = Argument::Number;
        out.raw = QStringView(m_text).mid(start, m_i - start);
        return true;
    }

    const QString &m_text;
    qsizetype m_n;
    qsizetype m_i = 0;
    qsizetype m_headEnd = 0;
    bool m_failed = false; // a comment was met
};

// A text as UTF-8 over the bytes f already holds, the second quote of each
// doubled pair left out. false where a surrogate is met: the general path
// then decides what a broken one becomes.
bool utf8TextInto(QStringView text, bool pairedQuotes, BindForm &f)
{
    f.bytes.resize(text.size() * 3);
    char *out = f.bytes.data();
    char *const begin = out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            *out++ = char(c);
            if (pairedQuotes && c == u'\'')
                ++i;
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    f.bytes.resize(out - begin);
    f.type = SQLITE_TEXT;
    return true;
}

// The form of an argument where it needs no conversion: a null, or a text
// that fits its text parameter (taken as it is, as convertValue takes it).
bool plainForm(const PlainCallReader::Argument &a, const ProcParam &param, BindForm &f)
{
    if (a.kind == PlainCallReader::Argument::Null) {
        f.type = SQLITE_NULL;
        return true;
    }
    return a.kind == PlainCallReader::Argument::Text && param.kind == ValueKind::Text
           && (param.type.size <= 0 || a.raw.size() - a.quotes <= param.type.size)
           && utf8TextInto(a.raw, a.quotes > 0, f);
}

} // namespace

bool Session::Private::runPlainCall(const QString &text, Outcome &out, bool *handled)
{
    PlainCallReader reader(text);
    std::vector<QStringView> parts;
    Borrowed<std::vector<PlainArgument>> arguments{spareArguments};
    std::vector<PlainArgument> &read = arguments.held;
    read.clear();
    // A form saves record after record through one procedure: a head read
    // before is known by its text, and its procedure taken as found then.
    const bool known = lastCall.proc && lastCall.current == current && reader.startsWithHead(lastCall.head);
    *handled = (known || reader.readHead(parts)) && reader.readArguments(read);
    if (!*handled)
        return false;
    QStringView catalog;
    bool system = false;
    const ProcedureInfo *proc = known ? lastCall.proc : callTarget(parts, &catalog, &system, out);
    if (!proc)
        return false;
    if (!known && !system) {
        lastCall.head = text.left(reader.headEnd());
        lastCall.current = current;
        lastCall.proc = proc;
    }
    CallArguments call(*proc);
    if (system) {
        for (const PlainCallReader::Argument &arg : read) {
            const int paramIndex = call.slot(arg.name.isNull() ? nullptr : &arg.name, out);
            if (paramIndex < 0 || !call.set(paramIndex, arg.value(), out))
                return false;
        }
        return runSystemProcedure(db, server, catalog.toString(), *proc, call.values(), out);
    }
    // A parameter no argument names is null.
    callForms.resize(proc->params.size());
    for (BindForm &f : callForms)
        f.type = SQLITE_NULL;
    for (const PlainCallReader::Argument &arg : read) {
        const int paramIndex = call.slot(arg.name.isNull() ? nullptr : &arg.name, out);
        if (paramIndex < 0)
            return false;
        BindForm &form = callForms[size_t(paramIndex)];
        if (plainForm(arg, proc->params[size_t(paramIndex)], form))
            continue;
        if (!call.set(paramIndex, arg.value(), out))
            return false;
        form = bindFormOf(call.args[size_t(paramIndex)]); // set() sized them
    }
    return runProcedure(*proc, callForms, out);
}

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
    for (sqlite3_stmt *&st : {std::ref(savepoint), std::ref(release), std::ref(beginWrite), std::ref(commitWrite)}) {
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

// The columns of a statement's result: as declared, or from the table columns
// they read; a computed one is marked to be typed by its values.
void Session::Private::describeColumns(sqlite3_stmt *st, const std::vector<Column> *declared,
                                       std::vector<Column> &columns, std::vector<bool> &inferred) const
{
    const int n = sqlite3_column_count(st);
    columns.assign(size_t(n), Column());
    inferred.assign(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        Column &c = columns[size_t(i)];
        const char *origin = declared ? nullptr : sqlite3_column_origin_name(st, i);
        if (declared) {
            c = (*declared)[size_t(i)];
        } else if (origin && sqlite3_column_table_name(st, i)
                   && (qstricmp(origin, "rowid") == 0 || qstricmp(origin, "oid") == 0
                       || qstricmp(origin, "_rowid_") == 0)) {
            // SQLite's own row number of a table without an integer key of its own.
            c = columnFor(QString(), TypeSpec{QStringLiteral("bigint"), 19, 19, 0});
            c.rowId = true;
            c.nullable = false;
        } else if (const char *decl = sqlite3_column_decltype(st, i); decl && parseTypeSpec(QString::fromUtf8(decl))) {
            c = columnFor(QString(), *parseTypeSpec(QString::fromUtf8(decl)));
            const char *dbName = sqlite3_column_database_name(st, i);
            const char *table = sqlite3_column_table_name(st, i);
            int notNull = 0, primary = 0, autoinc = 0;
            if (dbName && table && origin
                && sqlite3_table_column_metadata(db, dbName, table, origin, nullptr, nullptr, &notNull, &primary,
                                                 &autoinc)
                       == SQLITE_OK) {
                c.identity = autoinc != 0;
                c.nullable = !notNull && !primary;
            }
        } else {
            inferred[size_t(i)] = true;
        }
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
    }
}

bool Session::Private::collect(sqlite3_stmt *st, const std::vector<Column> *declared, Outcome &out, Diag *error,
                               ResultColumns *cache)
{
    const int n = sqlite3_column_count(st);
    ResultSet rs;
    std::vector<bool> inferred; // empty: none
    std::vector<ValueKind> described;
    const std::vector<ValueKind> *kinds = &described;
    const bool useDeclared = declared && int(declared->size()) == n;
    if (cache && cache->known && int(cache->columns.size()) == n) {
        rs.columns = cache->columns;
        kinds = &cache->kinds;
    } else {
        describeColumns(st, useDeclared ? declared : nullptr, rs.columns, inferred);
        // Typed columns are read straight into their type; computed ones are typed
        // once every row is in.
        described.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            described[size_t(i)] = kindOf(rs.columns[size_t(i)].typeName);
        // Declared columns, and the names the statement gives them, stay as they
        // are while the statement stays prepared.
        if (cache && useDeclared) {
            cache->known = true;
            cache->columns = rs.columns;
            cache->kinds = described;
        }
    }
    auto isInferred = [&inferred](int i) { return !inferred.empty() && inferred[size_t(i)]; };
    // A value that leaves a procedure's result column declared int fails the
    // call, as the server's conversion does; read as an int it would wrap.
    // (A table's int column holds no such value: its triggers refuse it.)
    std::vector<int> intColumns;
    for (int i = 0; useDeclared && i < n; ++i)
        if (!isInferred(i) && (*kinds)[size_t(i)] == ValueKind::Int)
            intColumns.push_back(i);
    auto overflows = [&]() {
        for (int i : intColumns) {
            const int type = sqlite3_column_type(st, i);
            if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
                continue;
            const double v = sqlite3_column_double(st, i);
            if (type == SQLITE_INTEGER ? (sqlite3_column_int64(st, i) >= INT_MIN && sqlite3_column_int64(st, i) <= INT_MAX)
                                       : (v > double(INT_MIN) - 1 && v < double(INT_MAX) + 1))
                continue;
            *error = makeDiag(err::overflow,
                              QStringLiteral("Ошибка арифметического переполнения при преобразовании выражения в тип "
                                             "данных int (столбец \"%1\").")
                                  .arg(rs.columns[size_t(i)].name),
                              QStringLiteral("22003"));
            return true;
        }
        return false;
    };
    int rc;
    if (sink && std::find(inferred.begin(), inferred.end(), true) == inferred.end() && sink->begin(rs.columns)) {
        // One row of values, reused: nothing of the rows stays behind (and the
        // row is kept for the next statement's, taken while this one reads).
        Borrowed<std::vector<QVariant>> borrowedRow{spareRow};
        std::vector<QVariant> &row = borrowedRow.held;
        row.assign(size_t(n), QVariant());
        if (sink->takesCells()) {
            Borrowed<std::vector<CellView>> borrowedCells{spareCells};
            std::vector<CellView> &cells = borrowedCells.held;
            cells.resize(size_t(n));
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (overflows())
                    return false;
                for (int i = 0; i < n; ++i)
                    cellOf(st, i, (*kinds)[size_t(i)], cells[size_t(i)], row[size_t(i)]);
                sink->rowCells(cells.data(), cells.size());
            }
        } else {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (overflows())
                    return false;
                for (int i = 0; i < n; ++i)
                    row[size_t(i)] = columnValue(st, i, (*kinds)[size_t(i)]);
                sink->row(row);
            }
        }
        if (rc != SQLITE_DONE) {
            *error = sqliteDiag(db, rc, target());
            return false;
        }
        rs.streamed = true;
        out.sets.push_back(std::move(rs));
        return true;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (overflows())
            return false;
        std::vector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = isInferred(i) ? rawValue(st, i) : columnValue(st, i, (*kinds)[size_t(i)]);
        rs.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        *error = sqliteDiag(db, rc, target());
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!isInferred(i))
            continue;
        // A computed column: its type from the values it holds.
        TypeSpec type{QStringLiteral("int"), 10, 10, 0};
        int maxLen = 1;
        for (const auto &row : rs.rows) {
            const QVariant &v = row[i];
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::QString) {
                type = TypeSpec{QStringLiteral("nvarchar"), 0, 0, 0};
                maxLen = std::max(maxLen, int(v.toString().size()));
            } else if (v.typeId() == QMetaType::QByteArray && type.name != QLatin1String("nvarchar")) {
                type = TypeSpec{QStringLiteral("image"), 2147483647, 0, 0};
            } else if (v.typeId() == QMetaType::Double && type.name != QLatin1String("nvarchar")
                       && type.name != QLatin1String("image")) {
                type = TypeSpec{QStringLiteral("float"), 15, 15, 0};
            } else if (type.name == QLatin1String("int") && (v.toLongLong() > INT_MAX || v.toLongLong() < INT_MIN)) {
                type = TypeSpec{QStringLiteral("bigint"), 19, 19, 0};
            }
        }
        if (type.name == QLatin1String("nvarchar"))
            type.size = maxLen;
        const QString name = rs.columns[i].name;
        rs.columns[i] = columnFor(name, type);
    }
    for (int i = 0; i < n; ++i) {
        if (!isInferred(i))
            continue;
        const ValueKind kind = kindOf(rs.columns[i].typeName);
        for (auto &row : rs.rows)
            row[i] = typedValue(row[i], kind);
    }
    out.sets.push_back(std::move(rs));
    return true;
}

std::optional<Diag> Session::Private::qualifyTable(const std::vector<QString> &parts, QString *sql) const
{
    QString catalog = current;
    if (parts.size() == 3)
        catalog = parts[0];
    // The password hashes are read by the log-in and by procedures only.
    if (equalNoCase(parts.back(), QLatin1String("qvLogins")) || isSqliteOwnTable(parts.back()))
        return makeDiag(229, QStringLiteral("Отказано в разрешении на объект \"%1\".").arg(parts.back()));
    if (parts.size() > 3 || parts.back().isEmpty())
        return makeDiag(err::invalidObject, QStringLiteral("Недопустимое имя объекта \"%1\".").arg(parts.back()),
                        QStringLiteral("42S02"));
    for (const QString &c : server.catalogs())
        if (equalNoCase(c, catalog)) {
            *sql += quoteName(c) + u'.' + quoteName(parts.back());
            return std::nullopt;
        }
    return makeDiag(err::noDatabase,
                    QStringLiteral("База данных \"%1\" не существует. Проверьте правильность имени.").arg(catalog));
}

// The columns of a table or view as it declares them, read once a session.
const std::vector<Session::Private::RelationColumn> &Session::Private::relationColumns(const NamedRelation &rel)
{
    static const std::vector<RelationColumn> none;
    QString catalog;
    for (const QString &c : server.catalogs())
        if (equalNoCase(c, rel.catalog.isEmpty() ? current : rel.catalog))
            catalog = c;
    if (catalog.isEmpty() || rel.table.isEmpty())
        return none;
    const QString key = catalog.toLower() + u'.' + rel.table.toLower();
    auto it = relations.find(key);
    if (it != relations.end())
        return it->second;
    std::vector<RelationColumn> columns;
    Stmt info;
    const QByteArray pragma =
        QStringLiteral("pragma %1.table_xinfo(%2)").arg(quoteName(catalog), quoteName(rel.table)).toUtf8();
    recordWrites = false;
    if (sqlite3_prepare_v2(db, pragma.constData(), -1, &info.st, nullptr) == SQLITE_OK)
        while (sqlite3_step(info.st) == SQLITE_ROW) {
            const auto type = parseTypeSpec(rawValue(info.st, 2).toString());
            columns.push_back(RelationColumn{rawValue(info.st, 1).toString(),
                                             type ? std::optional<ValueKind>(kindOf(type->name)) : std::nullopt});
        }
    recordWrites = true;
    return relations.emplace(key, std::move(columns)).first->second;
}

// The kind of a column of the statement's tables: of the table or view its
// qualifier names, or of every one that has a column of that name when they agree.
std::optional<ValueKind> Session::Private::columnKind(const std::vector<NamedRelation> &named, const ColumnName &column)
{
    std::optional<ValueKind> found;
    bool seen = false;
    for (const NamedRelation &rel : named) {
        if (!column.qualifier.isEmpty()
            && !equalNoCase(rel.alias.isEmpty() ? rel.table : rel.alias, column.qualifier))
            continue;
        for (const RelationColumn &c : relationColumns(rel)) {
            if (!equalNoCase(c.name, column.name))
                continue;
            if (seen && found != c.kind)
                return std::nullopt;
            found = c.kind;
            seen = true;
        }
    }
    return found;
}

bool Session::Private::runPlain(const Tokens &toks, Range r, bool allowParams, const QStringList &names,
                                const QVariantList &values, Outcome &out)
{
    QString sql;
    std::vector<QVariant> binds;
    auto fail = [&](const Diag &diag) {
        out.errors.push_back(diag);
        return false;
    };
    auto bind = [&](const QVariant &v) {
        binds.push_back(v);
        // Named so that they never meet the caller's ":name" markers.
        return QStringLiteral("@qv_lit_") + QString::number(binds.size());
    };
    // "select name = expression" is the server's way to name a column.
    struct SelectList
    {
        int depth;
        QString alias;
        bool atItemStart;
    };
    std::vector<SelectList> lists;
    static const char *const listEnds[] = {"from", "where", "into", "union", "order", "group", "having",
                                           "except", "intersect"};
    // A join's "on" condition does not end the list: a comma after it names
    // one more table.
    static const char *const fromEnds[] = {"where", "group", "order", "having", "union", "set",
                                           "values", "select", "except", "intersect", "limit"};
    int depth = 0;
    bool expectTable = false;
    int fromDepth = -1;
    std::set<QString> usedParams;
    std::optional<Diag> deferred;     // a quoted value that does not convert
    std::multiset<int> closeBefore;   // a ")" of our own goes before the token at each of these
    std::map<int, int> skipTo;        // "as type" of a cast: from its "as" to the cast's ")"
    // The columns quoted values are compared with, and the integer arithmetic
    // that overflows as the server's int or bigint does: read from the tables
    // the statement names, where it names them.
    std::optional<std::vector<NamedRelation>> named;
    const ExpressionPlan plan = planExpressions(toks, r.begin, r.end, [&](const ColumnName &column) {
        if (!named)
            named = statementRelations(toks, r.begin, r.end);
        return columnKind(*named, column);
    });
    for (const ExpressionPlan::Checked &c : plan.checked)
        closeBefore.insert(c.end);
    auto check = plan.checked.begin(); // in the order they open
    auto literal = plan.comparedLiterals.begin();
    for (int i = r.begin; i < r.end; ++i) {
        while (!closeBefore.empty() && *closeBefore.begin() <= i) {
            sql += QStringLiteral(" )");
            closeBefore.erase(closeBefore.begin());
        }
        for (; check != plan.checked.end() && check->begin <= i; ++check)
            sql += check->big ? QStringLiteral(" qv_bigint (") : QStringLiteral(" qv_int (");
        if (const auto skip = skipTo.find(i); skip != skipTo.end()) {
            i = skip->second - 1;
            continue;
        }
        const Token &t = toks[i];
        // Close a select item that ends here.
        if (!lists.empty() && lists.back().depth == depth) {
            bool ends = t.op(",") || t.op(")");
            for (const char *w : listEnds)
                ends = ends || t.is(w);
            if (ends) {
                if (!lists.back().alias.isEmpty())
                    sql += QStringLiteral(" as ") + lists.back().alias;
                lists.back().alias.clear();
                if (t.op(","))
                    lists.back().atItemStart = true;
                else
                    lists.pop_back();
            }
        }
        if (!lists.empty() && lists.back().depth == depth && lists.back().atItemStart && !t.op(",")) {
            lists.back().atItemStart = false;
            if ((t.kind == Tok::Word || t.kind == Tok::QuotedName) && i + 1 < r.end && toks[i + 1].op("=")
                && !t.is("distinct")) {
                lists.back().alias = quoteName(t.text);
                ++i; // skip the name and "="
                continue;
            }
        }
        if (t.op("(")) {
            // After "from" or a comma of its list: a derived table, no name.
            expectTable = false;
            ++depth;
            sql += QStringLiteral(" (");
            continue;
        }
        if (t.op(")")) {
            --depth;
            if (depth < fromDepth)
                fromDepth = -1;
            sql += QStringLiteral(" )");
            continue;
        }
        if (expectTable && (t.kind == Tok::Word || t.kind == Tok::QuotedName)) {
            std::vector<QString> parts;
            const int next = parseDotted(toks, i, r.end, &parts);
            if (next < 0)
                return fail(syntaxNear(tokenText(t)));
            sql += u' ';
            if (auto diag = qualifyTable(parts, &sql))
                return fail(*diag);
            expectTable = false;
            i = next - 1;
            continue;
        }
        expectTable = false;
        // The translator's own helpers are written in by it alone.
        if ((t.kind == Tok::Word || t.kind == Tok::QuotedName) && i + 1 < r.end && toks[i + 1].op("(")
            && !clientMayCall(t.text.toUtf8().constData()) && isTranslatorHelper(t.text.toUtf8().constData()))
            return fail(makeDiag(err::permission, QStringLiteral("Отказано в разрешении на объект \"%1\".").arg(t.text)));
        switch (t.kind) {
        case Tok::Word: {
            if (t.is("select")) {
                lists.push_back(SelectList{depth, QString(), true});
                fromDepth = fromDepth == depth ? -1 : fromDepth;
                sql += QStringLiteral(" select");
                if (i + 1 < r.end && (toks[i + 1].is("distinct") || toks[i + 1].is("all"))) {
                    sql += u' ' + toks[++i].text;
                }
                continue;
            }
            // cast(value as type) is convert(type, value).
            if (t.is("cast") && i + 1 < r.end && toks[i + 1].op("(")) {
                const int close = matchingClose(toks, i + 1, r.end);
                int as = -1;
                int inner = 0;
                for (int k = i + 2; k < close; ++k) {
                    if (toks[k].op("("))
                        ++inner;
                    else if (toks[k].op(")"))
                        --inner;
                    else if (inner == 0 && toks[k].is("as"))
                        as = k;
                }
                QString type;
                for (int k = as + 1; as > 0 && k < close; ++k)
                    type += toks[k].text;
                const auto typeSpec = as > 0 ? parseTypeSpec(type) : std::nullopt;
                if (close >= r.end || !typeSpec)
                    return fail(syntaxNear(QStringLiteral("cast")));
                if (!type.contains(u'(')
                    && (typeSpec->name == QLatin1String("char") || typeSpec->name == QLatin1String("varchar")
                        || typeSpec->name == QLatin1String("nchar") || typeSpec->name == QLatin1String("nvarchar")
                        || typeSpec->name == QLatin1String("binary") || typeSpec->name == QLatin1String("varbinary")))
                    type += QStringLiteral("(30)");
                sql += QStringLiteral(" qv_convert ( ") + bind(type) + QStringLiteral(" , (");
                closeBefore.insert(as);
                skipTo[as] = close;
                ++depth;
                ++i; // the "(" is written
                continue;
            }
            // datediff(part, a, b) and dateadd(part, n, d): the part becomes a text argument.
            if ((t.is("datediff") || t.is("dateadd")) && i + 3 < r.end && toks[i + 1].op("(")
                && (toks[i + 2].kind == Tok::Word || toks[i + 2].kind == Tok::String) && toks[i + 3].op(",")) {
                sql += (t.is("datediff") ? QStringLiteral(" qv_datediff ( ") : QStringLiteral(" qv_dateadd ( "))
                       + bind(toks[i + 2].text) + QStringLiteral(" ,");
                ++depth;
                i += 3;
                continue;
            }
            if (t.is("convert") && i + 1 < r.end && toks[i + 1].op("(")) {
                // convert(type, value[, style]): the type becomes a text argument.
                QString type;
                int k = i + 2;
                int inner = 0;
                for (; k < r.end; ++k) {
                    if (toks[k].op("("))
                        ++inner;
                    else if (toks[k].op(")"))
                        --inner;
                    if (inner < 0 || (inner == 0 && toks[k].op(",")))
                        break;
                    type += toks[k].text;
                }
                if (k >= r.end || !toks[k].op(",") || !parseTypeSpec(type))
                    return fail(syntaxNear(QStringLiteral("convert")));
                // A text or binary type without a length is 30 long in convert.
                if (const auto typeSpec = parseTypeSpec(type); !type.contains(u'(')
                    && (typeSpec->name == QLatin1String("char") || typeSpec->name == QLatin1String("varchar")
                        || typeSpec->name == QLatin1String("nchar") || typeSpec->name == QLatin1String("nvarchar")
                        || typeSpec->name == QLatin1String("binary") || typeSpec->name == QLatin1String("varbinary")))
                    type += QStringLiteral("(30)");
                sql += QStringLiteral(" qv_convert ( ") + bind(type) + QStringLiteral(" ,");
                ++depth;
                i = k;
                continue;
            }
            // isnull() is an operator word in SQLite: the call becomes ifnull().
            if (t.is("isnull") && i + 1 < r.end && toks[i + 1].op("(")) {
                sql += QStringLiteral(" ifnull");
                continue;
            }
            bool endsFrom = false;
            for (const char *w : fromEnds)
                endsFrom = endsFrom || t.is(w);
            if (endsFrom && fromDepth == depth)
                fromDepth = -1;
            // SQLite reads a leading "#" as a parameter marker: such a name stays a name.
            sql += u' ' + (t.text.startsWith(u'#') ? quoteName(t.text) : t.text);
            if (t.is("from") || t.is("join") || t.is("into") || t.is("update")) {
                expectTable = true;
                if (t.is("from") || t.is("join"))
                    fromDepth = depth;
            } else if (t.is("delete")) {
                if (!(i + 1 < r.end && toks[i + 1].is("from"))) {
                    sql += QStringLiteral(" from");
                    expectTable = true;
                }
            }
            break;
        }
        case Tok::QuotedName: sql += u' ' + quoteName(t.text); break;
        case Tok::String: {
            while (literal != plan.comparedLiterals.end() && literal->first < i)
                ++literal;
            const bool compared = literal != plan.comparedLiterals.end() && literal->first == i
                                  && literal->second != ValueKind::Text && literal->second != ValueKind::Binary
                                  && literal->second != ValueKind::Bool;
            // "as 'name'" names a column; anywhere else a string is a value.
            if (i > r.begin && toks[i - 1].is("as")) {
                sql += u' ' + quoteName(t.text);
            } else if (compared) {
                // Compared with a date or number column, the text is converted
                // as the server converts it, or refused where it refuses.
                // Refused once the statement is known to be allowed at all: a
                // write the log-in may not make is refused for that first.
                QVariant value = t.text;
                if (auto diag = comparedValue(t.text, literal->second, &value); diag && !deferred)
                    deferred = diag;
                sql += u' ' + bind(value);
            } else {
                sql += u' ' + bind(clientDateAsStored(t.text)) + QStringLiteral(" collate RU_CI");
            }
            break;
        }
        case Tok::Number:
            // "1e999999" is no number the server keeps.
            if (const double v = t.text.toDouble(); std::isinf(v))
                return fail(makeDiag(err::overflow,
                                     QStringLiteral("Ошибка арифметического переполнения при преобразовании %1 в тип "
                                                    "данных float.")
                                         .arg(t.text.left(40)),
                                     QStringLiteral("22003")));
            sql += u' ' + t.text;
            break;
        case Tok::Hex: sql += u' ' + bind(t.bytes); break;
        case Tok::Variable:
            return fail(makeDiag(err::undeclaredVar,
                                 QStringLiteral("Необходимо объявить скалярную переменную \"@%1\".").arg(t.text)));
        case Tok::SysVariable:
            if (equalNoCase(t.text, QLatin1String("identity"))) {
                // Nothing inserted yet: NULL, as the server answers.
                sql += QStringLiteral(" nullif ( last_insert_rowid() , 0 )");
                // A bare select item has no column name on the server.
                const bool listed = i > r.begin && (toks[i - 1].is("select") || toks[i - 1].op(","));
                const bool named = i + 1 < r.end && toks[i + 1].is("as");
                if (listed && !named)
                    sql += QStringLiteral(" as \"\"");
            }
            else if (equalNoCase(t.text, QLatin1String("trancount")))
                sql += u' ' + bind(trancount);
            else
                return fail(makeDiag(err::undeclaredVar,
                                     QStringLiteral("Системная переменная \"@@%1\" не поддерживается.").arg(t.text)));
            break;
        case Tok::Param:
            if (!allowParams || !isIdentifier(t.text))
                return fail(syntaxNear(u':' + t.text));
            usedParams.insert(t.text.toLower());
            sql += QStringLiteral(" :") + t.text;
            break;
        case Tok::Op:
            // SQLite adds texts as numbers ('a' + 'b' is 0): refused rather than answered differently.
            if (t.op("+") && ((i > r.begin && toks[i - 1].kind == Tok::String)
                              || (i + 1 < r.end && toks[i + 1].kind == Tok::String)))
                return fail(makeDiag(err::keywordSyntax,
                                     QStringLiteral("Сцепление строк знаком \"+\" встроенный сервер не выполняет: %1")
                                         .arg(statementText(toks, r).left(200))));
            if (t.op(",") && fromDepth == depth)
                expectTable = true;
            // SQLite answers NULL for a division by zero; the server refuses it.
            if (t.op("/") || t.op("%")) {
                sql += u' ' + t.text + QStringLiteral(" qv_divisor (");
                closeBefore.insert(operandEnd(toks, i + 1, r.end));
                break;
            }
            if (t.op("!<"))
                sql += QStringLiteral(" >=");
            else if (t.op("!>"))
                sql += QStringLiteral(" <=");
            else if (t.op("."))
                sql += u'.';
            else
                sql += u' ' + t.text;
            break;
        case Tok::End: break;
        }
    }
    for (size_t k = closeBefore.size(); k > 0; --k)
        sql += QStringLiteral(" )");
    if (!lists.empty() && !lists.back().alias.isEmpty())
        sql += QStringLiteral(" as ") + lists.back().alias;

    for (const QString &n : names)
        if (!usedParams.count(n.toLower()))
            return fail(makeDiag(0, QStringLiteral("Параметр %1 не найден").arg(n), QStringLiteral("07009")));

    // Also while it steps: a statement SQLite prepares again is checked again.
    struct ClientScope
    {
        bool &flag;
        bool saved;
        ~ClientScope() { flag = saved; }
    } clientScope{clientStatement, clientStatement};
    clientStatement = true;
    Stmt st;
    const QByteArray utf8 = sql.toUtf8();
    const char *rest = nullptr;
    writes.clear();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st.st, &rest) != SQLITE_OK) {
        Diag diag = sqliteDiag(db, sqlite3_errcode(db));
        if (diag.nativeError == err::syntax || diag.nativeError == 0)
            diag.message = QStringLiteral("%1 Инструкция: %2").arg(diag.message, statementText(toks, r).left(200));
        return fail(diag);
    }
    if (!st.st || (rest && QByteArray(rest).trimmed().size()))
        return fail(syntaxNear(statementText(toks, r).left(200)));
    // Users hold only SELECT and EXECUTE: tables change through procedures,
    // except for the administrators.
    if (!writes.empty()) {
        const std::vector<WriteTarget> targets = writes;
        if (!isAdmin())
            return fail(makeDiag(err::permission,
                                 QStringLiteral("Отказано в разрешении %1 на объект \"%2\", база данных \"%3\", "
                                                "схема \"dbo\".")
                                     .arg(targets.front().verb, targets.front().table, targets.front().catalog)));
        writes = targets;
    }
    if (deferred)
        return fail(*deferred);
    for (size_t k = 0; k < binds.size(); ++k)
        bindValue(st.st, sqlite3_bind_parameter_index(st.st, QByteArray("@qv_lit_") + QByteArray::number(qulonglong(k + 1))),
                  binds[k]);
    for (int k = 0; k < names.size(); ++k) {
        const int index = sqlite3_bind_parameter_index(st.st, (u':' + names[k]).toUtf8().constData());
        if (index > 0)
            bindValue(st.st, index, values[k]);
    }
    Diag diag;
    bool own = false;
    if (!sqlite3_stmt_readonly(st.st) && !beginOwnWrite(&own, &diag))
        return fail(diag);
    bool ok = true;
    if (sqlite3_column_count(st.st) > 0) {
        ok = collect(st.st, nullptr, out, &diag);
    } else {
        const int rc = sqlite3_step(st.st);
        if (rc != SQLITE_DONE) {
            diag = sqliteDiag(db, rc, target());
            ok = false;
        } else {
            out.rowsAffected += sqlite3_changes(db);
        }
    }
    sqlite3_reset(st.st);
    if (own && !endOwnWrite(ok, ok ? &diag : nullptr))
        ok = false;
    if (!ok)
        return fail(diag);
    return true;
}

} // namespace qv::sql
