// Texts typed and pasted into grid cells with real key events: stored exactly
// as typed, or refused with a message that names the column by its title;
// never cut to the field or rounded to its decimals.
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Turns the UTF-8 literals below, most of them Cyrillic titles and messages, into QString.
QString u(const char *t) { return QString::fromUtf8(t); }

// A grid column bound to a field; a title with "|" stacks two levels, and refusals name it with
// the levels joined by ", ", as "вес (кг), брутто" shows.
GridColumn titled(const char *field, const char *title)
{
    GridColumn c;
    c.fieldName = u(field);
    c.title = u(title);
    return c;
}

} // namespace

TEST(GridTyping, CellsKeepWhatIsTypedOrRefuseItNamingTheColumn)
{
    enum class How { Type, Paste };
    // Each case names the column by field, how the text goes in, the expected refusal, and the
    // text the cell must then hold.
    const struct
    {
        const char *column;
        How how;
        const char *text;
        const char *refusal; // empty: stored as typed
        const char *stored;
    } cases[] = {
        {"cstmCargo_code", How::Paste, "720851000912", "", "720851000912"},
        {"cstmCargo_code", How::Paste, "7208510009123", "Поле «код ТНВЭД»: текст длиннее 12 знаков.", ""},
        {"cstmCargo_code", How::Paste, "72085\n10009",
         "Поле «код ТНВЭД»: текст в одну строку не может содержать перевод строки.", ""},
        {"cargoDescription", How::Paste, "", "", ""}, // a 256-letter paste: see below
        {"cargoWeightGross", How::Type, "0.0004",
         "Поле «вес (кг), брутто»: значение «0.0004» содержит больше 3 знаков после запятой.", ""},
        {"cargoWeightGross", How::Type, "1,0005",
         "Поле «вес (кг), брутто»: значение «1,0005» содержит больше 3 знаков после запятой.", ""},
        {"cargoWeightGross", How::Type, "1,5", "", "1,5"},
        {"cargoWeightGross", How::Type, "abc", "Поле «вес (кг), брутто»: значение «abc» не является числом.", ""},
        {"cstmDeclCargo_SN", How::Type, "99999999999",
         "Поле «№№ товара»: значение «99999999999» вне допустимого диапазона (от -2147483648 до 2147483647).", ""},
    };
    // A 256-character text, one over the description field's 255, built here since the table holds
    // only literals.
    const QString longText(256, QChar(0x0416));
    // Typed on a stored line, and on a new line the clerk adds with Ins.
    for (const bool newLine : {false, true})
    for (const auto &c : cases) {
        const bool longDescription = QString::fromUtf8(c.column) == u"cargoDescription";
        const QString text = longDescription ? longText : u(c.text);
        const QString refusal = longDescription ? u("Поле «описание груза»: текст длиннее 255 знаков.") : u(c.refusal);
        SCOPED_TRACE(std::string(newLine ? "new line, " : "stored line, ") + c.column + " <- " + text.left(20).toStdString());

        ClientDataSet ds;
        Field sn(u("cstmDeclCargo_SN"), FieldType::Integer);
        // The field sizes set the limits the cases test: 12 characters for the code, 255 for the
        // description and 3 decimals for the weight.
        ASSERT_TRUE(ds.createDataSet({sn, Field(u("cstmCargo_code"), FieldType::String, 12),
                                      Field(u("cargoDescription"), FieldType::String, 255),
                                      Field(u("cargoWeightGross"), FieldType::BCD, 3, 12)}));
        // The stored line is posted and its change log merged, so its update status reads
        // Unmodified and a refused edit can be told from a stored one.
        if (!newLine) {
            ASSERT_TRUE(ds.append());
            ds.setValue(u"cstmDeclCargo_SN", 1);
            ASSERT_TRUE(ds.post());
            ds.mergeChangeLog();
        }
        QDialog window;
        auto *lay = new QVBoxLayout(&window);
        auto *grid = new DataGrid;
        grid->setColumns({titled("cstmDeclCargo_SN", "№№ товара"), titled("cstmCargo_code", "код ТНВЭД"),
                          titled("cargoDescription", "описание груза"), titled("cargoWeightGross", "вес (кг)|брутто")});
        grid->setDataSet(&ds);
        grid->setEditable(true);
        lay->addWidget(grid);
        // Each refusal is one dataSetError emission whose first argument is the message.
        QSignalSpy refused(grid, &DataGrid::dataSetError);
        window.resize(600, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // Finds the grid column bound to the case's field; every case field is among the four grid
        // columns, so the loop stops.
        int column = 0;
        while (grid->columns()[column].fieldName != u(c.column))
            ++column;
        grid->view()->setFocus();
        // Ins on the empty dataset adds the one line the cell is then typed into.
        if (newLine) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
            ASSERT_EQ(grid->model()->rowCount(), 1);
        }
        grid->view()->setCurrentIndex(grid->model()->index(0, column));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // Ctrl+A selects the editor's text so the typed or pasted text replaces it rather than
        // adding to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (c.how == How::Paste) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(editor, text);
        }
        // The editor takes the whole text, even past the field size; the limits apply only when
        // Return commits it.
        EXPECT_EQ(editor->text(), text) << "the cell editor cuts nothing";
        QTest::keyClick(editor, Qt::Key_Return);
        if (refusal.isEmpty()) {
            EXPECT_EQ(refused.count(), 0) << (refused.isEmpty() ? "" : refused[0][0].toString().toStdString());
            EXPECT_EQ(grid->model()->index(0, column).data(Qt::EditRole).toString(), longDescription ? text : u(c.stored));
        } else {
            ASSERT_EQ(refused.count(), 1);
            EXPECT_EQ(refused[0][0].toString(), refusal);
            // A refused new line leaves no record and no value in the field; a refused edit of the
            // stored line leaves it Unmodified.
            if (newLine)
                EXPECT_TRUE(ds.isEmpty() && ds.isNull(ds.fieldIndex(u(c.column)))) << "nothing of it is stored";
            else
                EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified) << "nothing of it is stored";
        }
    }
}

