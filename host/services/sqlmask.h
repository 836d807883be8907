#pragma once
// Statements that carry passwords are sent as they are, but whatever keeps or
// shows them (the query log, the SQL monitor, the error window) gets a copy
// with every text literal replaced.

#include <QString>

namespace qv {

// True for statements whose literals are secrets ("sp_password ...", a call
// that passes "@password").
bool carriesSecrets(const QString &sql);

// The statement as it may be shown: for one that carries secrets, each text
// literal becomes '***'; any other statement comes back unchanged.
QString maskSecrets(const QString &sql);

} // namespace qv
