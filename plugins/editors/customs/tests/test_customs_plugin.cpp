// Loads qv_customs the way the host does: a count of 6 over a one-entry list,
// and a declaration form for the exact identifier text only.
#include "onetypeplugin.h"

using namespace qvtest;

TEST(CustomsPlugin, AnnouncesSixTypesButDescribesOne)
{
    PluginLibrary lib;
    ASSERT_TRUE(lib.load(QV_CUSTOMS_PLUGIN)) << dlerror();
    expectOneType(lib, 6, DocID_CustomsDeclarations, "Таможенные декларации", "Реестр таможенных деклараций",
                  {1, 3, 5, 6, -1});
    expectFormsFor(lib, DocID_CustomsDeclarations, {DocID_CustomsDocTypes.text, DocID_GU12Applications.text});
}
