// Every edit and editable grid cell of the customs declaration, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "customs.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

using namespace qvtest;

TEST(CustomsTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const QStringList problems[] = {
        typedTextProblemsOf<TfGTD>(QString::fromUtf8("таможенная декларация")),
    };
    for (const QStringList &p : problems)
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
}

// As a clerk meets it: a declaration number pasted one character too long
// stays whole in its edit, "Ок" names the field and saves nothing; the number
// mended, "Ок" saves it. ($QV_TYPING_PICTURES keeps a picture of the window.)
TEST(CustomsTyping, ANumberPastedTooLongIsRefusedNamingTheFieldAndSavedOnceMended)
{
    TfGTD form;
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    WindowCheck user;
    user.answers = QList<bool>(10, true);
    form.setDialogs(&user);
    const QString tooLong = QStringLiteral("10702030/141226/00000012");
    user.onWindow = [&](QDialog &window) {
        auto *number = window.findChild<QLineEdit *>(QStringLiteral("cstmDocNumber"));
        ASSERT_NE(number, nullptr);
        number->setFocus();
        pasteIntoFocus(tooLong);
        EXPECT_EQ(number->text(), tooLong);
        if (const QString dir = qEnvironmentVariable("QV_TYPING_PICTURES"); !dir.isEmpty())
            window.grab().save(dir + QStringLiteral("/customs_number_too_long.png"));
        QTest::mouseClick(okButton(window), Qt::LeftButton);
        EXPECT_EQ(user.errors, QStringList{QString::fromUtf8("Поле «номер декларации»: текст длиннее 23 знаков.")});
        EXPECT_TRUE(nav.statements.filter(QStringLiteral("_save")).isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), number) << "the refused edit takes the focus";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::mouseClick(okButton(window), Qt::LeftButton);
        EXPECT_EQ(nav.statements.filter(QStringLiteral("@cstmDocNumber='10702030/141226/0000001'")).size(), 1)
            << nav.statements.join(u'\n').toStdString();
    };
    const char *res = nullptr;
    form.Execute(cmdDocNew, 0, 0, &folder, res);
    EXPECT_EQ(user.runs, 1);
}
