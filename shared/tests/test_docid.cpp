/*
 * Checks every constant in allDocIds: each prints from its GUID and parses back to it unchanged,
 * no two texts are equal, and each text is the 38-character braced form with no lower-case letter.
 */
#include "uDocID.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(DocId, EveryConstantRoundTripsThroughItsText)
{
    for (const TDocId *id : allDocIds) {
        SCOPED_TRACE(id->text);
        EXPECT_EQ(qvGuidToText(id->guid), id->text);
        TGUID parsed;
        ASSERT_TRUE(qvGuidFromText(id->text, parsed));
        EXPECT_EQ(parsed, id->guid);
    }
}

TEST(DocId, NoTwoConstantsAreEqual)
{
    std::set<std::string> texts;
    for (const TDocId *id : allDocIds)
        EXPECT_TRUE(texts.insert(id->text).second) << id->text;
    // Equal texts would fail the insert above, so a set of 42 means all 42 entries of the array
    // are distinct.
    EXPECT_EQ(texts.size(), 42u);
}

TEST(DocId, TextsAreUpperCaseBracedForm)
{
    for (const TDocId *id : allDocIds) {
        const std::string t = id->text;
        // 38 is 32 hex digits, four hyphens and two braces.
        ASSERT_EQ(t.size(), 38u);
        for (char c : t)
            EXPECT_FALSE(c >= 'a' && c <= 'z') << t;
    }
}
