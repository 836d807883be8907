// The connection's collation, LIKE and functions: what makes SQLite answer as
// the server does where the client's statements notice the difference.

#include "sqlserver_p.h"

#include "qv/textorder.h"

#include <sodium.h>
#include <sqlite3.h>

#include <QDateTime>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace qv::sql {

namespace {

QString textArg(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

QVariant valueArg(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: return QVariant(textArg(v));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultVariant(sqlite3_context *ctx, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        sqlite3_result_null(ctx);
    else if (v.typeId() == QMetaType::QString)
        resultText(ctx, v.toString());
    else if (v.typeId() == QMetaType::Double)
        sqlite3_result_double(ctx, v.toDouble());
    else if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    } else
        sqlite3_result_int64(ctx, v.toLongLong());
}

// RU_CI: the Russian order the client sorts by (qv/textorder.h), letter case
// ignored and Ё beside Е, as the server's Cyrillic CI collation compares. A
// change of this order must go with a new kTextOrderVersion (sqlserver_p.h):
// indexes built under the old one are rebuilt at the next log-in.
int compareCi(void *, int n1, const void *p1, int n2, const void *p2)
{
    return qv::compareTextsUtf8(static_cast<const char *>(p1), n1, static_cast<const char *>(p2), n2);
}

// One element of a LIKE pattern at pat[pi] against the character c (both
// case-folded): sets its length in the pattern and whether it matches.
bool likeElement(const QString &pat, int pi, QChar c, QChar escape, int *length)
{
    const QChar p = pat[pi];
    if (!escape.isNull() && p == escape && pi + 1 < pat.size()) {
        *length = 2;
        return c == pat[pi + 1];
    }
    *length = 1;
    if (p == u'_')
        return true;
    if (p == u'[') {
        const int close = int(pat.indexOf(u']', pi + 1));
        if (close > pi + 1) {
            *length = close - pi + 1;
            int k = pi + 1;
            const bool negate = pat[k] == u'^';
            if (negate)
                ++k;
            bool found = false;
            for (; k < close; ++k) {
                if (k + 2 < close && pat[k + 1] == u'-') {
                    found = found || (c >= pat[k] && c <= pat[k + 2]);
                    k += 2;
                } else {
                    found = found || c == pat[k];
                }
            }
            return found != negate;
        }
    }
    return c == p;
}

// LIKE with % _ [set] [^set] and an optional escape character, letter case
// ignored for every alphabet. Backtracks only to the last %, so no pattern
// makes it slow.
bool likeMatch(const QString &pattern, const QString &text, QChar escape)
{
    const QString pat = pattern.toCaseFolded();
    const QString s = text.toCaseFolded();
    if (!escape.isNull())
        escape = escape.toCaseFolded();
    const int m = int(pat.size()), n = int(s.size());
    int pi = 0, si = 0, starP = -1, starS = 0;
    while (si < n) {
        int length = 1;
        if (pi < m && pat[pi] == u'%') {
            while (pi < m && pat[pi] == u'%')
                ++pi;
            starP = pi;
            starS = si;
        } else if (pi < m && likeElement(pat, pi, s[si], escape, &length)) {
            pi += length;
            ++si;
        } else if (starP >= 0) {
            pi = starP;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < m && pat[pi] == u'%')
        ++pi;
    return pi == m;
}

void likeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // SQLite calls like(pattern, text[, escape]).
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar escape;
    if (argc == 3) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(ctx, likeMatch(textArg(argv[0]), textArg(argv[1]), escape) ? 1 : 0);
}

void upperFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, textArg(argv[0]).toUpper());
}

void lowerFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, textArg(argv[0]).toLower());
}

void isnullFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void getdateFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, dateTimeText(serverNow()));
}

void resultDiag(sqlite3_context *ctx, int number, const QString &message)
{
    const QByteArray text = QByteArray(raiserrorMarker) + QByteArray::number(number) + ':' + message.toUtf8();
    sqlite3_result_error(ctx, text.constData(), int(text.size()));
}

