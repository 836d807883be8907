/*
 * Drives TfFilterDlg through a FakePrompter whose exec presets Rejected, runs a per-test callback
 * on the dialog and returns the dialog's result, so only a callback that gets OK through yields
 * Accepted. The fixture has five rows, one with a null name, and a FilterGrid of five columns of
 * different types, one of them hidden. The tests check the packet EditFilterCondition writes back.
 * They cover which columns are offered, the distinct value list, the OK checks and their messages,
 * range and list editing, cancel, the operator buttons, clipboard paste, columns read from a
 * DataGrid, refused values and the layout at opening size.
 */
#include "uFilterDlg.h"
#include "layoutcheck.h"
#include "qv/datagrid.h"

#include "qvUiPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Counts exec calls so a test can prove the dialog never opened, and collects error messages
// instead of showing them.
class FakePrompter : public UiPrompter
{
public:
    std::function<void(TfFilterDlg &)> onExec;
    int execs = 0;
    QStringList errors;

    void error(QWidget *, const QString &t) override { errors << t; }
    void information(QWidget *, const QString &) override {}
    // Because the result starts as Rejected, a callback that never presses OK, or whose OK is
    // refused, returns Rejected.
    int exec(QDialog &d) override
    {
        ++execs;
        d.setResult(QDialog::Rejected);
        if (onExec)
            onExec(static_cast<TfFilterDlg &>(d));
        return d.result();
    }
    bool openFile(const QString &, std::function<void()>) override { return false; }
};

class FilterDlgTest : public ::testing::Test
{
protected:
    // Weights are 3, 12, 7, 20 and 9, and names are Лес twice, Уголь, Металл and one null. The
    // checked, note and hidden cells stay null in every row.
    void SetUp() override
    {
        ASSERT_TRUE(ds.createDataSet({Field("name", FieldType::String, 40), Field("weight", FieldType::Integer),
                                      Field("checked", FieldType::Boolean), Field("note", FieldType::Memo),
                                      Field("hidden", FieldType::String, 10)}));
        const struct { const char *name; int weight; } rows[] = {
            {"Лес", 3}, {"Уголь", 12}, {"Лес", 7}, {"Металл", 20}, {nullptr, 9}};
        for (const auto &r : rows) {
            ds.append();
            if (r.name)
                ds.setValue(u"name", QString::fromUtf8(r.name));
            ds.setValue(u"weight", r.weight);
            ASSERT_TRUE(ds.post());
        }
        grid.dataSet = &ds;
        // Field, title, type and two flags per column. The hidden column differs from the others
        // only in its fourth entry.
        grid.columns = {{"name", "Наименование", FieldType::String, true, false},
                        {"weight", "Вес", FieldType::Integer, true, false},
                        {"checked", "Отметка", FieldType::Boolean, true, false},
                        {"note", "Примечание", FieldType::Memo, true, false},
                        {"hidden", "Скрытая", FieldType::String, false, false}};
    }

    // Field names of the offered columns, read from the combo's item data rather than its
    // captions.
    QStringList offered(TfFilterDlg &dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.cbFilterFiled->count(); ++i)
            out << dlg.cbFilterFiled->itemData(i).toString();
        return out;
    }
    QStringList distinct(TfFilterDlg &dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.lbDistinct->count(); ++i)
            out << dlg.lbDistinct->item(i)->text();
        return out;
    }
    // Selects by item data, that is, by field name, not by caption.
    static void choose(TfFilterDlg &dlg, const QString &field)
    {
        dlg.cbFilterFiled->setCurrentIndex(dlg.cbFilterFiled->findData(field));
    }
    // Only makes the item current; a test that needs the click handler emits itemClicked itself.
    static void pick(TfFilterDlg &dlg, const QString &value)
    {
        auto found = dlg.lbDistinct->findItems(value, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        dlg.lbDistinct->setCurrentItem(found.first());
    }

    ClientDataSet ds;
    FilterGrid grid;
    FakePrompter prompter;
};

} // namespace

// A closed dataset, or a FilterGrid with no dataset, returns false before exec, and xml keeps what
// was passed in.
TEST_F(FilterDlgTest, ClosedDataSetShowsNothing)
{
    TfFilterDlg dlg(nullptr, &prompter);
    QString xml = QStringLiteral("keep");
    ds.close();
    EXPECT_FALSE(dlg.EditFilterCondition(grid, xml, -1, true, true, QString(), QString()));
    FilterGrid none;
    EXPECT_FALSE(dlg.EditFilterCondition(none, xml, -1, true, true, QString(), QString()));
    EXPECT_EQ(prompter.execs, 0);
    EXPECT_EQ(xml, "keep");
}

