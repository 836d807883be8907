// The library's exports: the twelve report windows, reached only through
// GetQvExtention with the exact identifier text.
#include "cargostats.h"

#include <cstring>

QV_EXPORT void InitAppScreen(void *app, void *screen)
{
    qv::pluginkit::initAppScreen(app, screen);
}

QV_EXPORT void DeInitAppScreen() {}

QV_EXPORT int32_t GetSupportedQvExtentionCount()
{
    return 4;
}

// The reports are not listed: the record stays as it was.
QV_EXPORT void GetSupportedQvExtention(int32_t, TExtentionInfo *) {}

QV_EXPORT void GetQvExtention(const char *guidText, IQvExtention **ext)
{
    if (!ext)
        return;
    *ext = nullptr;
    if (!guidText)
        return;
    try {
        for (const qv::cargo::ReportId &r : qv::cargo::kReports)
            if (std::strcmp(r.guid, guidText) == 0) {
                *ext = r.create();
                return;
            }
    } catch (...) {
        *ext = nullptr;
    }
}
