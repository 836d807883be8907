// Text forms of values: exact texts for packets and SQL, Russian texts for users.

#include "store_p.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include <QTimeZone>

namespace qv {

// Writes the shortest text of v that reads back as v into out, with '.' as the decimal point, and
// returns the end. Callers give at least 32 bytes of room. Plain decimals with up to four places
// are built here; the rest go to std::to_chars.
char *putShortest(char *out, double v)
{
    // v is m / 10^k for the smallest k that reads back: with m below 10^15
    // the double's step is finer than the last decimal, so no shorter text
    // reads back and this one is the closest of its length.
    static constexpr double scale[] = {1, 10, 100, 1000, 10000};
    const double a = std::fabs(v);
    // Only magnitudes from 1e-4 up to below 1e15 take the built path. Others, including zero, NaN
    // and infinities, fall through to std::to_chars at the end.
    if (a >= 1e-4 && a < 1e15) {
        for (int k = 0; k < 5; ++k) {
            const double t = a * scale[k];
            if (t >= 1e15)
                break;
            const double m = std::nearbyint(t);
            // The candidate m / 10^k must equal a exactly. For 12.5, k=0 rounds to 12 (to even)
            // and fails. k=1 gives 125, and 125 / 10 reads back, so 12.5 is written with one
            // decimal.
            if (m / scale[k] != a)
                continue;
            char digits[24];
            const int n = int(std::to_chars(digits, digits + sizeof digits, quint64(m)).ptr - digits);
            int significant = n;
            // With no decimals, trailing zeros cost nothing in scientific form: 1e10 has 11 digits
            // but only 1 significant one.
            while (k == 0 && significant > 1 && digits[significant - 1] == '0')
                --significant;
            // std::to_chars writes the fixed form unless the scientific one
            // ("d.ddde+XX", two exponent digits here) is shorter.
            const int fixed = k == 0 ? n : n > k ? n + 1 : k + 2;
            // For 1e10, fixed is 11 and scientific is 1 + 0 + 4 = 5 ("1e+10"), so the loop breaks
            // and std::to_chars writes it. For 0.1 (k=1, n=1), fixed is "0.1", 3 characters,
            // against 5, so the built path goes on.
            const int scientific = significant + (significant > 1) + 4;
            if (fixed > scientific)
                break;
            // The digits are copied 16 at a time (a copy of a varying width
            // is a library call), and the decimals, four at most, one by one.
            if (v < 0)
                *out++ = '-';
            if (n > k) {
                // The copy is always 16 bytes. m below 10^15 has at most 15 digits, so the copy
                // stays inside digits, but out needs 16 bytes of room here even when fewer digits
                // are kept. The bytes past n - k are overwritten by what follows.
                std::memcpy(out, digits, 16);
                out += n - k;
                if (k > 0)
                    *out++ = '.';
                for (int i = n - k; i < n; ++i)
                    *out++ = digits[i];
                return out;
            }
            *out++ = '0';
            *out++ = '.';
            // A value below 1 (n <= k) gets "0." and k - n leading zeros: 0.005 is m=5, k=3, n=1,
            // written "0.005".
            for (int i = n; i < k; ++i)
                *out++ = '0';
            for (int i = 0; i < n; ++i)
                *out++ = digits[i];
            return out;
        }
    }
    // Without a format, std::to_chars gives the shortest round-trip text, in scientific form where
    // that is shorter.
    return std::to_chars(out, out + 32, v).ptr;
}

QString formatFloatShortest(double v)
{
    // NaN and infinities have no text here and show as "0".
    if (!std::isfinite(v))
        return QStringLiteral("0");
    char buf[64];
    return QString::fromLatin1(buf, putShortest(buf, v) - buf);
}

// Writes the integer v with scale implied decimals, using '.' and no trimming. -1234 at scale 3
// gives "-1.234"; 5 at scale 3 is padded to "0005" and gives "0.005".
QString formatScaled(qint64 v, int scale)
{
    bool neg = v < 0;
    // Negating in unsigned arithmetic also yields the magnitude of the smallest qint64, which
    // signed negation can't hold.
    quint64 u = neg ? quint64(0) - quint64(v) : quint64(v);
    QString digits = QString::number(u);
    if (scale > 0) {
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - scale, u'.');
    }
    return neg ? u'-' + digits : digits;
}