TEST_F(FilterDlgTest, CaptionsAndOfferedColumns)
{
    QStringList seen;
    prompter.onExec = [&](TfFilterDlg &dlg) { seen = offered(dlg); };
    TfFilterDlg dlg(nullptr, &prompter);
    EXPECT_EQ(dlg.windowTitle(), "Настройка фильтра");
    EXPECT_EQ(dlg.pcValues->tabText(0), "простое");
    EXPECT_EQ(dlg.pcValues->tabText(1), "диапазон");
    EXPECT_EQ(dlg.pcValues->tabText(2), "множество");
    EXPECT_EQ(dlg.pcValues->tabPosition(), QTabWidget::South);
    EXPECT_EQ(dlg.cbNot->text(), "не");
    EXPECT_EQ(dlg.btnValAdd->text(), "Добавить");
    EXPECT_EQ(dlg.btnValReplace->text(), "Заменить");
    EXPECT_EQ(dlg.btnValDel->text(), "Удалить");
    ASSERT_TRUE(dlg.N1);
    EXPECT_EQ(dlg.N1->text(), "Вставить");
    EXPECT_EQ(dlg.btnOk->text(), "Ок");
    EXPECT_EQ(dlg.btnCancel->text(), "Отмена");
    EXPECT_EQ(dlg.cbFilterFiled->maxVisibleItems(), 15);

    QString xml;
    dlg.EditFilterCondition(grid, xml, -1, true, true, QString(), QString());
    // With no include list, Boolean, memo and hidden columns are left out.
    EXPECT_EQ(seen, (QStringList{"name", "weight"}));  // no Boolean, memo or hidden column
    // With the fourth argument false the hidden column is offered too, and "weight" in the last
    // argument is left out.
    dlg.EditFilterCondition(grid, xml, -1, false, true, QString(), QStringLiteral("weight"));
    EXPECT_EQ(seen, (QStringList{"name", "hidden"}));
    dlg.EditFilterCondition(grid, xml, -1, true, true, QStringLiteral("hidden\nchecked"), QString());
    EXPECT_EQ(seen, (QStringList{"hidden"}));           // the include list alone decides

    // A dialog built with true as its third argument has no paste action, and it offers the
    // Boolean and memo columns as well, though still not the hidden one.
    TfFilterDlg any(nullptr, &prompter, true);
    EXPECT_EQ(any.N1, nullptr);
    any.EditFilterCondition(grid, xml, -1, true, true, QString(), QString());
    EXPECT_EQ(seen, (QStringList{"name", "weight", "checked", "note"}));
}

// The grid filter weight > 5 leaves weights 12, 7, 20 and 9. Their names are Уголь, Лес, Металл
// and the null, which are listed sorted, once each and without the null.
TEST_F(FilterDlgTest, DistinctValuesFollowTheGridFilter)
{
    ASSERT_TRUE(ds.setFilterText(QStringLiteral("weight > 5")));
    ds.setFiltered(true);
    QStringList names, weights;
    prompter.onExec = [&](TfFilterDlg &dlg) {
        choose(dlg, "name");
        names = distinct(dlg);
        choose(dlg, "weight");
        weights = distinct(dlg);
    };
    TfFilterDlg dlg(nullptr, &prompter);
    QString xml;
    dlg.EditFilterCondition(grid, xml, -1, true, true, QString(), QString());
    EXPECT_EQ(names, (QStringList{"Лес", "Металл", "Уголь"}));  // sorted, once each, no null
    EXPECT_EQ(weights.size(), 4);
}

// Clicking a listed value copies it into the single-value edit. tbBeginFrom releases tbEqual, and
// cbNot becomes reverse in the packet.
TEST_F(FilterDlgTest, AddingASimpleCondition)
{
    prompter.onExec = [&](TfFilterDlg &dlg) {
        EXPECT_EQ(dlg.pcValues->currentIndex(), 0);
        EXPECT_TRUE(dlg.tbEqual->isChecked());            // a new condition: equal
        choose(dlg, "name");
        pick(dlg, "Уголь");
        emit dlg.lbDistinct->itemClicked(dlg.lbDistinct->currentItem());
        EXPECT_EQ(dlg.edSingleValue->text(), "Уголь");
        dlg.tbBeginFrom->click();
        EXPECT_FALSE(dlg.tbEqual->isChecked());
        dlg.cbNot->setChecked(true);
        dlg.btnOk->click();
    };
    TfFilterDlg dlg(nullptr, &prompter);
    QString xml;
    ASSERT_TRUE(dlg.EditFilterCondition(grid, xml, -1, true, true, QString(), QString()));
    std::vector<FilterCondition> out;
    ASSERT_TRUE(conditionsFromPacket(xml, &out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].fldName, "name");
    EXPECT_EQ(out[0].colTitle, "Наименование");
    EXPECT_EQ(out[0].filterOper, foBeginsWith);
    EXPECT_TRUE(out[0].reverse);
    EXPECT_TRUE(out[0].used);
    EXPECT_EQ(out[0].firstValue, "Уголь");
}

