/*
 * Checks a password change before it reaches the server, then builds the sp_password call with
 * both passwords trimmed and quoted as text literals.
 */
#include "passwordchange.h"

#include "qvPassword.h"
#include "sqlliteral.h"

namespace qv {

QString PasswordChange::Check(const QString &current, const QString &newPassword, const QString &confirm)
{
    const QString cur = current.trimmed();
    const QString nw = newPassword.trimmed();
    // Length is measured after trimming, so five letters with a trailing blank fail here, before
    // the blank rule is reached.
    if (nw.size() < kMinLength)
        return QStringLiteral("Длина пароля 6 или более символов.");
    if (const QString refusal = qvPasswordRefusal(nw); !refusal.isEmpty())
        return refusal;
    // The log-in takes the password as typed: one kept with blanks around it
    // would not let its owner in.
    if (nw != newPassword)
        return QStringLiteral("Пароль не может начинаться или заканчиваться пробелом.");
    // Both sides are trimmed, so the old password typed with blanks around it still counts as the
    // same.
    if (nw == cur)
        return QStringLiteral("Новый и старый должны различаться.");
    if (nw != confirm.trimmed())
        return QStringLiteral("Новый пароль и подверждение не одинаковыю");
    return {};
}

QString PasswordChange::Statement(const QString &current, const QString &newPassword)
{
    return QStringLiteral("sp_password ") + sqlTextLiteral(current.trimmed()) + QStringLiteral(", ")
           + sqlTextLiteral(newPassword.trimmed());
}

QString PasswordChange::SuccessMessage()
{
    return QStringLiteral("Ваш пароль успешно изменен.");
}

} // namespace qv