namespace {

QString groupDigits(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A blank goes before each digit that starts a group of three, counted from the right:
        // "1234567" becomes "1 234 567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u' ';
        out += digits[i];
    }
    return out;
}

QString commaText(double v)
{
    QString s = formatFloatShortest(v);
    s.replace(u'.', u',');
    return s;
}

QString plainDateTime(const QDateTime &dt)
{
    // A value at midnight is taken as a date alone. This is the text plainText writes, and it must
    // read back.
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(u"dd.MM.yyyy");
    return dt.toString(u"dd.MM.yyyy hh:mm:ss");
}

// What a user reads: the date, and hours and minutes when there is a time.
// Seconds stay in the plain text, which must round-trip.
QString shownDateTime(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(u"dd.MM.yyyy");
    return dt.toString(u"dd.MM.yyyy hh:mm");
}

} // namespace

// Formats like "### ### ##0.00" or "###.###": "0" a digit always shown, "#" a digit
// shown when significant, a blank or "," inside the integer digits groups them by
// three, "." the decimal point (written as a comma). A second section after ";"
// serves negative values.
QString formatNumber(double v, const QString &format)
{
    QString fmt = format;
    const QStringList sections = format.split(u';');
    bool negSection = false;
    // The second section is used only for a negative value and only when it is non-empty. It then
    // carries any sign itself, so no '-' is added below.
    if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        fmt = sections[1];
        negSection = true;
    } else {
        fmt = sections[0];
    }
    // Placeholders are '#' and '0'. Everything before the first and after the last is kept as a
    // literal prefix and suffix. Only the first '.' between them splits the integer pattern from
    // the decimal one.
    qsizetype firstPh = -1, lastPh = -1;
    for (qsizetype i = 0; i < fmt.size(); ++i)
        if (fmt[i] == u'#' || fmt[i] == u'0') {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
        }
    // A section with no placeholder is returned as it stands, whatever the value.
    if (firstPh < 0)
        return fmt;
    const QString prefix = fmt.left(firstPh);
    const QString suffix = fmt.mid(lastPh + 1);
    const QString body = fmt.mid(firstPh, lastPh - firstPh + 1);
    qsizetype point = body.indexOf(u'.');
    const QString intPat = point < 0 ? body : body.left(point);
    const QString fracPat = point < 0 ? QString() : body.mid(point + 1);
    int minInt = int(intPat.count(u'0'));
    bool group = intPat.contains(u' ') || intPat.contains(u',');
    int minDec = int(fracPat.count(u'0'));
    int maxDec = minDec + int(fracPat.count(u'#'));

    double a = std::fabs(v);
    // Rounds to the most decimals the pattern allows, then trims zeros down to the count of '0'.
    // 1234.5 with "### ##0.00" gives "1234.50", keeps "50", and is grouped to "1 234,50".
    QString s = QString::number(a, 'f', maxDec);
    QString intPart = s, frac;
    qsizetype dot = s.indexOf(u'.');
    if (dot >= 0) {
        intPart = s.left(dot);
        frac = s.mid(dot + 1);
    }
    while (frac.size() > minDec && frac.endsWith(u'0'))
        frac.chop(1);
    // With no '0' in the integer pattern, a lone zero is dropped: 0.5 with "###.###" trims to "0"
    // and "5" and shows ",5".
    if (intPart == u"0" && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    if (intPart.isEmpty() && frac.isEmpty())
        intPart = QStringLiteral("0"); // a bare zero rather than nothing at all
    if (group)
        intPart = groupDigits(intPart);
    QString out = intPart;
    if (!frac.isEmpty())
        out += u',' + frac;
    // A text of only zeros after rounding gets no minus: -0.001 with "0.00" shows "0,00".
    bool zero = std::all_of(out.cbegin(), out.cend(), [](QChar c) { return c == u'0' || c == u',' || c == u' '; });
    if (v < 0 && !negSection && !zero)
        out.prepend(u'-');
    return prefix + out + suffix;
}

