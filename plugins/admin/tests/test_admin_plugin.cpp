// Loads qv_admin the way the host does: three types, and a form for each exact
// identifier text (the catalog picker's identifier has no form here).
#include "qvIntrf.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <cstring>
#include <dlfcn.h>

namespace {

void *handle()
{
    // The library is opened with every symbol bound at once and initialised a single time per
    // process, on first use, with the running application and a null second argument. A failed
    // dlopen leaves a null handle, which each test asserts against, printing dlerror.
    static void *h = [] {
        void *lib = dlopen(QV_ADMIN_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (lib)
            reinterpret_cast<TInitAppScreen>(dlsym(lib, "InitAppScreen"))(qApp, nullptr);
        return lib;
    }();
    return h;
}

template <class F>
F resolve(const char *name)
{
    // Casts the named export to the function type the caller expects; an export that is not there
    // gives a null pointer.
    return reinterpret_cast<F>(dlsym(handle(), name));
}

// The three type identifiers in the order the plugin reports them; GetQvExtention is matched
// against exactly this text.
const char *const kEntities = "{E3894595-82CC-4667-A114-8CB2E87A3392}";
const char *const kGroups = "{9BB6DDC1-3BBE-4148-AC64-BA1CDBA394C4}";
const char *const kUsers = "{674896DE-4D11-431E-A8D7-33BB880E6488}";

} // namespace

TEST(AdminPlugin, ThreeTypesInTheirOrder)
{
    ASSERT_NE(handle(), nullptr) << dlerror();
    auto count = resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount");
    auto info = resolve<TGetSupportedQvExtention>("GetSupportedQvExtention");
    ASSERT_TRUE(count && info);
    EXPECT_EQ(count(), 3);
    const char *expected[][3] = {{kEntities, "Обьекты", "Зарегестрированные обьекты"},
                                 {kGroups, "Группы", "Группы пользователей"},
                                 {kUsers, "Пользователи", "Пользователи системы"}};
    for (int i = 0; i < 3; ++i) {
        TExtentionInfo rec{};
        info(i, &rec);
        EXPECT_EQ(qvGuidToText(rec.Guid), std::string(expected[i][0])) << i;
        EXPECT_STREQ(rec.Name, expected[i][1]);
        EXPECT_STREQ(rec.Description, expected[i][2]);
    }
    // Index 3 is one past the last type. The record is first filled with a marker byte, so a first
    // Name character still equal to it shows the call left the record alone.
    TExtentionInfo rec;
    std::memset(static_cast<void *>(&rec), 0x5A, sizeof rec);
    info(3, &rec);
    EXPECT_EQ(rec.Name[0], 0x5A);
}

TEST(AdminPlugin, FormsForExactIdentifierTextsOnly)
{
    ASSERT_NE(handle(), nullptr) << dlerror();
    auto get = resolve<TGetQvExtention>("GetQvExtention");
    for (const char *id : {kEntities, kGroups, kUsers}) {
        IQvExtention *ext = nullptr;
        get(id, &ext);
        ASSERT_NE(ext, nullptr) << id;
        void *same = nullptr;
        // QueryInterface for the extension's own interface must return the very same pointer, and
        // a newly made form reports handle zero.
        EXPECT_EQ(ext->QueryInterface(IID_IQvExtention, &same), QV_S_OK);
        EXPECT_EQ(same, ext);
        EXPECT_EQ(ext->GetHandle(), QvHandle(0));
    }
    // A lower-cased copy of the users identifier and an identifier of no type here must both give
    // null. The out pointer is preset to a non-null value, so null shows the call cleared it.
    for (const QByteArray &text : {QString::fromLatin1(kUsers).toLower().toLatin1(),
                                  QByteArray("{7888DA44-B6B6-4DBD-931A-885CAB01DB72}")}) {
        IQvExtention *ext = reinterpret_cast<IQvExtention *>(0x1);
        get(text.constData(), &ext);
        EXPECT_EQ(ext, nullptr);
    }
    // A null identifier also clears the out pointer rather than leaving the preset value.
    IQvExtention *ext = reinterpret_cast<IQvExtention *>(0x1);
    get(nullptr, &ext);
    EXPECT_EQ(ext, nullptr);
}
