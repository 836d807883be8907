// The library as the host loads it: its list of one type and the window it hands out.
#include "pluginlibrary.h"
#include "qvIntrf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace {

// Loaded once, the way the host loads it (InitAppScreen with this application).
struct Library
{
    bool loaded = false;
    qvtest::PluginLibrary plugin;
    void *handle = nullptr;
    // Loads the library from QV_TRACING_PLUGIN. handle is only a non-null marker set on success,
    // so that the tests can assert on it.
    Library()
    {
        loaded = plugin.load(QV_TRACING_PLUGIN);
        handle = loaded ? reinterpret_cast<void *>(1) : nullptr;
    }
    template <class F>
    F sym(const char *name) const
    {
        return plugin.resolve<F>(name);
    }
};

const Library &lib()
{
    // A function-local static: the library is loaded on the first call and shared by both tests.
    static Library l;
    return l;
}

} // namespace

TEST(TracingPlugin, ListsTheSearchAsItsOneType)
{
    ASSERT_NE(lib().handle, nullptr) << dlerror();
    auto count = lib().sym<int32_t (*)()>("GetSupportedQvExtentionCount");
    auto info = lib().sym<void (*)(int32_t, TExtentionInfo *)>("GetSupportedQvExtention");
    ASSERT_TRUE(count && info);
    EXPECT_EQ(count(), 1);
    TExtentionInfo e;
    // Zeroed, so that any field the call leaves unfilled has a known value.
    std::memset(static_cast<void *>(&e), 0, sizeof e);
    info(0, &e);
    EXPECT_EQ(e.Guid, qvGuid("{F8BFBFE7-2740-4A90-AB08-98290EFD7B90}"));
    EXPECT_STREQ(e.Name, "Поиск по аттрибутам");
    EXPECT_STREQ(e.Description, "Поиск по аттрибутам");
    TExtentionInfo other;
    // The 0x5A pattern shows whether the call with index 1, past the one type, writes anything;
    // the checks expect it left as it was.
    std::memset(static_cast<void *>(&other), 0x5A, sizeof other);
    info(1, &other);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(&other)[0], 0x5A);
    EXPECT_EQ(other.Name[0], 0x5A);
}

TEST(TracingPlugin, HandsOutAWindowForTheExactIdentifierOnly)
{
    ASSERT_NE(lib().handle, nullptr) << dlerror();
    auto get = lib().sym<void (*)(const char *, IQvExtention **)>("GetQvExtention");
    ASSERT_TRUE(get);
    // A non-null stale value shows that the function writes null itself rather than leaving the
    // pointer as it was.
    auto *stale = reinterpret_cast<IQvExtention *>(0x1);
    IQvExtention *ext = stale;
    get(nullptr, &ext);
    EXPECT_EQ(ext, nullptr);
    ext = stale;
    get("{f8bfbfe7-2740-4a90-ab08-98290efd7b90}", &ext);
    // The lowercase spelling is refused, so the identifier comparison is case-sensitive.
    EXPECT_EQ(ext, nullptr);
    get("{F8BFBFE7-2740-4A90-AB08-98290EFD7B90}", &ext);
    ASSERT_NE(ext, nullptr);
    EXPECT_NE(ext->GetHandle(), QvHandle(0));
    IQvExtention *second = nullptr;
    get("{F8BFBFE7-2740-4A90-AB08-98290EFD7B90}", &second);
    EXPECT_NE(second, ext); // a new window for each call
}