// Each case fills the dialog, then switches to its page and presses OK. The dialog must stay
// unaccepted with exactly that one message, and xml must stay empty. Even after tbNull is clicked,
// the simple page still asks for a value.
TEST_F(FilterDlgTest, OkChecksKeepTheDialogOpen)
{
    struct Case { int tab; std::function<void(TfFilterDlg &)> fill; const char *message; };
    const Case cases[] = {
        {0, [](TfFilterDlg &) {}, "Укажите колонку фильтра"},
        {0, [](TfFilterDlg &d) { choose(d, "name"); }, "Укажите значение"},
        {0, [](TfFilterDlg &d) { choose(d, "name"); d.tbNull->click(); }, "Укажите значение"},
        {1, [](TfFilterDlg &d) { choose(d, "name"); }, "Укажите начальное значение"},
        {1, [](TfFilterDlg &d) { choose(d, "name"); d.edStartValue->setText("1"); }, "Укажите конечное значение"},
        {2, [](TfFilterDlg &d) { choose(d, "name"); }, "Добавьте хотя бы одно значение"},
    };
    for (const auto &c : cases) {
        // Cleared per case, so each case's single message is checked on its own.
        prompter.errors.clear();
        bool accepted = true;
        prompter.onExec = [&](TfFilterDlg &dlg) {
            c.fill(dlg);
            dlg.pcValues->setCurrentIndex(c.tab);
            dlg.btnOk->click();
            accepted = dlg.result() == QDialog::Accepted;
        };
        TfFilterDlg dlg(nullptr, &prompter);
        QString xml;
        EXPECT_FALSE(dlg.EditFilterCondition(grid, xml, -1, true, true, QString(), QString()));
        EXPECT_FALSE(accepted);
        EXPECT_EQ(prompter.errors, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(xml.isEmpty());
    }
}

// Record 2 of a two-condition packet is edited, and its foBetween opens the range page with both
// values loaded. btnEndPlus copies the picked value into the end edit. On the list page, add
// appends the picked value, replace overwrites the caret's line and delete removes it: 20,3,7
// becomes 20,9,7 and then 9,7.
TEST_F(FilterDlgTest, EditingARangeAndAList)
{
    QString xml = conditionsToPacket({FilterCondition{"name", "Наименование", false, foEqual, "Лес", "", "", true},
                                      FilterCondition{"weight", "Вес", false, foBetween, "3", "9", "", true}});
    prompter.onExec = [&](TfFilterDlg &dlg) {
        EXPECT_EQ(dlg.pcValues->currentIndex(), 1);     // operator 9 opens on the range page
        EXPECT_EQ(dlg.cbFilterFiled->currentData().toString(), "weight");
        EXPECT_EQ(dlg.edStartValue->text(), "3");
        EXPECT_EQ(dlg.edEndValue->text(), "9");
        pick(dlg, "12");
        dlg.btnEndPlus->click();
        EXPECT_EQ(dlg.edEndValue->text(), "12");
        // switch to a list of two values, then replace and delete lines at the caret
        dlg.pcValues->setCurrentIndex(2);
        pick(dlg, "20");
        dlg.btnValAdd->click();
        pick(dlg, "3");
        dlg.btnValAdd->click();
        pick(dlg, "7");
        dlg.btnValAdd->click();
        EXPECT_EQ(dlg.dbmListOfValues->toPlainText(), "20\n3\n7");
        QTextCursor cur(dlg.dbmListOfValues->document()->findBlockByNumber(1));
        dlg.dbmListOfValues->setTextCursor(cur);
        pick(dlg, "9");
        dlg.btnValReplace->click();
        EXPECT_EQ(dlg.dbmListOfValues->toPlainText(), "20\n9\n7");
        dlg.dbmListOfValues->setTextCursor(QTextCursor(dlg.dbmListOfValues->document()->findBlockByNumber(0)));
        dlg.btnValDel->click();
        EXPECT_EQ(dlg.dbmListOfValues->toPlainText(), "9\n7");
        dlg.btnOk->click();
    };
    TfFilterDlg dlg(nullptr, &prompter);
    // Record number 2 selects the weight condition, the second in the packet; only that row is
    // replaced.
    ASSERT_TRUE(dlg.EditFilterCondition(grid, xml, 2, true, true, QString(), QString()));
    std::vector<FilterCondition> out;
    ASSERT_TRUE(conditionsFromPacket(xml, &out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].firstValue, "Лес");                 // the other condition is untouched
    EXPECT_EQ(out[1].filterOper, foInList);
    EXPECT_EQ(BuildFilterExpr(out), "name = 'Лес' and weight in ('9', '7')");
}

// Cancel returns false and leaves xml exactly as before, even after an edit in the dialog.
TEST_F(FilterDlgTest, CancelLeavesThePacketAlone)
{
    const QString before = conditionsToPacket({FilterCondition{"name", "Наименование", false, foEqual, "Лес", "", "", true}});
    QString xml = before;
    prompter.onExec = [&](TfFilterDlg &dlg) {
        dlg.edSingleValue->setText("другое");
        dlg.btnCancel->click();
    };
    TfFilterDlg dlg(nullptr, &prompter);
    EXPECT_FALSE(dlg.EditFilterCondition(grid, xml, 1, true, true, QString(), QString()));
    EXPECT_EQ(xml, before);
}

// Clicking the checked operator button again releases it, so at most one is ever down. OK then
// keeps foGreater, set by the first click.
TEST_F(FilterDlgTest, OperatorButtonsHoldAtMostOneDown)
{
    prompter.onExec = [&](TfFilterDlg &dlg) {
        dlg.tbMore->click();
        int down = 0;
        for (auto *b : dlg.operatorButtons)
            down += b->isChecked();
        EXPECT_EQ(down, 1);
        EXPECT_EQ(dlg.currentCondition().filterOper, foGreater);
        dlg.tbMore->click();                           // released again: none is down
        for (auto *b : dlg.operatorButtons)
            EXPECT_FALSE(b->isChecked());
        // with none down the operator stays as it was
        choose(dlg, "weight");
        dlg.edSingleValue->setText("5");
        dlg.btnOk->click();
    };
    TfFilterDlg dlg(nullptr, &prompter);
    QString xml;
    ASSERT_TRUE(dlg.EditFilterCondition(grid, xml, -1, true, true, QString(), QString()));
    QString filter;
    BuildFilterExpr(xml, filter);
    EXPECT_EQ(filter, "weight > '5'");
}

// N1 adds the clipboard text as a line on the list page. An empty clipboard adds nothing, so the
// list holds one line and the expression one value.
TEST_F(FilterDlgTest, PasteAddsTheClipboardAsALine)
{
    prompter.onExec = [&](TfFilterDlg &dlg) {
        choose(dlg, "name");
        dlg.pcValues->setCurrentIndex(2);
        QGuiApplication::clipboard()->setText(QStringLiteral("Сталь"));
        dlg.N1->trigger();
        QGuiApplication::clipboard()->clear();
        dlg.N1->trigger();                             // nothing to paste: nothing added
        EXPECT_EQ(dlg.dbmListOfValues->toPlainText(), "Сталь");
        dlg.btnOk->click();
    };
    TfFilterDlg dlg(nullptr, &prompter);
    QString xml;
    ASSERT_TRUE(dlg.EditFilterCondition(grid, xml, -1, true, true, QString(), QString()));
    QString filter;
    BuildFilterExpr(xml, filter);
    EXPECT_EQ(filter, "name in ('Сталь')");
}

// filterGridOf takes each column's type from the dataset field, since the DataGrid columns set
// only name and title, and takes visibility from the column. The dialog then offers only name,
// because checked is Boolean and hidden is not visible. A closed dataset or a null DataGrid
// pointer returns false without another exec, so execs stays 1.
TEST_F(FilterDlgTest, ColumnsOfADataGrid)
{
    DataGrid dg;
    GridColumns cols(3);
    cols[0].fieldName = "name";
    cols[0].title = "Груз|Наименование";
    cols[1].fieldName = "checked";
    cols[1].title = "Отметка";
    cols[2].fieldName = "hidden";
    cols[2].title = "Скрытая";
    cols[2].visible = false;
    dg.setDataSet(&ds);
    dg.setColumns(cols);
    const FilterGrid fg = filterGridOf(dg);
    ASSERT_EQ(fg.columns.size(), 3u);
    EXPECT_EQ(fg.columns[1].type, FieldType::Boolean);
    EXPECT_FALSE(fg.columns[2].visible);
    EXPECT_EQ(fg.dataSet, &ds);

    QStringList seen;
    prompter.onExec = [&](TfFilterDlg &dlg) { seen = offered(dlg); };
    TfFilterDlg dlg(nullptr, &prompter);
    QString xml;
    dlg.EditFilterCondition(&dg, xml, -1, true, true, QString(), QString());
    EXPECT_EQ(seen, QStringList{"name"});
    ds.close();
    EXPECT_FALSE(dlg.EditFilterCondition(&dg, xml, -1, true, true, QString(), QString()));
    EXPECT_FALSE(dlg.EditFilterCondition(static_cast<DataGrid *>(nullptr), xml, -1, true, true, QString(), QString()));
    EXPECT_EQ(prompter.execs, 1);
}

// A value the column cannot take is refused in the dialog: OK stays, the value
// to correct has the focus, and the packet is left as it was, so what the
// conditions list shows is always what filters.
TEST_F(FilterDlgTest, ValueThatDoesNotFitTheColumnIsRefused)
{
    // focused gives the widget that must hold focus after a refused OK; a null function means the
    // value fits and OK is accepted.
    struct Case
    {
        const char *what;
        int tab;
        std::function<void(TfFilterDlg &)> fill;
        std::function<QWidget *(TfFilterDlg &)> focused; // null: accepted
    };
    // "12x" is refused just as "abc" is. In a range, the bad edit gets the focus whether it is the
    // start or the end, and letters are accepted for the text column.
    const Case cases[] = {
        {"letters for a number", 0, [](TfFilterDlg &d) { choose(d, "weight"); d.edSingleValue->setText("abc"); },
         [](TfFilterDlg &d) -> QWidget * { return d.edSingleValue; }},
        {"number with letters after it", 0,
         [](TfFilterDlg &d) { choose(d, "weight"); d.tbMore->click(); d.edSingleValue->setText("12x"); },
         [](TfFilterDlg &d) -> QWidget * { return d.edSingleValue; }},
        {"bad end of a range", 1,
         [](TfFilterDlg &d) { choose(d, "weight"); d.edStartValue->setText("1"); d.edEndValue->setText("много"); },
         [](TfFilterDlg &d) -> QWidget * { return d.edEndValue; }},
        {"bad start of a range", 1,
         [](TfFilterDlg &d) { choose(d, "weight"); d.edStartValue->setText("x"); d.edEndValue->setText("5"); },
         [](TfFilterDlg &d) -> QWidget * { return d.edStartValue; }},
        {"a number that fits", 0, [](TfFilterDlg &d) { choose(d, "weight"); d.edSingleValue->setText("12"); },
         nullptr},
        {"letters for a text", 0, [](TfFilterDlg &d) { choose(d, "name"); d.edSingleValue->setText("abc"); },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.errors.clear();
        bool accepted = false;
        QWidget *focus = nullptr;
        QWidget *expected = nullptr;
        prompter.onExec = [&](TfFilterDlg &dlg) {
            dlg.show();
            dlg.activateWindow();
            c.fill(dlg);
            dlg.pcValues->setCurrentIndex(c.tab);
            dlg.btnOk->click();
            accepted = dlg.result() == QDialog::Accepted;
            focus = dlg.focusWidget();
            expected = c.focused ? c.focused(dlg) : nullptr;
        };
        TfFilterDlg dlg(nullptr, &prompter);
        QString packet;
        const bool ok = dlg.EditFilterCondition(grid, packet, -1, true, true, QString(), QString());
        EXPECT_EQ(ok, c.focused == nullptr);
        EXPECT_EQ(accepted, c.focused == nullptr);
        // A refused value gives one non-empty message, leaves focus on the bad edit and writes no
        // packet. An accepted one gives no message and writes a packet.
        if (c.focused) {
            ASSERT_EQ(prompter.errors.size(), 1);
            EXPECT_FALSE(prompter.errors.first().isEmpty());
            EXPECT_EQ(focus, expected);
            EXPECT_TRUE(packet.isEmpty());
        } else {
            EXPECT_TRUE(prompter.errors.isEmpty());
            EXPECT_FALSE(packet.isEmpty());
        }
    }
}

// Collects the problems the layout check reports at the size the dialog opens with, under the name
// "shared-filter", and expects none.
TEST_F(FilterDlgTest, OpensWithEverythingReadable)
{
    QStringList problems;
    prompter.onExec = [&problems](TfFilterDlg &dlg) {
        problems = qv::testing::checkWindowAtOpeningSize(&dlg, QStringLiteral("shared-filter"));
    };
    TfFilterDlg dlg(nullptr, &prompter);
    QString xml;
    dlg.EditFilterCondition(grid, xml, -1, true, true, QString(), QString());
    ASSERT_EQ(prompter.execs, 1);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
