#include "db_utils.h"

#include <QDateTime>

namespace qv {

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
        case 'y': out += n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
        case 'm': out += afterHour ? QStringLiteral("mm") : (n >= 2 ? QStringLiteral("MM") : QStringLiteral("M")); break;
        case 'd': out += n >= 2 ? QStringLiteral("dd") : QStringLiteral("d"); break;
        case 'h': out += n >= 2 ? QStringLiteral("hh") : QStringLiteral("h"); break;
        case 'n': out += n >= 2 ? QStringLiteral("mm") : QStringLiteral("m"); break;
        case 's': out += n >= 2 ? QStringLiteral("ss") : QStringLiteral("s"); break;
        case 'z': out += QStringLiteral("zzz"); break;
        default:
            for (int k = 0; k < n; ++k) {
                const QChar ch = format[i + k];
                if (ch.isLetter() || ch == u'\'')
                    out += u'\'' + QString(ch) + u'\'';
                else
                    out += ch;
            }
        }
        if (c == u'h')
            afterHour = true;
        else if (c != u':' && c != u' ')
            afterHour = false;
        i += n;
    }
    return out;
}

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

static QString quoted(QString text)
{
    if (text.isEmpty())
        return QStringLiteral("null");
    text.replace(u'\'', QLatin1String("''"));
    return u'\'' + text + u'\'';
}

QString FieldValueToSQL(const qv::ClientDataSet &data, int field, const QString &dateFormat)
{
    using qv::FieldType;
    const QString null = QStringLiteral("null");
    if (field < 0 || field >= data.fieldCount())
        return null;
    const QVariant v = data.value(field);
    if (qv::hasNoValue(v))
        return null;
    const FieldType type = data.field(field).type;
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
        return quoted(v.toString());
    case FieldType::Blob:
        return quoted(QString::fromUtf8(v.toByteArray()));
    // The one-byte and unsigned kinds are integers too: leaving them out would
    // save a null in place of a value.
    case FieldType::ShortInt:
    case FieldType::Byte:
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LongWord:
    case FieldType::LargeInt:
        return QString::number(v.toLongLong());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Float:
    case FieldType::Currency:
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::BCD:
        return data.decimalText(field);
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (v.typeId() == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 30), v.toTime());
        else
            dt = v.toDateTime();
        return u'\'' + dt.toString(qv::qtDateFormat(dateFormat)) + u'\'';
    }
    default:
        return null;
    }
}

QString FieldValueToSQL(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat)
{
    return FieldValueToSQL(data, data.fieldIndex(field), dateFormat);
}

QString FieldToSQLParam(const qv::ClientDataSet &data, int field, const QString &dateFormat)
{
    const QString name = field >= 0 && field < data.fieldCount() ? data.field(field).name : QString();
    return u'@' + name + u'=' + FieldValueToSQL(data, field, dateFormat);
}

QString FieldToSQLParam(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat)
{
    const int index = data.fieldIndex(field);
    if (index < 0)
        return u'@' + field.toString() + QStringLiteral("=null");
    return FieldToSQLParam(data, index, dateFormat);
}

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
        dest.cancel();
        return fail(dest);
    }
    if (!source.remove())
        return fail(source);
    return true;
}
