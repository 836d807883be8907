/*
 * Tests the column settings rules on a four-column sample whose "груз|…" titles form a group, then
 * drives the dialog over a grid with three real rows. The rule tests read state, order and
 * visibility through treeOrder, columnOrder and apply. The dialog tests press its buttons and tree
 * items and read the preview grid and the dialog's result. Modal runs are answered by a zero-time
 * timer that acts once the dialog's event loop is running.
 */
#include "columnsettings.h"
#include "qv/clientdataset.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"
#include "uGC_Setting.h"
#include "layoutcheck.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qv;

namespace {

GridColumn col(const QString &field, const QString &title, bool visible = true)
{
    GridColumn c;
    c.fieldName = field;
    c.title = title;
    c.visible = visible;
    return c;
}

// "№" | "груз|порт" "груз|вес" (hidden) | "штук" (a required field)
GridColumns sample()
{
    return {col("id", "№"), col("port", "груз|порт"), col("weight", "груз|вес", false), col("pieces", "штук")};
}

QStringList fieldsOf(const GridColumns &cols)
{
    QStringList out;
    // A trailing "-" marks a hidden column, so one list checks both order and visibility.
    for (const GridColumn &c : cols)
        out.append(c.fieldName + (c.visible ? "" : "-"));
    return out;
}

ColumnSettings loaded()
{
    ColumnSettings s;
    // Weight is required but hidden, so it loads Hidden; only pieces, required and shown, loads
    // Locked.
    s.load(sample(), [](const QString &f) { return f == "pieces" || f == "weight"; });
    return s;
}

} // namespace

TEST(ColumnSettings, StatesFromTheColumns)
{
    const ColumnSettings s = loaded();
    QStringList seen;
    // States print as their enum values: 0 group, 1 hidden, 2 visible, 3 locked.
    for (int n : s.treeOrder())
        seen.append(s.nodes()[n].text + "=" + QString::number(int(s.nodes()[n].state)));
    // A required field that is hidden can be shown; only a shown one is locked.
    EXPECT_EQ(seen, (QStringList{"№=2", "груз=0", "порт=2", "вес=1", "штук=3"}));
}

TEST(ColumnSettings, ToggleRules)
{
    ColumnSettings s = loaded();
    // The roots are №, груз and штук, so index 1 is the group.
    const int group = s.roots()[1];
    EXPECT_FALSE(s.toggle(group));
    EXPECT_EQ(s.nodes()[group].state, ColumnNodeState::Group);
    EXPECT_FALSE(s.toggle(s.nodeOfColumn(3))); // locked
    EXPECT_EQ(s.nodes()[s.nodeOfColumn(3)].state, ColumnNodeState::Locked);
    EXPECT_TRUE(s.toggle(s.nodeOfColumn(2)));
    EXPECT_TRUE(s.toggle(s.nodeOfColumn(0)));
    // Weight was toggled from hidden to shown and id from shown to hidden; the order is unchanged.
    EXPECT_EQ(fieldsOf(s.apply(sample())), (QStringList{"id-", "port", "weight", "pieces"}));
    EXPECT_TRUE(s.toggle(s.nodeOfColumn(0)));
    EXPECT_EQ(s.nodes()[s.nodeOfColumn(0)].state, ColumnNodeState::Visible);
    EXPECT_FALSE(s.toggle(-1));
}

TEST(ColumnSettings, MovesAmongSiblings)
{
    ColumnSettings s = loaded();
    const int group = s.roots()[1];
    EXPECT_FALSE(s.moveUp(s.roots()[0]));    // first already
    EXPECT_FALSE(s.moveDown(s.roots()[2]));  // last already
    EXPECT_FALSE(s.moveUp(s.nodeOfColumn(1))); // first inside its group
    // Порт and вес swap inside the group, giving columns 0, 2, 1, 3.
    EXPECT_TRUE(s.moveDown(s.nodeOfColumn(1)));
    EXPECT_EQ(s.columnOrder(), (QList<int>{0, 2, 1, 3}));
    EXPECT_TRUE(s.moveUp(group));            // the group moves with its columns
    // The roots are now груз, №, штук, with вес before порт inside the group.
    EXPECT_EQ(s.columnOrder(), (QList<int>{2, 1, 0, 3}));
    EXPECT_TRUE(s.moveDown(s.roots()[1]));   // "№" after "штук"
    EXPECT_EQ(s.columnOrder(), (QList<int>{2, 1, 3, 0}));
    GridColumns current = sample();
    // The width travels with the column: id ends last and keeps 33, while weight stays hidden and
    // keeps its full title.
    current[0].width = 33;
    const GridColumns out = s.apply(current);
    EXPECT_EQ(fieldsOf(out), (QStringList{"weight-", "port", "pieces", "id"}));
    EXPECT_EQ(out[3].width, 33);
    EXPECT_EQ(out[0].title, "груз|вес");
}