// left(text, n) and substring(text, start, length) as the server counts:
// characters from 1, a start before the first one shortening the length, a
// negative length refused (536, 537).
void leftFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return resultDiag(ctx, 536, QStringLiteral("Недопустимый параметр длины передан в функцию left."));
    resultText(ctx, textArg(argv[0]).left(qsizetype(std::min<qint64>(n, INT_MAX))));
}

void substringFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    for (int k = 0; k < 3; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 length = sqlite3_value_int64(argv[2]);
    if (length < 0)
        return resultDiag(ctx, 537, QStringLiteral("Недопустимый параметр длины передан в функцию substring."));
    const QString text = textArg(argv[0]);
    const qint64 from = std::max<qint64>(start, 1);
    // A start and length near the ends of bigint must not wrap round.
    qint64 end = 0;
    if (__builtin_add_overflow(start, length, &end))
        end = std::numeric_limits<qint64>::max();
    const qint64 to = std::min<qint64>(end, qint64(text.size()) + 1); // exclusive, counted from 1
    resultText(ctx, to > from ? text.mid(qsizetype(from - 1), qsizetype(to - from)) : QString());
}

// The server's len() counts characters and ignores trailing blanks.
void lenFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QString s = textArg(argv[0]);
    int n = int(s.size());
    while (n > 0 && s[n - 1] == u' ')
        --n;
    sqlite3_result_int(ctx, n);
}

// A date part of datediff and dateadd: the translator passes its name as text.
enum class DatePart { Year, Month, Day, Hour, Minute, Second, None };

DatePart datePartOf(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("year") || n == QLatin1String("yy") || n == QLatin1String("yyyy"))
        return DatePart::Year;
    if (n == QLatin1String("month") || n == QLatin1String("mm") || n == QLatin1String("m"))
        return DatePart::Month;
    if (n == QLatin1String("day") || n == QLatin1String("dd") || n == QLatin1String("d"))
        return DatePart::Day;
    if (n == QLatin1String("hour") || n == QLatin1String("hh"))
        return DatePart::Hour;
    if (n == QLatin1String("minute") || n == QLatin1String("mi") || n == QLatin1String("n"))
        return DatePart::Minute;
    if (n == QLatin1String("second") || n == QLatin1String("ss") || n == QLatin1String("s"))
        return DatePart::Second;
    return DatePart::None;
}


// A value where a date is wanted: a number is that many days after
// 1900-01-01, a text is read as a date, as the server reads them.
std::optional<QDateTime> dateArg(sqlite3_context *ctx, sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const auto d = dateFromDays(sqlite3_value_double(v));
        if (!d)
            resultDiag(ctx, err::overflow, dateOverflowDiag().message);
        return d;
    }
    if (type == SQLITE_BLOB) {
        resultDiag(ctx, err::conversion, QStringLiteral("Ошибка при преобразовании типа данных varbinary к datetime."));
        return std::nullopt;
    }
    const auto dt = parseDateTime(textArg(v));
    if (!dt)
        resultDiag(ctx, err::dateConversion, QStringLiteral("Ошибка преобразования даты или времени из символьной строки."));
    return dt;
}

void datePartFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto dt = dateArg(ctx, argv[0]);
    if (!dt)
        return;
    const int part = int(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    sqlite3_result_int(ctx, part == 0 ? dt->date().year() : part == 1 ? dt->date().month() : dt->date().day());
}

