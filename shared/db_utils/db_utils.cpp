/*
 * Turns dataset field values into SQL literal text and "@name=value" parameters, and moves a
 * record from one dataset to another. qv::sqlLiteral is the single converter. Each FieldValueToSQL
 * overload resolves the field, reads its value (a BCD through the dataset's exact decimal text)
 * and hands it to qv::sqlLiteral. Each FieldToSQLParam overload puts the field's name in front of
 * that literal. The checked forms report a refusal through a bool and a message; the plain forms
 * return the empty literal instead. qtDateFormat converts the date pattern that date literals are
 * formatted with.
 */
#include "db_utils.h"

#include <QDateTime>

#include <cmath>

namespace qv {

// Walks runs of one letter, ignoring case, and maps each run to its Qt token. For example,
// "yyyymmdd hh:nn" splits into yyyy, mm, dd, " ", hh, ":", nn and gives "yyyyMMdd hh:mm".
QString qtDateFormat(const QString &format)
{
    QString out;
    bool afterHour = false; // "mm" right after hours means minutes, as the old format allowed
    for (int i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        int n = 1;
        while (i + n < format.size() && format[i + n].toLower() == c)
            ++n;
        switch (c.unicode()) {
        // A run of three or more y gives a four-digit year, so "yyy" also becomes "yyyy"; one or
        // two give "yy".
        case 'y': out += n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
        // An "m" run that follows hours becomes minutes "mm" whatever its length. Any other "m"
        // run is the month: "MM" for two or more letters, "M" for one.
        case 'm': out += afterHour ? QStringLiteral("mm") : (n >= 2 ? QStringLiteral("MM") : QStringLiteral("M")); break;
        case 'd': out += n >= 2 ? QStringLiteral("dd") : QStringLiteral("d"); break;
        case 'h': out += n >= 2 ? QStringLiteral("hh") : QStringLiteral("h"); break;
        case 'n': out += n >= 2 ? QStringLiteral("mm") : QStringLiteral("m"); break;
        case 's': out += n >= 2 ? QStringLiteral("ss") : QStringLiteral("s"); break;
        // A z run of any length becomes milliseconds "zzz".
        case 'z': out += QStringLiteral("zzz"); break;
        default:
            // Letters without a meaning here, and apostrophes, are each wrapped in single quotes
            // so that Qt prints them as they are. Digits and punctuation are copied unchanged.
            for (int k = 0; k < n; ++k) {
                const QChar ch = format[i + k];
                if (ch.isLetter() || ch == u'\'')
                    out += u'\'' + QString(ch) + u'\'';
                else
                    out += ch;
            }
        }
        // Only ":" or a blank keeps the hour state alive. "hh:mm" and "hh mm" therefore read
        // minutes, while "hh.mm" reads the month.
        if (c == u'h')
            afterHour = true;
        else if (c != u':' && c != u' ')
            afterHour = false;
        i += n;
    }
    return out;
}

// Accepts only ASCII letters, "_" and digits, up to 128 characters. A digit is refused only in the
// first place, so "2db" fails while "_db2" passes. Any non-ASCII letter fails.
bool isSqlIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!(letter || (i > 0 && digit)))
            return false;
    }
    return true;
}

} // namespace qv

namespace qv {

namespace {

// An empty text gives null just like a missing value, so "''" is never produced. Quotes are
// doubled: O'Brien becomes 'O''Brien'.
QString quoted(QString text)
{
    if (text.isEmpty())
        return QStringLiteral("null");
    text.replace(u'\'', QLatin1String("''"));
    return u'\'' + text + u'\'';
}

// A text cut at its NUL by every layer below (the statement travels as a
// NUL-terminated string) would send something the user never wrote.
bool refuseNul(const QString &text, const QString &what, QString *error)
{
    if (!text.contains(QChar(0)))
        return true;
    // The message is written only when a pointer is given; false is returned either way.
    if (error)
        *error = QStringLiteral("Значение %1 содержит символ с кодом 0 и не может быть записано в базу данных").arg(what);
    return false;
}

} // namespace

bool sqlLiteral(const QVariant &v, FieldType type, const QString &dateFormat, QString *literal, QString *error,
                const QString &what)
{
    const QString null = QStringLiteral("null");
    const QString name = what.isEmpty() ? QString() : QStringLiteral("«%1»").arg(what);
    // *literal is cleared first, so a refused value leaves it empty. literal must not be null,
    // while error may be.
    literal->clear();
    if (hasNoValue(v)) {
        *literal = null;
        return true;
    }
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::Blob: {
        // A Blob, or any value held as a QByteArray, is read as UTF-8 text; the other text kinds
        // go through toString.
        const QString text = type == FieldType::Blob || v.typeId() == QMetaType::QByteArray
                                 ? QString::fromUtf8(v.toByteArray())
                                 : v.toString();
        if (!refuseNul(text, name, error))
            return false;
        *literal = quoted(text);
        return true;
    }
    // The one-byte and unsigned kinds are integers too: leaving them out would
    // save a null in place of a value.
    case FieldType::ShortInt:
    case FieldType::Byte:
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LongWord:
    case FieldType::LargeInt: {
        bool ok = false;
        // A value that does not convert to an integer is refused instead of being written as 0.
        const qlonglong n = v.toLongLong(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("Значение %1 «%2» не является целым числом").arg(name, v.toString());
            return false;
        }
        *literal = QString::number(n);
        return true;
    }
    case FieldType::Boolean:
        *literal = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: {
        // A BCD comes as its exact text with "." and is written as it is.
        if (type == FieldType::BCD && v.typeId() == QMetaType::QString) {
            *literal = v.toString();
            return true;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            if (error)
                *error = QStringLiteral("Значение %1 «%2» не является конечным числом и не может быть записано в базу данных")
                             .arg(name, v.toString());
            return false;
        }
        *literal = QString::number(d, 'g', 15);
        return true;
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        QDateTime dt;
        // A QDate becomes midnight UTC and a QTime is placed on 1899-12-30 UTC, so all three kinds
        // share one formatting step.
        if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
        else if (v.typeId() == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC);
        else
            dt = v.toDateTime();
        if (!dt.isValid()) {
            if (error)
                *error = QStringLiteral("Значение %1 «%2» не является датой").arg(name, v.toString());
            return false;
        }
        *literal = u'\'' + dt.toString(qtDateFormat(dateFormat)) + u'\'';
        return true;
    }
    // Kinds without a literal form, such as Guid and Bytes, are written as null.
    default:
        *literal = null;
        return true;
    }
}

} // namespace qv

