// The library's exports: the receiving act editor.
#include "uDocID.h"
#include "uRecAct.h"

#include <memory>

namespace {

// The library's single form type; each creation makes a new receiving act editor and hands it to
// adoptForm.
const qv::FormType kTypes[] = {
    {DocID_ReceivingActs, "Приемный акт", "Приемный акт", [] { return qv::adoptForm(std::make_unique<TfRecAct>()); }},
};

} // namespace

QV_EXPORT void InitAppScreen(void *app, void *screen) { qv::pluginkit::initAppScreen(app, screen); }
QV_EXPORT void DeInitAppScreen() {}
// Must stay equal to the number of entries in kTypes, which the two lookups below walk.
QV_EXPORT int32_t GetSupportedQvExtentionCount() { return 1; }
QV_EXPORT void GetSupportedQvExtention(int32_t index, TExtentionInfo *info)
{
    qv::pluginkit::supported(kTypes, index, info);
}
QV_EXPORT void GetQvExtention(const char *guidText, IQvExtention **ext)
{
    qv::pluginkit::getExtention(kTypes, guidText, ext);
}
