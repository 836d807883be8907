/*
 * Builds SQL literals: text is quoted with inner quotes doubled, so O'Neil becomes 'O''Neil',
 * while null, empty or non-numeric input becomes null.
 */
#include "sqlliteral.h"

namespace qv {

QString sqlTextLiteral(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    QString text = value.toString();
    if (text.isEmpty())
        return QStringLiteral("null");
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString sqlIntLiteral(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    return ok ? QString::number(n) : QStringLiteral("null");
}

} // namespace qv
