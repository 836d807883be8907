#pragma once
// A host over the embedded database for end-to-end plug-in tests: the demo
// databases made afresh in a temporary folder, the embedded gate library
// logged in on them, and a navigator that sends every statement to that gate.

#include "fakehost.h"
#include "qv/clientdataset.h"
#include "qvGate.h"
#include "qvSqlServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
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
    // Called as each error is shown, while the host's message would be on
    // screen (a test turns the event loop there, as the message's own does).
    std::function<void(const QString &)> onError;
    // Statements the server refuses as if the connection had failed: they
    // never reach the gate and answer this error.
    QStringList refused;
    // Statements the server runs whose answer never arrives (a time-out): the
    // gate ran them, the caller is told they failed. Each is lost once.
    QStringList lost;

    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool showError,
                   bool) override
    {
        const QString sql = QString::fromUtf8(SQL);
        statements << sql;
        modes << Mode;
        if (refused.contains(sql)) {
            static const char refusal[] = "Связь с сервером потеряна";
            Data = nullptr;
            ErrorText = refusal;
            if (showError)
                tellError(QString::fromUtf8(refusal));
            return false;
        }
        bool ok = m_gate->Execute(SQL, Data, ErrorText, Mode, true);
        if (ok && lost.removeOne(sql)) {
            static const char timeout[] = "Время ожидания ответа сервера истекло";
            Data = nullptr;
            ErrorText = timeout;
            ok = false;
        }
        if (!ok && showError)
            tellError(QString::fromUtf8(ErrorText ? ErrorText : ""));
        return ok;
    }
    void tellError(const QString &error)
    {
        errors << error;
        if (onError)
            onError(error);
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

// The demo databases and the embedded gate, connected as "operator".
class EmbeddedDatabase
{
public:
    ~EmbeddedDatabase()
    {
        if (m_gate)
            m_gate->Disconnect();
        if (m_adminGate)
            m_adminGate->Disconnect();
        if (m_deskGate)
            m_deskGate->Disconnect();
    }
    // gateLibrary: the path of qv_sqlitegate. False with a message when a step fails.
    bool start(const char *gateLibrary, QString *error)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!qv::sql::createDemoDatabases(m_dir->path(), QStringLiteral("admin-pw"), QStringLiteral("operator-pw"), error))
            return false;
        void *lib = dlopen(gateLibrary, RTLD_NOW | RTLD_LOCAL);
        auto alloc = lib ? reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate")) : nullptr;
        m_alloc = alloc;
        if (!alloc) {
            *error = QString::fromUtf8(dlerror());
            return false;
        }
        alloc(&m_gate, "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}");
        if (!m_gate) {
            *error = QStringLiteral("no embedded gate");
            return false;
        }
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
        if (!m_gate->Connect(err)) {
            *error = QString::fromUtf8(err ? err : "");
            return false;
        }
        return true;
    }
    // As start(): an empty text on success, else what failed.
    QString open(const char *gateLibrary)
    {
        QString error;
        return start(gateLibrary, &error) ? QString() : error;
    }
    void close()
    {
        if (m_gate)
            m_gate->Disconnect();
        m_gate = nullptr;
        if (m_adminGate)
            m_adminGate->Disconnect();
        m_adminGate = nullptr;
        if (m_deskGate)
            m_deskGate->Disconnect();
        m_deskGate = nullptr;
    }
    IDbGate *gate() const { return m_gate; }
    // A second connection as "admin", for test data the operator may only write
    // through the procedures; connected on first use, null when that fails.
    IDbGate *adminGate()
    {
        if (m_adminGate || !m_alloc)
            return m_adminGate;
        IDbGate *gate = nullptr;
        m_alloc(&gate, "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}");
        if (!gate)
            return nullptr;
        gate->SetConnectionXml(m_xml.constData());
        std::memset(&m_adminLogin, 0, sizeof m_adminLogin);
        std::strcpy(m_adminLogin.UserName, "admin");
        std::strcpy(m_adminLogin.Password, "admin-pw");
        gate->SetLoginInfo(&m_adminLogin);
        const char *err = nullptr;
        if (gate->Connect(err))
            m_adminGate = gate;
        return m_adminGate;
    }
    // A second connection as "operator": another desk on the same databases,
    // connected on first use; it goes with the next snapshot, restore or close.
    IDbGate *secondDesk()
    {
        if (m_deskGate || !m_alloc)
            return m_deskGate;
        IDbGate *gate = nullptr;
        m_alloc(&gate, "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}");
        if (!gate)
            return nullptr;
        gate->SetConnectionXml(m_xml.constData());
        gate->SetLoginInfo(&m_login);
        const char *err = nullptr;
        if (gate->Connect(err))
            m_deskGate = gate;
        return m_deskGate;
    }
    QString folder() const { return m_dir ? m_dir->path() : QString(); }

    // Keeps the databases as they stand (after a suite's own seeding), so that
    // each test can start from them whatever the tests before it wrote.
    bool snapshot(QString *error)
    {
        m_snapshot = std::make_unique<QTemporaryDir>();
        return reconnectAround([&] { return copyFiles(m_dir->path(), m_snapshot->path(), error); }, error);
    }
    // Puts the databases back as snapshot() kept them.
    bool restore(QString *error)
    {
        if (!m_snapshot) {
            *error = QStringLiteral("no snapshot to restore");
            return false;
        }
        return reconnectAround([&] { return copyFiles(m_snapshot->path(), m_dir->path(), error); }, error);
    }

