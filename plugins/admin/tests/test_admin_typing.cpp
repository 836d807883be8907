// Every edit and editable grid cell of the user, group and entity cards, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "forms.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

using namespace qvtest;

TEST(AdminTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const QStringList problems[] = {
        typedTextProblemsOf<TfUser>(QString::fromUtf8("пользователь")),
        typedTextProblemsOf<TfGroup>(QString::fromUtf8("группа")),
        typedTextProblemsOf<TfEntity>(QString::fromUtf8("обьект")),
    };
    for (const QStringList &p : problems)
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
}
