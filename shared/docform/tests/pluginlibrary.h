#pragma once
// Test support: a plug-in library loaded the way the host loads it (dlopen, then
// InitAppScreen with the test's application), its exports looked up by name.

#include "qvIntrf.h"

#include <QApplication>
#include <dlfcn.h>

namespace qvtest {

class PluginLibrary
{
public:
    // Loads the library once per process; false with dlerror() when it fails.
    bool load(const char *path)
    {
        m_handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            return false;
        if (auto init = resolve<TInitAppScreen>("InitAppScreen"))
            init(qApp, nullptr);
        return true;
    }
    template <class F>
    F resolve(const char *name) const
    {
        return m_handle ? reinterpret_cast<F>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void *m_handle = nullptr;
};

} // namespace qvtest
