#pragma once
// The log-in of the start-up: at most three attempts to connect the gate with
// what the user types into the log-in window.

#include "qvGate.h"

#include <QString>
#include <QStringList>

namespace qv {

struct StartupConfig;

// What the log-in window gives back on OK.
struct LoginEntry {
    QString userName;
    QString password;
    bool integrated = false;
};

// The log-in window as the loop sees it.
class LoginPrompt
{
public:
    virtual ~LoginPrompt() = default;
    // Before each attempt: the configured names (the first one selected) and
    // the configured integrated-security choice; the password box keeps what
    // was typed before. False for any close but OK.
    virtual bool Ask(const QStringList &names, bool integrated, LoginEntry &entry) = 0;
    // The gate's error text of a failed attempt (no statement).
    virtual void ShowError(const QString &errorHtml) = 0;
};

struct LoginResult {
    enum Outcome { Connected, Cancelled, Denied };
    Outcome outcome = Denied;
    QString error; // "В доступе отказано." unless connected
};

class LoginLoop
{
public:
    static constexpr int kAttempts = 3;

    // info is the record the gate was given by SetLoginInfo. Its password is
    // wiped after each Connect: the gate reads it only there.
    static LoginResult Run(IDbGate &gate, TLoginInfo &info, const StartupConfig &config, LoginPrompt &prompt);
};

} // namespace qv