namespace {

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QList<Field> fields = {Field("id", FieldType::Integer), Field("port", FieldType::String, 20),
                               Field("weight", FieldType::Float), Field("pieces", FieldType::Integer)};
        // Only pieces is required here, so in the dialog weight is a plain hidden column and
        // pieces is locked.
        fields[3].required = true;
        ASSERT_TRUE(ds.createDataSet(fields));
        for (int i = 1; i <= 3; ++i) {
            ds.append();
            ds.setValue(0, i);
            ds.setValue(3, i * 2);
            ASSERT_TRUE(ds.post());
        }
        grid.setColumns(sample());
        grid.setDataSet(&ds);
    }
    QTreeWidgetItem *itemOf(TfGrdColSetting &dlg, const QString &text)
    {
        const auto found = dlg.tv->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        // value(0) gives a null item when nothing matches, which the ASSERT in the test catches.
        return found.value(0);
    }

    ClientDataSet ds;
    DataGrid grid;
};

} // namespace

TEST_F(DialogTest, TreeButtonsAndPreview)
{
    TfGrdColSetting dlg;
    dlg.prepare(grid);
    EXPECT_EQ(dlg.windowTitle(), "Настройка колонок");
    EXPECT_EQ(dlg.btnUp->text(), "Вверх");
    EXPECT_EQ(dlg.btnOk->text(), "Ok");
    EXPECT_EQ(dlg.btnCancel->text(), "Отмена");
    EXPECT_EQ(dlg.grd->model()->rowCount(), 3); // the real rows
    QTreeWidgetItem *weight = itemOf(dlg, "вес");
    QTreeWidgetItem *pieces = itemOf(dlg, "штук");
    QTreeWidgetItem *group = itemOf(dlg, "груз");
    ASSERT_TRUE(weight && pieces && group);
    EXPECT_EQ(weight->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(pieces->flags() & Qt::ItemIsUserCheckable); // locked
    EXPECT_FALSE(group->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(weight->parent() == group);

    // Setting the check state emits itemChanged, which toggles the node and rebuilds the preview;
    // the preview order is still the original one, so index 2 is weight.
    weight->setCheckState(0, Qt::Checked); // as a click on its box does
    EXPECT_TRUE(dlg.grd->columns()[2].visible);
    dlg.tv->setCurrentItem(itemOf(dlg, "штук"));
    dlg.btnUp->click();
    // The tree is rebuilt after a move, and the moved node is selected again.
    EXPECT_EQ(dlg.tv->currentItem()->text(0), "штук");
    EXPECT_EQ(fieldsOf(dlg.grd->columns()), (QStringList{"id", "pieces", "port", "weight"}));
    dlg.grd->view()->setColumnWidth(0, 77); // widths the user drags in the preview are kept
    dlg.tv->setCurrentItem(itemOf(dlg, "№"));
    dlg.btnDown->click();
    const GridColumns out = dlg.columns();
    // № moved below штук; id's width of 77 came from the preview's first position through the
    // shown-order mapping.
    EXPECT_EQ(fieldsOf(out), (QStringList{"pieces", "id", "port", "weight"}));
    EXPECT_EQ(out[1].width, 77);
    // The source grid is untouched until the caller takes the result.
    EXPECT_EQ(fieldsOf(grid.columns()), (QStringList{"id", "port", "weight-", "pieces"}));
}

TEST_F(DialogTest, SetupGridColumnsAppliesOnOkOnly)
{
    auto answer = [](bool ok) {
        // The timer fires inside exec's event loop, when the dialog is the active modal widget.
        QTimer::singleShot(0, [ok]() {
            auto *dlg = qobject_cast<TfGrdColSetting *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            if (ok) {
                // The third top-level item is штук, so moving it up puts pieces second; weight
                // stays hidden.
                dlg->tv->setCurrentItem(dlg->tv->topLevelItem(2));
                dlg->btnUp->click();
                dlg->btnOk->click();
            } else {
                dlg->btnCancel->click();
            }
        });
    };
    answer(false);
    EXPECT_FALSE(SetupGridColumns(grid));
    EXPECT_EQ(fieldsOf(grid.columns()), (QStringList{"id", "port", "weight-", "pieces"}));
    answer(true);
    EXPECT_TRUE(SetupGridColumns(grid));
    EXPECT_EQ(fieldsOf(grid.columns()), (QStringList{"id", "pieces", "port", "weight-"}));
}


TEST_F(DialogTest, OpensWithEverythingReadable)
{
    TfGrdColSetting dlg;
    dlg.prepare(grid);
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&dlg, QStringLiteral("shared-columns"));
    // The failure message lists every problem found, one per line.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
