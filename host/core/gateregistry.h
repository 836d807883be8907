#pragma once
// Choosing the data gate of the default data source: a gate compiled into the
// host (the registry, by GUID text) or one from a gate library (its AllocGate).

#include "dynlib.h"
#include "qvGate.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qv {

struct StartupConfig;

// GUID text of a gate -> its factory. Lookups ignore letter case and take the
// first match; the factory itself compares exactly and refuses other spellings.
class GateRegistry
{
public:
    void Register(const QString &guidText, TAllocGate factory);
    TAllocGate Find(const QString &guidText) const; // nullptr when none
    int Count() const { return int(m_entries.size()); }

private:
    QList<QPair<QString, TAllocGate>> m_entries;
};

struct GateChoice {
    IDbGate *gate = nullptr; // lives until the program ends
    QString error;           // Russian text when gate is null
    QString detail;          // the loader's own reason, for standard error
};

// Makes the gate and hands it the default source and the log-in record. The
// object keeps the gate library and the connection text for the whole run.
class GateLoader
{
public:
    // hostDir: where a gate library named without a path is looked for first.
    // login: the record the gate reads at each Connect; it must outlive the gate.
    GateChoice Choose(const StartupConfig &config, const GateRegistry &registry, const QString &hostDir,
                      const TLoginInfo *login);

    bool LibraryLoaded() const { return m_lib.isLoaded(); }

private:
    DynamicLibrary m_lib;
    QByteArray m_guid;
    QByteArray m_xml;
};

} // namespace qv
