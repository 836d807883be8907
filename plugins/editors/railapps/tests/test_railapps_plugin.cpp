// Loads qv_railapps the way the host does: one type named the same twice, and
// an application form for the exact identifier text only.
#include "onetypeplugin.h"

using namespace qvtest;

TEST(RailAppsPlugin, OneTypeNamedTwice)
{
    PluginLibrary lib;
    ASSERT_TRUE(lib.load(QV_RAILAPPS_PLUGIN)) << dlerror();
    expectOneType(lib, 1, DocID_GU12Applications, "Заявка ГУ-12", "Заявка ГУ-12", {1, -1});
    expectFormsFor(lib, DocID_GU12Applications, {DocID_CustomsDeclarations.text});
}
