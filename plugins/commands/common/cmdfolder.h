#pragma once
// The caller's side of a command library's entry: the folder it is handed (its
// navigator, catalog and selected rows), the output folder remembered in
// "setup.INI" beside the host program, and file names made of document data.

#include "qv/clientdataset.h"
#include "qvIntrf.h"

#include <QString>
#include <functional>

namespace qv::cmd {

// The folder of one command, held (one reference) for the command's duration.
class CommandFolder
{
public:
    explicit CommandFolder(IQvUnknown *folder);
    ~CommandFolder();
    CommandFolder(const CommandFolder &) = delete;
    CommandFolder &operator=(const CommandFolder &) = delete;

    // False when the object handed in is no folder or has no navigator.
    bool isValid() const { return m_folder && m_nav; }
    QString catalog() const;
    // Loads the selected rows; false when the folder hands out no packet.
    bool loadSelected(ClientDataSet &into) const;
    // Opens a statement's reply (the gate shows its error window on failure).
    bool open(const QString &sql, ClientDataSet &into) const;
    // Sends a statement whose reply is not read. showError false: a failure is
    // not shown (a "rollback" after the gate has already rolled back fails quietly).
    bool execute(const QString &sql, bool showError = true) const;
    // "begin tran"; when it fails, whatever transaction the connection may
    // hold is ended, so that the next try starts clean.
    bool beginTran() const;

private:
    IFolder *m_folder = nullptr;
    INavigator *m_nav = nullptr;
};

// "exec <catalog>.dbo.<procedure> <argument>".
QString procCall(const QString &catalog, const QString &procedure, const QString &argument = QString());

// A key value as the text a "_get" call carries.
QString keyText(const QVariant &value);

// A piece of a file name taken from document data: it cannot name another
// folder, so every "/" and "\" becomes "-" and every ".." becomes "-".
QString safeFileName(const QString &piece);

// The folder generated files go to, kept in an INI file under section "Files",
// key "DirXML".
class OutputFolder
{
public:
    explicit OutputFolder(QString iniPath);
    // "setup.INI" in the folder of the running program.
    static QString hostIniPath();
    // The folder written when none is kept yet.
    static QString defaultFolder();

    QString read() const;
    bool write(const QString &folder) const;

    // Offers the chooser on the kept folder; the chosen one, or the kept one when
    // the chooser is cancelled (it returns ""), is written back and returned.
    QString choose(const std::function<QString(const QString &start)> &chooser) const;

private:
    QString m_iniPath;
};

// folder + "/" + name
QString joinPath(const QString &folder, const QString &name);

} // namespace qv::cmd
