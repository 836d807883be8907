// Values: a column read into the server's type (straight from the stored
// form where it can be, dates included), as a value or as a cell; the result
// sets a statement answers; and the texts a statement compares with date and
// number columns, converted as the server converts them.

#include "session_p.h"

#include <QLocale>
#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace qv::sql {

namespace {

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

// "yyyy-MM-dd hh:mm:ss", the stored form, holding a valid date and time.
bool isStoredDateTime(const char *p, int n, QDate *date = nullptr, QTime *time = nullptr)
{
    if (n != 19 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':')
        return false;
    // Every digit read without a branch; one that is none shows at the end.
    unsigned notDigit = 0;
    auto num = [p, &notDigit](int at, int len) {
        unsigned v = 0;
        for (int k = at; k < at + len; ++k) {
            const unsigned digit = unsigned(static_cast<unsigned char>(p[k])) - '0';
            notDigit |= digit > 9;
            v = v * 10 + digit;
        }
        return int(v);
    };
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), s = num(17, 2);
    if (notDigit || !isValidDateTimeParts(y, mo, d, h, mi, s))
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
// The value is asked of the statement once: each of the statement's column
// calls checks the statement and the column again. (The value is not
// protected by a mutex; the connection is used by one thread at a time.)
void cellOf(sqlite3_stmt *st, int i, ValueKind kind, CellView &cell, QVariant &spare)
{
    sqlite3_value *value = sqlite3_column_value(st, i);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) {
        cell.kind = CellView::Null;
        return;
    }
    switch (kind) {
    case ValueKind::Int:
        if (type == SQLITE_INTEGER) {
            const qint64 v = sqlite3_value_int64(value);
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
            cell.integer = sqlite3_value_int64(value);
            return;
        }
        break;
    case ValueKind::Double:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            cell.kind = CellView::Double;
            cell.real = sqlite3_value_double(value);
            return;
        }
        break;
    case ValueKind::Text:
        if (type == SQLITE_TEXT) {
            cell.kind = CellView::Text;
            cell.bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
            cell.size = sqlite3_value_bytes(value);
            return;
        }
        break;
    case ValueKind::DateTime:
        if (type == SQLITE_TEXT) {
            const char *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
            const int n = sqlite3_value_bytes(value);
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

} // namespace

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

} // namespace qv::sql
