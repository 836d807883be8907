// The header-with-items window side: the items grid follows the item dataset
// through loads, edits and a rolled-back save.
#include "editorform.h"
#include "fakehost.h"

#include <gtest/gtest.h>

#include "qv/datasetmodel.h"

#include <QPushButton>
#include <QDateTime>
#include <QLineEdit>
#include <QTableView>
#include <QApplication>
#include <QCloseEvent>
#include <QTest>

using namespace qvtest;
using qv::Field;
using qv::FieldType;

namespace {

// Header-with-items form built from fixed specs: a header record keyed on doc_id, and items keyed
// on item_id that point back to the header through doc_code. The constructor lays out one panel
// with a text control bound to doc_no, and an items grid with a single weight column.
class DeclarationForm : public qv::HeaderItemsForm
{
public:
    DeclarationForm()
        : HeaderItemsForm(header(), items())
    {
        // The first test finds a QLineEdit whose object name is doc_no and expects it to show the
        // loaded header's A-1.
        auto *panel = addPanel(QStringLiteral("Общие данные"));
        addText(panel, QStringLiteral("номер"), QStringLiteral("doc_no"));
        qv::GridColumn weight;
        weight.fieldName = QStringLiteral("weight");
        weight.title = QStringLiteral("вес");
        // Weight is the grid's only column, so column 0 of the view is weight. The keyboard tests
        // open index(row, 0) and then read weight back from the item dataset.
        addItemsGrid({weight});
    }
    // saveParams gives the order of the @name=value pairs in the save statement. The record editor
    // tests show the same order for their own spec.
    static qv::RecordSpec header()
    {
        qv::RecordSpec s;
        s.keyField = QStringLiteral("doc_id");
        s.getProc = QStringLiteral("doc_get");
        s.saveProc = QStringLiteral("doc_save");
        s.dropProc = QStringLiteral("doc_drop");
        s.saveParams = {QStringLiteral("doc_id"), QStringLiteral("doc_no")};
        s.fields = {Field(QStringLiteral("doc_id"), FieldType::Integer),
                    Field(QStringLiteral("doc_no"), FieldType::String, 20)};
        return s;
    }
    // headerRef names the item field that holds the header key. In the expected save statement it
    // comes after the listed saveParams as "@doc_code = 8", taken from the header's doc_id.
    static qv::ItemSpec items()
    {
        qv::ItemSpec s;
        s.keyField = QStringLiteral("item_id");
        s.headerRef = QStringLiteral("doc_code");
        s.listProc = QStringLiteral("docItems_list");
        s.saveProc = QStringLiteral("docItem_save");
        s.dropProc = QStringLiteral("docItem_drop");
        s.saveParams = {QStringLiteral("item_id"), QStringLiteral("weight")};
        s.fields = {Field(QStringLiteral("item_id"), FieldType::Integer),
                    Field(QStringLiteral("doc_code"), FieldType::Integer),
                    Field(QStringLiteral("weight"), FieldType::Integer)};
        return s;
    }
};

// Document 8 ("A-1") with its one item (81, weight 10), as the server reads them.
Answer oneItemDocument(const QString &sql)
{
    // Replies are chosen by a substring of the statement text. Any other statement gets a
    // default-constructed Answer.
    if (sql.contains(QLatin1String("doc_get")))
        return {true, packet({intField("doc_id"), textField("doc_no")}, {{8, QStringLiteral("A-1")}})};
    if (sql.contains(QLatin1String("docItems_list")))
        return {true, packet({intField("item_id"), intField("doc_code"), intField("weight")}, {{81, 8, 10}})};
    return {};
}

} // namespace

