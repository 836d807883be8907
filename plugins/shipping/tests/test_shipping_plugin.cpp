// Loads qv_shipping the way the host does: four types in their list order and
// a form for the exact identifier text of each.
#include "onetypeplugin.h"

using namespace qvtest;

TEST(ShippingPlugin, ListsFourTypesInOrder)
{
    PluginLibrary lib;
    // When the library fails to load, the dlerror text is added to the failure message, so the
    // test output shows why it could not be opened.
    ASSERT_TRUE(lib.load(QV_SHIPPING_PLUGIN)) << dlerror();
    auto count = lib.resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount");
    auto info = lib.resolve<TGetSupportedQvExtention>("GetSupportedQvExtention");
    ASSERT_TRUE(count && info);
    EXPECT_EQ(count(), 4);
    struct Row
    {
        const TDocId &id;
        const char *name, *description;
    };
    const Row rows[] = {
        {DocID_LoadInstructions, "Инструкции", "Инструкции на заполнение погрузпоручений и коносаментов"},
        {DocID_LoadOrders, "Погрузпоручения", "Поручения на погрузку грузов"},
        {DocID_BillsOfLading, "Коносамент", "Коносамент"},
        {DocID_UnderloadLists, "Справка о непогруженных грузах", "Справка о непогруженных грузах"},
    };
    // Index i must return the type in rows[i]. The host sees the order of the list, so the order
    // is checked as well as the set.
    for (int i = 0; i < 4; ++i) {
        TExtentionInfo rec{};
        info(i, &rec);
        EXPECT_EQ(rec.Guid, rows[i].id.guid) << i;
        EXPECT_STREQ(rec.Name, rows[i].name);
        EXPECT_STREQ(rec.Description, rows[i].description);
    }
    TExtentionInfo rec{};
    // The record is filled with 0x5A before asking for index 4, one past the count. If the first
    // Name byte still holds that byte afterwards, the call wrote nothing for an index out of
    // range.
    std::memset(static_cast<void *>(&rec), 0x5A, sizeof rec);
    info(4, &rec);
    EXPECT_EQ(rec.Name[0], 0x5A);
    for (const Row &r : rows)
        expectFormsFor(lib, r.id, {DocID_ReceivingActs.text});
}
