/*
 * Checks the print dialog's entries and what options() returns. It also checks that showing the
 * dialog resets the form choice and that it opens readable at its own size.
 */
#include "billdialog.h"
#include "layoutcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

TEST(TfSetupBll, EntriesAndTheFirstChosenEachTimeItShows)
{
    TfSetupBll dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Печать коносамента"));
    ASSERT_EQ(dialog.cbTip->count(), 3);
    EXPECT_EQ(dialog.cbTip->itemText(0), QStringLiteral("Стандартная"));
    EXPECT_EQ(dialog.cbTip->itemText(1), QStringLiteral("С размерами"));
    EXPECT_EQ(dialog.cbTip->itemText(2), QStringLiteral("Стандартная c НЕТТО"));
    EXPECT_EQ(dialog.cbTip->currentIndex(), 0);
    EXPECT_FALSE(dialog.cbDateKon->isChecked());

    dialog.cbTip->setCurrentIndex(2);
    dialog.cbDateKon->setChecked(true);
    const qv::bll::PrintOptions o = dialog.options();
    EXPECT_EQ(o.form, 2);
    EXPECT_TRUE(o.fullDate);

    // Showing the dialog runs showEvent, which moves the form back to index 0 after it was set to
    // 2.
    dialog.show();
    EXPECT_EQ(dialog.cbTip->currentIndex(), 0);
    dialog.hide();
}

TEST(TfSetupBll, OpensWithEverythingReadable)
{
    TfSetupBll dialog;
    // An empty problem list passes; any problems are printed one per line.
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&dialog, QStringLiteral("commands-bill-print"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
