// Loads qv_roadfreight the way the host does: the advertised count, the four
// types with their names, records left alone past them, and a form for each
// exact identifier text only.
#include "qvIntrf.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <cstring>
#include <dlfcn.h>

namespace {

// The plugin is loaded once for the whole suite. RTLD_NOW makes unresolved symbols fail at load,
// and RTLD_LOCAL keeps its symbols out of the global namespace.
class RoadfreightPlugin : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        handle = dlopen(QV_ROADFREIGHT_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto init = reinterpret_cast<TInitAppScreen>(dlsym(handle, "InitAppScreen"));
        ASSERT_NE(init, nullptr);
        // InitAppScreen gets the running application and a null second argument, before any test
        // resolves the other entries.
        init(qApp, nullptr);
    }
    template <class F>
    static F resolve(const char *name)
    {
        // This returns null for a missing export, which each test asserts against before calling.
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    // The handle is shared by all tests in the suite and is never closed.
    static inline void *handle = nullptr;
};

// The order matches the record indexes 0 to 3 that GetSupportedQvExtention is asked for.
const TDocId *const kIds[] = {&DocID_Partners, &DocID_CmrCargoes, &DocID_CmrServices, &DocID_Agreements};

} // namespace

TEST_F(RoadfreightPlugin, FourTypesUnderAnAdvertisedCountOfSix)
{
    auto count = resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount");
    auto info = resolve<TGetSupportedQvExtention>("GetSupportedQvExtention");
    ASSERT_TRUE(count && info);
    // The advertised count is 6, though only four records are filled.
    EXPECT_EQ(count(), 6);
    const struct
    {
        const char *name;
        const char *description;
    } expected[] = {
        {"СП бизнес-партнеров", "Справочник бизнес-партнеров"},
        {"СП комерческих грузов", "Справочник комерческих грузов"},
        {"СП комерческих услуг", "Справочник комерческих услуг"},
        {"Договора", "Реестр договоров"},
    };
    for (int i = 0; i < 4; ++i) {
        TExtentionInfo rec{};
        info(i, &rec);
        EXPECT_EQ(rec.Guid, kIds[i]->guid) << i;
        EXPECT_STREQ(rec.Name, expected[i].name) << i;
        EXPECT_STREQ(rec.Description, expected[i].description) << i;
    }
    // The two advertised entries past the list, and indexes beyond the count.
    for (int i : {4, 5, 6, -1}) {
        TExtentionInfo rec;
        // Filling the record with a known byte makes any write by info show up as a changed byte.
        std::memset(static_cast<void *>(&rec), 0x5A, sizeof rec);
        info(i, &rec);
        const auto *bytes = reinterpret_cast<const unsigned char *>(&rec);
        bool untouched = true;
        for (std::size_t b = 0; b < sizeof rec; ++b)
            untouched = untouched && bytes[b] == 0x5A;
        EXPECT_TRUE(untouched) << i;
    }
}

TEST_F(RoadfreightPlugin, FormsForExactIdentifierTextsOnly)
{
    auto get = resolve<TGetQvExtention>("GetQvExtention");
    ASSERT_TRUE(get);
    for (const TDocId *id : kIds) {
        IQvExtention *ext = nullptr;
        get(id->text, &ext);
        ASSERT_NE(ext, nullptr) << id->text;
        void *same = nullptr;
        // Asking for the extension's own interface returns the same pointer.
        EXPECT_EQ(ext->QueryInterface(IID_IQvExtention, &same), QV_S_OK);
        EXPECT_EQ(same, ext);
        EXPECT_EQ(ext->GetHandle(), QvHandle(0)); // no window until it is shown
        // each call gives a form of its own
        IQvExtention *other = nullptr;
        get(id->text, &other);
        EXPECT_NE(other, nullptr);
        EXPECT_NE(other, ext);
    }
    // These texts are near misses: the agreements text lowercased, the partners text without its
    // first and last characters, the ids of another type, and an empty text.
    const QByteArray lower = QString::fromLatin1(DocID_Agreements.text).toLower().toLatin1();
    const QByteArray unbraced = QByteArray(DocID_Partners.text).mid(1, 36);
    for (const QByteArray &text : {lower, unbraced, QByteArray(DocID_Cargoes.text), QByteArray()}) {
        // ext is preset to a non-null value, so the check proves that get writes null rather than
        // leaving it alone.
        IQvExtention *ext = reinterpret_cast<IQvExtention *>(0x1);
        get(text.constData(), &ext);
        EXPECT_EQ(ext, nullptr) << text.constData();
    }
    IQvExtention *ext = reinterpret_cast<IQvExtention *>(0x1);
    get(nullptr, &ext);
    EXPECT_EQ(ext, nullptr);
}
