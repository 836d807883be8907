// Loads qv_cargostats the way the host does.
#include "qvIntrf.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <dlfcn.h>

namespace {

// Opens the plugin once for the whole suite and keeps the handle for every test. Each export is
// then looked up by name, the same way the host does.
class CargoPlugin : public ::testing::Test
{
protected:
    // RTLD_NOW makes an unresolved symbol fail here, at load. RTLD_LOCAL keeps the plugin's
    // symbols out of the global namespace. InitAppScreen receives the running application before
    // any test calls another export.
    static void SetUpTestSuite()
    {
        handle = dlopen(QV_CARGOSTATS_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        // On failure the ASSERT returns only from SetUpTestSuite, and dlerror() says why the
        // library did not load.
        ASSERT_NE(handle, nullptr) << dlerror();
        reinterpret_cast<TInitAppScreen>(dlsym(handle, "InitAppScreen"))(qApp, nullptr);
    }
    template <class F>
    static F resolve(const char *name)
    {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    static inline void *handle = nullptr;
};

// The exact identifiers the plugin answers. Each is upper case and in braces; the test shows that
// lower-case and unbraced forms are refused.
const char *const kIds[] = {
    "{742C7FDC-8195-4ED6-AEC8-839D3C4F2D2D}", "{2A4D989F-112A-4FB8-869F-447391112474}",
    "{DB26501F-0261-42E9-BAB5-82C99839C978}", "{7902C738-C723-429F-BC55-C2EA52AB1038}",
    "{3CDF3387-ED44-4E08-AD87-5B6061C765D0}", "{B10D56A7-EA38-4873-B5AE-0E57E4374249}",
    "{B8C9D5D2-DAB6-4EDF-9BBC-8D00E2F7875A}", "{1965A29F-891B-4309-A6D2-D6FD55D771F5}",
    "{1C2F8A43-E390-446C-8187-8C5D1D69CE22}", "{1F522772-0607-4C61-AFDB-2FBD579BC10C}",
    "{1754C298-86EC-4464-B545-A87A9F8C8BD1}", "{ABC6797C-4A98-4A54-98E8-51B06DD5A8B5}",
};

} // namespace

TEST_F(CargoPlugin, FourAnsweredNoneListed)
{
    EXPECT_EQ(resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount")(), 4);
    TExtentionInfo info;
    // Filling the struct with 0x5A lets the test see whether the call wrote anything. An unchanged
    // first byte of Name means the plugin reported four extensions but listed none for index 0.
    std::memset(static_cast<void *>(&info), 0x5A, sizeof info);
    resolve<TGetSupportedQvExtention>("GetSupportedQvExtention")(0, &info);
    EXPECT_EQ(static_cast<unsigned char>(info.Name[0]), 0x5A);
}

TEST_F(CargoPlugin, EachExactIdentifierMakesANewWindow)
{
    auto get = resolve<TGetQvExtention>("GetQvExtention");
    for (const char *id : kIds) {
        IQvExtention *a = nullptr, *b = nullptr;
        get(id, &a);
        get(id, &b);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_NE(a, b);
        EXPECT_NE(a->GetHandle(), QvHandle(0));
    }
    // Presetting e to a non-null value proves that a refused identifier writes nullptr back rather
    // than leaving the pointer as it was.
    IQvExtention *e = reinterpret_cast<IQvExtention *>(1);
    get("{742c7fdc-8195-4ed6-aec8-839d3c4f2d2d}", &e);
    EXPECT_EQ(e, nullptr);
    e = reinterpret_cast<IQvExtention *>(1);
    get("742C7FDC-8195-4ED6-AEC8-839D3C4F2D2D", &e);
    EXPECT_EQ(e, nullptr);
    e = reinterpret_cast<IQvExtention *>(1);
    get(nullptr, &e);
    EXPECT_EQ(e, nullptr);
}
