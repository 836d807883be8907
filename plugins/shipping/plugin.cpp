// The library's exports: load instructions, load orders, bills of lading and
// underload lists, in this order.
#include "forms.h"
#include "uDocID.h"

#include <memory>

namespace {

// Each entry pairs a document id, a short and a long caption, and a factory that builds a fresh
// form and hands it to qv::adoptForm. The array order is the index order the host sees.
const qv::FormType kTypes[] = {
    {DocID_LoadInstructions, "Инструкции", "Инструкции на заполнение погрузпоручений и коносаментов",
     [] { return qv::adoptForm(std::make_unique<TfLoadInstr>()); }},
    {DocID_LoadOrders, "Погрузпоручения", "Поручения на погрузку грузов",
     [] { return qv::adoptForm(std::make_unique<TfLoadOrder>()); }},
    {DocID_BillsOfLading, "Коносамент", "Коносамент", [] { return qv::adoptForm(std::make_unique<TfExpBll>()); }},
    {DocID_UnderloadLists, "Справка о непогруженных грузах", "Справка о непогруженных грузах",
     [] { return qv::adoptForm(std::make_unique<TfUL_list>()); }},
};

} // namespace

// Both host pointers go straight to pluginkit; DeInitAppScreen has nothing to release.
QV_EXPORT void InitAppScreen(void *app, void *screen) { qv::pluginkit::initAppScreen(app, screen); }
QV_EXPORT void DeInitAppScreen() {}
// The count comes from the table itself, so a new entry in kTypes is counted without any other
// change.
QV_EXPORT int32_t GetSupportedQvExtentionCount() { return int32_t(std::size(kTypes)); }
// Index and GUID lookups search the same kTypes as the count, so the three answers stay
// consistent.
QV_EXPORT void GetSupportedQvExtention(int32_t index, TExtentionInfo *info) { qv::pluginkit::supported(kTypes, index, info); }
QV_EXPORT void GetQvExtention(const char *guidText, IQvExtention **ext) { qv::pluginkit::getExtention(kTypes, guidText, ext); }
