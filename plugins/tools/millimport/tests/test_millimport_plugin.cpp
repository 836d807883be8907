// Loads qv_millimport the way the host does: one menu entry and its window.
#include "pluginlibrary.h"
#include "qvIntrf.h"
#include "qvText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr const char *kImportGuid = "{1641BB57-5A87-4FA3-8B25-2FDA3BCFAB9A}";

class MillImportPlugin : public ::testing::Test
{
protected:
    // Loaded once for the whole suite, and every test depends on it; on failure dlerror() adds the
    // loader's own reason to the assertion message.
    static void SetUpTestSuite() { ASSERT_TRUE(library.load(QV_MILLIMPORT_PLUGIN)) << dlerror(); }
    template <class F>
    static F resolve(const char *name)
    {
        return library.resolve<F>(name);
    }
    // Static inline, so each test in the suite resolves symbols from the one library loaded in
    // SetUpTestSuite.
    static inline qvtest::PluginLibrary library;
};

} // namespace

TEST_F(MillImportPlugin, OneEntryWithItsNames)
{
    auto count = resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount");
    auto info = resolve<TGetSupportedQvExtention>("GetSupportedQvExtention");
    ASSERT_TRUE(count && info);
    EXPECT_EQ(count(), 1);
    // Zero-initialised, so any field the plugin fails to fill compares as empty rather than as
    // leftover stack contents.
    TExtentionInfo rec{};
    info(0, &rec);
    EXPECT_EQ(rec.Guid, qvGuid("{1641BB57-5A87-4FA3-8B25-2FDA3BCFAB9A}"));
    EXPECT_STREQ(rec.Name, "Импорт данных о отгрузке");
    EXPECT_STREQ(rec.Description, "Импорт данных о отгрузке");

    // The plugin has one entry, so both 1 and -1 are out of range; the pre-filled name shows that
    // such calls leave the record unwritten.
    TExtentionInfo untouched{};
    std::strcpy(untouched.Name, "как было");
    info(1, &untouched);
    info(-1, &untouched);
    EXPECT_STREQ(untouched.Name, "как было");
}

TEST_F(MillImportPlugin, WindowForTheExactIdentifierOnly)
{
    auto get = resolve<TGetQvExtention>("GetQvExtention");
    ASSERT_TRUE(get);
    // A non-null marker, so a null result proves the plugin wrote nullptr for a missing identifier
    // instead of leaving the pointer alone.
    IQvExtention *ext = reinterpret_cast<IQvExtention *>(0x1);
    get(nullptr, &ext);
    EXPECT_EQ(ext, nullptr);
    // Reset to the marker because the previous call cleared it; this identifier differs from
    // kImportGuid only in letter case and must still be refused.
    ext = reinterpret_cast<IQvExtention *>(0x1);
    get("{1641bb57-5a87-4fa3-8b25-2fda3bcfab9a}", &ext);
    EXPECT_EQ(ext, nullptr);

    get(kImportGuid, &ext);
    ASSERT_NE(ext, nullptr);
    // GetHandle hands back the window itself as an opaque handle, so the cast recovers the
    // QWidget.
    auto *window = reinterpret_cast<QWidget *>(ext->GetHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Импорт данных - отгрузка с \"Варнельская сталь\""));
    void *same = nullptr;
    // Asking for its own interface yields the same object, while an unrelated interface id is
    // refused with QV_E_NOINTERFACE.
    EXPECT_EQ(ext->QueryInterface(IID_IQvExtention, &same), QV_S_OK);
    EXPECT_EQ(same, ext);
    EXPECT_EQ(ext->QueryInterface(IID_INavigator, &same), QV_E_NOINTERFACE);

    IQvExtention *second = nullptr;
    get(kImportGuid, &second);
    EXPECT_NE(second, ext); // every call makes a window of its own
}
