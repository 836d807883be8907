/*
 * Runs up to three log-in attempts. Each one asks the prompt, copies the name and password into
 * the gate's log-in record, and calls Connect. After each attempt the password is wiped from the
 * record and from its UTF-8 copy. Failed attempts are shown through the prompt, and a cancel or a
 * third failure ends with the denial text.
 */
#include "loginloop.h"

#include "startupconfig.h"
#include "qvText.h"

#include <cstring>

namespace qv {

namespace {
// Writes through a volatile pointer, so these stores are kept even though nothing reads the memory
// afterwards.
void wipe(char *p, std::size_t n)
{
    volatile char *v = p;
    while (n--)
        *v++ = 0;
}
} // namespace

LoginResult LoginLoop::Run(IDbGate &gate, TLoginInfo &info, const StartupConfig &config, LoginPrompt &prompt)
{
    LoginResult r;
    r.outcome = LoginResult::Denied;
    LoginEntry entry;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Any close but OK stops the loop. The denial text below is set for a cancel as well.
        if (!prompt.Ask(config.userNames, config.integratedSecurity, entry)) {
            r.outcome = LoginResult::Cancelled;
            break;
        }
        const QByteArray user = entry.userName.toUtf8();
        QByteArray password = entry.password.toUtf8();
        qvCopyText(info.UserName, user.constData());
        qvCopyText(info.Password, password.constData());
        // The UTF-8 copy is cleared as soon as the record holds the password.
        wipe(password.data(), std::size_t(password.size()));
        info.Integrated = entry.integrated ? 1 : 0;
        const char *error = nullptr;
        const bool ok = gate.Connect(error);
        // Taken before the wipe; a null error pointer gives an empty text, which is what the error
        // window then shows.
        const QString errorText = QString::fromUtf8(error);
        // Wiped whether or not Connect succeeded, since the gate reads the password only during
        // Connect.
        wipe(info.Password, sizeof info.Password);
        if (ok) {
            r.outcome = LoginResult::Connected;
            return r;
        }
        // Only failures are shown; after the third failure the loop ends without asking again.
        prompt.ShowError(errorText);
    }
    // Reached on a cancel or after three failed attempts.
    r.error = QStringLiteral("В доступе отказано.");
    return r;
}

} // namespace qv