// qv_datediff(part, start, end): the boundaries of that part crossed, as the server counts them.
void datediffFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const DatePart part = datePartOf(textArg(argv[0]));
    if (part == DatePart::None)
        return resultDiag(ctx, 155, QStringLiteral("\"%1\" не является распознаваемым параметром datediff.")
                                        .arg(textArg(argv[0])));
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto a = dateArg(ctx, argv[1]);
    if (!a)
        return;
    const auto b = dateArg(ctx, argv[2]);
    if (!b)
        return;
    const qint64 days = a->date().daysTo(b->date());
    qint64 n = 0;
    switch (part) {
    case DatePart::Year: n = b->date().year() - a->date().year(); break;
    case DatePart::Month: n = qint64(b->date().year() - a->date().year()) * 12 + b->date().month() - a->date().month(); break;
    case DatePart::Day: n = days; break;
    case DatePart::Hour: n = days * 24 + b->time().hour() - a->time().hour(); break;
    case DatePart::Minute:
        n = (days * 24 + b->time().hour() - a->time().hour()) * 60 + b->time().minute() - a->time().minute();
        break;
    case DatePart::Second: n = a->secsTo(*b); break;
    case DatePart::None: break;
    }
    if (n > INT_MAX || n < INT_MIN)
        return resultDiag(ctx, 535, QStringLiteral("Функция datediff вызвала переполнение: разница слишком велика."));
    sqlite3_result_int64(ctx, n);
}

// qv_dateadd(part, number, date): the date moved by that many parts, in the stored form.
void dateaddFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const DatePart part = datePartOf(textArg(argv[0]));
    if (part == DatePart::None)
        return resultDiag(ctx, 155, QStringLiteral("\"%1\" не является распознаваемым параметром dateadd.")
                                        .arg(textArg(argv[0])));
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto d = dateArg(ctx, argv[2]);
    if (!d)
        return;
    // The server takes the whole part of the number.
    const qint64 n = qint64(std::trunc(sqlite3_value_double(argv[1])));
    QDateTime r;
    switch (part) {
    case DatePart::Year: r = d->addYears(int(n)); break;
    case DatePart::Month: r = d->addMonths(int(n)); break;
    case DatePart::Day: r = d->addDays(n); break;
    case DatePart::Hour: r = d->addSecs(n * 3600); break;
    case DatePart::Minute: r = d->addSecs(n * 60); break;
    case DatePart::Second: r = d->addSecs(n); break;
    case DatePart::None: break;
    }
    if (!r.isValid() || !inDateTimeRange(r))
        return resultDiag(ctx, 517, QStringLiteral("Добавление значения к столбцу datetime вызвало переполнение."));
    resultText(ctx, dateTimeText(r));
}

// qv_datearith(sign, dates, a, b): a + b (sign 1) or a - b (sign -1) where the
// operands that dates names (1 a, 2 b) are dates: as the server counts, a date
// is the days since 1900-01-01 and a number a count of days, and the result is
// the date that many days after 1900-01-01 (a text beside a date is read as a
// date). So a date plus 1 is the next day at
// the same time, and a date minus a date the span after 1900-01-01. Wall-clock
// values throughout: no zone, no summer time. Dates keep whole seconds.
void datearithFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[2]) == SQLITE_NULL || sqlite3_value_type(argv[3]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    static const QDateTime base(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    const int dates = sqlite3_value_int(argv[1]);
    auto seconds = [&](sqlite3_value *v, bool date, qint64 *out) {
        // A text beside a date is converted to a date, as the server converts it.
        const int type = sqlite3_value_type(v);
        if (date || (type != SQLITE_INTEGER && type != SQLITE_FLOAT)) {
            const auto d = dateArg(ctx, v);
            if (!d)
                return false;
            *out = base.secsTo(*d);
            return true;
        }
        const double days = sqlite3_value_double(v);
        if (!(std::fabs(days) < 1e7)) { // far beyond the date range either way
            resultDiag(ctx, 517, QStringLiteral("Добавление значения к столбцу datetime вызвало переполнение."));
            return false;
        }
        *out = qint64(std::llround(days * 86400.0));
        return true;
    };
    qint64 a = 0, b = 0;
    if (!seconds(argv[2], dates & 1, &a) || !seconds(argv[3], dates & 2, &b))
        return;
    const QDateTime r = base.addSecs(sqlite3_value_int(argv[0]) < 0 ? a - b : a + b);
    if (!r.isValid() || !inDateTimeRange(r))
        return resultDiag(ctx, 517, QStringLiteral("Добавление значения к столбцу datetime вызвало переполнение."));
    resultText(ctx, dateTimeText(r));
}

// qv_datedays(whole, date): a date as the number the server converts it to,
// the days since 1900-01-01 with the fraction of its time; whole (an integer
// type) rounds to the nearest day, a half day up, as the server rounds.
void datedaysFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    static const QDateTime base(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    const auto d = dateArg(ctx, argv[1]);
    if (!d)
        return;
    const qint64 seconds = base.secsTo(*d);
    if (sqlite3_value_int(argv[0]) != 0)
        return sqlite3_result_int64(ctx, qint64(std::floor((double(seconds) + 43200.0) / 86400.0)));
    sqlite3_result_double(ctx, double(seconds) / 86400.0);
}

// qv_divisor(value): the right side of "/" and "%"; zero is refused as the server refuses it.
void divisorFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_numeric_type(v);
    if ((type == SQLITE_INTEGER && sqlite3_value_int64(v) == 0) || (type == SQLITE_FLOAT && sqlite3_value_double(v) == 0.0))
        return resultDiag(ctx, 8134, QStringLiteral("Обнаружена ошибка: деление на ноль."));
    sqlite3_result_value(ctx, v);
}

