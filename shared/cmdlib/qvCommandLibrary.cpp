#include "qvCommandLibrary.h"

#include <QFile>

#include <dlfcn.h>

namespace qv {

QString CommandLibrary::nativeName(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 4) + QStringLiteral(".so");
    return fileName;
}

CommandLibrary::CommandLibrary(const QString &fileName, QByteArray entryName)
    : m_fileName(nativeName(fileName))
    , m_entryName(std::move(entryName))
{
}

TExtExecute CommandLibrary::entry()
{
    if (m_entry)
        return m_entry;
    // A bare name (no "/") makes the loader search; a name with a directory
    // part would be taken as a path, which this caller never means.
    if (m_fileName.isEmpty() || m_fileName.contains(u'/'))
        return nullptr;
    void *handle = dlopen(QFile::encodeName(m_fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    void *symbol = dlsym(handle, m_entryName.constData());
    if (!symbol) {
        dlclose(handle);
        return nullptr;
    }
    // Once bound, the library stays loaded until the process ends.
    m_entry = reinterpret_cast<TExtExecute>(symbol);
    return m_entry;
}

} // namespace qv
