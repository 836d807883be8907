// Loads qv_railapps the way the host does: one type, named the same twice,
// and an application form for the exact identifier text only.
#include "qvIntrf.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <cstring>
#include <dlfcn.h>

namespace {

template <class F>
F resolve(const char *name)
{
    static void *handle = [] {
        void *h = dlopen(QV_RAILAPPS_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (h)
            reinterpret_cast<TInitAppScreen>(dlsym(h, "InitAppScreen"))(qApp, nullptr);
        return h;
    }();
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

} // namespace

TEST(RailAppsPlugin, OneTypeNamedTwice)
{
    auto count = resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount");
    auto info = resolve<TGetSupportedQvExtention>("GetSupportedQvExtention");
    ASSERT_TRUE(count && info);
    EXPECT_EQ(count(), 1);
    TExtentionInfo rec{};
    info(0, &rec);
    EXPECT_EQ(rec.Guid, DocID_GU12Applications.guid);
    EXPECT_STREQ(rec.Name, "Заявка ГУ-12");
    EXPECT_STREQ(rec.Description, "Заявка ГУ-12");
    for (int i : {1, -1}) {
        std::memset(static_cast<void *>(&rec), 0x5A, sizeof rec);
        info(i, &rec);
        EXPECT_EQ(reinterpret_cast<const unsigned char *>(&rec)[0], 0x5A) << i;
        EXPECT_EQ(rec.Name[0], 0x5A) << i;
    }
}

TEST(RailAppsPlugin, NewFormForTheExactIdentifierTextOnly)
{
    auto get = resolve<TGetQvExtention>("GetQvExtention");
    ASSERT_TRUE(get);
    IQvExtention *first = nullptr, *second = nullptr;
    get(DocID_GU12Applications.text, &first);
    get(DocID_GU12Applications.text, &second);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    for (const QByteArray &text : {QString::fromLatin1(DocID_GU12Applications.text).toLower().toLatin1(),
                                   QByteArray(DocID_CustomsDeclarations.text), QByteArray()}) {
        IQvExtention *ext = reinterpret_cast<IQvExtention *>(0x1);
        get(text.isEmpty() ? nullptr : text.constData(), &ext);
        EXPECT_EQ(ext, nullptr) << text.constData();
    }
}
