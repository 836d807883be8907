// The library's exports: the one search window.
#include "tracinglogic.h"
#include "uQsAttrib.h"

#include <memory>

namespace {

IQvExtention *createSearch() { return qv::adoptForm(std::make_unique<TfQsAttrib>()); }

const qv::FormType kTypes[] = {
    {DocID_AttributeSearch, "Поиск по аттрибутам", "Поиск по аттрибутам", createSearch},
};

} // namespace

QV_PLUGIN_EXPORTS(kTypes)
