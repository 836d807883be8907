// The receiving act window: the item grid as designed, the keys and menu of
// the item aids, the named column layouts kept in the user variable, and the
// shipped-cargo finder's choice rules.
#include "fakehost.h"
#include "layouts.h"
#include "uRecAct.h"
#include "uDocID.h"
#include "uShpdCrg_sel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

// gtest looks for a PrintTo overload for a value's type, so a failed QString comparison shows its
// text instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

// Turns the UTF-8 literals used throughout, most of them Cyrillic, into QString.
QString u(const char *t) { return QString::fromUtf8(t); }

// A host that keeps user variables.
class VariableNavigator : public RecordingNavigator
{
public:
    // User variables by name; an unknown name reads back as an invalid QVariant, which is what
    // QMap::value returns by default.
    QMap<QString, QVariant> vars;
    // Names of writes not marked noSave, in order and with repeats, so a test can count how many
    // writes reached storage.
    QStringList saved;
    QVariant GetUserVariable(const char *name) override { return vars.value(QString::fromUtf8(name)); }
    void SetUserVariable(const char *name, const QVariant &value, bool, bool noSave) override
    {
        vars[QString::fromUtf8(name)] = value;
        if (!noSave)
            saved << QString::fromUtf8(name);
    }
};

// One header row for act 7 with the given layout name, returned by the fake host whenever the
// statement names expRecAct_get.
QByteArray act(const QVariant &layout)
{
    qv::ClientDataSet ds;
    ds.createDataSet(warehouse::headerSpec().fields);
    ds.append();
    ds.setValue(u"recAct_id", 7);
    ds.setValue(u"colConfigName", layout);
    ds.post();
    return ds.packet();
}

// count item rows with ids from 101 and line numbers 1..count; items(3) gives ids 101, 102, 103
// and numbers 1, 2, 3.
QByteArray items(int count)
{
    qv::ClientDataSet ds;
    ds.createDataSet(warehouse::itemSpec().fields);
    for (int n = 1; n <= count; ++n) {
        ds.append();
        ds.setValue(u"raItem_id", 100 + n);
        ds.setValue(u"raItem_SN", n);
        ds.post();
    }
    return ds.packet();
}

class RecActWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.setDialogs(&user);
        // The answer reads layoutOfAct at call time, so a test may change it between two edit()
        // calls and the next opening sees the new name.
        nav.answer = [this](const QString &sql) -> Answer {
            if (sql.contains(u("expRecAct_get")))
                return {true, act(layoutOfAct)};
            if (sql.contains(u("expRecActItems_list")))
                return {true, items(3)};
            return {true, {}};
        };
        // The folder holds act 7 alone, so each edit() opens that act.
        folder.select(packet({intField("recAct_id")}, {{7}}));
    }
    // The script goes to the scripted dialogs set on the form in SetUp, and Execute runs it while
    // the act is open for editing.
    void edit(std::function<bool()> script)
    {
        user.script = std::move(script);
        const char *res = nullptr;
        form.Execute(cmdDocEdit, 0, 0, &folder, res);
    }
    // Only actions tagged layoutEntry are listed, in menu order, so the default entry and the
    // fixed layout commands never appear.
    QStringList entries() const
    {
        QStringList out;
        for (QAction *a : form.layoutMenu()->actions())
            if (a->property("layoutEntry").toBool())
                out << a->text();
        return out;
    }
    QStringList visibleFields() const
    {
        QStringList out;
        for (const auto &c : form.itemsGrid()->columns())
            if (c.visible)
                out << c.fieldName;
        return out;
    }

    // Empty until a test sets it; it becomes colConfigName of the act the host returns.
    QVariant layoutOfAct;
    VariableNavigator nav;
    // Declared after nav because it takes nav's address; members are built in declaration order,
    // and form comes last.
    FakeFolder folder{&nav};
    ScriptedDialogs user;
    TfRecAct form;
};

// Two named layouts: in the tests below "узкие" brings stack to the first column and "без ID"
// hides ID_SHPR.
const QString kTwoLayouts = u("[узкие]\nstack=30,1,none,0\nraItem_SN=20,1,none,0\n[без ID]\nID_SHPR=90,0,none,0\n");

} // namespace

