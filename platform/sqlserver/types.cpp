// Server types: declarations, value conversion and the stored form of dates.

#include "sqlserver_p.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace qv::sql {

// Builds a Diag, whose fields run sqlState, nativeError, message, from arguments given in a
// different order: the native code comes first.
Diag makeDiag(int nativeError, const QString &message, const QString &sqlState)
{
    return Diag{sqlState, nativeError, message};
}

// Returns an Outcome marked as failed, carrying exactly one error built from the three arguments.
Outcome Outcome::failure(const QString &sqlState, int nativeError, const QString &message)
{
    Outcome o;
    o.ok = false;
    o.errors.push_back(Diag{sqlState, nativeError, message});
    return o;
}

namespace {
// One declarable type name. The flags decide which bracketed arguments parseTypeSpec accepts:
// "sized" allows a length or max, "numeric" allows precision and scale, and with both false no
// bracket is allowed.
struct TypeRow
{
    const char *name;
    ValueKind kind;
    int size;      // default size or precision
    bool sized;    // takes (n)
    bool numeric;  // takes (p[,s])
};
// Names are unique and lowercase, so findType's first exact match is the only one. "integer" is a
// second spelling of int that parseTypeSpec renames. A sized type written without a length gets
// size 1 from here, so "varchar" alone is one character long.
const TypeRow typeTable[] = {
    {"int", ValueKind::Int, 10, false, false},
    {"integer", ValueKind::Int, 10, false, false},
    {"smallint", ValueKind::Int, 5, false, false},
    {"tinyint", ValueKind::Int, 3, false, false},
    {"bigint", ValueKind::BigInt, 19, false, false},
    {"bit", ValueKind::Bool, 1, false, false},
    {"float", ValueKind::Double, 15, false, false},
    {"real", ValueKind::Double, 7, false, false},
    {"money", ValueKind::Double, 19, false, false},
    {"smallmoney", ValueKind::Double, 10, false, false},
    {"numeric", ValueKind::Double, 18, false, true},
    {"decimal", ValueKind::Double, 18, false, true},
    {"datetime", ValueKind::DateTime, 23, false, false},
    {"smalldatetime", ValueKind::DateTime, 16, false, false},
    {"char", ValueKind::Text, 1, true, false},
    {"varchar", ValueKind::Text, 1, true, false},
    {"nchar", ValueKind::Text, 1, true, false},
    {"nvarchar", ValueKind::Text, 1, true, false},
    {"text", ValueKind::Text, 2147483647, false, false},
    {"ntext", ValueKind::Text, 1073741823, false, false},
    {"uniqueidentifier", ValueKind::Text, 38, false, false},
    {"image", ValueKind::Binary, 2147483647, false, false},
    {"varbinary", ValueKind::Binary, 1, true, false},
    {"binary", ValueKind::Binary, 1, true, false},
};

// Asked for every value converted or read, mostly with a name as the table spells it.
const TypeRow *findType(const QString &name)
{
    // Built once, on the first call: the length of each name, so the exact-case pass can reject
    // most rows on length and first character before comparing whole strings.
    static const auto lengths = [] {
        std::array<qsizetype, std::size(typeTable)> l{};
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = qsizetype(std::strlen(typeTable[i].name));
        return l;
    }();
    const qsizetype n = name.size();
    // An empty name gets 0 as its first character, but no row has length 0, so the exact pass
    // never matches it.
    const char16_t first = n ? name.front().unicode() : 0;
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] == n && char16_t(typeTable[i].name[0]) == first
            && name == QLatin1StringView(typeTable[i].name, n))
            return &typeTable[i];
    // The case-insensitive fallback: "VarChar" fails the exact pass and is found here. The pointer
    // returned points into the static table and stays valid for the whole run.
    for (const TypeRow &row : typeTable)
        if (equalNoCase(name, QLatin1StringView(row.name)))
            return &row;
    return nullptr;
}
} // namespace

bool isKnownType(const QString &typeName)
{
    return findType(typeName) != nullptr;
}

// An unknown type name counts as Text rather than as an error, so callers that need to reject
// unknown names must use isKnownType or parseTypeSpec.
ValueKind kindOf(const QString &typeName)
{
    const TypeRow *row = findType(typeName);
    return row ? row->kind : ValueKind::Text;
}

