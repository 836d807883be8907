// Every edit and editable grid cell of the partner, cargo, service and contract forms, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "rfforms.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

using namespace qvtest;

TEST(RoadfreightTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const QStringList problems[] = {
        typedTextProblemsOf<TfRefClient>(QString::fromUtf8("бизнес-партнер")),
        typedTextProblemsOf<TfRefCmrCargo>(QString::fromUtf8("коммерческий груз")),
        typedTextProblemsOf<TfRefCmrService>(QString::fromUtf8("коммерческая услуга")),
        typedTextProblemsOf<TfAgreement>(QString::fromUtf8("договор")),
    };
    for (const QStringList &p : problems)
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
}