TEST_F(RecActWindow, GridAsDesigned)
{
    const qv::GridColumns &cols = form.itemsGrid()->columns();
    ASSERT_EQ(cols.size(), 66);
    EXPECT_EQ(cols.first().fieldName, u("raItem_SN"));
    EXPECT_EQ(cols.last().fieldName, u("remark2"));
    int sums = 0, buttons = 0;
    QStringList hidden;
    // Booleans add as 0 or 1, so the loop counts sum footers and ellipsis buttons across all 66
    // columns.
    for (const auto &c : cols) {
        sums += c.footer == qv::FooterKind::Sum;
        buttons += c.editButton;
        if (!c.visible)
            hidden << c.fieldName;
    }
    EXPECT_EQ(sums, 9);
    EXPECT_EQ(buttons, 13);
    EXPECT_EQ(hidden, QStringList({u("cargo_rname"), u("cstmDeclCargo_descr")}));
    EXPECT_EQ(form.window()->windowTitle(), u("Приемный акт"));
}

// The same act is opened twice: first with a layout that is in the variable, then with a name the
// variable lacks.
TEST_F(RecActWindow, ActOpensWithItsNamedLayout)
{
    nav.vars[warehouse::kLayoutVariable] = kTwoLayouts;
    layoutOfAct = u("без ID");
    edit([this] {
        EXPECT_EQ(entries(), QStringList({u("узкие"), u("без ID")}));
        EXPECT_EQ(form.checkedLayout(), u("без ID"));
        EXPECT_FALSE(visibleFields().contains(u("ID_SHPR")));
        return false;
    });
    // a layout that no longer exists: the default, and the act keeps its name
    layoutOfAct = u("пропавшие");
    edit([this] {
        EXPECT_EQ(form.checkedLayout(), QString());
        EXPECT_TRUE(visibleFields().contains(u("ID_SHPR")));
        // The act's own colConfigName is left untouched even though the default layout was
        // applied.
        EXPECT_EQ(form.editor().document().value(u"colConfigName").toString(), u("пропавшие"));
        return false;
    });
}

TEST_F(RecActWindow, ChoosingLayoutsChangesTheActsName)
{
    nav.vars[warehouse::kLayoutVariable] = kTwoLayouts;
    edit([this] {
        form.LayoutMenuClick(u("узкие"));
        EXPECT_EQ(form.checkedLayout(), u("узкие"));
        EXPECT_EQ(form.itemsGrid()->columns().first().fieldName, u("stack"));
        EXPECT_EQ(form.editor().document().value(u"colConfigName").toString(), u("узкие"));
        // Going back to the default puts the designed first column back and makes colConfigName
        // null rather than an empty string.
        form.acColsDefaultExecute();
        EXPECT_EQ(form.checkedLayout(), QString());
        EXPECT_EQ(form.itemsGrid()->columns().first().fieldName, u("raItem_SN"));
        EXPECT_TRUE(form.editor().document().isNull(form.editor().document().fieldIndex(u"colConfigName")));
        return false;
    });
    // Choosing a layout and returning to the default only change the act; the user variable is
    // never written.
    EXPECT_TRUE(nav.saved.isEmpty());
}