// The server lists two items for document 8 and refuses docItem_save. Saving the added third item
// therefore fails inside the transaction and is rolled back, while the grid and dataset keep the
// unsaved line.
TEST(HeaderItemsForm, GridFollowsTheItemsThroughARolledBackSave)
{
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    nav.answer = [](const QString &sql) -> Answer {
        if (sql.contains(QLatin1String("doc_get")))
            return {true, packet({intField("doc_id"), textField("doc_no")}, {{8, QStringLiteral("A-1")}})};
        if (sql.contains(QLatin1String("docItems_list")))
            return {true, packet({intField("item_id"), intField("doc_code"), intField("weight")}, {{81, 8, 10}, {82, 8, 20}})};
        // A false first member marks a failed call, the same shape the record editor tests use for
        // "call failed".
        if (sql.contains(QLatin1String("docItem_save")))
            return {false, {}};
        return {};
    };
    // The folder's selection is the one row with key 8, which the edit command loads through
    // doc_get.
    folder.select(packet({intField("doc_id")}, {{8}}));
    DeclarationForm form;
    ScriptedDialogs user;
    form.setDialogs(&user);
    // A single yes is ready for the question asked on closing. After the failed save the added
    // item is still pending, with changeCount 1.
    user.answers = {true};
    // The script runs while the form is open. Returning false ends the run without OK, so Execute
    // answers resCancelled.
    user.script = [&]() -> bool {
        qv::DataSetModel *model = form.itemsGrid()->model();
        EXPECT_EQ(model->rowCount(), 2);
        EXPECT_EQ(form.window()->findChild<QLineEdit *>(QStringLiteral("doc_no"))->text(), QStringLiteral("A-1"));
        qv::ClientDataSet &items = form.editor().items();
        // Append, set and post add a third item with a null item_id and weight 30, purely on the
        // client.
        EXPECT_TRUE(items.append());
        EXPECT_TRUE(items.setValue(u"weight", 30));
        EXPECT_TRUE(items.post());
        // The view is refreshed before the row count is checked, so the grid reflects the posted
        // row.
        form.refreshView();
        EXPECT_EQ(model->rowCount(), 3);
        form.btnApply()->click(); // the item save fails: everything goes back
        // After the rollback the added line is still shown and still counted as one pending
        // change, so the user can save again without retyping it.
        EXPECT_EQ(model->rowCount(), 3);
        EXPECT_EQ(items.changeCount(), 1);
        return false;
    };
    const char *res = nullptr;
    EXPECT_EQ(form.Execute(cmdDocEdit, 0, 0, &folder, res), resCancelled);
    // mid(2) skips the two reads (doc_get and docItems_list). Only the new item is sent, with a
    // null key and doc_code taken from header key 8, between begin tran and rollback. The
    // unchanged header sends nothing.
    EXPECT_EQ(nav.statements.mid(2), (QStringList{QStringLiteral("begin tran"),
                                                  QStringLiteral("exec frwd.dbo.docItem_save @item_id=null, @weight=30, @doc_code = 8"),
                                                  QStringLiteral("rollback")}));
}

// Return in an open cell editor must write the cell into the item dataset without triggering the
// dialog's default button, and without sending anything to the server.
TEST(HeaderItemsForm, EnterInAGridCellCommitsTheCellAndDoesNotPressOk)
{
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    nav.answer = oneItemDocument;
    folder.select(packet({intField("doc_id")}, {{8}}));
    DeclarationForm form;
    ScriptedDialogs user;
    form.setDialogs(&user);
    user.answers = {true};
    bool closedByOk = false;
    // closedByOk records whether QDialog::accepted fired at any point during the script.
    QObject::connect(form.window(), &QDialog::accepted, [&] { closedByOk = true; });
    user.script = [&]() -> bool {
        // The window is shown so the view can take focus and open a cell editor.
        form.window()->show();
        QTableView *view = form.itemsGrid()->view();
        const QModelIndex cell = view->model()->index(0, 0);
        view->setFocus();
        view->setCurrentIndex(cell);
        // edit() opens the delegate's editor, a QLineEdit child of the viewport, which the next
        // line looks up.
        view->edit(cell);
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return false;
        // Selecting everything first makes the typed "15" replace the stored 10 rather than extend
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("15"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Pending events are processed so that any queued accept would already have fired before
        // closedByOk is checked.
        QApplication::processEvents();
        EXPECT_FALSE(closedByOk);
        EXPECT_EQ(form.editor().items().value(u"weight").toInt(), 15);
        EXPECT_TRUE(form.window()->isVisible());
        // No begin tran means committing a cell touched only the client dataset.
        EXPECT_FALSE(nav.statements.contains(QStringLiteral("begin tran")));
        // The window is hidden before the script returns so it does not stay visible after the
        // run.
        form.window()->hide();
        return false;
    };
    const char *res = nullptr;
    form.Execute(cmdDocEdit, 0, 0, &folder, res);
}

// DateTime fields shown through a bound line edit: midnight shows as dd.MM.yyyy, any other time
// adds " hh:mm", and null shows empty. Typed text in either form is read back as that wall-clock
// value, e.g. "01.02.2027 08:05" becomes 2027-02-01 08:05.
TEST(FieldBinder, DatesReadAndTypedAsTheUserWritesThem)
{
    struct Case {
        const char *what;
        QVariant stored;
        const char *shown;
        const char *typed;
        QDateTime read;
    };
    const Case cases[] = {
        {"a date", QDateTime(QDate(2026, 12, 10), QTime(0, 0)), "10.12.2026", "11.12.2026",
         QDateTime(QDate(2026, 12, 11), QTime(0, 0))},
        {"a date with a time", QDateTime(QDate(2026, 12, 10), QTime(14, 30)), "10.12.2026 14:30", "01.02.2027 08:05",
         QDateTime(QDate(2027, 2, 1), QTime(8, 5))},
        {"no date", QVariant(), "", "03.01.2026", QDateTime(QDate(2026, 1, 3), QTime(0, 0))},
    };
    for (const Case &c : cases) {
        qv::ClientDataSet ds;
        // The dataset has the single field d, so field index 0 below is d.
        ASSERT_TRUE(ds.createDataSet({Field(QStringLiteral("d"), FieldType::DateTime)}));
        ds.append();
        // For "no date" nothing is written, so the field stays null and must show as an empty
        // string.
        if (c.stored.isValid())
            ds.setValue(0, c.stored);
        ds.post();
        // The binder reaches the dataset only through this callback, which returns the same ds on
        // every call.
        qv::FieldBinder binder([&ds]() -> qv::ClientDataSet & { return ds; });
        QLineEdit edit;
        binder.bindText(&edit, QStringLiteral("d"));
        // refresh() copies the current dataset value into the line edit; the first expectation
        // checks that direction.
        binder.refresh();
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown)) << c.what;

        edit.setText(QString::fromUtf8(c.typed));
        // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to make
        // the binder take the text as typed.
        emit edit.textEdited(edit.text());
        // post() commits whatever the binder wrote before the stored value is compared.
        ds.post();
        // A wall-clock value, whatever its zone tag.
        EXPECT_EQ(ds.value(0).toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"), c.read.toString(u"yyyy-MM-dd hh:mm:ss.zzz")) << c.what;
    }
}

