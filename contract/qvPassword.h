#pragma once
// The one rule a log-in's password keeps wherever it is typed: the password
// window, the administration card and the ODBC gate at log-in all ask here.

#include <QString>

// The longest password a log-in keeps; a longer one is refused, never cut,
// as a cut one would lock its owner out.
constexpr int qvPasswordMaxLength = 128;

// Empty when the text may be a log-in's password; otherwise the Russian
// sentence saying why not. The ODBC driver reads a brace as the end of the
// value, so a password holding one could never log in through the gate.
inline QString qvPasswordRefusal(const QString &password)
{
    if (password.size() > qvPasswordMaxLength)
        return QStringLiteral("Пароль не может быть длиннее %1 символов.").arg(qvPasswordMaxLength);
    if (password.contains(u'{') || password.contains(u'}'))
        return QStringLiteral("Пароль не может содержать фигурные скобки \"{\" и \"}\": драйвер базы данных прочтет "
                              "их как конец значения.");
    return {};
}