bool FieldValueToSQL(const qv::ClientDataSet &data, int field, const QString &dateFormat, QString *literal,
                     QString *error)
{
    literal->clear();
    // An index outside the fields gives "null" and true, not an error.
    if (field < 0 || field >= data.fieldCount()) {
        *literal = QStringLiteral("null");
        return true;
    }
    const qv::Field &fd = data.field(field);
    // For a non-null BCD the dataset's decimal text is passed on, and the BCD branch writes it
    // unchanged. For example, 7 in a field of scale 2 gives "7.00".
    const QVariant v = fd.type == qv::FieldType::BCD && !data.isNull(field) ? QVariant(data.decimalText(field))
                                                                            : data.value(field);
    return qv::sqlLiteral(v, fd.type, dateFormat, literal, error, fd.name);
}

QString FieldValueToSQL(const qv::ClientDataSet &data, int field, const QString &dateFormat)
{
    QString literal;
    // The error is discarded. After a refusal the literal stays empty, because the checked form
    // cleared it.
    FieldValueToSQL(data, field, dateFormat, &literal, nullptr);
    return literal;
}

QString FieldValueToSQL(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat)
{
    return FieldValueToSQL(data, data.fieldIndex(field), dateFormat);
}

QString FieldToSQLParam(const qv::ClientDataSet &data, int field, const QString &dateFormat)
{
    const QString name = field >= 0 && field < data.fieldCount() ? data.field(field).name : QString();
    // An index outside the fields gives "@=null", since the name is then empty.
    return u'@' + name + u'=' + FieldValueToSQL(data, field, dateFormat);
}

bool FieldValueToSQL(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat, QString *literal,
                     QString *error)
{
    return FieldValueToSQL(data, data.fieldIndex(field), dateFormat, literal, error);
}

bool FieldToSQLParam(const qv::ClientDataSet &data, int field, const QString &dateFormat, QString *param,
                     QString *error)
{
    QString literal;
    // On refusal *param is cleared, and the message from the value conversion stays in *error.
    if (!FieldValueToSQL(data, field, dateFormat, &literal, error)) {
        param->clear();
        return false;
    }
    const QString name = field >= 0 && field < data.fieldCount() ? data.field(field).name : QString();
    *param = u'@' + name + u'=' + literal;
    return true;
}

bool FieldToSQLParam(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat, QString *param,
                     QString *error)
{
    const int index = data.fieldIndex(field);
    QString literal;
    if (!FieldValueToSQL(data, index, dateFormat, &literal, error)) {
        param->clear();
        return false;
    }
    *param = u'@' + (index < 0 ? field.toString() : data.field(index).name) + u'=' + literal;
    return true;
}

QString FieldToSQLParam(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat)
{
    const int index = data.fieldIndex(field);
    if (index < 0)
        return u'@' + field.toString() + QStringLiteral("=null");
    return FieldToSQLParam(data, index, dateFormat);
}

// The steps run in order: open dest if it is closed, append, copy, post, and only then remove from
// source. A failure before the post leaves the record only in source. A failed remove leaves it in
// both datasets.
bool MoveRecord(qv::ClientDataSet &source, qv::ClientDataSet &dest, QString *error)
{
    auto fail = [error](const qv::ClientDataSet &ds) {
        if (error)
            *error = ds.errorText();
        return false;
    };
    if (!dest.isActive() && !dest.createDataSet())
        return fail(dest);
    if (!dest.append() || !dest.copyFieldsFrom(source) || !dest.post()) {
        // The cancel drops the half-built appended row so that dest does not stay in insert state.
        dest.cancel();
        return fail(dest);
    }
    if (!source.remove())
        return fail(source);
    return true;
}
