// The server: its catalogs (one SQLite file each) and the procedures read
// for each catalog from its folder.

#include "sqlserver_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace qv::sql {

struct Server::CatalogEntry
{
    QString name;
    QString file;
    // The keys are lower-cased so that `procedure()` finds a name in any case. Two files whose
    // names differ only in case land on one key, and the one listed later by `entryList` replaces
    // the earlier.
    std::map<QString, ProcedureInfo> procedures; // key: lower-case name
};

Server::Server(QString serviceCatalog)
    : m_serviceCatalog(std::move(serviceCatalog))
{
    // Dates are read and written as wall-clock values, with no time zone.
}

Server::~Server() = default;

// Returns false with the message in `*error` when a pointer is given. The server is left unchanged
// then, since the entry is added to `m_catalogs` only after every file has been read and parsed.
bool Server::addCatalog(const QString &name, const QString &file, const QString &procedureDir, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!isIdentifier(name))
        return fail(QStringLiteral("Недопустимое имя каталога \"%1\".").arg(name));
    // A name already taken is found through `catalogFile`, which compares names without regard to
    // case, so "Main" and "MAIN" count as one catalog.
    if (!catalogFile(name).isEmpty())
        return fail(QStringLiteral("Каталог \"%1\" уже добавлен.").arg(name));
    auto entry = std::make_unique<CatalogEntry>();
    entry->name = name;
    entry->file = file;
    QString dirPath = procedureDir;
    // With no folder given, the procedures come from Qt resources under the catalog's name. A
    // missing resource folder is no failure: the catalog then simply has no procedures.
    if (dirPath.isEmpty())
        dirPath = QStringLiteral(":/qv/db/%1/procedures").arg(name);
    const QDir dir(dirPath);
    // Only a folder the caller named must exist; the resource default may be absent.
    if (!procedureDir.isEmpty() && !dir.exists())
        return fail(QStringLiteral("Папка процедур \"%1\" не найдена.").arg(procedureDir));
    if (dir.exists()) {
        const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString &fileName : files) {
            QFile f(dir.filePath(fileName));
            if (!f.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("Не удалось прочитать \"%1\".").arg(f.fileName()));
            // `completeBaseName` drops only the last suffix, so "a.b.sql" gives "a.b", which
            // `isIdentifier` then judges.
            const QString procName = QFileInfo(fileName).completeBaseName();
            if (!isIdentifier(procName))
                return fail(QStringLiteral("Недопустимое имя процедуры \"%1\".").arg(fileName));
            QString parseError;
            auto proc = parseProcedure(name, procName, QString::fromUtf8(f.readAll()), &parseError);
            if (!proc)
                return fail(parseError);
            entry->procedures[procName.toLower()] = std::move(*proc);
        }
    }
    m_catalogs.push_back(std::move(entry));
    return true;
}

QStringList Server::catalogs() const
{
    QStringList names;
    for (const auto &c : m_catalogs)
        names << c->name;
    return names;
}

QString Server::catalogFile(QStringView name) const
{
    for (const auto &c : m_catalogs)
        if (equalNoCase(c->name, name))
            return c->file;
    return {};
}

// Returns null when either the catalog or the procedure is unknown. The catalog matches without
// regard to case, and the first match decides, so the search ends there whatever the result.
const ProcedureInfo *Server::procedure(QStringView catalog, QStringView name) const
{
    for (const auto &c : m_catalogs) {
        if (!equalNoCase(c->name, catalog))
            continue;
        // The usual Latin name is lowered into a buffer of the stack: asked at every call.
        char16_t lower[64];
        const qsizetype n = name.size();
        bool ascii = n <= qsizetype(std::size(lower));
        for (qsizetype i = 0; ascii && i < n; ++i) {
            const char16_t ch = name[i].unicode();
            ascii = ch < 0x80;
            lower[i] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + (u'a' - u'A')) : ch;
        }
        // `fromRawData` wraps the stack buffer without copying, so `key` must not outlive `lower`.
        // It is used only for the lookup below.
        const QString key = ascii ? QString::fromRawData(reinterpret_cast<const QChar *>(lower), n) : name.toString().toLower();
        auto it = c->procedures.find(key);
        return it == c->procedures.end() ? nullptr : &it->second;
    }
    return nullptr;
}

QStringList Server::procedureNames(const QString &catalog) const
{
    QStringList names;
    for (const auto &c : m_catalogs)
        if (equalNoCase(c->name, catalog))
            for (const auto &entry : c->procedures)
                names << entry.second.name;
    // The names are as each procedure records them, sorted without regard to case; an unknown
    // catalog gives an empty list.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace qv::sql