private:
    // The files are only copied while no connection holds them.
    bool reconnectAround(const std::function<bool()> &copy, QString *error)
    {
        m_gate->Disconnect();
        if (m_adminGate)
            m_adminGate->Disconnect();
        m_adminGate = nullptr;
        if (m_deskGate)
            m_deskGate->Disconnect();
        m_deskGate = nullptr;
        if (!copy())
            return false;
        const char *err = nullptr;
        if (!m_gate->Connect(err)) {
            *error = QString::fromUtf8(err ? err : "");
            return false;
        }
        return true;
    }
    static bool copyFiles(const QString &from, const QString &to, QString *error)
    {
        QDir target(to);
        for (const QString &name : target.entryList(QDir::Files))
            target.remove(name);
        for (const QString &name : QDir(from).entryList(QDir::Files))
            if (!QFile::copy(from + u'/' + name, to + u'/' + name)) {
                *error = QStringLiteral("cannot copy %1").arg(name);
                return false;
            }
        return true;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_snapshot;
    IDbGate *m_gate = nullptr;
    IDbGate *m_adminGate = nullptr;
    IDbGate *m_deskGate = nullptr;
    TAllocGate m_alloc = nullptr;
    QByteArray m_xml;
    TLoginInfo m_login;
    TLoginInfo m_adminLogin;
};

// One desk's save straight on a gate, as the editors send it: "begin tran",
// the statements, "commit". The error of the first refused one (the desk then
// sends "rollback"), empty when all were committed; key takes the second
// column of each reply (the key a save procedure answers with).
inline QString saveOnDesk(IDbGate *gate, const QStringList &statements, int *key = nullptr)
{
    const char *data = nullptr, *error = nullptr;
    if (!gate->Execute("begin tran", data, error, 0, true))
        return QString::fromUtf8(error ? error : "begin tran failed");
    for (const QString &sql : statements) {
        if (!gate->Execute(sql.toUtf8().constData(), data, error, 1, true)) {
            const QString text = QString::fromUtf8(error ? error : "");
            const char *ignored = nullptr;
            gate->Execute("rollback", data, ignored, 0, true);
            return text.isEmpty() ? QStringLiteral("refused without a message") : text;
        }
        if (key) {
            qv::ClientDataSet reply;
            if (reply.loadPacket(QByteArray(data)) && reply.fieldCount() > 1)
                *key = reply.value(1).toInt();
        }
    }
    if (!gate->Execute("commit", data, error, 0, true))
        return QString::fromUtf8(error ? error : "commit failed");
    return {};
}

} // namespace qvtest