std::optional<TypeSpec> parseTypeSpec(const QString &text)
{
    // Captures letters as the name, then an optional "(n)", "(max)" or "(p,s)", with spaces
    // allowed anywhere. The option makes "MAX" match too. "varchar ( 10 )" gives name varchar and
    // first argument 10.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z]+)\s*(?:\(\s*(\d+|max)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const TypeRow *row = findType(m.captured(1));
    if (!row)
        return std::nullopt;
    TypeSpec desc;
    // The name is taken from the table rather than from the text, so the result is lowercase. That
    // is why callers can compare it exactly with names such as "numeric".
    desc.name = QString::fromLatin1(row->name);
    if (desc.name == QLatin1String("integer"))
        desc.name = QStringLiteral("int");
    const QString first = m.captured(2);
    // Scale defaults to 0 because toInt of an empty capture is 0. "decimal(10,2)" gives precision
    // 10, scale 2 and size 10; plain "decimal" gives 18,0. Nothing here checks that scale is at
    // most precision.
    if (row->numeric) {
        desc.precision = first.isEmpty() ? row->size : first.toInt();
        desc.scale = m.captured(3).toInt();
        desc.size = desc.precision;
    } else if (row->sized) {
        // A sized type refuses a second number: "varchar(10,2)" is not a type.
        if (!m.captured(3).isEmpty())
            return std::nullopt;
        // "nvarchar" alone is size 1, "nvarchar(max)" is 1073741823, and "nvarchar(50)" is 50.
        desc.size = first.isEmpty() ? row->size
                    : first.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0 ? 1073741823
                                                                                    : first.toInt();
    } else {
        // Types that take no arguments refuse any bracket, so "int(4)" gives nullopt.
        if (!first.isEmpty())
            return std::nullopt;
        desc.size = row->size;
        // Text and binary rows get precision 0; the others use the default size as precision, so
        // "float" has size and precision 15.
        desc.precision = row->kind == ValueKind::Text || row->kind == ValueKind::Binary ? 0 : row->size;
    }
    return desc;
}

Column columnFor(const QString &name, const TypeSpec &type)
{
    Column c;
    c.name = name;
    c.typeName = type.name;
    c.size = type.size;
    c.precision = type.precision;
    c.scale = type.scale;
    // Money types get scale 4 whatever scale parseTypeSpec left in the spec.
    if (type.name == QLatin1String("money") || type.name == QLatin1String("smallmoney"))
        c.scale = 4;
    return c;
}

