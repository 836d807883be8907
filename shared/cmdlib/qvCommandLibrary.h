#pragma once
// The caller's side of a command library: a file of the calling module's own
// folder (the plug-in folder beside qvhost), opened by its absolute path, whose
// one entry is looked up once and kept for the process. A name with a folder
// part or ".." is never opened.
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
    // The absolute path opened: the file name in the calling module's folder;
    // empty for a name that is not a bare file name.
    QString filePath() const;

    // The platform's name of a library written for the Windows program.
    static QString nativeName(const QString &fileName);

private:
    QString m_fileName;
    QByteArray m_entryName;
    TExtExecute m_entry = nullptr;
};

} // namespace qv
