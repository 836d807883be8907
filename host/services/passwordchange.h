#pragma once
// The rules of the user's password change: what the dialog refuses before it
// asks the server, and the statement it sends.

#include <QString>

namespace qv {

class PasswordChange
{
public:
    static constexpr int kMinLength = 6;
    // The longest password a log-in keeps; a longer one is refused, never cut.
    static constexpr int kMaxLength = 128;

    // Empty when the three texts may be sent; otherwise the Russian message.
    // Every text is compared trimmed; a new password with blanks at either end is refused.
    static QString Check(const QString &current, const QString &newPassword, const QString &confirm);

    // "sp_password" with both passwords (trimmed) as text literals.
    static QString Statement(const QString &current, const QString &newPassword);

    static QString SuccessMessage();
    // Empty when a new password is not too long; otherwise the Russian message.
    static QString CheckMaxLength(const QString &newPassword);
};

} // namespace qv