// A new line typed cell by cell waits for a value it must have that comes in
// a later cell; left without it, the clerk is told which column lacks it and
// is taken back to the line; with it, the line is stored.
TEST(GridTyping, ANewLineWaitsForItsRequiredCellsAndNamesTheOneLeftEmpty)
{
    // Both fields are required, so a new line cannot be posted until both have values.
    ClientDataSet ds;
    Field name(u("varName"), FieldType::String, 20);
    name.required = true;
    Field value(u("varValue"), FieldType::String, 20);
    value.required = true;
    ASSERT_TRUE(ds.createDataSet({name, value}));
    ASSERT_TRUE(ds.append());
    ds.setValue(u"varName", u("A"));
    ds.setValue(u"varValue", u("1"));
    ASSERT_TRUE(ds.post());
    QDialog window;
    auto *lay = new QVBoxLayout(&window);
    auto *grid = new DataGrid;
    grid->setColumns({titled("varName", "переменная"), titled("varValue", "значение")});
    grid->setDataSet(&ds);
    grid->setEditable(true);
    lay->addWidget(grid);
    QSignalSpy refused(grid, &DataGrid::dataSetError);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid->view()->setFocus();
    grid->setCurrentRow(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // a new line under the last
    ASSERT_EQ(grid->currentRow(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    // Typing on the focused view opens the cell with "B"; Return commits only the cell, since the
    // line still lacks its second value.
    QTest::keyClicks(QApplication::focusWidget(), u("B"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(refused.count(), 0) << (refused.isEmpty() ? "" : refused[0][0].toString().toStdString());
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), u("B"));

    // Up leaves the line without its value: refused, naming the column, and back on the line.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Events still queued from the key are run before the spy is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][0].toString(), u("Поле «значение» должно иметь значение"));
    EXPECT_EQ(grid->currentRow(), 1);
    // The dataset is still inserting the new line, so what was typed is kept for the clerk to
    // finish.
    EXPECT_EQ(ds.state(), qv::DataSetState::Insert);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClicks(QApplication::focusWidget(), u("2"));
    // With both values present Return posts the line: no new refusal, Browse state and two
    // records, the new one last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(ds.state(), qv::DataSetState::Browse);
    ASSERT_EQ(ds.recordCount(), 2);
    ds.last();
    EXPECT_EQ(ds.value(u"varName").toString(), u("B"));
    EXPECT_EQ(ds.value(u"varValue").toString(), u("2"));
}

TEST(GridTyping, ARowTheDatasetRefusesToLeaveNamesTheColumn)
{
    ClientDataSet ds;
    Field sn(u("raItem_SN"), FieldType::Integer);
    sn.required = true;
    ASSERT_TRUE(ds.createDataSet({sn, Field(u("cargoDescr"), FieldType::String, 20)}));
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(ds.append());
        ds.setValue(u"raItem_SN", i);
        ASSERT_TRUE(ds.post());
    }
    DataGrid grid;
    grid.setColumns({titled("raItem_SN", "№ п/п"), titled("cargoDescr", "груз")});
    grid.setDataSet(&ds);
    grid.setEditable(true);
    QSignalSpy refused(&grid, &DataGrid::dataSetError);
    ds.first();
    // Editing the first record and clearing its required number, then moving the grid's current
    // cell to row 1, makes the dataset leave a row it cannot post.
    ASSERT_TRUE(ds.edit());
    ds.setValue(u"raItem_SN", QVariant::fromValue(nullptr));
    grid.view()->setCurrentIndex(grid.model()->index(1, 1));
    ASSERT_EQ(refused.count(), 1);
    // The refusal names the column by its grid title, not by the field name.
    EXPECT_TRUE(refused[0][0].toString().contains(u("«№ п/п»"))) << refused[0][0].toString().toStdString();
    EXPECT_FALSE(refused[0][0].toString().contains(u("raItem_SN"))) << refused[0][0].toString().toStdString();
}
