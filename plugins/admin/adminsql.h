#pragma once
// Statement texts and reply checks the administration forms share. No window.

#include "qv/clientdataset.h"
#include "qvIntrf.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace admin {

// A text in single quotes with inner quotes doubled; empty or null gives ''.
QString quoted(const QString &text);

// The named parameters of these fields joined by ", ".
QString params(const qv::ClientDataSet &ds, const QStringList &fields);

// Reply checks: at least one column and one row and a first value other than
// 0 (read as a number); or exactly one column and one row, first value other
// than 0 / equal to 1.
bool replyNonZero(const qv::ClientDataSet &reply);
bool replySingleNonZero(const qv::ClientDataSet &reply);
bool replySingleOne(const qv::ClientDataSet &reply);

// A value typed as a test argument, made into a literal: numbers and null pass
// as they are, anything else becomes a quoted text.
QString testLiteral(const QString &typed);

// The catalog name of a folder when it is a plain identifier, else empty.
QString checkedCatalog(IFolder *folder);

// The way to the database while a command runs: the held folder's catalog and
// navigator. Errors are shown by the host; the text is kept for the caller.
class Link
{
public:
    void attach(IFolder *folder) { m_folder = folder; }
    void detach() { m_folder = nullptr; }
    IFolder *folder() const { return m_folder; }
    INavigator *navigator() const;
    // Empty when the folder's catalog is not a plain identifier.
    QString catalog() const;

    bool open(const QString &sql, qv::ClientDataSet *into) const; // mode 1; loads the reply when given
    // Mode 0; showError false keeps a failure out of the host's error window.
    bool exec(const QString &sql, bool showError = true) const;
    // "begin tran"; when it fails, whatever transaction the connection may
    // hold is ended, so that the next try starts clean.
    bool beginTran() const;
    // Mode 0 with BLOB parameters.
    bool execParams(const QString &sql, const QString &names, const QVariantList &values) const;
    QString lastError() const { return m_error; }

private:
    IFolder *m_folder = nullptr;
    mutable QString m_error;
};

// Loads a packet into ds (closing it first); true when ds is then open.
bool loadReply(qv::ClientDataSet &ds, const char *packet);

} // namespace admin
