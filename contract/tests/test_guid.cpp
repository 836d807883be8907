/*
 * Unit tests of the GUID text form and of qvCopyText: parsing takes either case and writes upper
 * case, and every malformed text (short, unbraced, a non-hex digit, a wrong separator, a trailing
 * character, null) returns false with the target unchanged.
 */
#include "qvGuid.h"
#include "qvText.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Guid, ParsesEitherCaseAndWritesUpperCase)
{
    TGUID g;
    ASSERT_TRUE(qvGuidFromText("{ef3a91d1-461a-4134-9dfd-7529cb077f7b}", g));
    EXPECT_EQ(qvGuidToText(g), "{EF3A91D1-461A-4134-9DFD-7529CB077F7B}");
    EXPECT_EQ(g, qvGuid("{EF3A91D1-461A-4134-9DFD-7529CB077F7B}"));
}

TEST(Guid, RefusesMalformedTextAndLeavesTheGuid)
{
    const TGUID before = qvGuid("{059F7338-9231-4833-90E6-2E353D367D43}");
    for (const char *bad : {"", "{059F7338-9231-4833-90E6-2E353D367D4}", "059F7338-9231-4833-90E6-2E353D367D43",
                            "{059F7338-9231-4833-90E6-2E353D367D4G}", "{059F7338+9231-4833-90E6-2E353D367D43}",
                            "{059F7338-9231-4833-90E6-2E353D367D43}x"}) {
        TGUID g = before;
        EXPECT_FALSE(qvGuidFromText(bad, g)) << bad;
        EXPECT_EQ(g, before);
    }
    TGUID g = before;
    EXPECT_FALSE(qvGuidFromText(nullptr, g));
}

TEST(Text, CopyCutsOnCharacterBoundary)
{
    char buf[6];
    // Each letter is two bytes, so n starts at 5, lands on the continuation byte of "в", steps
    // back to 4 and copies exactly two letters.
    qvCopyText(buf, "абв"); // 6 bytes: only two letters fit beside the NUL
    EXPECT_STREQ(buf, "аб");
    qvCopyText(buf, "abc");
    EXPECT_STREQ(buf, "abc");
    qvCopyText(buf, nullptr);
    EXPECT_STREQ(buf, "");
}
