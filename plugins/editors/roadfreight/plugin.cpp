// The library's exports: partners, contract cargo, commercial services and contracts.
#include "rfforms.h"
#include "uDocID.h"

#include <memory>

namespace {

template <class Form>
IQvExtention *create()
{
    return qv::adoptForm(std::make_unique<Form>());
}

const qv::FormType kTypes[] = {
    {DocID_Partners, "СП бизнес-партнеров", "Справочник бизнес-партнеров", create<TfRefClient>},
    {DocID_CmrCargoes, "СП комерческих грузов", "Справочник комерческих грузов", create<TfRefCmrCargo>},
    {DocID_CmrServices, "СП комерческих услуг", "Справочник комерческих услуг", create<TfRefCmrService>},
    {DocID_Agreements, "Договора", "Реестр договоров", create<TfAgreement>},
};

// The count the library has always advertised: callers that ask for the last
// two entries get their record back untouched.
constexpr int32_t kAdvertisedCount = 6;

} // namespace

QV_EXPORT void InitAppScreen(void *app, void *screen)
{
    qv::pluginkit::initAppScreen(app, screen);
}
QV_EXPORT void DeInitAppScreen() {}
QV_EXPORT int32_t GetSupportedQvExtentionCount()
{
    return kAdvertisedCount;
}
QV_EXPORT void GetSupportedQvExtention(int32_t index, TExtentionInfo *info)
{
    qv::pluginkit::supported(kTypes, index, info);
}
QV_EXPORT void GetQvExtention(const char *guidText, IQvExtention **ext)
{
    qv::pluginkit::getExtention(kTypes, guidText, ext);
}
