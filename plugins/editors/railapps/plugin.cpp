// The library's exports: the GU-12 application editor.
#include "railapps.h"
#include "uDocID.h"

#include <memory>

namespace {

const qv::FormType kTypes[] = {
    {DocID_GU12Applications, "Заявка ГУ-12", "Заявка ГУ-12", [] { return qv::adoptForm(std::make_unique<TfGU12>()); }},
};

} // namespace

QV_PLUGIN_EXPORTS(kTypes)
