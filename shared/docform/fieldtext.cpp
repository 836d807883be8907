/*
 * Converts between what an edit shows and a field's value. parseFieldText turns a blank text into
 * null, then lets typedTextRefusal refuse it; otherwise it picks a conversion by field type, with
 * dates going through parseDate and typedDateTime. fieldText goes the other way and decides
 * whether a date-time shows its time. Both directions use dateFormat, so a shown date reads back
 * as the same value.
 */
#include "fieldtext.h"

#include "qv/clientdataset.h"
#include "qv/typedtext.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>

namespace qv {

namespace {

// Builds "Поле «caption»: значение «text» what." so that every refusal names the field and repeats
// the text as typed.
QString refusal(const QString &caption, const QString &text, const QString &what)
{
    return QStringLiteral("Поле «%1»: значение «%2» %3.").arg(caption, text, what);
}

QVariant parseDate(const Field &field, const QString &text, bool withTime, const QString &caption, QString *error)
{
    // A Time field reads only "HH:mm"; Date and DateTime fields use the date format, with its time
    // when withTime.
    const QString format = field.type == FieldType::Time ? QStringLiteral("HH:mm") : dateFormat(withTime);
    const QString typed = text.simplified();
    if (field.type == FieldType::Time) {
        const QTime t = QTime::fromString(typed, format);
        if (t.isValid())
            return t;
    } else {
        // A date-and-time field takes a time wherever one is typed.
        QDateTime dt = typedDateTime(typed);
        // A Date field refuses a text that carries a time rather than quietly keeping only its
        // date.
        if (field.type == FieldType::Date && typed.contains(u' '))
            dt = QDateTime();
        // A date typed without its time stands for midnight.
        if (!dt.isValid()) {
            // The date-only format is tried second, so "05.03.2021" becomes 05.03.2021 00:00.
            const QDate d = QDate::fromString(typed, dateFormat(false));
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0), Qt::UTC);
        }
        // The database keeps dates from 01.01.1753 to 31.12.9999 only.
        if (dt.isValid() && dt.date() < QDate(1753, 1, 1)) {
            *error = refusal(caption, text, QStringLiteral("вне допустимого диапазона дат (от 01.01.1753 до 31.12.9999)"));
            return {};
        }
        // A Date field keeps only the date part; a DateTime keeps the whole value.
        if (dt.isValid())
            return field.type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    *error = refusal(caption, text,
                     field.type == FieldType::Time ? QStringLiteral("не является временем (чч:мм)")
                     : withTime ? QStringLiteral("не является датой (дд.мм.гггг или дд.мм.гггг чч:мм)")
                                : QStringLiteral("не является датой (дд.мм.гггг)"));
    return {};
}

} // namespace

QString dateFormat(bool withTime)
{
    return withTime ? QStringLiteral("dd.MM.yyyy HH:mm") : QStringLiteral("dd.MM.yyyy");
}

QDateTime typedDateTime(const QString &typed)
{
    // Read as the wall-clock value typed: the database's dates have no zone,
    // and a local QDateTime is invalid for a time the clocks skip in spring.
    const qsizetype blank = typed.indexOf(u' ');
    // Without a blank there is no time part, and the invalid result lets parseDate fall back to a
    // plain date.
    if (blank < 0)
        return {};
    const QDate d = QDate::fromString(typed.left(blank), dateFormat(false));
    const QTime t = QTime::fromString(typed.mid(blank + 1), QStringLiteral("HH:mm"));
    return d.isValid() && t.isValid() ? QDateTime(d, t, Qt::UTC) : QDateTime();
}

QVariant parseFieldText(const Field &field, const QString &text, bool withTime, const QString &caption,
                        QString *error)
{
    error->clear();
    // Text made only of spaces empties the field before any type check, so clearing an edit writes
    // null.
    if (text.trimmed().isEmpty())
        return nullVariant();
    *error = typedTextRefusal(field, text, caption);
    // A non-empty message from typedTextRefusal refuses the text before any conversion is tried.
    if (!error->isEmpty())
        return {};
    const QString typed = text.trimmed();
    if (isIntegerType(field.type))
        return typed.toLongLong();
    if (isNumericType(field.type)) {
        QString number = typed;
        // Numbers stay text, with the comma turned into a point and ordinary and no-break spaces
        // removed: "1 234,5" becomes "1234.5".
        number.replace(u',', u'.').remove(u' ').remove(QChar(0x00A0));
        return number;
    }
    switch (field.type) {
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return parseDate(field, typed, withTime, caption, error);
    case FieldType::Boolean: {
        // Lower-casing lets "Да" or "TRUE" count as yes.
        const QString t = typed.toLower();
        if (t == QLatin1String("да") || t == QLatin1String("1") || t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("нет") || t == QLatin1String("0") || t == QLatin1String("false"))
            return false;
        *error = refusal(caption, text, QStringLiteral("не является ответом «да» или «нет»"));
        return {};
    }
    default: break;
    }
    // Other types keep the untrimmed text, including leading and trailing spaces.
    return text;
}

QString fieldText(const Field &field, const QVariant &value, bool withTime)
{
    if (hasNoValue(value))
        return QString();
    switch (field.type) {
    case FieldType::Date: return value.toDate().toString(dateFormat(false));
    case FieldType::Time: return value.toTime().toString(QStringLiteral("HH:mm"));
    case FieldType::DateTime: {
        // A time is shown where the field keeps one, and wherever the value has one.
        const QDateTime dt = value.toDateTime();
        // Midnight hides the time unless withTime: 05.03.2021 00:00 shows as "05.03.2021", and
        // 05.03.2021 14:30 shows as "05.03.2021 14:30".
        return dt.toString(dateFormat(withTime || dt.time() != QTime(0, 0)));
    }
    default: return value.toString();
    }
}

} // namespace qv