QString dateTimeText(const QDateTime &value)
{
    // The stored form is exactly 19 characters and drops milliseconds.
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

namespace {

// The text read in one of the formats as a wall-clock value: the server's
// datetime has no zone, and a local QDateTime is invalid for a time the local
// clocks skip when summer time starts.
QDateTime wallClock(const QString &text, QLatin1StringView format)
{
    // The date and time parts of the format are split at its first space, or failing that at "T".
    // A format with neither is a date alone.
    qsizetype split = format.indexOf(QLatin1Char(' '));
    if (split < 0)
        split = format.indexOf(QLatin1Char('T'));
    if (split < 0) {
        const QDate d = QDate::fromString(text, format);
        // A date alone is taken as midnight, in UTC, so that no local clock change can make it
        // invalid.
        return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    // The text is split at the first occurrence of the same separator. A text without that
    // separator fails this format, and the caller goes on to the next one.
    const qsizetype at = text.indexOf(format.at(split));
    if (at < 0)
        return {};
    const QDate d = QDate::fromString(text.left(at), format.left(split));
    const QTime t = QTime::fromString(text.mid(at + 1), format.mid(split + 1));
    return d.isValid() && t.isValid() ? QDateTime(d, t, Qt::UTC) : QDateTime();
}

} // namespace

// Takes the first format in list order that reads the text, with day-first forms placed after the
// year-first ones. It applies no range check; callers test inDateTimeRange themselves.
std::optional<QDateTime> parseDateTime(const QString &input, int style)
{
    const QString text = input.trimmed();
    // Forms the client writes ("yyyymmdd hh:nn"), the stored form and the
    // Russian day-first form; style 104 / 103 ask for day first explicitly.
    static const char *const formats[] = {
        "yyyyMMdd hh:mm:ss.zzz", "yyyyMMdd hh:mm:ss", "yyyyMMdd hh:mm", "yyyyMMdd",
        "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd",
        "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss",
        "dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy",
        "dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy",
        "hh:mm:ss", "hh:mm",
    };
    // Every style reads the same list of formats, so a slash form is read day first whatever style
    // is passed.
    Q_UNUSED(style);
    for (const char *format : formats) {
        // The formats that hold a time alone put that time on 1900-01-01.
        if (QLatin1String(format).startsWith(QLatin1String("hh"))) {
            const QTime time = QTime::fromString(text, QLatin1String(format));
            if (time.isValid())
                return QDateTime(QDate(1900, 1, 1), time, Qt::UTC);
            continue;
        }
        if (const QDateTime dt = wallClock(text, QLatin1String(format)); dt.isValid())
            return dt;
    }
    return std::nullopt;
}

namespace {

// Bounds exist only for the three narrow integer types, and the name must match exactly in
// lowercase. On false, *low and *high are left untouched, so callers must supply their own limits
// or skip the check.
bool integerRange(const QString &type, qlonglong *low, qlonglong *high)
{
    if (type == QLatin1String("int")) {
        *low = -2147483648LL;
        *high = 2147483647LL;
    } else if (type == QLatin1String("smallint")) {
        *low = -32768;
        *high = 32767;
    } else if (type == QLatin1String("tinyint")) {
        *low = 0;
        *high = 255;
    } else {
        return false; // bigint holds all SQLite integers, bit takes any number
    }
    return true;
}

} // namespace

// A fast reader for the common layouts, deciding by length alone: 8, 14 or 17 characters for the
// compact form; 10 or 19 for the dashed form; 10 with dots for day-first. Anything else returns
// nullopt, and convertValue then falls back to parseDateTime.
std::optional<QString> plainDateTimeText(QStringView input)
{
    const QStringView t = input.trimmed();
    const qsizetype n = t.size();
    // Reads "length" digits starting at "at". It fails on the first non-digit and writes *value
    // only on success.
    auto number = [t](qsizetype at, int length, int *value) {
        int v = 0;
        for (qsizetype k = at; k < at + length; ++k) {
            const char16_t c = t[k].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        *value = v;
        return true;
    };
    auto at = [t](qsizetype k, char16_t c) { return t[k].unicode() == c; };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool read = false;
    // In the 14-character compact form the seconds stay 0, and 17 characters adds ":ss". A dashed
    // form with hours and minutes but no seconds (16 characters) is not read here.
    if ((n == 8 || n == 14 || n == 17) && number(0, 4, &year) && number(4, 2, &month) && number(6, 2, &day)) {
        // yyyyMMdd[ hh:mm[:ss]]
        read = n == 8
               || (at(8, u' ') && number(9, 2, &hour) && at(11, u':') && number(12, 2, &minute)
                   && (n == 14 || (at(14, u':') && number(15, 2, &second))));
    } else if ((n == 10 || n == 19) && at(4, u'-') && at(7, u'-') && number(0, 4, &year) && number(5, 2, &month)
               && number(8, 2, &day)) {
        // yyyy-MM-dd[ hh:mm:ss]
        read = n == 10
               || (at(10, u' ') && number(11, 2, &hour) && at(13, u':') && number(14, 2, &minute) && at(16, u':')
                   && number(17, 2, &second));
    } else if (n == 10 && at(2, u'.') && at(5, u'.')) {
        // dd.MM.yyyy
        read = number(0, 2, &day) && number(3, 2, &month) && number(6, 4, &year);
    }
    // Four digits cap the year at 9999, and the explicit test excludes years before 1753. A text
    // rejected here may still be read by parseDateTime.
    if (!read || year < 1753 || !QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // 19 characters plus the terminator. Every field is range-checked, so the output always fills
    // all 19.
    char text[20];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return QString::fromLatin1(text, 19);
}

bool inDateTimeRange(const QDateTime &value)
{
    // Compared as wall-clock values, whatever zone the value was made in.
    static const QDateTime first(QDate(1753, 1, 1), QTime(0, 0), Qt::UTC);
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 997), Qt::UTC);
    // Rebuilt from date and time in UTC, so a value made in local time is compared by its clock
    // reading. The last allowed moment is 23:59:59.997.
    const QDateTime v(value.date(), value.time(), Qt::UTC);
    return v >= first && v <= last;
}

// Counts whole and fractional days from the 1900 base: 1.5 gives 1900-01-02 12:00:00, and -1 gives
// 1899-12-31. Each day is 86400 seconds, rounded to whole seconds, so milliseconds are lost.
std::optional<QDateTime> dateFromDays(double days)
{
    static const QDateTime base(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    // The 1e7 cap keeps the multiplication and llround well inside qint64. Values that pass it but
    // lie outside the server's range are caught by inDateTimeRange below.
    if (!std::isfinite(days) || std::fabs(days) > 1e7) // far beyond the range either way
        return std::nullopt;
    const QDateTime d = base.addSecs(qint64(std::llround(days * 86400.0)));
    if (!d.isValid() || !inDateTimeRange(d))
        return std::nullopt;
    return d;
}

Diag dateOverflowDiag()
{
    return makeDiag(err::overflow,
                    QStringLiteral("Ошибка арифметического переполнения при преобразовании выражения в тип данных "
                                   "datetime."),
                    QStringLiteral("22003"));
}

QDateTime serverNow()
{
    // Local time of the machine, not UTC.
    return QDateTime::currentDateTime();
}

Diag dateRangeDiag(const QString &from)
{
    return makeDiag(err::dateRange,
                    QStringLiteral("Преобразование типа данных %1 в тип данных datetime привело к выходу значения за "
                                   "пределы диапазона (от 01.01.1753 до 31.12.9999).")
                        .arg(from),
                    QStringLiteral("22007"));
}

// A style missing from this list, including 0, gives the 19-character stored form.
static QString styledDate(const QDateTime &dt, int style)
{
    switch (style) {
    case 102: return dt.toString(QStringLiteral("yyyy.MM.dd"));
    case 103: return dt.toString(QStringLiteral("dd/MM/yyyy"));
    case 104: return dt.toString(QStringLiteral("dd.MM.yyyy"));
    case 108: return dt.toString(QStringLiteral("hh:mm:ss"));
    case 112: return dt.toString(QStringLiteral("yyyyMMdd"));
    case 114: return dt.toString(QStringLiteral("hh:mm:ss:zzz"));
    case 121: return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    default: return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
}

// Converts a value to a declared type. It either returns the converted value or sets out.error.
// Null and invalid values pass through as null with no error.
Converted convertValue(const TypeSpec &type, const QVariant &value, int style)
{
    Converted out;
    if (value.isNull() || !value.isValid()) {
        out.value = QVariant();
        return out;
    }
    const bool isText = value.typeId() == QMetaType::QString;
    const ValueKind kind = kindOf(type.name);
    // Most arguments are texts that fit their parameter: taken as they are.
    if (isText && kind == ValueKind::Text && style == 0
        && (type.size <= 0 || value.toString().size() <= type.size)) {
        out.value = value;
        return out;
    }
    // Names the source type in messages only: any value that is not text, bytes or a double is
    // reported as int.
    const QString from = isText ? QStringLiteral("nvarchar")
                         : value.typeId() == QMetaType::QByteArray ? QStringLiteral("varbinary")
                         : value.typeId() == QMetaType::Double     ? QStringLiteral("float")
                                                                   : QStringLiteral("int");
    auto fail = [&](int code, const QString &sqlState) {
        out.error = makeDiag(code,
                             code == err::dateConversion
                                 ? QStringLiteral("Ошибка преобразования даты или времени из символьной строки.")
                                 : QStringLiteral("Ошибка при преобразовании типа данных %1 к %2.").arg(from, type.name),
                             sqlState);
    };
    switch (kind) {
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Bool: {
        qlonglong v = 0;
        if (isText) {
            bool ok = false;
            const QString text = value.toString().trimmed();
            // An empty text is 0 to the server's integer types.
            v = text.isEmpty() ? 0 : text.toLongLong(&ok);
            if (!ok && !text.isEmpty()) {
                fail(err::conversion, QStringLiteral("22018"));
                return out;
            }
        } else if (value.typeId() == QMetaType::Double) {
            // Doubles are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2. The 9.2e18
            // limit keeps the cast inside qlonglong.
            const double d = std::trunc(value.toDouble());
            if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) {
                fail(err::conversion, QStringLiteral("22018"));
                return out;
            }
            v = qlonglong(d);
        } else if (value.typeId() == QMetaType::QByteArray) {
            fail(err::conversion, QStringLiteral("22018"));
            return out;
        } else {
            v = value.toLongLong();
        }
        // For bit, any nonzero value becomes 1. integerRange returns false for bit, so no range
        // check follows.
        if (kind == ValueKind::Bool)
            v = v != 0;
        qlonglong low = 0, high = 0;
        // 300 into tinyint overflows. bigint has no bounds here, so it accepts any qlonglong.
        if (integerRange(type.name, &low, &high) && (v < low || v > high)) {
            out.error = makeDiag(err::overflow,
                                 QStringLiteral("Ошибка арифметического переполнения при преобразовании %1 в тип "
                                                "данных %2.")
                                     .arg(from, type.name),
                                 QStringLiteral("22003"));
            return out;
        }
        out.value = v;
        return out;
    }
    case ValueKind::Double: {
        double v = 0;
        if (isText) {
            bool ok = false;
            const QString text = value.toString().trimmed();
            v = text.toDouble(&ok);
            // An empty text is 0 to float, real and money, and no decimal.
            const bool decimal = type.name == QLatin1String("numeric") || type.name == QLatin1String("decimal");
            // numeric and decimal keep ok false for an empty text, so it falls through to the
            // conversion error.
            if (text.isEmpty() && !decimal) {
                v = 0;
                ok = true;
            }
            if (!ok) {
                fail(err::conversion, QStringLiteral("22018"));
                return out;
            }
        } else if (value.typeId() == QMetaType::QByteArray) {
            fail(err::conversion, QStringLiteral("22018"));
            return out;
        } else {
            v = value.toDouble();
        }
        // "NaN" and "inf" read as numbers here, never on the server.
        if (!std::isfinite(v)) {
            fail(err::conversion, QStringLiteral("22018"));
            return out;
        }
        // Rounds to the scale, then bounds the integer digits. decimal(5,2) turns 123.456 into
        // 123.46, and the limit is 10^3, so 1234.5 overflows. With precision at or below scale, no
        // bound is checked.
        if (type.name == QLatin1String("numeric") || type.name == QLatin1String("decimal")) {
            const double f = std::pow(10.0, type.scale);
            v = std::round(v * f) / f;
            // Rounded first, then measured: 99.999 into (4,2) is 100.00, too long.
            if (type.precision > type.scale && std::abs(v) >= std::pow(10.0, type.precision - type.scale)) {
                out.error = makeDiag(err::overflow,
                                     QStringLiteral("Ошибка арифметического переполнения при преобразовании %1 в тип "
                                                    "данных %2(%3,%4).")
                                         .arg(from, type.name)
                                         .arg(type.precision)
                                         .arg(type.scale),
                                     QStringLiteral("22003"));
                return out;
            }
            // Whole results of scale 0 below 9e15 are returned as integers: decimal(10,0) turns
            // 12.6 into the qlonglong 13.
            if (type.scale == 0 && std::abs(v) < 9e15) {
                out.value = qlonglong(v);
                return out;
            }
        }
        out.value = v;
        return out;
    }
    case ValueKind::DateTime: {
        // A number is that many days after 1900-01-01, as the server reads it.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
            || value.typeId() == QMetaType::Double) {
            if (const auto d = dateFromDays(value.toDouble()))
                out.value = dateTimeText(*d);
            else
                out.error = dateOverflowDiag();
            return out;
        }
        if (!isText) {
            fail(err::conversion, QStringLiteral("22018"));
            return out;
        }
        // The forms clients write, read from their digits: a save of many rows
        // would spend its time in the general parser.
        if (auto plain = plainDateTimeText(value.toString())) {
            out.value = std::move(*plain);
            return out;
        }
        const auto dt = parseDateTime(value.toString(), style);
        if (!dt) {
            fail(err::dateConversion, QStringLiteral("22007"));
            return out;
        }
        // Reached by texts that only the general parser reads, such as a day-first date with year
        // 1700. Such a text gets the range message rather than a conversion error.
        if (!inDateTimeRange(*dt)) {
            out.error = dateRangeDiag(from);
            return out;
        }
        out.value = dateTimeText(*dt);
        return out;
    }
    case ValueKind::Text: {
        QString s;
        if (isText) {
            // A stored date turned into text with a style asks for that layout.
            const auto dt = style ? parseDateTime(value.toString()) : std::nullopt;
            s = dt ? styledDate(*dt, style) : value.toString();
        } else if (value.typeId() == QMetaType::Double) {
            // Fifteen significant digits, so large values switch to exponent form: 1e20 gives
            // "1e+20".
            s = QString::number(value.toDouble(), 'g', 15);
        } else if (value.typeId() == QMetaType::QByteArray) {
            s = QString::fromUtf8(value.toByteArray());
        } else {
            s = QString::number(value.toLongLong());
        }
        // Truncated silently to the declared length, so "abcdef" into varchar(3) gives "abc".
        // checkStoredValue, by contrast, refuses such a value on write. The unbounded text types
        // and uniqueidentifier are never cut.
        if (type.size > 0 && type.name != QLatin1String("text") && type.name != QLatin1String("ntext")
            && type.name != QLatin1String("uniqueidentifier"))
            s.truncate(type.size);
        out.value = s;
        return out;
    }
    case ValueKind::Binary:
        // No length check and no truncation here. Text becomes its UTF-8 bytes, and a number is
        // converted through its text, so 12 becomes the bytes of "12".
        out.value = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        return out;
    }
    return out;
}

} // namespace qv::sql

namespace qv::sql {

QString sqlStateOf(int nativeError)
{
    // Any code not listed maps to "42000".
    switch (nativeError) {
    case err::dateConversion:
    case err::dateRange: return QStringLiteral("22007");
    case 8134: return QStringLiteral("22012");
    case err::conversion:
    case err::valueConversion: return QStringLiteral("22018");
    case err::truncation: return QStringLiteral("22001");
    case err::overflow: return QStringLiteral("22003");
    default: return QStringLiteral("42000");
    }
}

namespace {

enum class DateText { Valid, NoDate, OutOfRange };

// The stored form "yyyy-MM-dd hh:mm:ss" first: it is what nearly every write holds.
DateText isDateText(const QString &text)
{
    // The fast path handles the exact 19-character stored form. Characters outside Latin-1 become
    // "?" in toLatin1 and fail the digit test.
    if (text.size() == 19) {
        const QByteArray a = text.toLatin1();
        const char *p = a.constData();
        if (p[4] == '-' && p[7] == '-' && p[10] == ' ' && p[13] == ':' && p[16] == ':') {
            // Returns -1 on any non-digit, which makes the QDate or QTime below invalid, so the
            // text drops through to the general parser.
            auto num = [p](int at, int len) {
                int v = 0;
                for (int k = at; k < at + len; ++k) {
                    if (p[k] < '0' || p[k] > '9')
                        return -1;
                    v = v * 10 + (p[k] - '0');
                }
                return v;
            };
            const QDate date(num(0, 4), num(5, 2), num(8, 2));
            // Four digits already cap the year at 9999, so only the lower bound needs testing. A
            // failure here is not final: parseDateTime decides below.
            if (date.isValid() && date.year() >= 1753 && QTime(num(11, 2), num(14, 2), num(17, 2)).isValid())
                return DateText::Valid;
        }
    }
    const auto dt = parseDateTime(text);
    return !dt ? DateText::NoDate : inDateTimeRange(*dt) ? DateText::Valid : DateText::OutOfRange;
}

// A date column's affinity makes a number of "yyyymmdd": that form, told from a number.
std::optional<QDateTime> compactDate(qlonglong v)
{
    // The lower bound is the first valid compact value, 17530101. A number inside the bounds that
    // is no real date, such as 17531399 (month 13), still gives nullopt.
    if (v < 17530101 || v > 99991231)
        return std::nullopt;
    const QDate d(int(v / 10000), int(v / 100 % 100), int(v % 100));
    return d.isValid() ? std::optional<QDateTime>(QDateTime(d, QTime(0, 0), Qt::UTC)) : std::nullopt;
}

} // namespace

// Validates one value about to be written to a column. It returns a refusal, or nullopt when the
// value fits. Null always fits.
std::optional<Diag> checkStoredValue(const CheckedTable &table, const CheckedColumn &column, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    const int type = value.typeId();
    // Built only for a refusal: the check runs for every value written.
    auto where = [&]() {
        return QStringLiteral("столбец \"%1\", таблица \"%2.dbo.%3\"").arg(column.name, table.catalog, table.table);
    };
    auto typeText = [&]() {
        const TypeSpec &t = column.type;
        if (t.name == QLatin1String("numeric") || t.name == QLatin1String("decimal"))
            return QStringLiteral("%1(%2,%3)").arg(t.name).arg(t.precision).arg(t.scale);
        return t.name;
    };
    // The source is reported as varbinary for byte arrays and as nvarchar for everything else,
    // doubles included. At most 100 characters of the value are shown, and none for bytes.
    auto conversion = [&](int number) {
        const QString shown = type == QMetaType::QByteArray ? QStringLiteral("varbinary") : QStringLiteral("nvarchar");
        const QString text = type == QMetaType::QByteArray ? QString() : value.toString().left(100);
        return makeDiag(number,
                        number == err::dateConversion
                            ? QStringLiteral("Ошибка преобразования даты или времени из символьной строки \"%1\" (%2).")
                                  .arg(text, where())
                            : QStringLiteral("Ошибка преобразования значения %1 \"%2\" в тип данных %3 (%4).")
                                  .arg(shown, text, typeText(), where()),
                        sqlStateOf(number));
    };
    auto overflow = [&]() {
        return makeDiag(err::overflow,
                        QStringLiteral("Ошибка арифметического переполнения при преобразовании значения %1 в тип "
                                       "данных %2 (%3).")
                            .arg(value.toString(), typeText(), where()),
                        sqlStateOf(err::overflow));
    };
    switch (column.kind) {
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Bool: {
        double number = 0;
        // An integer is range-checked only against int, smallint and tinyint. bigint and bit
        // accept any qlonglong here.
        if (type == QMetaType::LongLong) {
            qlonglong low = 0, high = 0;
            if (integerRange(column.type.name, &low, &high) && (value.toLongLong() < low || value.toLongLong() > high))
                return overflow();
            return std::nullopt;
        }
        if (type == QMetaType::Double) {
            number = value.toDouble();
        } else if (type == QMetaType::QString) {
            // The column's affinity has already made numbers of numeric texts.
            bool ok = false;
            // A text that does not read as a number is refused with valueConversion. Any other
            // type that is neither double nor text, bytes included, gets the plain conversion
            // code.
            number = value.toString().trimmed().toDouble(&ok);
            if (!ok)
                return conversion(err::valueConversion);
        } else {
            return conversion(err::conversion);
        }
        // What is left is "NaN", "inf" or a fraction ('1.5' reaches here as the
        // number 1.5): the server takes none of them into an integer.
        if (!std::isfinite(number) || number != std::trunc(number))
            return conversion(err::valueConversion);
        qlonglong low = 0, high = 0;
        // Types with no narrow range are held to the full qlonglong range, compared as doubles.
        if (!integerRange(column.type.name, &low, &high)) {
            low = std::numeric_limits<qlonglong>::min();
            high = std::numeric_limits<qlonglong>::max();
        }
        // bit is exempt from the range test, so the double 5.0 is accepted for a bit column.
        if (column.kind != ValueKind::Bool && (std::trunc(number) < double(low) || std::trunc(number) > double(high)))
            return overflow();
        return std::nullopt;
    }
    case ValueKind::Double: {
        double number = 0;
        // Integers and doubles are read as numbers. A text must parse as a double, and any other
        // type is refused.
        if (type == QMetaType::LongLong || type == QMetaType::Double) {
            number = value.toDouble();
        } else if (type == QMetaType::QString) {
            bool ok = false;
            number = value.toString().trimmed().toDouble(&ok);
            if (!ok)
                return conversion(err::conversion);
        } else {
            return conversion(err::conversion);
        }
        if (!std::isfinite(number))
            return conversion(err::conversion);
        if ((column.type.name == QLatin1String("numeric") || column.type.name == QLatin1String("decimal"))
            && column.type.precision > column.type.scale) {
            // Rounded to the scale first, as the server stores it: 99.999 is 100.00.
            const double f = std::pow(10.0, column.type.scale);
            // Rounded to the scale first: decimal(5,1) turns 9999.96 into 10000.0, which reaches
            // 10^4 and overflows.
            if (std::abs(std::round(number * f) / f) >= std::pow(10.0, column.type.precision - column.type.scale))
                return overflow();
        }
        return std::nullopt;
    }
    case ValueKind::DateTime:
        if (type == QMetaType::QString) {
            switch (isDateText(value.toString())) {
            case DateText::Valid: return std::nullopt;
            case DateText::NoDate: return conversion(err::dateConversion);
            case DateText::OutOfRange: {
                Diag d = dateRangeDiag(QStringLiteral("nvarchar"));
                d.message = QStringLiteral("%1 Значение \"%2\" (%3).").arg(d.message, value.toString().left(40), where());
                return d;
            }
            }
        }
        // An integer is accepted only in the compact form: 17530101 passes, and 42 is refused.
        // Doubles and every other type are refused too.
        if (type == QMetaType::LongLong && compactDate(value.toLongLong()))
            return std::nullopt;
        return conversion(err::conversion);
    case ValueKind::Text: {
        const TypeSpec &t = column.type;
        // Only texts are measured. A number written into a varchar column passes unchecked, as
        // does any value in an unbounded type.
        if (type != QMetaType::QString || t.name == QLatin1String("text") || t.name == QLatin1String("ntext")
            || t.name == QLatin1String("uniqueidentifier") || t.size <= 0)
            return std::nullopt;
        // Length is counted in UTF-16 code units (QString::size): "abcd" into varchar(3) is
        // refused, not cut.
        if (value.toString().size() > t.size)
            return makeDiag(err::truncation,
                            QStringLiteral("Строковые или двоичные данные были бы усечены: значение длиной %1 не "
                                           "помещается в %2(%3) (%4).")
                                .arg(value.toString().size())
                                .arg(t.name)
                                .arg(t.size)
                                .arg(where()),
                            sqlStateOf(err::truncation));
        return std::nullopt;
    }
    case ValueKind::Binary: {
        const TypeSpec &t = column.type;
        // Only byte arrays going into binary or varbinary are measured. Text into varbinary, and
        // anything into image, passes unchecked.
        if (type == QMetaType::QByteArray && (t.name == QLatin1String("varbinary") || t.name == QLatin1String("binary"))
            && t.size > 0 && value.toByteArray().size() > t.size)
            return makeDiag(err::truncation,
                            QStringLiteral("Строковые или двоичные данные были бы усечены: %1 байт не помещается в "
                                           "%2(%3) (%4).")
                                .arg(value.toByteArray().size())
                                .arg(t.name)
                                .arg(t.size)
                                .arg(where()),
                            sqlStateOf(err::truncation));
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// Normalises a stored date value to the 19-character form. The integer 17530101 gives "1753-01-01
// 00:00:00". Doubles, texts outside the range and unreadable texts give nullopt.
std::optional<QString> storedDateText(const QVariant &value)
{
    if (value.typeId() == QMetaType::LongLong) {
        if (const auto dt = compactDate(value.toLongLong()))
            return dateTimeText(*dt);
        return std::nullopt;
    }
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto dt = parseDateTime(value.toString());
    if (!dt || !inDateTimeRange(*dt))
        return std::nullopt;
    return dateTimeText(*dt);
}

} // namespace qv::sql