TEST_F(RecActWindow, SavingLayouts)
{
    nav.vars[warehouse::kLayoutVariable] = kTwoLayouts;
    edit([this] {
        // With the default checked, Save only reports the first expected error.
        form.acColsSettingSaveExecute(); // "По умолчанию" is checked
        // "УЗКИЕ" matches "узкие" ignoring case, so Save As refuses with the second error, and
        // neither refusal writes the variable.
        form.acColsSettingSaveAsExecute(u("УЗКИЕ"));
        EXPECT_TRUE(nav.saved.isEmpty());

        // The new name goes first in the menu, while the stored text gets it as its last section
        // (checked after the script).
        form.acColsSettingSaveAsExecute(u("широкие"));
        EXPECT_EQ(entries(), QStringList({u("широкие"), u("узкие"), u("без ID")}));
        EXPECT_EQ(form.checkedLayout(), u("широкие"));
        EXPECT_EQ(form.editor().document().value(u"colConfigName").toString(), u("широкие"));

        qv::GridColumns cols = form.itemsGrid()->columns();
        cols[0].width = 123;
        form.itemsGrid()->setColumns(cols);
        // Saving over "широкие" after widening the first column to 123 is the second write counted
        // below.
        form.acColsSettingSaveExecute();
        form.acColsSettingDeleteExecute();
        return false;
    });
    EXPECT_EQ(user.errors, QStringList({u("Нельзя изменить настройки по умолчанию"),
                                        u("Настройки с таким именем уже есть. Введите другое имя.")}));
    // Two writes in all: the Save As of "широкие" and the Save that follows it.
    EXPECT_EQ(nav.saved.size(), 2);
    const QString ini = nav.vars[warehouse::kLayoutVariable].toString();
    EXPECT_EQ(warehouse::layoutSections(ini), QStringList({u("узкие"), u("без ID"), u("широкие")}));
    qv::GridColumns restored = warehouse::itemColumns();
    ASSERT_TRUE(warehouse::restoreLayout(ini, u("широкие"), restored));
    EXPECT_EQ(restored[0].width, 123);
    EXPECT_EQ(user.questions.last(), u("Извините, раздел в разработке..."));
    // The built-in layout is never written into the user variable.
    EXPECT_FALSE(warehouse::layoutSections(ini).contains(warehouse::kDefaultLayout));
}

TEST_F(RecActWindow, InsertKeyNumbersTheNewItem)
{
    edit([this] {
        form.window()->show();
        QTableView *view = form.itemsGrid()->view();
        view->setFocus();
        // Record numbers start at 1, so this is the second of the three lines.
        form.editor().items().setRecNo(2);
        form.itemsGrid()->syncCurrentFromDataSet();
        QTest::keyClick(view, Qt::Key_Insert);
        // The new line takes number 2 and stays unposted until typed into; the
        // lines under it move down one number. Read without moving the cursor,
        // which would drop the untouched line.
        qv::ClientDataSet &i = form.editor().items();
        EXPECT_EQ(i.state(), qv::DataSetState::Insert);
        EXPECT_EQ(i.insertRecNo(), 2);
        EXPECT_EQ(i.value(u"raItem_SN").toInt(), 2);
        QList<int> numbers;
        qv::ClientDataSet stored;
        // The clone reads only stored rows, so the pending line is absent; the old numbers 2 and 3
        // have become 3 and 4.
        stored.cloneCursor(i, true);
        for (stored.first(); !stored.eof(); stored.next())
            numbers << stored.value(u"raItem_SN").toInt();
        EXPECT_EQ(numbers, QList<int>({1, 3, 4}));
        // The grid model shows four rows, the pending one among them.
        EXPECT_EQ(form.itemsGrid()->model()->rowCount(), 4);
        form.window()->hide();
        return false;
    });
}

