/*
 * Checks the print setup dialog: it opens with the first form chosen and the combined and PDF
 * boxes hidden, so setup() gives form 10, combined, no PDF; the other two buttons give forms 11
 * and 12; and at opening size the layout check finds nothing unreadable.
 */
#include "orderdialog.h"
#include "layoutcheck.h"

#include <QCheckBox>
#include <QRadioButton>
#include <gtest/gtest.h>

TEST(TfRepSetup, FormsAndHiddenDefaults)
{
    TfRepSetup dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки печати"));
    EXPECT_TRUE(dialog.rbKalmetTovarNo->isChecked());
    EXPECT_TRUE(dialog.cbPr->isHidden());
    EXPECT_TRUE(dialog.cbPdf->isHidden());
    qv::order::PrintSetup s = dialog.setup();
    EXPECT_EQ(s.form, 10);
    EXPECT_TRUE(s.combined);
    EXPECT_FALSE(s.pdf);

    dialog.rbKalmetTovar->setChecked(true);
    EXPECT_EQ(dialog.setup().form, 11);
    dialog.rbKalmetTovarPoz->setChecked(true);
    EXPECT_EQ(dialog.setup().form, 12);
    EXPECT_EQ(dialog.rbKalmetTovarPoz->text(), QStringLiteral("КАЛМЕТ - Товар № в позиции"));
}

TEST(TfRepSetup, OpensWithEverythingReadable)
{
    TfRepSetup dialog;
    // Any problem text found is joined into the failure message, so an empty list is the pass
    // condition.
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&dialog, QStringLiteral("commands-order-print"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
