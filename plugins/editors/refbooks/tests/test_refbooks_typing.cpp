// Every edit and editable grid cell of the reference books, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "refbooks.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

using namespace qvtest;

TEST(RefbooksTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const QStringList problems[] = {
        typedTextProblemsOf<TrefCrgGropp>(QString::fromUtf8("группы грузов")),
        typedTextProblemsOf<TfRefCargo>(QString::fromUtf8("грузы")),
        typedTextProblemsOf<TfRefPacket>(QString::fromUtf8("упаковки")),
        typedTextProblemsOf<TfRefRegion>(QString::fromUtf8("районы")),
        typedTextProblemsOf<TfRefStorage>(QString::fromUtf8("склады")),
        typedTextProblemsOf<TfStPlace>(QString::fromUtf8("складские площадки")),
        typedTextProblemsOf<TfDockPlace>(QString::fromUtf8("места погрузки/выгрузки")),
    };
    for (const QStringList &p : problems)
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
}
