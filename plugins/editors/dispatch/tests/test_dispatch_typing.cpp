// Every edit and editable grid cell of the vessel call, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "vslarrival.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

using namespace qvtest;

TEST(DispatchTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const QStringList problems[] = {
        typedTextProblemsOf<TfVslArrival>(QString::fromUtf8("судозаход")),
    };
    for (const QStringList &p : problems)
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
}