// qv_int(value), qv_bigint(value): the result of integer arithmetic whose
// operands the server keeps in an int (or a bigint). SQLite counts in 64 bits
// and turns a 64-bit overflow into a float; the server refuses both.
void integerResultFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const bool big = sqlite3_user_data(ctx) != nullptr;
    const int type = sqlite3_value_type(v);
    bool overflow = false;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        overflow = !big && (n < INT_MIN || n > INT_MAX);
    } else if (type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        overflow = !(std::fabs(d) < (big ? 9223372036854775808.0 : 2147483648.0));
    }
    if (overflow)
        return resultDiag(ctx, err::overflow,
                          QStringLiteral("Ошибка арифметического переполнения при преобразовании выражения в тип "
                                         "данных %1.")
                              .arg(big ? QLatin1String("bigint") : QLatin1String("int")));
    sqlite3_result_value(ctx, v);
}

void suserFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *context = static_cast<ConnectionContext *>(sqlite3_user_data(ctx));
    if (!context || context->login.isEmpty())
        return sqlite3_result_null(ctx);
    resultText(ctx, context->login);
}

// raiserror(message[, number]): aborts the statement with the message; the
// session reports it with the number (50000 when none is given).
void raiserrorFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int number = argc > 1 ? sqlite3_value_int(argv[1]) : err::userError;
    const QByteArray text = QByteArray(raiserrorMarker) + QByteArray::number(number) + ':' + textArg(argv[0]).toUtf8();
    sqlite3_result_error(ctx, text.constData(), int(text.size()));
}

// qv_number(value): a quantity as a clerk reads it in a message, "68 500" or
// "0,125": blanks between groups of three digits, a decimal comma, at most three
// decimals and no trailing zeros; null stays null.
void numberTextFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const double v = std::round(sqlite3_value_double(argv[0]) * 1000.0) / 1000.0;
    QString fixed = QString::number(std::abs(v), 'f', 3);
    while (fixed.endsWith(u'0'))
        fixed.chop(1);
    if (fixed.endsWith(u'.'))
        fixed.chop(1);
    QString whole = fixed.section(u'.', 0, 0);
    const QString fraction = fixed.section(u'.', 1);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u' ');
    resultText(ctx, (v < 0 ? QStringLiteral("-") : QString()) + whole
                        + (fraction.isEmpty() ? QString() : QStringLiteral(",") + fraction));
}