TEST_F(RecActWindow, FinderRefusesSeveralRowsToLinkOrAppend)
{
    TfShpdCrg_sel dialog;
    QStringList errors;
    // Errors are collected instead of shown, so the test can count them after each OK.
    dialog.showError = [&](const QString &t) { errors << t; };
    qv::ClientDataSet &rows = dialog.cdsShpdCargo();
    qv::ClientDataSet source;
    source.createDataSet(warehouse::shippedFields());
    for (int n = 1; n <= 2; ++n) {
        source.append();
        source.setValue(u"shpdCargo_id", n);
        // Row 1 is marked N and row 2 is marked Y; ticking cbLinked later leaves one row.
        source.setValue(u"linked", n == 1 ? u("N") : u("Y"));
        source.post();
    }
    // Every statement gets both rows, so the finder lists two.
    nav.answer = [&](const QString &) { return Answer{true, source.packet()}; };
    // Gives the editor's SQL helper the folder's navigator for this test; it is detached again at
    // the end.
    form.editor().sql().attach(&folder);
    bool shown = false;
    // runModal takes the place of the modal loop: the lambda drives the dialog and its return
    // value is the dialog's answer.
    dialog.runModal = [&](TfShpdCrg_sel &d) {
        shown = true;
        EXPECT_EQ(d.cbNumMode()->currentText(), u("1 - вагон"));
        EXPECT_EQ(rows.recordCount(), 2);
        EXPECT_EQ(d.grid()->selectedBookmarks().size(), 2); // all found rows selected
        // In the opening mode, OK with both rows selected is refused with kMultiSelectRefused.
        d.btnOkClick();
        EXPECT_EQ(errors, QStringList({warehouse::kMultiSelectRefused}));
        d.rbLinkData()->setChecked(true);
        EXPECT_EQ(d.dbeModeComment()->toPlainText(), warehouse::kLinkHint);
        // Link mode also refuses two rows, which makes the second error.
        d.btnOkClick();
        EXPECT_EQ(errors.size(), 2);
        d.rbReplaceData()->setChecked(true);
        // Replace mode takes two rows: no new error.
        d.btnOkClick();
        EXPECT_EQ(errors.size(), 2);
        d.cbLinked()->setChecked(true); // only rows not used yet
        EXPECT_EQ(rows.recordCount(), 1);
        return true;
    };
    EXPECT_TRUE(dialog.Execute(form.editor().sql(), u("5234")));
    EXPECT_TRUE(shown);
    // The carrier number is passed to shpdCargo_find as a quoted string.
    EXPECT_EQ(nav.statements.last(), u("exec frwd..shpdCargo_find @carrierNumber = '5234'"));
    EXPECT_EQ(dialog.mode(), RecActEditor::ApplyMode::Replace);

    // an empty carrier number opens the dialog with an empty list
    nav.statements.clear();
    dialog.runModal = [](TfShpdCrg_sel &) { return true; };
    // With an empty carrier number Execute returns false even though runModal answers true, and no
    // statement is sent.
    EXPECT_FALSE(dialog.Execute(form.editor().sql(), QString()));
    EXPECT_TRUE(nav.statements.isEmpty());
    form.editor().sql().detach();
}

TEST_F(RecActWindow, HeaderEditsWriteTheirFields)
{
    edit([this] {
        auto *date = form.window()->findChild<QLineEdit *>(u("DBDateTimeEditEh1"));
        auto *number = form.window()->findChild<QLineEdit *>(u("dbeActNumber"));
        auto *type = form.window()->findChild<QComboBox *>(u("dbcCarrierType"));
        auto *client = form.window()->findChild<QLineEdit *>(u("dbeClient_rname"));
        EXPECT_TRUE(date && number && type && client);
        if (!date || !number || !type || !client)
            return false;
        number->setText(u("ПА-1"));
        // setText does not emit textEdited, so the signal is sent by hand for the binding to write
        // the field.
        Q_EMIT number->textEdited(number->text());
        date->clear();
        QTest::keyClicks(date, QStringLiteral("14.12.2026"));
        // Choosing "Авто" must store its code "А"; the stored value is compared trimmed.
        Q_EMIT type->activated(type->findText(u("Авто")));
        qv::ClientDataSet &h = form.editor().document();
        EXPECT_EQ(h.value(u"recAct_number").toString(), u("ПА-1"));
        EXPECT_EQ(h.value(u"recAct_date").toDateTime().date(), QDate(2026, 12, 14));
        EXPECT_EQ(h.value(u"carrierType").toString().trimmed(), u("А"));
        // The client name is greyed: read-only and out of the focus chain.
        EXPECT_TRUE(client->isReadOnly());
        EXPECT_EQ(client->focusPolicy(), Qt::NoFocus);
        return false;
    });
}

