// Loads qv_refbooks the way the host does: the seven types, their names, and
// a form for each exact identifier text.
#include "pluginlibrary.h"
#include "qvIntrf.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace {

// Loads the plugin once for the whole suite into a library shared by every test, and looks up
// exported functions by name with a typed signature. dlerror explains a failed load.
class RefbooksPlugin : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(library.load(QV_REFBOOKS_PLUGIN)) << dlerror(); }
    template <class F>
    static F resolve(const char *name)
    {
        return library.resolve<F>(name);
    }
    static inline qvtest::PluginLibrary library;
};

} // namespace

TEST_F(RefbooksPlugin, SevenTypesInTheirOrder)
{
    auto count = resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount");
    auto info = resolve<TGetSupportedQvExtention>("GetSupportedQvExtention");
    ASSERT_TRUE(count && info);
    EXPECT_EQ(count(), 7);
    const struct
    {
        const TDocId *id;
        const char *name;
        const char *description;
    } expected[] = {
        {&DocID_CargoGroups, "Группы грузов", "Справочник групп грузов"},
        {&DocID_Cargoes, "Грузы", "Справочник грузов"},
        {&DocID_Packings, "Упаковки", "Справочник упаковок"},
        {&DocID_Regions, "Районы", "Справочник районов"},
        {&DocID_Storages, "Склады", "Справочник складов"},
        {&DocID_StoragePlaces, "Складские площадки", "Справочник складскх площадок"},
        {&DocID_DockPlaces, "Места погрузки/выгрузки", "Справочник мест погрузки/выгрузки"},
    };
    // Indexes 0 to 6 must give the seven types in this fixed order, each with its GUID, name and
    // description.
    for (int i = 0; i < 7; ++i) {
        TExtentionInfo rec{};
        info(i, &rec);
        EXPECT_EQ(rec.Guid, expected[i].id->guid) << i;
        EXPECT_STREQ(rec.Name, expected[i].name) << i;
        EXPECT_STREQ(rec.Description, expected[i].description) << i;
    }
    // For out-of-range indexes the record is pre-filled with 0x5A bytes. Unchanged bytes
    // afterwards show that the call wrote nothing.
    for (int i : {7, -1}) {
        TExtentionInfo rec;
        std::memset(static_cast<void *>(&rec), 0x5A, sizeof rec);
        info(i, &rec);
        EXPECT_EQ(reinterpret_cast<const unsigned char *>(&rec)[0], 0x5A) << i;
        EXPECT_EQ(rec.Name[0], 0x5A) << i;
    }
}

TEST_F(RefbooksPlugin, FormsForExactIdentifierTextsOnly)
{
    auto get = resolve<TGetQvExtention>("GetQvExtention");
    ASSERT_TRUE(get);
    const TDocId *ids[] = {&DocID_CargoGroups, &DocID_Cargoes, &DocID_Packings, &DocID_Regions,
                           &DocID_Storages, &DocID_StoragePlaces, &DocID_DockPlaces};
    // Each exact identifier text yields a form that returns itself when asked for IQvExtention.
    for (int i = 0; i < 7; ++i) {
        IQvExtention *ext = nullptr;
        get(ids[i]->text, &ext);
        ASSERT_NE(ext, nullptr) << i;
        void *same = nullptr;
        EXPECT_EQ(ext->QueryInterface(IID_IQvExtention, &same), QV_S_OK);
        EXPECT_EQ(same, ext);
        EXPECT_EQ(ext->GetHandle(), QvHandle(0)); // no window until it is shown
    }
    // The output is preset to a non-null value, so a null afterwards proves the call wrote null. A
    // lowercased identifier and a null text must both give no form.
    IQvExtention *ext = reinterpret_cast<IQvExtention *>(0x1);
    get(QString::fromLatin1(DocID_Cargoes.text).toLower().toLatin1().constData(), &ext);
    EXPECT_EQ(ext, nullptr);
    ext = reinterpret_cast<IQvExtention *>(0x1);
    get(nullptr, &ext);
    EXPECT_EQ(ext, nullptr);
}
