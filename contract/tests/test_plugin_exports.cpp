// Loads the fixture plug-in the way the host does and checks the export rules
// every plug-in library keeps.
#include "qvIntrf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace {

// The exact upper-case braced text of the fixture's type; the lookup test shows that no other
// spelling finds it.
constexpr const char *kTypeText = "{6A1F0C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B}";

class PluginExports : public ::testing::Test
{
protected:
    // Loaded once for the whole suite and never closed, so resolved pointers stay valid in every
    // test; RTLD_NOW makes an unresolved symbol fail the load itself.
    static void SetUpTestSuite()
    {
        handle = dlopen(QV_FIXTURE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    template <class F>
    static F resolve(const char *name)
    {
        // Null when the library does not export the name.
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    static inline void *handle = nullptr;
};

TEST_F(PluginExports, AllFiveExportsResolve)
{
    for (const char *name : qvExportNames)
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
}

TEST_F(PluginExports, GetQvExtentionMatchesOnlyTheExactUpperCaseText)
{
    auto get = resolve<TGetQvExtention>("GetQvExtention");
    ASSERT_TRUE(get);
    resolve<TInitAppScreen>("InitAppScreen")(nullptr, nullptr);

    // A non-null junk value: if a refused text left *Ext untouched, ext would stay non-null and
    // the case would fail.
    auto stale = reinterpret_cast<IQvExtention *>(0x1);
    // The lower-case text is refused even though qvGuidFromText parses it, because the lookup
    // matches the exact text.
    struct Case {
        const char *text;
        bool found;
    } cases[] = {
        {kTypeText, true},
        {"{6a1f0c2e-3b4d-4e5f-8a9b-0c1d2e3f4a5b}", false},
        {"{6A1F0C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B} ", false},
        {"6A1F0C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case &c : cases) {
        IQvExtention *ext = stale; // must be cleared first, whatever happens
        get(c.text, &ext);
        EXPECT_EQ(ext != nullptr, c.found) << (c.text ? c.text : "nil");
    }
}

TEST_F(PluginExports, EveryCallCreatesANewForm)
{
    auto get = resolve<TGetQvExtention>("GetQvExtention");
    IQvExtention *a = nullptr, *b = nullptr;
    get(kTypeText, &a);
    get(kTypeText, &b);
    ASSERT_TRUE(a && b);
    // Two distinct pointers for the same type show that each call builds its own form.
    EXPECT_NE(a, b);
}

TEST_F(PluginExports, SupportedListLeavesRecordAloneOutOfRange)
{
    auto count = resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount");
    auto info = resolve<TGetSupportedQvExtention>("GetSupportedQvExtention");
    ASSERT_EQ(count(), 1);

    TExtentionInfo rec;
    // Filling the record with 0x5A bytes lets memcmp catch any write for an out-of-range index:
    // count() itself (one past the last), -1 and 100.
    std::memset(static_cast<void *>(&rec), 0x5A, sizeof rec);
    TExtentionInfo before = rec;
    for (int32_t index : {count(), -1, 100}) {
        info(index, &rec);
        EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0) << index;
    }
    // Index 0, the only valid one, fills the record with the fixture's GUID and name.
    info(0, &rec);
    EXPECT_EQ(qvGuidToText(rec.Guid), kTypeText);
    EXPECT_STREQ(rec.Name, "Проба");
}

TEST_F(PluginExports, UnknownCommandIsUnsupportedAndStatusIsOk)
{
    IQvExtention *ext = nullptr;
    resolve<TGetQvExtention>("GetQvExtention")(kTypeText, &ext);
    ASSERT_TRUE(ext);
    const char *res = nullptr;
    // Document commands and an unknown code must all be refused with resUnsupported; res is not
    // checked for them.
    for (int32_t cmd : {int32_t(cmdDocNew), int32_t(cmdDocEdit), int32_t(cmdDocPrint), int32_t(12345)})
        EXPECT_EQ(ext->Execute(cmd, 0, 0, nullptr, res), resUnsupported) << cmd;
    ASSERT_EQ(ext->Execute(cmdGetStatus, 0, 0, nullptr, res), resOk);
    // qvStatusOf reads res as the form's own TExtentionStatus record.
    EXPECT_EQ(qvStatusOf(res)->Commands, cmdGetStatus);
    EXPECT_EQ(qvStatusOf(res)->Reserved, 0);
}

} // namespace
