#pragma once
// The embedded gate library loaded and driven the way the host does it, over
// demo databases made once for each test suite; statements sent as a desk
// sends them.
#include "qvGate.h"
#include "qvSqlServer.h"

#include "qv/clientdataset.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace gatetest {

constexpr const char *kGateGuid = "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}";

// Demo databases in a fresh folder and the gate library's entry point: what
// every suite over the embedded gate starts from.
inline void makeDemoDatabasesAndLoadGate(QTemporaryDir *&dir, TAllocGate &alloc)
{
    dir = new QTemporaryDir;
    QString error;
    ASSERT_TRUE(qv::sql::createDemoDatabases(dir->path(), "admin-pw", "operator-pw", &error)) << error.toStdString();
    void *lib = dlopen(QV_SQLITEGATE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    alloc = reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate"));
    ASSERT_NE(alloc, nullptr);
}

class EmbeddedGateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { makeDemoDatabasesAndLoadGate(dir, alloc); }
    static void TearDownTestSuite() { delete dir; }

    // A gate over the demo databases, not yet logged in.
    IDbGate *newGate()
    {
        IDbGate *gate = nullptr;
        alloc(&gate, kGateGuid);
        if (!gate)
            return nullptr;
        xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" dataDir=\"%1\" "
                             "catalogs=\"service;frwd\"/>")
                  .arg(dir->path())
                  .toUtf8();
        gate->SetConnectionXml(xml.constData());
        return gate;
    }

    IDbGate *connect(const char *user, const char *password, const char **error)
    {
        IDbGate *gate = newGate();
        if (!gate)
            return nullptr;
        std::memset(&login, 0, sizeof login);
        std::strcpy(login.UserName, user);
        std::strcpy(login.Password, password);
        gate->SetLoginInfo(&login);
        return gate->Connect(*error) ? gate : nullptr;
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline TAllocGate alloc = nullptr;
    QByteArray xml;
    TLoginInfo login;
};

inline bool openPacket(IDbGate *gate, const QByteArray &sql, qv::ClientDataSet &ds, QString *error = nullptr)
{
    const char *data = nullptr, *err = nullptr;
    if (!gate->Execute(sql.constData(), data, err, gateModeOpen, true) || !data) {
        if (error)
            *error = QString::fromUtf8(err ? err : "");
        return false;
    }
    return ds.loadPacket(QByteArray(data));
}

// Every way a statement may reach the gate: Execute, ExecuteMulti, ExecuteParams.
struct GateAnswer
{
    bool ok = false;
    QString error;
};

inline GateAnswer runEveryWay(IDbGate *gate, const char *sql, int way)
{
    GateAnswer a;
    const char *data = nullptr, *err = nullptr;
    if (way == 0) {
        a.ok = gate->Execute(sql, data, err, gateModeOpen, true);
    } else if (way == 1) {
        const char *const *packets = nullptr;
        int32_t count = 0;
        a.ok = gate->ExecuteMulti(sql, packets, count, err, true);
    } else {
        const QByteArray withParam = QByteArray(sql) + " and :p = :p";
        const QByteArray text = QByteArray(sql).contains(" where ") ? withParam : QByteArray(sql) + " where :p = :p";
        a.ok = gate->ExecuteParams(text.constData(), "p", QVariant(QVariantList{1}), data, err, gateModeOpen, true);
    }
    a.error = QString::fromUtf8(err ? err : "");
    return a;
}

// One statement in the execute mode.
inline GateAnswer run(IDbGate *gate, const QString &sql)
{
    GateAnswer a;
    const char *data = nullptr, *err = nullptr;
    const QByteArray text = sql.toUtf8();
    a.ok = gate->Execute(text.constData(), data, err, gateModeExecute, true);
    a.error = QString::fromUtf8(err ? err : "");
    return a;
}

// The statement runs (expected 0) or is refused with that server error number.
inline void expectAnswers(IDbGate *gate, const QString &sql, int expected)
{
    SCOPED_TRACE(sql.left(120).toStdString());
    const GateAnswer a = run(gate, sql);
    if (expected == 0) {
        EXPECT_TRUE(a.ok) << a.error.toStdString();
        return;
    }
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.error.contains(QStringLiteral("<td>%1</td>").arg(expected))) << a.error.toStdString();
}

} // namespace gatetest
