#pragma once
// The rules of the user's password change: what the dialog refuses before it
// asks the server, and the statement it sends.

#include <QString>

namespace qv {

class PasswordChange
{
public:
    static constexpr int kMinLength = 6;

    // Empty when the three texts may be sent; otherwise the Russian message.
    // Every text is compared trimmed; a new password with blanks at either end is refused,
    // and so is one the log-in's own rule refuses (qvPasswordRefusal).
    static QString Check(const QString &current, const QString &newPassword, const QString &confirm);

    // "sp_password" with both passwords (trimmed) as text literals.
    static QString Statement(const QString &current, const QString &newPassword);

    static QString SuccessMessage();
};

} // namespace qv
