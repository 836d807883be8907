// Every edit and editable grid cell of the receiving act, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "uRecAct.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

using namespace qvtest;

TEST(WarehouseTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const QStringList problems[] = {
        typedTextProblemsOf<TfRecAct>(QString::fromUtf8("приемный акт")),
    };
    for (const QStringList &p : problems)
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
}
