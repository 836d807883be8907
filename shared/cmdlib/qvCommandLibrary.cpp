#include "qvCommandLibrary.h"

#include <QFile>
#include <QFileInfo>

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

namespace {

// The folder of the module this code is linked into: a plug-in beside qvhost,
// or a program. Command libraries are files of that folder and nowhere else.
QString ownFolder()
{
    Dl_info info{};
    QString file;
    if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) && info.dli_fname)
        file = QFile::decodeName(info.dli_fname);
    // The main program may be named as it was started; the kernel knows its path.
    if (!QFileInfo(file).isAbsolute())
        file = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

} // namespace

QString CommandLibrary::filePath() const
{
    // A folder part, "..", or a "\\" would let the name reach outside the folder.
    if (m_fileName.isEmpty() || m_fileName.contains(u'/') || m_fileName.contains(u'\\')
        || m_fileName == QLatin1String("..") || m_fileName == QLatin1String("."))
        return {};
    const QString folder = ownFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + m_fileName;
}

TExtExecute CommandLibrary::entry()
{
    if (m_entry)
        return m_entry;
    // Opened by its absolute path: the loader's search (LD_LIBRARY_PATH first)
    // could find another file of the same name before the plug-in folder.
    const QString path = filePath();
    if (path.isEmpty())
        return nullptr;
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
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
