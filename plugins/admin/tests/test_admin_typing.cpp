// Every edit and editable grid cell of the user, group and entity cards, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "forms.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

using namespace qvtest;
using namespace Qt::StringLiterals;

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

// A card whose record must have some values: "Ok" with one of them left empty
// names it by the label the clerk sees, sends nothing and puts the focus into
// it; filled in, the record is written. The group card is the one card whose
// record has such values (the documents' records take theirs from the server,
// which marks none).
TEST(AdminTyping, AnEmptyRequiredFieldIsNamedByItsLabel)
{
    const struct
    {
        const char *what;
        QStringList typed; // label=text, typed into the edit with real keys
        const char *refusal; // empty: the group is written
        const char *focused;
    } cases[] = {
        {"only the English description", {u"Описание английское=Shift"_s}, "Поле «Описание русское» должно иметь значение.",
         "Описание русское"},
        {"only the Russian description", {u"Описание русское=Smena"_s}, "Поле «Описание английское» должно иметь значение.",
         "Описание английское"},
        {"the print label alone", {u"Метка для печати=Sm"_s}, "Поле «Описание русское» должно иметь значение.",
         "Описание русское"},
        {"both descriptions", {u"Описание русское=Smena"_s, u"Описание английское=Shift"_s}, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TfGroup form;
        RecordingNavigator nav;
        FakeFolder folder(&nav);
        WindowCheck user;
        user.answers = QList<bool>(10, true);
        form.setDialogs(&user);
        user.onWindow = [&](QDialog &window) {
            const QList<QLineEdit *> edits = typableEdits(window);
            auto editOf = [&](const QString &label) -> QLineEdit * {
                for (QLineEdit *e : edits)
                    if (labelOf(e) == label)
                        return e;
                return nullptr;
            };
            for (const QString &t : c.typed) {
                QLineEdit *edit = editOf(t.section(u'=', 0, 0));
                ASSERT_NE(edit, nullptr) << t.toStdString();
                edit->setFocus();
                QTest::keyClicks(QApplication::focusWidget(), t.section(u'=', 1));
            }
            QTest::mouseClick(okButton(window), Qt::LeftButton);
            if (*c.refusal) {
                EXPECT_EQ(user.errors, QStringList{QString::fromUtf8(c.refusal)});
                EXPECT_TRUE(nav.statements.filter(u"qvGroup_write"_s).isEmpty()) << nav.statements.join(u'\n').toStdString();
                EXPECT_EQ(QApplication::focusWidget(), editOf(QString::fromUtf8(c.focused)));
            } else {
                EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u'\n').toStdString();
                EXPECT_EQ(nav.statements.filter(u"qvGroup_write"_s).size(), 1) << nav.statements.join(u'\n').toStdString();
            }
        };
        const char *res = nullptr;
        form.Execute(cmdDocNew, 0, 0, &folder, res);
        EXPECT_EQ(user.runs, 1);
    }
}
