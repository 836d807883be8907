// The library's exports: the one import window.
#include "uVarnel_exl.h"

#include <QApplication>
#include <memory>

namespace {

IQvExtention *createImport()
{
    return qv::adoptForm(std::make_unique<TfVarnelEls>());
}

const qv::FormType kTypes[] = {
    {DocID_ShipmentImport, "Импорт данных о отгрузке", "Импорт данных о отгрузке", createImport},
};

} // namespace

QV_PLUGIN_EXPORTS(kTypes)
