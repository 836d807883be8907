#pragma once
// The host's side of database tests: the demo databases made in a temporary
// folder, the embedded gate library connected to them as "operator", and a
// navigator whose statements go through that gate. Tests that use it link
// qv_sqlserver and the dl library and define QV_SQLITEGATE as the gate
// library's file.

#include "fakehost.h"
#include "qvGate.h"
#include "qvSqlServer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace qvtest {

// Statements go to the gate; errors are kept where the host would show them.
class GateNavigator : public RecordingNavigator
{
public:
    explicit GateNavigator(IDbGate *gate)
        : m_gate(gate)
    {
    }
    QStringList errors;

    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        statements << QString::fromUtf8(SQL);
        modes << Mode;
        const bool ok = m_gate->Execute(SQL, Data, ErrorText, Mode, true);
        if (!ok)
            errors << QString::fromUtf8(ErrorText ? ErrorText : "");
        return ok;
    }
    // A whole list, as a folder holds it; empty when the query fails.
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

// The demo databases behind a connected embedded gate.
class DemoGate
{
public:
    // Empty on success, else what went wrong.
    QString open(const char *gateLibrary)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QString error;
        if (!qv::sql::createDemoDatabases(m_dir->path(), QStringLiteral("admin-pw"), QStringLiteral("operator-pw"), &error))
            return error;
        void *lib = dlopen(gateLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return QString::fromUtf8(dlerror());
        auto alloc = reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate"));
        if (!alloc)
            return QStringLiteral("no AllocGate");
        alloc(&m_gate, "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}");
        if (!m_gate)
            return QStringLiteral("no embedded gate");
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
            return QString::fromUtf8(err ? err : "connect failed");
        return {};
    }
    void close()
    {
        if (m_gate)
            m_gate->Disconnect();
    }
    IDbGate *gate() const { return m_gate; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    IDbGate *m_gate = nullptr;
    QByteArray m_xml;
    TLoginInfo m_login;
};

// A test suite over one connection (each test process makes fresh demo
// databases), with a navigator and a folder per test.
class DemoDbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QString error = db.open(QV_SQLITEGATE);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    static void TearDownTestSuite() { db.close(); }

    void SetUp() override
    {
        nav = std::make_unique<GateNavigator>(db.gate());
        folder = std::make_unique<FakeFolder>(nav.get());
    }
    // The rows of a query, on the first.
    qv::ClientDataSet &rows(const QString &sql)
    {
        result.close();
        EXPECT_TRUE(result.loadPacket(nav->list(sql))) << sql.toStdString();
        result.first();
        return result;
    }
    // The one value of a query that answers one row.
    QVariant scalar(const QString &sql) { return rows(sql).value(0); }
    QString errors() const { return nav->errors.join(QStringLiteral("; ")); }

    static inline DemoGate db;
    std::unique_ptr<GateNavigator> nav;
    std::unique_ptr<FakeFolder> folder;
    qv::ClientDataSet result;
};

} // namespace qvtest
