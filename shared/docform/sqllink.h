#pragma once
// The form's way to the database while a command runs: the held folder's
// catalog and navigator. Statement texts are built here so that a catalog or
// procedure name that is not a plain identifier never reaches the server.

#include "qvIntrf.h"

#include <QByteArray>
#include <QString>

namespace qv {

class SqlLink
{
public:
    // Holds the folder for one command (the caller keeps its reference).
    void attach(IFolder *folder) { m_folder = folder; }
    void detach() { m_folder = nullptr; }
    IFolder *folder() const { return m_folder; }
    INavigator *navigator() const;
    QString catalog() const;

    // "exec " + catalog + ".dbo." + procedure + arguments; empty (with a
    // Russian message in lastError) when the catalog or the procedure name is
    // not a plain identifier.
    QString call(const QString &procedure, const QString &arguments) const;
    // Mode 1 (a packet comes back); errors are shown by the host.
    bool open(const QString &sql, QByteArray *packet) const;
    // Mode 0, for the transaction statements; showError false keeps a failure
    // out of the host's error window (it is still in lastError).
    bool exec(const QString &sql, bool showError = true) const;
    // "begin tran"; when it fails, whatever transaction the connection may
    // hold is ended, so that the next try starts clean.
    bool beginTran() const;
    // A statement the form will not send: message is what the user is shown.
    void refuse(const QString &message) const
    {
        m_error = message;
        m_refused = true;
    }
    QString lastError() const { return m_error; }
    // The last statement was refused here and never sent.
    bool refused() const { return m_refused; }

private:
    IFolder *m_folder = nullptr;
    mutable QString m_error;
    mutable bool m_refused = false;
};

} // namespace qv
