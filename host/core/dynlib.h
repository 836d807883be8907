#pragma once
// Shared libraries loaded by the host: gate libraries and plug-in libraries.
// A module, once loaded, stays loaded until the process ends: objects made by
// it (the gate, plug-in forms) may outlive whoever loaded it.

#include <QString>

namespace qv {

// Metadata and configurations written for the Windows program name libraries
// "x.dll"; here the same library is "x.so". Other names stay as they are.
QString nativeLibraryName(const QString &name);

// The file a library path names on this machine: ".dll" becomes ".so", and
// when no file has exactly that name, a file of the same directory whose name
// differs only in letter case is taken (names in the metadata were written for
// a file system that ignores case). The canonical path when the file exists.
QString resolveLibraryPath(const QString &path);

class DynamicLibrary
{
public:
    // Loads the module (symbols bound at once); false with the loader's reason.
    bool load(const QString &path);
    bool isLoaded() const { return m_handle != nullptr; }
    void *resolve(const char *symbol) const;
    QString errorString() const { return m_error; }

private:
    void *m_handle = nullptr;
    QString m_error;
};

} // namespace qv