// Date formats: yyyy yy mm m dd d hh h nn n ss s zzz, "m" after "h" meaning minutes;
// text in quotes is copied; "/" writes the date separator ".".
QString formatDateTime(const QDateTime &dt, const QString &format, bool hasDate, bool hasTime)
{
    // With no format, the flags pick a fixed text: plainDateTime for both (the date alone at
    // midnight), a date alone, or a time with seconds.
    if (format.isEmpty()) {
        if (hasDate && hasTime)
            return plainDateTime(dt);
        return hasDate ? dt.date().toString(u"dd.MM.yyyy") : dt.time().toString(u"hh:mm:ss");
    }
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool afterHour = false;
    auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    for (qsizetype i = 0; i < format.size();) {
        QChar ch = format[i];
        QChar lc = ch.toLower();
        qsizetype run = 1;
        // Letters are counted case-insensitively, so "MM" and "mm" are one run of two; each run is
        // one token.
        while (i + run < format.size() && format[i + run].toLower() == lc)
            ++run;
        if (ch == u'"' || ch == u'\'') {
            // Quoted text is copied without its quotes. An unclosed quote copies the rest of the
            // format.
            qsizetype end = format.indexOf(ch, i + 1);
            if (end < 0)
                end = format.size();
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lc == u'y') {
            // Three or more y's give the year padded to four digits; fewer give its last two.
            out += run >= 3 ? QString::number(d.year()).rightJustified(4, u'0') : two(d.year() % 100);
        } else if (lc == u'm') {
            // afterHour is set by an 'h' run and cleared only by an 'm' run. So in "hh:mm" the m's
            // are minutes, and in "dd.mm" they are the month.
            int n = afterHour ? t.minute() : d.month();
            out += run >= 2 ? two(n) : QString::number(n);
            afterHour = false;
        } else if (lc == u'd') {
            out += run >= 2 ? two(d.day()) : QString::number(d.day());
        } else if (lc == u'h') {
            out += run >= 2 ? two(t.hour()) : QString::number(t.hour());
            afterHour = true;
        } else if (lc == u'n') {
            out += run >= 2 ? two(t.minute()) : QString::number(t.minute());
        } else if (lc == u's') {
            out += run >= 2 ? two(t.second()) : QString::number(t.second());
        } else if (lc == u'z') {
            out += run >= 3 ? QString::number(t.msec()).rightJustified(3, u'0') : QString::number(t.msec());
        } else if (ch == u'/') {
            out += u'.';
        } else {
            // Any other character is copied as many times as its run repeats it.
            out += QString(run, ch);
        }
        i += run;
    }
    return out;
}

// Gives text that reads back into the cell: decimal comma, "True"/"False", dd.MM.yyyy and
// hh:mm:ss. A cell with no value gives an empty string.
QString plainText(const Column &c, quint32 r, const Field &f)
{
    if (c.state[r] != CellState::Value)
        return QString();
    switch (c.type) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
    case FieldType::Guid: case FieldType::Memo:
        return c.textAt(r).toString();
    case FieldType::Blob: case FieldType::Bytes:
        return QString::fromUtf8(c.bytesAt(r));
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc:
        return QString::number(c.i32[r]);
    case FieldType::LongWord: case FieldType::LargeInt:
        return QString::number(c.i64[r]);
    case FieldType::Boolean:
        return c.u8[r] ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float: case FieldType::Currency:
        return commaText(c.f64[r]);
    // The scaled integer loses trailing decimal zeros and a bare point. 12500 at scale 3 gives
    // "12.500", then "12,5"; 12000 gives "12".
    case FieldType::BCD: {
        QString s = formatScaled(c.i64[r], c.scale);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
        s.replace(u'.', u',');
        return s;
    }
    case FieldType::Date:
        // Dates are stored as Julian day numbers and times as milliseconds since midnight.
        return QDate::fromJulianDay(c.i32[r]).toString(u"dd.MM.yyyy");
    case FieldType::Time:
        return QTime::fromMSecsSinceStartOfDay(c.i32[r]).toString(u"hh:mm:ss");
    case FieldType::DateTime:
        return plainDateTime(dateTimeOfMsecs(c.i64[r]));
    case FieldType::Unknown:
        break;
    }
    return QString();
}

