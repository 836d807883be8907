// Every edit and editable grid cell of the GU-12 application, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "railapps.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

using namespace qvtest;

TEST(RailappsTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const QStringList problems[] = {
        typedTextProblemsOf<TfGU12>(QString::fromUtf8("заявка ГУ-12")),
    };
    for (const QStringList &p : problems)
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
}
