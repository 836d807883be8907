/*
 * Maps library names written for Windows onto this system and loads shared libraries with dlopen.
 * resolveLibraryPath turns ".dll" into ".so" and, when no file has that exact name, takes a
 * same-directory file whose name differs only in case. DynamicLibrary holds one handle and keeps
 * the loader's last error text.
 */
#include "dynlib.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace qv {

QString nativeLibraryName(const QString &name)
{
    // The suffix is matched in any case: "Gate.DLL" drops its last four characters and becomes
    // "Gate.so".
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        return name.left(name.size() - 4) + QLatin1String(".so");
    return name;
}

QString resolveLibraryPath(const QString &path)
{
    const QString native = QDir::cleanPath(nativeLibraryName(path));
    QFileInfo fi(native);
    // Only when the exact name is absent is the directory listed. The first entry, in name order,
    // that matches ignoring case is taken.
    if (!fi.exists()) {
        const QDir dir = fi.dir();
        const QStringList entries = dir.entryList(QDir::Files | QDir::System, QDir::Name);
        for (const QString &entry : entries)
            if (entry.compare(fi.fileName(), Qt::CaseInsensitive) == 0) {
                fi.setFile(dir, entry);
                break;
            }
    }
    // When no file is found, the cleaned name is returned as it is, so the load that follows fails
    // with the loader's own reason.
    return fi.exists() ? fi.canonicalFilePath() : native;
}

bool DynamicLibrary::load(const QString &path)
{
    // Clears any earlier loader error, so the text read after a failed dlopen belongs to this
    // call.
    dlerror();
    // Never closed: see the header.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = dlerror();
        // Falls back to a text of its own when the loader reports nothing.
        m_error = why ? QString::fromLocal8Bit(why) : QStringLiteral("не удалось загрузить %1").arg(path);
        return false;
    }
    m_error.clear();
    return true;
}

void *DynamicLibrary::resolve(const char *symbol) const
{
    // Nothing can be found before a successful load.
    return m_handle ? dlsym(m_handle, symbol) : nullptr;
}

} // namespace qv
