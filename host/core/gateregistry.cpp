/*
 * Finds the factory of the configured gate, either in the registry by GUID text or as the
 * AllocGate symbol of a gate library, and makes and prepares the gate. Each failure returns a
 * GateChoice with a Russian error and a detail, and no gate. GateLoader keeps the library handle
 * and the byte arrays whose pointers it hands to the factory and the gate.
 */
#include "gateregistry.h"

#include "startupconfig.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

namespace {
const char *const kLibraryFailed = "Ошибка при загрузке библиотеки доступа к данным";
const char *const kNoGate = "Ошибка инициализации модуль доступа к информации";
const char *const kBadGuid = "Bad database gate identifier";
} // namespace

// Duplicates are kept; Find returns the one registered first.
void GateRegistry::Register(const QString &guidText, TAllocGate factory)
{
    m_entries.append({guidText, factory});
}

TAllocGate GateRegistry::Find(const QString &guidText) const
{
    for (const auto &e : m_entries)
        if (e.first.compare(guidText, Qt::CaseInsensitive) == 0)
            return e.second;
    return nullptr;
}

// The GUID and connection text live in members rather than locals, so the char pointers given to
// the factory and to SetConnectionXml stay valid after this call returns.
GateChoice GateLoader::Choose(const StartupConfig &config, const GateRegistry &registry, const QString &hostDir,
                              const TLoginInfo *login)
{
    GateChoice r;
    m_guid = config.gateGuid.toUtf8();
    TAllocGate factory = nullptr;
    // Spaces are ignored; an empty name means the gate is taken from the registry.
    const QString libName = config.libName.trimmed();
    if (libName.isEmpty()) {
        factory = registry.Find(config.gateGuid);
    } else {
        // A bare name is looked for beside the host first, then where the
        // system looks for libraries.
        const bool bare = !libName.contains(QLatin1Char('/'));
        // A bare name "gate.dll" with host directory "/opt/h" is first tried as "/opt/h/gate.so".
        // If that file is absent, plain "gate.so" goes to dlopen, which then searches the system's
        // library paths.
        QString path = resolveLibraryPath(bare ? QDir(hostDir).filePath(libName) : libName);
        if (bare && !QFileInfo::exists(path))
            path = nativeLibraryName(libName);
        if (!m_lib.load(path)) {
            r.error = QString::fromUtf8(kLibraryFailed);
            r.detail = m_lib.errorString();
            return r;
        }
        // The factory of a library is its exported AllocGate. A library without it fails like one
        // that cannot load.
        factory = reinterpret_cast<TAllocGate>(m_lib.resolve("AllocGate"));
        if (!factory) {
            r.error = QString::fromUtf8(kLibraryFailed);
            r.detail = QStringLiteral("%1: нет функции AllocGate").arg(path);
            return r;
        }
    }
    // Only the registry path can reach here without a factory; the library path has already
    // returned on each failure.
    if (!factory) {
        r.error = QString::fromUtf8(kNoGate);
        r.detail = QStringLiteral("шлюз %1 не зарегистрирован").arg(config.gateGuid);
        return r;
    }
    IDbGate *gate = nullptr;
    // A factory refuses a GUID by leaving the gate null.
    factory(&gate, m_guid.constData());
    if (!gate) {
        r.error = QString::fromLatin1(kBadGuid);
        r.detail = config.gateGuid;
        return r;
    }
    m_xml = config.sourceXml.toUtf8();
    // The connection text and the log-in record are given before the gate is handed out, so they
    // are in place by the first Connect.
    gate->SetConnectionXml(m_xml.constData());
    gate->SetLoginInfo(login);
    r.gate = gate;
    return r;
}

} // namespace qv
