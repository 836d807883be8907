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

QString u(const char *t) { return QString::fromUtf8(t); }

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
    const QString longText(256, QChar(0x0416));
    for (const auto &c : cases) {
        const bool longDescription = QString::fromUtf8(c.column) == u"cargoDescription";
        const QString text = longDescription ? longText : u(c.text);
        const QString refusal = longDescription ? u("Поле «описание груза»: текст длиннее 255 знаков.") : u(c.refusal);
        SCOPED_TRACE(std::string(c.column) + " <- " + text.left(20).toStdString());

        ClientDataSet ds;
        Field sn(u("cstmDeclCargo_SN"), FieldType::Integer);
        ASSERT_TRUE(ds.createDataSet({sn, Field(u("cstmCargo_code"), FieldType::String, 12),
                                      Field(u("cargoDescription"), FieldType::String, 255),
                                      Field(u("cargoWeightGross"), FieldType::BCD, 3, 12)}));
        ASSERT_TRUE(ds.append());
        ds.setValue(u"cstmDeclCargo_SN", 1);
        ASSERT_TRUE(ds.post());
        ds.mergeChangeLog();
        QDialog window;
        auto *lay = new QVBoxLayout(&window);
        auto *grid = new DataGrid;
        grid->setColumns({titled("cstmDeclCargo_SN", "№№ товара"), titled("cstmCargo_code", "код ТНВЭД"),
                          titled("cargoDescription", "описание груза"), titled("cargoWeightGross", "вес (кг)|брутто")});
        grid->setDataSet(&ds);
        grid->setEditable(true);
        lay->addWidget(grid);
        QSignalSpy refused(grid, &DataGrid::dataSetError);
        window.resize(600, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        int column = 0;
        while (grid->columns()[column].fieldName != u(c.column))
            ++column;
        grid->view()->setFocus();
        grid->view()->setCurrentIndex(grid->model()->index(0, column));
        QTest::keyClick(grid->view(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (c.how == How::Paste) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(editor, text);
        }
        EXPECT_EQ(editor->text(), text) << "the cell editor cuts nothing";
        QTest::keyClick(editor, Qt::Key_Return);
        if (refusal.isEmpty()) {
            EXPECT_EQ(refused.count(), 0) << (refused.isEmpty() ? "" : refused[0][0].toString().toStdString());
            EXPECT_EQ(grid->model()->index(0, column).data(Qt::EditRole).toString(), longDescription ? text : u(c.stored));
        } else {
            ASSERT_EQ(refused.count(), 1);
            EXPECT_EQ(refused[0][0].toString(), refusal);
            EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified) << "nothing of it is stored";
        }
    }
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
    ASSERT_TRUE(ds.edit());
    ds.setValue(u"raItem_SN", QVariant::fromValue(nullptr));
    grid.view()->setCurrentIndex(grid.model()->index(1, 1));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_TRUE(refused[0][0].toString().contains(u("«№ п/п»"))) << refused[0][0].toString().toStdString();
    EXPECT_FALSE(refused[0][0].toString().contains(u("raItem_SN"))) << refused[0][0].toString().toStdString();
}
