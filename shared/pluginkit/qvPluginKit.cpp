#include "qvPluginKit.h"
#include "qvText.h"

#include <QCoreApplication>

#include <cstring>
#include <string>
#include <vector>

namespace qv {

namespace {
void *g_hostApp = nullptr;

std::vector<std::unique_ptr<AdoptedForm>> &forms()
{
    static std::vector<std::unique_ptr<AdoptedForm>> list;
    return list;
}

// Forms are freed while the application object still exists: a window torn
// down after it (at library unload) would touch a dead application.
void freeForms()
{
    auto &list = forms();
    while (!list.empty())
        list.pop_back();
}
} // namespace

void adoptFormObject(std::unique_ptr<AdoptedForm> form)
{
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(&freeForms);
        registered = true;
    }
    forms().push_back(std::move(form));
}

void *hostApplication()
{
    return g_hostApp;
}

namespace pluginkit {

void initAppScreen(void *app, void *) noexcept
{
    g_hostApp = app;
}

int32_t supportedCount(std::span<const FormType> types) noexcept
{
    return int32_t(types.size());
}

void supported(std::span<const FormType> types, int32_t index, TExtentionInfo *info) noexcept
{
    if (!info || index < 0 || size_t(index) >= types.size())
        return;
    const FormType &t = types[size_t(index)];
    info->Guid = t.guid;
    qvCopyText(info->Name, t.name);
    qvCopyText(info->Description, t.description);
}

void getExtention(std::span<const FormType> types, const char *guidText, IQvExtention **ext) noexcept
{
    if (!ext)
        return;
    *ext = nullptr;
    if (!guidText)
        return;
    try {
        for (const FormType &t : types) {
            // The host hands over the upper-case braced text; any other spelling is a different entity.
            if (std::strcmp(qvGuidToText(t.guid).c_str(), guidText) == 0) {
                *ext = t.create();
                return;
            }
        }
    } catch (...) {
        *ext = nullptr;
    }
}

} // namespace pluginkit
} // namespace qv
