// Loads qv_warehouse the way the host does: one receiving act type, and a form
// for its exact identifier text only.
#include "onetypeplugin.h"

using namespace qvtest;

TEST(WarehousePlugin, DescribesTheReceivingAct)
{
    PluginLibrary lib;
    ASSERT_TRUE(lib.load(QV_WAREHOUSE_PLUGIN)) << dlerror();
    expectOneType(lib, 1, DocID_ReceivingActs, "Приемный акт", "Приемный акт", {1, 2, -1});
    expectFormsFor(lib, DocID_ReceivingActs, {DocID_CustomsDeclarations.text, DocID_LoadOrders.text});
}
