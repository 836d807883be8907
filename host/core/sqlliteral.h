#pragma once
// Literals of the statements the host builds itself. Every value goes into a
// statement through one of these, so a quote in a value never changes what the
// statement does.

#include <QString>
#include <QVariant>

namespace qv {

// A text in single quotes with embedded quotes doubled; null or empty: "null".
QString sqlTextLiteral(const QVariant &value);
// A whole number as decimal text; null, or not a number: "null".
QString sqlIntLiteral(const QVariant &value);
// "@" + name + "=" + literal, the form of every named argument.
inline QString sqlNamedParam(const QString &name, const QString &literal)
{
    return QLatin1Char('@') + name + QLatin1Char('=') + literal;
}

} // namespace qv
