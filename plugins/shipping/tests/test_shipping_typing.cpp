// Every edit and editable grid cell of the load instruction, load order, bill of lading and underload list, typed as a user types
// (real key events on the focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "choicewindow.h"
#include "forms.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

using namespace qvtest;

TEST(ShippingTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<qv::DocExtension>()> make;
    } forms[] = {
        {"инструкция", [] { return std::make_unique<TfLoadInstr>(); }},
        {"поручение", [] { return std::make_unique<TfLoadOrder>(); }},
        {"коносамент", [] { return std::make_unique<TfExpBll>(); }},
        {"справка о недогрузе", [] { return std::make_unique<TfUL_list>(); }},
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

// The load order's item picker: what its grid of chosen items refuses is said,
// naming the column, and a typed quantity that fits is kept.
TEST(ShippingTyping, TheItemPickerSaysWhatItsGridRefuses)
{
    const struct
    {
        const char *typed;
        const char *refusal; // empty: kept
        const char *kept;
    } cases[] = {
        {"abc", "Поле «брутто, поручение»: значение «abc» не является числом.", ""},
        {"12,5", "", "12,5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        qv::ClientDataSet exst, slct;
        ASSERT_TRUE(exst.createDataSet(shipping::loadOrderItemSpec().fields));
        ASSERT_TRUE(exst.append());
        exst.setValue(u"raItem_code", 41);
        ASSERT_TRUE(exst.post());
        ScriptedDialogs user;
        TfSelRAItems picker(exst, slct, nullptr, &user);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        exst.first();
        picker.append();
        qv::DataGrid *grid = picker.chosenGrid();
        int column = -1;
        for (int i = 0; i < grid->columns().size() && column < 0; ++i)
            if (grid->columns()[i].fieldName == u"loiWghtGr" && grid->columns()[i].visible && !grid->columns()[i].readOnly)
                column = i;
        ASSERT_GE(column, 0);
        grid->view()->setFocus();
        grid->view()->setCurrentIndex(grid->model()->index(0, column));
        QTest::keyClick(grid->view(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        if (*c.refusal) {
            EXPECT_EQ(user.errors, QStringList{QString::fromUtf8(c.refusal)});
        } else {
            EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u'\n').toStdString();
            EXPECT_EQ(grid->model()->index(0, column).data(Qt::EditRole).toString(), QString::fromUtf8(c.kept));
        }
    }
}
