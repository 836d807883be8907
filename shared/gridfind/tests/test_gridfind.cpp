// The shared find dialog over a grid: where "Найти далее" moves, what it says
// when nothing holds the text, and Ctrl+F opening it on the current column.
#include "gridfind.h"
#include "layoutcheck.h"
#include "qv/datagrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

qv::GridColumn column(const char *field, const char *title)
{
    qv::GridColumn c;
    c.fieldName = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.width = 120;
    return c;
}

class GridFind : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.createDataSet({qv::Field(QStringLiteral("number"), qv::FieldType::String, 20),
                          qv::Field(QStringLiteral("weight"), qv::FieldType::Float)});
        const std::pair<const char *, double> rows[] = {
            {"TKRU1001", 10.5}, {"ABCU2002", 20}, {"tkru3003", 30}, {"XYZU4004", 40.25}};
        for (const auto &[n, w] : rows) {
            ds.append();
            ds.setValue(0, QString::fromUtf8(n));
            ds.setValue(1, w);
            ds.post();
        }
        ds.first();
        grid.setColumns({column("number", "контейнер"), column("weight", "вес|брутто")});
        grid.setDataSet(&ds);
        grid.resize(400, 200);
    }

    qv::ClientDataSet ds;
    qv::DataGrid grid;
    QStringList told;
    qv::GridFindDialog::Tell tell = [this](QWidget *, const QString &t) { told << t; };
};

} // namespace

TEST_F(GridFind, FindNextMovesToTheNextRowHoldingTheText)
{
    const struct
    {
        int column;
        int fromRow;     // 1-based
        const char *text;
        int toRow;       // where the grid stands after the press
        bool found;
    } cases[] = {
        {0, 1, "tkru", 3, true},       // the next, not the current row; letter case ignored
        {0, 3, "TKRU", 1, true},       // wrapping round
        {0, 2, "2002", 2, true},       // only the current row holds it: found again after wrapping round
        {0, 1, "нет такого", 1, false},
        {0, 1, "", 1, false},          // nothing to look for
        {1, 1, "40,25", 4, true},      // numbers as they are shown
        {1, 4, "0", 1, true},
    };
    for (const auto &c : cases) {
        ds.setRecNo(c.fromRow);
        grid.syncCurrentFromDataSet();
        qv::GridFindDialog dlg(&grid, c.column, tell, nullptr);
        dlg.edText->setText(QString::fromUtf8(c.text));
        const bool found = dlg.findNext();
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(ds.recNo(), c.toRow) << c.text;
        EXPECT_EQ(grid.view()->currentIndex().row() + 1, c.toRow) << c.text;
    }
}

TEST_F(GridFind, NothingFoundIsToldOnce)
{
    qv::GridFindDialog dlg(&grid, 0, tell, nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Поиск: контейнер"));
    dlg.edText->setText(QStringLiteral("QQQ"));
    dlg.btnNext->click();
    EXPECT_EQ(told, QStringList{QStringLiteral("Значение не найдено")});
    dlg.edText->setText(QStringLiteral("xyz"));
    dlg.btnNext->click();
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(ds.recNo(), 4);

    // A closed dataset finds nothing and moves nothing.
    ds.close();
    EXPECT_FALSE(dlg.findNext());
}

TEST_F(GridFind, CtrlFOpensTheDialogOnTheCurrentColumn)
{
    QWidget window;
    grid.setParent(&window);
    qv::GridFindDialog::install(&grid, tell, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid.view()->setCurrentIndex(grid.view()->model()->index(1, 1));
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
    auto *dlg = window.findChild<qv::GridFindDialog *>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->fieldName(), QStringLiteral("weight"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Поиск: вес брутто")); // both title levels
    EXPECT_TRUE(qv::testing::checkWindowAtOpeningSize(dlg, QStringLiteral("GridFindDialog")).isEmpty());
    dlg->close();
    QApplication::processEvents();
    grid.setParent(nullptr);
}
