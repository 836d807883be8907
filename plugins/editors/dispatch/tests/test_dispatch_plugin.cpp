// Loads qv_dispatch the way the host does: one type, its names, a form for the
// exact identifier text only.
#include "pluginlibrary.h"
#include "qvIntrf.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <dlfcn.h>

namespace {

// The plugin is loaded once for the whole suite; lib is a static member shared by every test of
// the suite.
class DispatchPlugin : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // dlerror gives the loader's reason when the library does not load.
        ASSERT_TRUE(lib.load(QV_DISPATCH_PLUGIN)) << dlerror();
    }
    template <class F>
    static F resolve(const char *name)
    {
        return lib.resolve<F>(name);
    }
    static inline qvtest::PluginLibrary lib;
};

} // namespace

TEST_F(DispatchPlugin, OneTypeNamedVesselCalls)
{
    auto count = resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount");
    auto info = resolve<TGetSupportedQvExtention>("GetSupportedQvExtention");
    ASSERT_TRUE(count && info);
    EXPECT_EQ(count(), 1);
    TExtentionInfo rec{};
    info(0, &rec);
    EXPECT_EQ(rec.Guid, DocID_VesselArrivals.guid);
    EXPECT_STREQ(rec.Name, "Судозаходы");
    EXPECT_STREQ(rec.Description, "Судозаходы");
    // Indices 1 and -1 lie outside the one-entry list. Each record is first filled with 0x5A
    // bytes, and both its first byte and Name must still hold 0x5A afterwards.
    for (int i : {1, -1}) {
        TExtentionInfo other;
        std::memset(static_cast<void *>(&other), 0x5A, sizeof other);
        info(i, &other);
        EXPECT_EQ(other.Name[0], 0x5A) << i;
        EXPECT_EQ(reinterpret_cast<const unsigned char *>(&other)[0], 0x5A) << i;
    }
}

TEST_F(DispatchPlugin, NewFormForTheExactIdentifierTextOnly)
{
    auto get = resolve<TGetQvExtention>("GetQvExtention");
    ASSERT_TRUE(get);
    IQvExtention *first = nullptr, *second = nullptr;
    get(DocID_VesselArrivals.text, &first);
    get(DocID_VesselArrivals.text, &second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each call makes a new form, and a form starts with handle 0.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetHandle(), QvHandle(0));

    // Near misses of the identifier text: all lower case, and the 36 characters after its first
    // one.
    const QByteArray lower = QByteArray(DocID_VesselArrivals.text).toLower();
    const QByteArray bare = QByteArray(DocID_VesselArrivals.text).mid(1, 36);
    for (const char *text : {lower.constData(), bare.constData(), DocID_Vehicles.text, static_cast<const char *>(nullptr)}) {
        // Preset to 0x1 so that a call leaving ext unwritten fails the check; each refused text
        // must set it to nullptr.
        IQvExtention *ext = reinterpret_cast<IQvExtention *>(0x1);
        get(text, &ext);
        EXPECT_EQ(ext, nullptr) << (text ? text : "nil");
    }
}
