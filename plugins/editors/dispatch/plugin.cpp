// The library's exports: the vessel call.
#include "uDocID.h"
#include "vslarrival.h"

#include <memory>

namespace {

IQvExtention *createArrival()
{
    return qv::adoptForm(std::make_unique<TfVslArrival>());
}

const qv::FormType kTypes[] = {
    {DocID_VesselArrivals, "Судозаходы", "Судозаходы", createArrival},
};

} // namespace

QV_PLUGIN_EXPORTS(kTypes)