// qv_convert(type, value[, style]): the server's convert().
void convertFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto desc = parseTypeSpec(textArg(argv[0]));
    if (!desc)
        return sqlite3_result_error(ctx, "Неизвестный тип данных в convert.", -1);
    const int style = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    // convert(datetime, '') is the server's first day, 1900-01-01.
    if (kindOf(desc->name) == ValueKind::DateTime && sqlite3_value_type(argv[1]) == SQLITE_TEXT
        && textArg(argv[1]).trimmed().isEmpty())
        return resultText(ctx, QStringLiteral("1900-01-01 00:00:00"));
    Converted c = convertValue(*desc, valueArg(argv[1]), style);
    // A text that is no whole number, cast to an integer type: the server's 245.
    const ValueKind kind = kindOf(desc->name);
    if (c.error && c.error->nativeError == err::conversion && sqlite3_value_type(argv[1]) == SQLITE_TEXT
        && (kind == ValueKind::Int || kind == ValueKind::BigInt || kind == ValueKind::Bool))
        c.error = makeDiag(err::valueConversion,
                           QStringLiteral("Ошибка преобразования значения nvarchar \"%1\" в тип данных %2.")
                               .arg(textArg(argv[1]).left(40), desc->name),
                           QStringLiteral("22018"));
    if (c.error) {
        const QByteArray text = QByteArray(raiserrorMarker) + QByteArray::number(c.error->nativeError) + ':'
                                + c.error->message.toUtf8();
        return sqlite3_result_error(ctx, text.constData(), int(text.size()));
    }
    resultVariant(ctx, c.value);
}

// Slow salted hashes: what the logins table holds in place of a password.
void passwordHashFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QByteArray password = textArg(argv[0]).toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.constData(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return sqlite3_result_error(ctx, "Недостаточно памяти для хеширования пароля.", -1);
    sqlite3_result_text(ctx, hash, -1, SQLITE_TRANSIENT);
}

void passwordVerifyFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_int(ctx, 0);
    const QByteArray hash(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    const QByteArray password = textArg(argv[1]).toUtf8();
    sqlite3_result_int(ctx, crypto_pwhash_str_verify(hash.constData(), password.constData(), password.size()) == 0);
}

// A text that fits its column for certain, told from its UTF-8 length alone:
// no text has more UTF-16 characters than UTF-8 bytes. Every row written
// passes here, and a text made of its bytes costs more than the write.
bool textSurelyFits(const CheckedColumn &column, sqlite3_value *v)
{
    if (column.kind != ValueKind::Text || sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    const TypeSpec &t = column.type;
    return t.size <= 0 || t.name == QLatin1String("text") || t.name == QLatin1String("ntext")
           || t.name == QLatin1String("uniqueidentifier") || sqlite3_value_bytes(v) <= t.size;
}

// qv_check_row(table index, value...): the check triggers of the session's
// tables call it before a row is written; it raises the server's refusal.
void checkRowFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto *tables = static_cast<const std::vector<CheckedTable> *>(sqlite3_user_data(ctx));
    const qlonglong index = sqlite3_value_int64(argv[0]);
    if (!tables || index < 0 || index >= qlonglong(tables->size()))
        return sqlite3_result_null(ctx);
    const CheckedTable &table = (*tables)[size_t(index)];
    for (int i = 1; i < argc && size_t(i - 1) < table.columns.size(); ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL || textSurelyFits(table.columns[size_t(i - 1)], argv[i]))
            continue;
        if (auto diag = checkStoredValue(table, table.columns[size_t(i - 1)], valueArg(argv[i]))) {
            const QByteArray text = QByteArray(raiserrorMarker) + QByteArray::number(diag->nativeError) + ':'
                                    + diag->message.toUtf8();
            return sqlite3_result_error(ctx, text.constData(), int(text.size()));
        }
    }
    sqlite3_result_null(ctx);
}

