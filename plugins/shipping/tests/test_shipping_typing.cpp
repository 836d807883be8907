// Every edit and editable grid cell of the load instruction, load order, bill
// of lading and underload list, typed as a user types (real key events on the
// focused widget): a long paste, a pasted line break
// and extra decimals are refused with a message naming what the user sees, or
// kept exactly as typed; never cut or rounded without a word.
#include "choicewindow.h"
#include "forms.h"
#include "typedtextcheck.h"

#include <gtest/gtest.h>

using namespace qvtest;

TEST(ShippingTyping, TypedTextsAreRefusedOrKeptAsTyped)
{
    const QStringList problems[] = {
        typedTextProblemsOf<TfLoadInstr>(QString::fromUtf8("инструкция")),
        typedTextProblemsOf<TfLoadOrder>(QString::fromUtf8("поручение")),
        typedTextProblemsOf<TfExpBll>(QString::fromUtf8("коносамент")),
        typedTextProblemsOf<TfUL_list>(QString::fromUtf8("справка о недогрузе")),
    };
    for (const QStringList &p : problems)
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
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

// The chosen rows of the item picker come only from the candidates: Ins and
// Down under the last row add none, and typing stays on the row chosen.
TEST(ShippingTyping, TheItemPickerAddsNoChosenRowWithTheKeys)
{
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
    ASSERT_EQ(grid->model()->rowCount(), 1);
    grid->view()->setFocus();
    grid->setCurrentRow(0);
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Down}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(grid->model()->rowCount(), 1) << key;
        EXPECT_EQ(slct.recordCount(), 1) << key;
        EXPECT_EQ(grid->currentRow(), 0) << key;
    }
    EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u'\n').toStdString();
}
