/*
 * Builds the SQL that a folder sends for a view or a stored procedure: the list statement with an
 * optional where text, and the fetch of rows by key values. Objects are named in three parts,
 * catalog.owner.name. Text values are quoted with doubled apostrophes. For a procedure, each key
 * becomes an "@name = value" parameter and numbers are written bare. Any other entity type gives
 * an empty list text, and a fetch that returns true with an empty sql.
 */
#include "folderstatements.h"

#include "metadata.h"

namespace qv {

namespace {

// "cat", "dbo" and "vOrders" give "cat.dbo.vOrders".
QString objectName(const TEntity &e)
{
    return e.ecName + QLatin1Char('.') + e.owner + QLatin1Char('.') + e.entName;
}

// O'Brien becomes 'O''Brien'.
QString quoted(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Empty and Null are no value: "name = ''" would find nothing. A text that
// reads "null" is a text like any other (a code or a name may be spelt so).
bool noValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Only these kinds are written bare in a procedure call; text, booleans and everything else are
// quoted, even text that holds digits.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

// Strips exactly one "@": "@@x" gives "@x".
QString withoutAt(const QString &name)
{
    return name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
}

// Only these two list kinds count as arrays.
bool isValueArray(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

QString folderListStatement(const TEntity &entity, const QString &where)
{
    // The type comparison is case-sensitive, so "view" gives an empty text.
    if (entity.entType == QLatin1String("VIEW"))
        return QStringLiteral("select * from ") + objectName(entity)
               + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where);
    // For a procedure, the where text is taken to be its parameter list and follows after one
    // space.
    if (entity.entType == QLatin1String("PROC"))
        return QStringLiteral("exec ") + objectName(entity)
               + (where.isEmpty() ? QString() : QLatin1Char(' ') + where);
    return QString();
}

bool folderFetchStatement(const TEntity &entity, const QStringList &keyFields, const QStringList &names,
                          const QVariant &keyValue, QString &sql)
{
    // Cleared first, so a refused call leaves sql empty.
    sql.clear();
    const bool array = isValueArray(keyValue);
    const QVariantList values = array ? keyValue.toList() : QVariantList();
    if (!keyValue.isValid() || keyValue.isNull())
        return false;
    // Two or more names need an array at least as long as the names: names a;b with 1 is refused,
    // and so is names a;b with [1]. With one name or none, a single value may fill the keys.
    if (names.size() >= 2 && (!array || values.size() < names.size()))
        return false;

    const bool view = entity.entType == QLatin1String("VIEW");
    const bool proc = entity.entType == QLatin1String("PROC");
    QStringList parts;
    // The loop follows keyFields, not names, so the conditions come in key order: keys a,b with
    // names b;a and values [2,"x"] give a = 'x' before b = '2'.
    for (const QString &field : keyFields) {
        // Names carry no "@", so a procedure key "@id" matches the name "id".
        const QString lookup = proc ? withoutAt(field) : field;
        int pos = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(lookup, Qt::CaseInsensitive) == 0) {
                pos = i;
                break;
            }
        QVariant value;
        // A key missing from names takes the single value, so with no names at all every key gets
        // it; with an array, the call is refused.
        if (pos < 0) {
            if (array)
                return false;
            value = keyValue;
        } else if (array) {
            // This refuses one name given with an empty array.
            if (pos >= values.size())
                return false;
            value = values[pos];
        } else {
            value = keyValue;
        }
        // A view quotes every value, numbers included: 5 gives '5'. Each part ends in a space, so
        // joined parts read "a = 'x'  and b = '2' ".
        if (view) {
            if (noValue(value))
                parts << field + QStringLiteral(" is null ");
            else
                parts << field + QStringLiteral(" = ") + quoted(value.toString()) + QLatin1Char(' ');
        } else if (proc) {
            // The name goes in once prefixed, however the metadata stores it.
            QString text = QLatin1Char('@') + withoutAt(field) + QStringLiteral(" = ");
            if (noValue(value))
                text += QStringLiteral("NULL");
            else if (isNumber(value))
                text += value.toString();
            else
                text += quoted(value.toString());
            parts << text + QLatin1Char(' ');
        }
    }
    // With no key fields, the statement has no where clause or parameters, and the call still
    // returns true.
    if (view) {
        sql = QStringLiteral("select * from ") + objectName(entity);
        if (!parts.isEmpty())
            sql += QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
    } else if (proc) {
        sql = QStringLiteral("exec ") + objectName(entity);
        if (!parts.isEmpty())
            sql += QLatin1Char(' ') + parts.join(QStringLiteral(", "));
    }
    return true;
}

} // namespace qv
