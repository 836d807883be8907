// The library's exports: the one declaration editor. The count export answers
// 6 although the list holds one entry; hosts that walk the list by that count
// get the entry at index 0 and untouched records for the rest.
#include "customs.h"
#include "uDocID.h"

#include <memory>

namespace {

const qv::FormType kTypes[] = {
    {DocID_CustomsDeclarations, "Таможенные декларации", "Реестр таможенных деклараций",
     [] { return qv::adoptForm(std::make_unique<TfGTD>()); }},
};

constexpr int32_t kAnnouncedCount = 6;

} // namespace

QV_EXPORT void InitAppScreen(void *app, void *screen) { qv::pluginkit::initAppScreen(app, screen); }
QV_EXPORT void DeInitAppScreen() {}
QV_EXPORT int32_t GetSupportedQvExtentionCount() { return kAnnouncedCount; }
QV_EXPORT void GetSupportedQvExtention(int32_t index, TExtentionInfo *info)
{
    qv::pluginkit::supported(kTypes, index, info);
}
QV_EXPORT void GetQvExtention(const char *guidText, IQvExtention **ext)
{
    qv::pluginkit::getExtention(kTypes, guidText, ext);
}