// The ellipsis button of each item column, clicked on the second line as a
// clerk would: the column's own picker runs on that line; the shipper's
// contracts are asked for under the act's shipper.
TEST_F(RecActWindow, EachItemButtonRunsItsOwnPicker)
{
    const struct
    {
        const char *column;
        TGUID entity;
        const char *condition;
    } cases[] = {
        {"cargo_rshort", DocID_Cargoes, ""},
        {"splace_name", DocID_StoragePlaces, ""},
        {"packet_rshort", DocID_Packings, ""},
        {"deliveryTerm_code", DocID_DeliveryTerms, ""},
        {"contractNo", DocID_ShipperContracts, "@shipper_code = 3"},
        {"cstmDocNumber", DocID_CustomsDeclarations, ""},
        {"cstmCargo_code", DocID_CustomsCargoCodes, ""},
    };
    // Every picker is cancelled, so no pick changes the line and each case starts from the same
    // data.
    nav.pickResult = resCancelled;
    edit([&] {
        form.window()->show();
        qv::ClientDataSet &head = form.editor().document();
        head.edit();
        // The act's shipper is 3, which the contract picker's condition must name.
        head.setValue(u"shipper_code", 3);
        head.post();
        qv::DataGrid *grid = form.itemsGrid();
        grid->view()->setFocus();
        grid->setCurrentRow(1);
        for (const auto &c : cases) {
            nav.picks.clear();
            const QModelIndex at = grid->model()->index(1, grid->columnIndex(u(c.column)));
            grid->view()->scrollTo(at);
            const QRect cell = grid->view()->visualRect(at);
            // The click lands 4 px inside the cell's right edge, where the ellipsis button is
            // drawn.
            QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
            EXPECT_EQ(nav.picks.size(), 1) << c.column;
            // Without exactly one pick there is nothing to compare, and picks[0] would not exist.
            if (nav.picks.size() != 1)
                continue;
            EXPECT_TRUE(nav.picks[0].entity == c.entity) << c.column;
            EXPECT_EQ(nav.picks[0].condition, u(c.condition)) << c.column;
            // The picker must leave the current row on the line that was clicked.
            EXPECT_EQ(grid->currentRow(), 1) << c.column;
        }
        form.window()->hide();
        return false;
    });
    EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();
}

// The item aids' keys on the second of three lines, pressed on the grid: each
// adds or removes the line by the common line rules, numbers shown stay 1..n
// (a plain new line waits unposted with its number) and the current cell is on
// the line the key made.
TEST_F(RecActWindow, ItemKeysAddAndRemoveLinesInOrder)
{
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        // Ins and Ctrl+Ins leave a line pending; F8, Ctrl+F8 and Ctrl+Del do not.
        bool pending;        // a new line waiting unposted
        QList<int> numbers;  // in the order shown, the pending one among them
        int current;         // the grid's current row afterwards
    } cases[] = {
        {"Ins", Qt::Key_Insert, Qt::NoModifier, true, {1, 2, 3, 4}, 1},
        {"Ctrl+Ins", Qt::Key_Insert, Qt::ControlModifier, true, {1, 2, 3, 4}, 3},
        {"F8", Qt::Key_F8, Qt::NoModifier, false, {1, 2, 3, 4}, 1},
        {"Ctrl+F8", Qt::Key_F8, Qt::ControlModifier, false, {1, 2, 3, 4}, 3},
        {"Ctrl+Del", Qt::Key_Delete, Qt::ControlModifier, false, {1, 3}, 1},
    };
    for (const auto &c : cases) {
        // A window of its own for each key, as a clerk opening the act anew.
        TfRecAct form;
        form.setDialogs(&user);
        // Captured by reference: the script runs inside Execute in the same loop pass, while form
        // and c still exist.
        user.script = [&] {
            form.window()->show();
            form.window()->activateWindow();
            // Key events reach the grid only when its window is active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.window()));
            qv::DataGrid *grid = form.itemsGrid();
            grid->view()->setFocus();
            grid->setCurrentRow(1);
            EXPECT_EQ(QApplication::focusWidget(), grid->view()) << c.name;
            QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
            qv::ClientDataSet &i = form.editor().items();
            EXPECT_EQ(i.state() == qv::DataSetState::Insert, c.pending) << c.name;
            QList<int> numbers;
            qv::ClientDataSet stored;
            stored.cloneCursor(i, true);
            for (stored.first(); !stored.eof(); stored.next())
                numbers << stored.value(u"raItem_SN").toInt();
            // insertRecNo is 1-based; Ins on the second line gives insertRecNo 2, and the pending
            // number goes in at index 1, giving 1, 2, 3, 4.
            if (c.pending)
                numbers.insert(i.insertRecNo() - 1, i.value(u"raItem_SN").toInt());
            EXPECT_EQ(numbers, c.numbers) << c.name;
            EXPECT_EQ(grid->model()->rowCount(), c.numbers.size()) << c.name;
            EXPECT_EQ(grid->currentRow(), c.current) << c.name;
            form.window()->hide();
            return false;
        };
        const char *res = nullptr;
        form.Execute(cmdDocEdit, 0, 0, &folder, res);
    }
    EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();
}
