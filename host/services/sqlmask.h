#pragma once
// Statements that carry passwords are sent as they are, but whatever keeps or
// shows them (the query log, the SQL monitor, the error window) gets a copy
// with every argument value replaced.

#include <QString>

namespace qv {

// True for statements whose values are secrets: a call of sp_password however
// its name is written ("exec  sp_password", "service..sp_password",
// "[sp_password]", ...), or a call that passes "@password".
bool carriesSecrets(const QString &sql);

// The statement as it may be shown: for one that carries secrets, each text
// literal becomes '***', and so does a bare word given as an argument value;
// any other statement comes back unchanged.
QString maskSecrets(const QString &sql);

// A server's error text about the statement sql, as it may be shown: when the
// statement or the text itself carries secrets, every quoted literal in the text
// becomes '***' (a message may quote the statement), and so does each of the
// statement's secret values where the text holds it bare; nothing else changes.
QString maskSecretsInError(const QString &errorText, const QString &sql);

} // namespace qv
