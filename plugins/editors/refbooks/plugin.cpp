// The library's exports: the seven reference books in their fixed order.
#include "refbooks.h"
#include "uDocID.h"

#include <memory>

namespace {

// One factory instantiation per form class: it builds a form and hands it to the host through
// adoptForm as an IQvExtention pointer.
template <class Form>
IQvExtention *create()
{
    return qv::adoptForm(std::make_unique<Form>());
}

// Each entry gives the identifier, the short name, the description and the factory. The host
// receives them in this order.
const qv::FormType kTypes[] = {
    {DocID_CargoGroups, "Группы грузов", "Справочник групп грузов", create<TrefCrgGropp>},
    {DocID_Cargoes, "Грузы", "Справочник грузов", create<TfRefCargo>},
    {DocID_Packings, "Упаковки", "Справочник упаковок", create<TfRefPacket>},
    {DocID_Regions, "Районы", "Справочник районов", create<TfRefRegion>},
    {DocID_Storages, "Склады", "Справочник складов", create<TfRefStorage>},
    {DocID_StoragePlaces, "Складские площадки", "Справочник складскх площадок", create<TfStPlace>},
    {DocID_DockPlaces, "Места погрузки/выгрузки", "Справочник мест погрузки/выгрузки", create<TfDockPlace>},
};

} // namespace

QV_PLUGIN_EXPORTS(kTypes)
