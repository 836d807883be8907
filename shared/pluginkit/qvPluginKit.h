#pragma once
// What every plug-in library does the same way: the five exports over a table
// of the form types it serves, and the ownership of the forms it hands out.
//
// A plug-in lists its types once:
//   static const qv::FormType kTypes[] = {
//       {DocID_Cargoes, "Грузы", "", [] { return qv::adoptForm(std::make_unique<TfRefCargo>()); }},
//   };
//   QV_PLUGIN_EXPORTS(kTypes)

#include "qvIntrf.h"

#include <cstddef>
#include <memory>
#include <span>

namespace qv {

struct FormType {
    TGUID guid;
    const char *name;
    const char *description;
    IQvExtention *(*create)(); // a new form, already adopted; nullptr on failure
};

// Forms belong to the plug-in until the process ends: the host keeps the
// pointers for the whole run and never frees them.
class AdoptedForm
{
public:
    virtual ~AdoptedForm() = default;
};
void adoptFormObject(std::unique_ptr<AdoptedForm> form);

template <class T>
IQvExtention *adoptForm(std::unique_ptr<T> form)
{
    IQvExtention *ext = form.get();
    adoptFormObject(std::move(form));
    return ext;
}

// The host's application object, as handed to InitAppScreen (nullptr before).
void *hostApplication();

namespace pluginkit {
void initAppScreen(void *app, void *screen) noexcept;
int32_t supportedCount(std::span<const FormType> types) noexcept;
void supported(std::span<const FormType> types, int32_t index, TExtentionInfo *info) noexcept;
void getExtention(std::span<const FormType> types, const char *guidText, IQvExtention **ext) noexcept;
} // namespace pluginkit

} // namespace qv

#define QV_PLUGIN_EXPORTS(types)                                                                                 \
    QV_EXPORT void InitAppScreen(void *app, void *screen) { qv::pluginkit::initAppScreen(app, screen); }          \
    QV_EXPORT void DeInitAppScreen() {}                                                                          \
    QV_EXPORT int32_t GetSupportedQvExtentionCount() { return qv::pluginkit::supportedCount(types); }            \
    QV_EXPORT void GetSupportedQvExtention(int32_t index, TExtentionInfo *info)                                  \
    {                                                                                                            \
        qv::pluginkit::supported(types, index, info);                                                            \
    }                                                                                                            \
    QV_EXPORT void GetQvExtention(const char *guidText, IQvExtention **ext)                                      \
    {                                                                                                            \
        qv::pluginkit::getExtention(types, guidText, ext);                                                       \
    }