namespace {

char *putTwo(char *out, int v)
{
    out[0] = char('0' + v / 10);
    out[1] = char('0' + v % 10);
    return out + 2;
}

// dd.MM.yyyy for the years 1000 to 9999, where QDate's text has no other form.
char *putPlainDate(char *out, qint64 jd)
{
    int y, m, d;
    // Returns null for a day civilDate rejects or one before the year 1000. plainTextInto then
    // returns false, and the caller takes the QString path.
    if (!civilDate(jd, y, m, d) || y < 1000)
        return nullptr;
    out = putTwo(out, d);
    *out++ = '.';
    out = putTwo(out, m);
    *out++ = '.';
    out = putTwo(out, y / 100);
    return putTwo(out, y % 100);
}

// Whether a date and time of that Julian day reads in local time as it is
// stored: QDateTime moves a time that falls in a gap of the local clock (a
// change to summer time), so days with a change of the local offset, and days
// outside the years looked at, are left to it.
bool localTimeKeepsClock(qint64 day)
{
    static const QDate from(1900, 1, 1), to(2100, 1, 1);
    // Gathers the system zone's offset changes between those years, as UTC Julian days, once at
    // the first call. QTimeZone lists transitions in time order, which lower_bound needs.
    static const std::vector<qint64> changes = [] {
        std::vector<qint64> days;
        const QTimeZone zone = QTimeZone::systemTimeZone();
        for (const QTimeZone::OffsetData &t :
             zone.transitions(QDateTime(from, QTime(0, 0), Qt::UTC), QDateTime(to, QTime(0, 0), Qt::UTC)))
            days.push_back(t.atUtc.date().toJulianDay());
        return days;
    }();
    if (day < from.toJulianDay() || day >= to.toJulianDay())
        return false;
    // The change's UTC day and the local days next to it.
    const auto near = std::lower_bound(changes.begin(), changes.end(), day - 1);
    // near is the first change on or after day - 1, and the day keeps its clock only if that
    // change comes after day + 1. A change on UTC day D thus rejects days D - 1, D and D + 1.
    return near == changes.end() || *near > day + 1;
}

char *putPlainTime(char *out, qint64 ms)
{
    // Returns null outside one day. Milliseconds are dropped, as in plainText's hh:mm:ss.
    if (ms < 0 || ms >= 86400000)
        return nullptr;
    out = putTwo(out, int(ms / 3600000));
    *out++ = ':';
    out = putTwo(out, int(ms / 60000 % 60));
    *out++ = ':';
    return putTwo(out, int(ms / 1000 % 60));
}

} // namespace

// Writes plainText's text for numbers, dates, times and date-times straight into out, reusing its
// storage. Returns false, with out untouched, for other types, non-finite floats, years before
// 1000, and days near a local offset change; the caller then uses plainText.
bool plainTextInto(const Column &c, quint32 r, QString &out)
{
    if (c.state[r] != CellState::Value) {
        out.resize(0);
        return true;
    }
    char buf[64];
    char *end = nullptr;
    switch (c.type) {
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc:
        end = std::to_chars(buf, buf + sizeof buf, c.i32[r]).ptr;
        break;
    case FieldType::LongWord: case FieldType::LargeInt:
        end = std::to_chars(buf, buf + sizeof buf, c.i64[r]).ptr;
        break;
    case FieldType::Float: case FieldType::Currency:
        if (!std::isfinite(c.f64[r]))
            return false;
        end = putShortest(buf, c.f64[r]);
        std::replace(buf, end, '.', ',');
        break;
    case FieldType::Date:
        end = putPlainDate(buf, c.i32[r]);
        break;
    case FieldType::Time:
        end = putPlainTime(buf, c.i32[r]);
        break;
    case FieldType::DateTime: {
        const qint64 ms = c.i64[r];
        // Floor division puts negative times on the day before: ms = -1 gives day -1 and a
        // remainder of 86399999 ms.
        const qint64 day = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
        if (!localTimeKeepsClock(day))
            return false;
        end = putPlainDate(buf, day);
        // A time of exactly midnight writes the date alone, as plainDateTime does.
        if (end && ms != day * 86400000LL) {
            *end++ = ' ';
            end = putPlainTime(end, ms - day * 86400000LL);
        }
        break;
    }
    default:
        break;
    }
    if (!end)
        return false;
    const qsizetype n = end - buf;
    out.resize(n);
    // Every byte written above is ASCII, so each is widened in place to one UTF-16 unit.
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i)
        d[i] = char16_t(buf[i]);
    return true;
}

