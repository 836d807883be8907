// Every edit and editable grid cell of the user, group and entity cards, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "forms.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

using namespace qvtest;

TEST(AdminTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<admin::AdminCard>()> make;
    } forms[] = {
        {"пользователь", [] { return std::make_unique<TfUser>(); }},
        {"группа", [] { return std::make_unique<TfGroup>(); }},
        {"обьект", [] { return std::make_unique<TfEntity>(); }},
    };
    for (const auto &f : forms) {
        auto form = f.make();
        RecordingNavigator nav;
        FakeFolder folder(&nav);
        const QString name = QString::fromUtf8(f.what);
        int edits = 0, cells = 0;
        QStringList problems = typedEditProblems(*form, &folder, nav, name, &edits);
        problems += typedCellProblems(*form, &folder, name, &cells);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        EXPECT_GT(edits + cells, 0) << f.what << ": nothing to type into";
        std::cout << f.what << ": " << edits << " edits, " << cells << " grid columns\n";
    }
}
