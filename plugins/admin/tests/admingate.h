#pragma once
// A desk logged in over the embedded gate and the demo databases in a folder,
// as the host logs in. Tests that use it define QV_SQLITEGATE and link the dl library.
#include "qvGate.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <dlfcn.h>

namespace qvtest {

// The gate, logged in; null when refused, with the gate's words in why. login
// and xml hold what the gate reads while it lives.
inline IDbGate *connectAs(const QString &dir, const char *user, const char *password, TLoginInfo &login,
                          QByteArray &xml, QString *why = nullptr)
{
    static const TAllocGate alloc = [] {
        void *lib = dlopen(QV_SQLITEGATE, RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<TAllocGate>(dlsym(lib, "AllocGate")) : nullptr;
    }();
    IDbGate *gate = nullptr;
    if (alloc)
        alloc(&gate, "{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}");
    if (!gate)
        return nullptr;
    xml = QStringLiteral("<embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" dataDir=\"%1\" "
                         "catalogs=\"service;frwd\"/>")
              .arg(dir)
              .toUtf8();
    gate->SetConnectionXml(xml.constData());
    std::memset(&login, 0, sizeof login);
    std::strcpy(login.UserName, user);
    std::strcpy(login.Password, password);
    gate->SetLoginInfo(&login);
    const char *err = nullptr;
    if (gate->Connect(err))
        return gate;
    if (why)
        *why = QString::fromUtf8(err ? err : "");
    return nullptr;
}

} // namespace qvtest