QString displayTextOf(const Column &c, quint32 r, const Field &f)
{
    if (c.state[r] != CellState::Value)
        return QString();
    const QString &fmt = f.displayFormat;
    switch (c.type) {
    case FieldType::Boolean: {
        // A format of exactly two sections, "true text;false text", names the two values. Any
        // other format gives the Russian yes and no.
        QStringList parts = fmt.split(u';');
        if (parts.size() == 2)
            return c.u8[r] ? parts[0] : parts[1];
        return c.u8[r] ? QStringLiteral("Да") : QStringLiteral("Нет");
    }
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc:
        return fmt.isEmpty() ? plainText(c, r, f) : formatNumber(c.i32[r], fmt);
    case FieldType::LongWord: case FieldType::LargeInt:
        return fmt.isEmpty() ? plainText(c, r, f) : formatNumber(double(c.i64[r]), fmt);
    case FieldType::Float:
        return fmt.isEmpty() ? plainText(c, r, f) : formatNumber(c.f64[r], fmt);
    case FieldType::Currency:
        // Currency always goes through formatNumber. Without a format it is grouped with two
        // decimals: 1234567.5 shows "1 234 567,50".
        return formatNumber(c.f64[r], fmt.isEmpty() ? QStringLiteral("### ### ### ##0.00") : fmt);
    case FieldType::BCD:
        return fmt.isEmpty() ? plainText(c, r, f)
                             : formatNumber(double(c.i64[r]) / double(pow10i(c.scale)), fmt);
    case FieldType::Date:
        // Built at midnight in UTC, so no local offset can shift the day. Only the date is shown.
        return formatDateTime(QDateTime(QDate::fromJulianDay(c.i32[r]), QTime(0, 0), Qt::UTC), fmt, true, false);
    case FieldType::Time:
        // The time is set on a fixed day in UTC only to hold it. With no format it shows hh:mm:ss.
        return formatDateTime(QDateTime(QDate(2000, 1, 1), QTime::fromMSecsSinceStartOfDay(c.i32[r]), Qt::UTC), fmt,
                              false, true);
    case FieldType::DateTime:
        // Without a format, the user sees hours and minutes but not the seconds kept in the plain
        // text.
        return fmt.isEmpty() ? shownDateTime(dateTimeOfMsecs(c.i64[r]))
                             : formatDateTime(dateTimeOfMsecs(c.i64[r]), fmt, true, true);
    default:
        return plainText(c, r, f);
    }
}

// Gives a QVariant's text for field f. display picks the user's form with f's display format;
// otherwise the plain form with a decimal comma and fixed date patterns is used. A variant with no
// value gives an empty string.
QString variantText(const QVariant &v, const Field &f, bool display)
{
    if (hasNoValue(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        return display && !f.displayFormat.isEmpty() ? formatNumber(v.toDouble(), f.displayFormat)
                                                     : commaText(v.toDouble());
    case QMetaType::QDate:
        return formatDateTime(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC), display ? f.displayFormat : QString(), true,
                              false);
    case QMetaType::QTime:
        return formatDateTime(QDateTime(QDate(2000, 1, 1), v.toTime(), Qt::UTC), display ? f.displayFormat : QString(),
                              false, true);
    case QMetaType::QDateTime:
        if (display && f.displayFormat.isEmpty())
            return shownDateTime(v.toDateTime());
        return formatDateTime(v.toDateTime(), display ? f.displayFormat : QString(), true, true);
    case QMetaType::Bool:
        // Bool stays "True"/"False" in both forms, unlike displayTextOf's yes and no texts,
        // because f's format is not read here.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

} // namespace qv
