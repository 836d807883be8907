/*
 * Implements the in-memory row source, the one-time resolution of column names to indexes, and the
 * typed cell readers. Loaders first call RowColumns::resolve, which asks the source's fieldIndex
 * for each name. They then read cells by row and index through rowText, rowShortText, rowInt or
 * rowChar. All of these go through RowSource::value, so a null cell reads as empty text, 0 or a
 * null QChar.
 */
#include "rowsource.h"

#include <cmath>

namespace qv {

VectorRowSource::VectorRowSource(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

int VectorRowSource::fieldIndex(QStringView name) const
{
    // A linear scan that ignores case: "QVEXTNAME" finds "qvExtName", and on duplicate names the
    // first wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (QStringView(m_fields[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant VectorRowSource::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0)
        return {};
    const QVariantList &r = m_rows[row];
    // A row shorter than the field list reads as null past its end instead of failing.
    return field < r.size() ? r[field] : QVariant();
}

bool RowColumns::resolve(const RowSource &src, std::initializer_list<const char *> names, QString &error)
{
    // Cleared first so a repeated resolve never keeps indexes of an earlier source; on failure it
    // holds only the columns found before the missing one.
    m_index.clear();
    for (const char *name : names) {
        const int i = src.fieldIndex(QString::fromLatin1(name));
        if (i < 0) {
            error = QStringLiteral("Поле '%1' не найдено").arg(QLatin1String(name));
            return false;
        }
        m_index.push_back(i);
    }
    return true;
}

QString rowText(const RowSource &src, int row, int field)
{
    const QVariant v = src.value(row, field);
    return v.isNull() ? QString() : v.toString();
}

QString rowShortText(const RowSource &src, int row, int field)
{
    return rowText(src, row, field).left(kMetaTextSize);
}

qint64 rowInt(const RowSource &src, int row, int field)
{
    const QVariant v = src.value(row, field);
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // llrint rounds ties to even in the default mode: 2.5 gives 2, 3.5 gives 4.
        return std::llrint(v.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        // Text is tried as a whole number first: " 42 " gives 42, "2.5" falls through to the
        // double parse and gives 2, and "abc" gives 0.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? std::llrint(d) : 0;
    }
    default:
        return v.toLongLong();
    }
}

QChar rowChar(const RowSource &src, int row, int field, bool upper)
{
    const QString s = rowText(src, row, field);
    if (s.isEmpty())
        return {};
    return upper ? s.at(0).toUpper() : s.at(0);
}

} // namespace qv