// qv_keep_date(table index, column, rowid, value): the after-write triggers of
// the session's date columns call it for a date written in another of the
// server's forms ('yyyymmdd', which the column's affinity makes a number, or
// with milliseconds). A trigger's own update could name its table only without
// the catalog, which finds another catalog's table of the same name; this one
// names both.
void keepDateFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *tables = static_cast<const std::vector<CheckedTable> *>(sqlite3_user_data(ctx));
    const qlonglong index = sqlite3_value_int64(argv[0]);
    sqlite3_result_null(ctx);
    const auto text = storedDateText(valueArg(argv[3]));
    if (!tables || index < 0 || index >= qlonglong(tables->size()) || !text)
        return;
    const CheckedTable &table = (*tables)[size_t(index)];
    auto quoted = [](const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; };
    const QByteArray sql = QStringLiteral("update %1.%2 set %3 = ?1 where rowid = ?2")
                               .arg(quoted(table.catalog), quoted(table.table), quoted(textArg(argv[1])))
                               .toUtf8();
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray bytes = text->toUtf8();
        sqlite3_bind_text(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, sqlite3_value_int64(argv[2]));
        rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE) {
        const QByteArray message = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return sqlite3_result_error(ctx, message.constData(), int(message.size()));
    }
    sqlite3_finalize(st);
}

} // namespace

void registerValueChecks(sqlite3 *db, const std::vector<CheckedTable> *tables)
{
    sqlite3_create_function(db, "qv_check_row", -1, SQLITE_UTF8, const_cast<std::vector<CheckedTable> *>(tables),
                            checkRowFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_keep_date", 4, SQLITE_UTF8, const_cast<std::vector<CheckedTable> *>(tables),
                            keepDateFunc, nullptr, nullptr);
}

sqlite3 *openConnection(const QString &file, ConnectionContext *context, QString *error)
{
    if (sodium_init() < 0) {
        if (error)
            *error = QStringLiteral("Не удалось инициализировать библиотеку libsodium.");
        return nullptr;
    }
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation(db, "RU_CI", SQLITE_UTF8, nullptr, compareCi);
    sqlite3_create_function(db, "like", 2, det, nullptr, likeFunc, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, det, nullptr, likeFunc, nullptr, nullptr);
    sqlite3_create_function(db, "upper", 1, det, nullptr, upperFunc, nullptr, nullptr);
    sqlite3_create_function(db, "lower", 1, det, nullptr, lowerFunc, nullptr, nullptr);
    sqlite3_create_function(db, "isnull", 2, det, nullptr, isnullFunc, nullptr, nullptr);
    sqlite3_create_function(db, "getdate", 0, SQLITE_UTF8, nullptr, getdateFunc, nullptr, nullptr);
    sqlite3_create_function(db, "len", 1, det, nullptr, lenFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_left", 2, det, nullptr, leftFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_substring", 3, det, nullptr, substringFunc, nullptr, nullptr);
    sqlite3_create_function(db, "year", 1, det, reinterpret_cast<void *>(intptr_t(0)), datePartFunc, nullptr, nullptr);
    sqlite3_create_function(db, "month", 1, det, reinterpret_cast<void *>(intptr_t(1)), datePartFunc, nullptr, nullptr);
    sqlite3_create_function(db, "day", 1, det, reinterpret_cast<void *>(intptr_t(2)), datePartFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_datediff", 3, det, nullptr, datediffFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_dateadd", 3, det, nullptr, dateaddFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_datearith", 4, det, nullptr, datearithFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_datedays", 2, det, nullptr, datedaysFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_divisor", 1, det, nullptr, divisorFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_int", 1, det, nullptr, integerResultFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_bigint", 1, det, reinterpret_cast<void *>(intptr_t(1)), integerResultFunc,
                            nullptr, nullptr);
    sqlite3_create_function(db, "suser_sname", 0, SQLITE_UTF8, context, suserFunc, nullptr, nullptr);
    sqlite3_create_function(db, "raiserror", 1, SQLITE_UTF8, nullptr, raiserrorFunc, nullptr, nullptr);
    sqlite3_create_function(db, "raiserror", 2, SQLITE_UTF8, nullptr, raiserrorFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_number", 1, det, nullptr, numberTextFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_convert", 2, det, nullptr, convertFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_convert", 3, det, nullptr, convertFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_password_hash", 1, SQLITE_UTF8, nullptr, passwordHashFunc, nullptr, nullptr);
    sqlite3_create_function(db, "qv_password_verify", 2, det, nullptr, passwordVerifyFunc, nullptr, nullptr);
    return db;
}

bool execScript(sqlite3 *db, const QString &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

} // namespace qv::sql
