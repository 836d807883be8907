#pragma once
// The checks every one-type editor library passes, loaded as the host loads
// it: its type list and its forms by identifier text.

#include "pluginlibrary.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace qvtest {

// The count export's answer, entry 0, and records left untouched at the other indices.
inline void expectOneType(const PluginLibrary &lib, int announced, const TDocId &id, const char *name,
                          const char *description, std::initializer_list<int> untouched)
{
    auto count = lib.resolve<TGetSupportedQvExtentionCount>("GetSupportedQvExtentionCount");
    auto info = lib.resolve<TGetSupportedQvExtention>("GetSupportedQvExtention");
    ASSERT_TRUE(count && info);
    EXPECT_EQ(count(), announced);
    TExtentionInfo rec{};
    info(0, &rec);
    EXPECT_EQ(rec.Guid, id.guid);
    EXPECT_STREQ(rec.Name, name);
    EXPECT_STREQ(rec.Description, description);
    for (int i : untouched) {
        std::memset(static_cast<void *>(&rec), 0x5A, sizeof rec);
        info(i, &rec);
        EXPECT_EQ(reinterpret_cast<const unsigned char *>(&rec)[0], 0x5A) << i;
        EXPECT_EQ(rec.Name[0], 0x5A) << i;
    }
}

// A new form for each call with the exact identifier text; none for its lower
// case spelling, for the other texts given, or for no text.
inline void expectFormsFor(const PluginLibrary &lib, const TDocId &id, std::initializer_list<const char *> others)
{
    auto get = lib.resolve<TGetQvExtention>("GetQvExtention");
    ASSERT_TRUE(get);
    IQvExtention *first = nullptr, *second = nullptr;
    get(id.text, &first);
    get(id.text, &second);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetHandle(), QvHandle(0)); // no window until it is shown
    const QByteArray lower = QByteArray(id.text).toLower();
    std::vector<const char *> refused{lower.constData(), nullptr};
    refused.insert(refused.end(), others);
    for (const char *text : refused) {
        IQvExtention *ext = reinterpret_cast<IQvExtention *>(0x1);
        get(text, &ext);
        EXPECT_EQ(ext, nullptr) << (text ? text : "(null)");
    }
}

} // namespace qvtest