namespace {

// A stored document of two lines (10 and 20) opened for editing; script plays the clerk.
void editTwoLines(DeclarationForm &form, RecordingNavigator &nav, ScriptedDialogs &user,
                  const std::function<void(QTableView *)> &script)
{
    // Document 8 (A-1) with two stored items, 81 with weight 10 and 82 with weight 20. Every other
    // statement gets a default Answer.
    nav.answer = [](const QString &sql) -> Answer {
        if (sql.contains(QLatin1String("doc_get")))
            return {true, packet({intField("doc_id"), textField("doc_no")}, {{8, QStringLiteral("A-1")}})};
        if (sql.contains(QLatin1String("docItems_list")))
            return {true, packet({intField("item_id"), intField("doc_code"), intField("weight")},
                                 {{81, 8, 10}, {82, 8, 20}})};
        return {};
    };
    FakeFolder folder(&nav);
    folder.select(packet({intField("doc_id")}, {{8}}));
    form.setDialogs(&user);
    // Two yes answers are queued for whatever questions the scripted steps lead to.
    user.answers = {true, true};
    user.script = [&]() -> bool {
        form.window()->show();
        // The keyboard steps go to QApplication::focusWidget(), which is only set while the window
        // is active, so the test waits for activation.
        form.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.window()));
        QTableView *view = form.itemsGrid()->view();
        view->setFocus();
        // An ASSERT failing inside script returns only from that lambda. The window is still
        // hidden and the run still ends.
        script(view);
        form.window()->hide();
        return false;
    };
    const char *res = nullptr;
    form.Execute(cmdDocEdit, 0, 0, &folder, res);
}

// Weights of all items in the dataset's current order. The bookmark puts the cursor back, so the
// caller's current line is unchanged by the walk.
QList<int> weights(qv::ClientDataSet &items)
{
    QList<int> out;
    const qv::Bookmark keep = items.bookmark();
    for (items.first(); !items.eof(); items.next())
        out << items.value(u"weight").toInt();
    items.gotoBookmark(keep);
    return out;
}

} // namespace

// Down on the last line with its cell editor open commits the cell and adds
// a line under it, as Down does without an editor; what is typed next lands there.
TEST(HeaderItemsForm, DownOnTheLastLineWithAnOpenEditorCommitsAndAddsALine)
{
    DeclarationForm form;
    RecordingNavigator nav;
    ScriptedDialogs user;
    editTwoLines(form, nav, user, [&](QTableView *view) {
        // Row 1 is the last of the two stored lines.
        view->setCurrentIndex(view->model()->index(1, 0));
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("25"));
        // Down is pressed inside the editor, not on the view. Both the commit of "25" and the new
        // line must come from that one key.
        QTest::keyClick(editor, Qt::Key_Down);
        EXPECT_EQ(view->model()->rowCount(), 3) << "a line is added";
        EXPECT_EQ(view->currentIndex().row(), 2);
        // F2 opens an editor on the new line, and the focus moves into it.
        QTest::keyClick(view, Qt::Key_F2);
        auto *next = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(next, nullptr);
        QTest::keyClicks(next, QStringLiteral("30"));
        QTest::keyClick(next, Qt::Key_Return);
        // 20 became 25 and the new line holds 30, so three lines remain in the order they were
        // made.
        EXPECT_EQ(weights(form.editor().items()), QList<int>({10, 25, 30}));
    });
}

