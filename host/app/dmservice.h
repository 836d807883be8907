#pragma once
// The start-up of qvhost: the configuration, the data gate, the log-in and
// the user's metadata. Whatever fails here ends the program before the main
// window opens.

#include "ferrormessage.h"
#include "gateregistry.h"
#include "metadatasequence.h"
#include "startupconfig.h"

#include <QIcon>
#include <QList>
#include <QStringList>

namespace qv {
class UiPrompter;
class KeyboardState;
} // namespace qv

class TdmService
{
public:
    // registry: the gates compiled into the program. dialogs and keyboard
    // must outlive the object.
    TdmService(qv::GateRegistry registry, qv::UiPrompter &dialogs, qv::KeyboardState &keyboard, QString hostDir);
    ~TdmService();

    // The program's arguments without its name. False when the program ends;
    // Error() then says why (for standard error).
    bool Run(const QStringList &args);

    bool StartupFailed() const { return m_failed; }
    QString Error() const { return m_error; }

    const qv::StartupConfig &Config() const { return m_config; }
    // Null when the data model is not SQL (no gate, no metadata).
    IDbGate *Gate() const { return m_gate; }
    qv::ServiceMetadata *Metadata() const { return m_gate ? m_metadata.get() : nullptr; }
    // Index 0 the designed image, then one per loaded image row.
    QList<QIcon> TreeImages() const;
    qv::ErrorWindow &Errors() { return m_errors; }

private:
    bool fail(const QString &error, const QString &detail = QString());
    bool loadMetadata();

    qv::GateRegistry m_registry;
    qv::UiPrompter &m_dialogs;
    qv::KeyboardState &m_keyboard;
    QString m_hostDir;
    qv::ErrorWindow m_errors;
    qv::GateLoader m_gates;
    qv::StartupConfig m_config;
    TLoginInfo m_login{};
    IDbGate *m_gate = nullptr;
    std::unique_ptr<qv::ServiceMetadata> m_metadata;
    bool m_failed = false;
    QString m_error;
};
