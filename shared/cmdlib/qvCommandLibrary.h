#pragma once
// The caller's side of a command library: a library loaded by its bare file
// name (the loader's own search order: the calling library's run path, then the
// system's), whose one entry is looked up once and kept for the process.
// Nothing is reported when the library or its entry cannot be found; the next
// call simply tries again.

#include "qvIntrf.h"

#include <QByteArray>
#include <QString>

namespace qv {

class CommandLibrary
{
public:
    // fileName as the metadata writes it ("qv_arrivalcmd.dll" is looked for as
    // "qv_arrivalcmd.so"); entryName: the export of the entry.
    CommandLibrary(const QString &fileName, QByteArray entryName);
    ~CommandLibrary() = default;
    CommandLibrary(const CommandLibrary &) = delete;
    CommandLibrary &operator=(const CommandLibrary &) = delete;

    // The entry, loading the library on first need; null when the library or
    // its export cannot be found (a library without the export is let go).
    TExtExecute entry();
    bool isBound() const { return m_entry != nullptr; }
    // The file name looked for on this platform.
    const QString &fileName() const { return m_fileName; }

    // The platform's name of a library written for the Windows program.
    static QString nativeName(const QString &fileName);

private:
    QString m_fileName;
    QByteArray m_entryName;
    TExtExecute m_entry = nullptr;
};

} // namespace qv