// Ins on a line just added with Down and not typed into puts the new line
// where Ins was pressed (at the end), not above the last stored line.
TEST(HeaderItemsForm, InsOnAnUntouchedAppendedLineAddsTheLineThere)
{
    DeclarationForm form;
    RecordingNavigator nav;
    ScriptedDialogs user;
    editTwoLines(form, nav, user, [&](QTableView *view) {
        view->setCurrentIndex(view->model()->index(1, 0));
        // Down on the last line without an editor adds an empty line at row 2.
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), 2);
        QTest::keyClick(view, Qt::Key_Insert);
        EXPECT_EQ(view->model()->rowCount(), 3);
        EXPECT_EQ(view->currentIndex().row(), 2) << "the new line is where Ins was pressed";
        // Typing into the view opens the cell editor with this key. Return then goes to the editor
        // that now has focus.
        QTest::keyClicks(view, QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The stored 10 and 20 are untouched and only the one new line, 5, is added at the end.
        EXPECT_EQ(weights(form.editor().items()), QList<int>({10, 20, 5}));
    });
}

// Every way of closing the window with a cell typed and its editor still
// open takes the cell as a click on "Отмена" does: the dataset gets the value
// and the close question is asked ("Нет": the window stays, the value with
// it). The window manager's close box lost the value without a word.
TEST(HeaderItemsForm, EveryWayOfClosingWithACellOpenAsksAboutTheUnsavedLine)
{
    // Three ways of closing: a close event on the native window, a click on the Cancel button, and
    // a direct reject().
    enum class Close { CloseBox, CancelClicked, Reject };
    const struct
    {
        const char *what;
        Close close;
    } ways[] = {
        {"the close box", Close::CloseBox},
        {"\"Отмена\" clicked", Close::CancelClicked},
        {"the window rejected (Esc outside the cell)", Close::Reject},
    };
    // Each way gets its own navigator, folder, form and dialogs, so questions and answers from one
    // way do not carry into the next.
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        RecordingNavigator nav;
        FakeFolder folder(&nav);
        nav.answer = oneItemDocument;
        folder.select(packet({intField("doc_id")}, {{8}}));
        DeclarationForm form;
        ScriptedDialogs user;
        form.setDialogs(&user);
        // The one answer is no, so the window must stay open after the question.
        user.answers = {false};
        user.script = [&]() -> bool {
            QDialog *window = form.window();
            window->show();
            // The window must be exposed before activation, so keys reach the focus widget.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            window->activateWindow();
            QTableView *view = form.itemsGrid()->view();
            view->setFocus();
            // Row 0 is item 81, weight 10, and column 0 is weight.
            view->setCurrentIndex(view->model()->index(0, 0));
            // The first key opens the cell's editor, which takes the next.
            for (const char key : {'1', '5'})
                QTest::keyClick(QApplication::focusWidget(), key);
            // Before closing, the typed "15" must still sit in the open editor, not yet in the
            // dataset.
            EXPECT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr) << "the cell's editor is open";
            switch (way.close) {
            case Close::CloseBox: {
                // The close event goes to the QWindow behind the dialog, as the window manager's
                // close box would send it, rather than through a QDialog call.
                QCloseEvent close;
                QApplication::sendEvent(window->windowHandle(), &close);
                break;
            }
            case Close::CancelClicked: QTest::mouseClick(form.btnCancel(), Qt::LeftButton); break;
            case Close::Reject: window->reject(); break;
            }
            // Events are processed so a close handled through the event loop has finished before
            // the checks.
            QApplication::processEvents();
            // Exactly one question per close, and it is the unsaved-changes question.
            EXPECT_EQ(user.questions, QStringList{qv::kUnsavedQuestion});
            EXPECT_TRUE(window->isVisible());
            // The open cell's text reached the item dataset even though the editor was never
            // committed by a key.
            EXPECT_EQ(form.editor().items().value(u"weight").toInt(), 15);
            window->hide();
            return false;
        };
        const char *res = nullptr;
        form.Execute(cmdDocEdit, 0, 0, &folder, res);
        // The script ran exactly once, so the window was shown only once.
        EXPECT_EQ(user.runs, 1);
    }
}
