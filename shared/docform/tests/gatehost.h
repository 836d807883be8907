#pragma once
// Editor tests over the embedded gate: fresh demo databases in a temporary
// folder, the gate library loaded as the host loads it, and a navigator that
// sends every statement to it. Link qv_sqlserver and the dl library.

#include "fakehost.h"
#include "qvGate.h"
#include "qvSqlServer.h"

#include <QTemporaryDir>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace qvtest {

// The navigator the host would give: statements go to the gate, which rolls
// back every open transaction when one fails; errors asked to be shown are kept
// where the host would show them.
class GateNavigator : public RecordingNavigator
{
public:
    explicit GateNavigator(IDbGate *gate)
        : m_gate(gate)
    {
    }
    QStringList errors;

    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool showError,
                   bool) override
    {
        statements << QString::fromUtf8(SQL);
        modes << Mode;
        const bool ok = m_gate->Execute(SQL, Data, ErrorText, Mode, true);
        if (!ok && showError)
            errors << QString::fromUtf8(ErrorText ? ErrorText : "");
        return ok;
    }
    // A whole list, as a folder holds it; empty when the statement fails.
    QByteArray list(const QString &sql)
    {
        const char *data = nullptr, *err = nullptr;
        const QByteArray text = sql.toUtf8();
        if (!m_gate->Execute(text.constData(), data, err, gateModeOpen, true) || !data)
            return {};
        return QByteArray(data);
    }

private:
    IDbGate *m_gate;
};

// The rows of a packet; -1 when it does not load.
inline int rowsOf(const QByteArray &packet)
{
    qv::ClientDataSet ds;
    return ds.loadPacket(packet) ? ds.recordCount() : -1;
}

// One gate connected as "operator" to fresh demo databases "service" and "frwd".
class EmbeddedGate
{
public:
    // An empty text on success, else what failed.
    QString open(const char *gateLibrary)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QString error;
        if (!qv::sql::createDemoDatabases(m_dir->path(), QStringLiteral("admin-pw"), QStringLiteral("operator-pw"),
                                          &error))
            return error;
        void *lib = dlopen(gateLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return QString::fromUtf8(dlerror());
        auto alloc = reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate"));
        if (!alloc)
            return QStringLiteral("AllocGate is missing");
        alloc(&m_gate, "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}");
        if (!m_gate)
            return QStringLiteral("no gate");
        m_xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" dataDir=\"%1\" "
                               "catalogs=\"service;frwd\"/>")
                    .arg(m_dir->path())
                    .toUtf8();
        m_gate->SetConnectionXml(m_xml.constData());
        std::memset(&m_login, 0, sizeof m_login);
        std::strcpy(m_login.UserName, "operator");
        std::strcpy(m_login.Password, "operator-pw");
        m_gate->SetLoginInfo(&m_login);
        const char *err = nullptr;
        if (!m_gate->Connect(err))
            return QString::fromUtf8(err ? err : "no connection");
        return {};
    }
    void close()
    {
        if (m_gate)
            m_gate->Disconnect();
    }
    IDbGate *gate() const { return m_gate; }
    QString dir() const { return m_dir ? m_dir->path() : QString(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    IDbGate *m_gate = nullptr;
    QByteArray m_xml;
    TLoginInfo m_login;
};

} // namespace qvtest
