/*
 * Tests the conversion between dataset fields and editor text, and the memo dialog itself. They
 * run on one posted row holding a string with a tab, a memo ending in CR LF, a blob with a bare LF
 * and an integer. Dialog runs are answered by a zero-time timer that fills the editor and clicks
 * OK or Cancel inside the modal loop.
 */
#include "qv/clientdataset.h"
#include "uSM_edt.h"
#include "layoutcheck.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class MemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ds.createDataSet({Field("s", FieldType::String, 20), Field("m", FieldType::Memo),
                                      Field("b", FieldType::Blob), Field("n", FieldType::Integer)}));
        ASSERT_TRUE(ds.append());
        ds.setValue(0, QStringLiteral("a\tb"));
        ds.setValue(1, QStringLiteral("one\r\ntwo\r\n"));
        ds.setValue(2, QByteArray("x\ny"));
        ds.setValue(3, 5);
        ASSERT_TRUE(ds.post());
    }
    ClientDataSet ds;
};

void answer(const QString &text, bool ok)
{
    QTimer::singleShot(0, [text, ok]() {
        auto *dlg = qobject_cast<TfSMEdit *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->edMain->setPlainText(text);
        (ok ? dlg->btnOk : dlg->btnCancel)->click();
    });
}

} // namespace

TEST_F(MemoTest, EditorTextFromTheField)
{
    EXPECT_EQ(memoEditorText(ds, 0), "a\tb");
    // The CR LF ends become LF and the last one is dropped.
    EXPECT_EQ(memoEditorText(ds, 1), "one\ntwo");
    EXPECT_EQ(memoEditorText(ds, 2), "x\ny");
    // An integer field is not text, so the editor starts empty.
    EXPECT_EQ(memoEditorText(ds, 3), "");
}

TEST_F(MemoTest, WritesBackAsTextOrLines)
{
    ASSERT_TRUE(ds.edit());
    ASSERT_TRUE(applyMemoEditorText(ds, 0, "O'Brien\tx"));
    ASSERT_TRUE(applyMemoEditorText(ds, 1, "one\nthree"));
    ASSERT_TRUE(applyMemoEditorText(ds, 2, "z"));
    QString err;
    EXPECT_FALSE(applyMemoEditorText(ds, 3, "7", &err));
    EXPECT_FALSE(err.isEmpty());
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(ds.value(0).toString(), "O'Brien\tx");
    // Each memo line gets CR LF, the last one included; the blob gets the same as UTF-8 bytes.
    EXPECT_EQ(ds.value(1).toString(), "one\r\nthree\r\n");
    EXPECT_EQ(ds.value(2).toByteArray(), QByteArray("z\r\n"));
    // Reading it back gives the same lines: repeated edits do not grow the text.
    EXPECT_EQ(memoEditorText(ds, 1), "one\nthree");
}

TEST_F(MemoTest, NotEditingFailsWithTheDataSetsMessage)
{
    QString err;
    // The row was posted and edit() was not called, so setValue fails and its message is passed
    // on.
    EXPECT_FALSE(applyMemoEditorText(ds, 0, "x", &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(ds.value(0).toString(), "a\tb");
}

TEST_F(MemoTest, DialogOkWritesCancelDoesNot)
{
    TfSMEdit probe;
    EXPECT_EQ(probe.windowTitle(), "Редактор текста");
    EXPECT_EQ(probe.btnOk->text(), "Ок");
    EXPECT_EQ(probe.btnCancel->text(), "Отмена");
    EXPECT_FALSE(probe.edMain->tabChangesFocus());

    ASSERT_TRUE(ds.edit());
    answer("new text", false);
    // Cancel returns false and leaves the value alone.
    EXPECT_FALSE(EditMemoField(ds, 1, nullptr));
    EXPECT_EQ(ds.value(1).toString(), "one\r\ntwo\r\n");
    answer("line 1\nline 2", true);
    EXPECT_TRUE(EditMemoField(ds, 1, nullptr));
    EXPECT_EQ(ds.value(1).toString(), "line 1\r\nline 2\r\n");
    // If a dialog opened here, nothing would answer it and exec would not return.
    EXPECT_FALSE(EditMemoField(ds, 3, nullptr)); // not a text field: no dialog at all
}


TEST_F(MemoTest, OpensWithEverythingReadable)
{
    QStringList problems;
    QTimer::singleShot(0, [&problems]() {
        auto *dlg = qobject_cast<TfSMEdit *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // The check runs on the dialog while it is open, before Cancel closes it.
        problems = qv::testing::checkWindowAtOpeningSize(dlg, QStringLiteral("shared-text-editor"));
        dlg->btnCancel->click();
    });
    ASSERT_TRUE(ds.edit());
    EditMemoField(ds, 1, nullptr);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
