/*
 * Drives whole folder pages through their widgets against the fixture. The tests cover tree
 * selection loading folders, child folders following the parent row, document actions and command
 * results, and incremental search in both alphabets and cases. They also cover filter conditions,
 * regions, the memo row, export, pages copied from a child folder, the search panel layout and
 * large lists released on leave. Several tests check the page's data set and the grid model side
 * by side, so that the two agree.
 */
#include "tabfixture.h"

#include "qv/datagrid.h"
#include "regionpanel.h"
#include "uFilterDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace qv;
using namespace qv::test;

namespace {

using Page = TabFixture;

QAction *action(TfTab &page, const char *name)
{
    return page.PageAction(QLatin1String(name));
}

// As the user types: only a change made by the user filters.
void typeSearch(TfTab &page, const QString &text)
{
    // setText alone does not emit textEdited, so the signal is emitted as a keystroke would emit
    // it; the check at the "set in code" step relies on setText alone not filtering.
    page.SearchEdit()->setText(text);
    emit page.SearchEdit()->textEdited(text);
}

QStringList gridRows(TfTab &page)
{
    // Each row becomes one "field|field" string.
    return rowsOf(page.Rows().packet());
}

} // namespace

TEST_F(Page, SelectingAFolderLoadsItsList)
{
    auto page = makePage();
    // Later tests pass nullptr here and still find the nodes from the context's root.
    page->InitRoot(sm.Root.get());
    // The root folder has no node; its children are the top-level nodes, not yet filled.
    ASSERT_EQ(page->Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *ordersItem = page->Tree()->topLevelItem(0);
    EXPECT_EQ(ordersItem->text(0), "Заказы");
    EXPECT_EQ(ordersItem->childCount(), 0);
    // Nothing is sent until a folder is selected.
    EXPECT_TRUE(md.nav.sent.isEmpty());
    EXPECT_TRUE(page->Heading()->text().isEmpty() || page->Heading()->text().contains("FONT"));

    page->Tree()->setCurrentItem(ordersItem);
    // Selecting sends exactly the folder's one statement.
    EXPECT_EQ(md.nav.sent, QStringList{"select * from cat.dbo.vOrders"});
    EXPECT_EQ(page->CurrentFolder()->Caption().value_or(""), "Заказы");
    EXPECT_EQ(gridRows(*page).size(), 3);
    EXPECT_EQ(page->CountText(2), "3");
    EXPECT_EQ(page->Grid()->columns().size(), 2);
    EXPECT_EQ(page->Grid()->columns()[0].fieldName, "order_id");
    // Selecting the node filled it: the child folder is there now.
    ASSERT_EQ(ordersItem->childCount(), 1);
    EXPECT_EQ(ordersItem->child(0)->text(0), "Позиции");

    // A folder whose statement fails shows no rows; the tree stays usable.
    md.nav.answers.remove("select * from cat.dbo.vOrders");
    QAction *refresh = action(*page, "acRefresh");
    refresh->trigger();
    EXPECT_EQ(md.nav.sent.size(), 2);
    EXPECT_FALSE(page->Rows().isActive());
}

TEST_F(Page, ChildFolderFollowsTheParentSelection)
{
    auto page = makePage();
    page->InitRoot(nullptr);
    QTreeWidgetItem *ordersItem = node(*page, "Заказы");
    page->Tree()->setCurrentItem(ordersItem);
    // Row 1 is order 2, "второй".
    page->Grid()->setCurrentRow(1);
    EXPECT_EQ(rowsOf(page->CurrentFolder()->Selected().Text()), QStringList{"2|второй"});

    page->Tree()->setCurrentItem(node(*page, "Позиции"));
    ASSERT_EQ(md.nav.sent.size(), 2);
    // The child's relation filter takes order_id 2 from the parent's selected row.
    EXPECT_EQ(md.nav.sent.last(), "select * from cat.dbo.vItems where order_ref=2");
    EXPECT_EQ(gridRows(*page), (QStringList{"20|2", "21|2"}));

    page->Tree()->setCurrentItem(ordersItem);
    // Going back to the parent sends nothing.
    EXPECT_EQ(md.nav.sent.size(), 2); // the parent's rows are kept
    // Row 2 is order 3, so reselecting the child sends a new statement for it.
    page->Grid()->setCurrentRow(2);
    page->Tree()->setCurrentItem(node(*page, "Позиции"));
    EXPECT_EQ(md.nav.sent.last(), "select * from cat.dbo.vItems where order_ref=3");
    EXPECT_EQ(gridRows(*page), QStringList{"30|3"});
}

TEST_F(Page, DocumentActionsFollowTheStatus)
{
    const char *const all[] = {"acDocNew",    "acDocEdit",  "acDocCopy",      "acDocDelete",
                               "acDocPreview", "acDocPrint", "acDocFavorites", "acDocSaveToFile"};
    auto enabled = [&all](TfTab &page) {
        QStringList on;
        for (const char *name : all)
            if (action(page, name)->isEnabled())
                on << name;
        return on;
    };
    set("fx.status", 0x30);
    set("fx.info", "<p>Заказ</p>");
    auto page = makePage();
    page->InitRoot(nullptr);
    EXPECT_TRUE(enabled(*page).isEmpty()); // the root folder has no plug-in
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    // Of the 0x30 status bits, New and Edit are the ones this page enables.
    EXPECT_EQ(enabled(*page), (QStringList{"acDocNew", "acDocEdit"}));
    EXPECT_TRUE(page->Info()->toHtml().contains("Заказ"));

    // Each selection change asks again.
    const int asked = var("fx.statusCalls").toInt();
    set("fx.status", cmdDocDelete | cmdDocPrint);
    set("fx.info", "");
    page->Grid()->setCurrentRow(2);
    EXPECT_GT(var("fx.statusCalls").toInt(), asked);
    EXPECT_EQ(enabled(*page), (QStringList{"acDocDelete", "acDocPrint"}));
    EXPECT_TRUE(page->Info()->toHtml().contains("Заказ")); // an empty text leaves the last one

    set("fx.statusResult", resFailed);
    page->Grid()->setCurrentRow(0);
    EXPECT_TRUE(enabled(*page).isEmpty());

    // A picker whose mask lacks New.
    set("fx.statusResult", resOk);
    set("fx.status", 0x30);
    // New is taken out of the picker's mask, so of the same two status bits only Edit stays.
    auto picker = makePage(0x7FFFFFFD & ~cmdDocNew, TfTab::Picker);
    picker->InitRoot(nullptr);
    picker->Tree()->setCurrentItem(node(*picker, "Заказы"));
    EXPECT_EQ(enabled(*picker), QStringList{"acDocEdit"});
}

TEST_F(Page, CommandResultsMergeAndRemoveRows)
{
    set("fx.status", cmdDocNew | cmdDocDelete);
    // Handles re-reading the new row: a statement on orders with a where clause naming 4 returns
    // that one row. The plain list still comes from the fixed answers, as the three-row start
    // shows.
    md.nav.answer = [this](const QString &sql) -> QByteArray {
        if (sql.startsWith("select * from cat.dbo.vOrders where") && sql.contains('4'))
            return packetOf(orderFields, {{4, "новый"}});
        return {};
    };
    auto page = makePage();
    page->InitRoot(nullptr);
    page->Tree()->setCurrentItem(node(*page, "Заказы"));

    set("fx.result", resChanged);
    set("fx.packet", packetOf({"#order_id"}, {{4}}));
    action(*page, "acDocNew")->trigger();
    EXPECT_EQ(var("fx.cmd").toInt(), cmdDocNew);
    // The 3 loaded rows plus the merged one.
    EXPECT_EQ(gridRows(*page).size(), 4);
    EXPECT_TRUE(gridRows(*page).contains("4|новый"));
    // The new row is the one selected.
    EXPECT_EQ(rowsOf(page->CurrentFolder()->Selected().Text()), QStringList{"4|новый"});
    ASSERT_EQ(page->Grid()->selectedBookmarks().size(), 1);

    // Deleting asks first; No sends nothing.
    set("fx.cmd", 0);
    // fx.cmd is cleared first, so a sent command would show up; the No answer keeps it at 0.
    dialogs.answerYes = false;
    action(*page, "acDocDelete")->trigger();
    EXPECT_EQ(dialogs.questions, QStringList{"Удалить выбранные элементы?"});
    EXPECT_EQ(var("fx.cmd").toInt(), 0);

    dialogs.answerYes = true;
    set("fx.result", resDeleted);
    set("fx.packet", packetOf({"#order_id"}, {{2}}));
    action(*page, "acDocDelete")->trigger();
    EXPECT_EQ(var("fx.cmd").toInt(), cmdDocDelete);
    EXPECT_EQ(gridRows(*page), (QStringList{"1|первый", "3|третий", "4|новый"}));

    // A failure merges and removes nothing.
    set("fx.result", resFailed);
    action(*page, "acDocDelete")->trigger();
    EXPECT_EQ(gridRows(*page).size(), 3);
}

TEST_F(Page, SearchFiltersTheRowsAndTheViewIsKeptPerFolder)
{
    auto page = makePage();
    page->InitRoot(nullptr);
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    page->SearchField()->setCurrentIndex(1); // "name"
    // Upper case matches "второй" without case; only row 2 holds "тор".
    typeSearch(*page, "ТОР");
    EXPECT_EQ(page->Rows().recordCount(), 1);
    EXPECT_EQ(page->Rows().value(u"order_id").toInt(), 2);
    page->SearchEdit()->setText("первый"); // set in code: no filtering
    EXPECT_EQ(page->Rows().recordCount(), 1);
    // A blank trims to an empty search, so all 3 rows return.
    typeSearch(*page, " ");
    EXPECT_EQ(page->Rows().recordCount(), 3);
    // Trimmed to "В", which matches "первый" and "второй" but not "третий": 2 rows.
    typeSearch(*page, " В");
    EXPECT_EQ(page->Rows().recordCount(), 2);

    GridColumn c = page->Grid()->columns()[0];
    c.width = 123;
    // The changed width should come back when the folder is shown again.
    page->Grid()->setColumn(0, c);
    std::vector<FilterCondition> conditions(1);
    conditions[0].fldName = "order_id";
    conditions[0].colTitle = "order_id";
    conditions[0].filterOper = foGreater;
    conditions[0].firstValue = "1";
    page->SetConditions(conditions);
    // The search already keeps orders 1 and 2, and the condition order_id > 1 keeps 2 and 3, so
    // only order 2 passes both.
    EXPECT_EQ(page->Rows().recordCount(), 1);
    EXPECT_EQ(page->CountText(4), "1");
    ASSERT_EQ(page->ConditionsGrid()->rowCount(), 1);
    // Column 2 of the conditions grid shows the operator as text.
    EXPECT_EQ(page->ConditionsGrid()->item(0, 2)->text(), "больше");

    // Switching off the condition's mark lifts it.
    page->ConditionsGrid()->item(0, 0)->setCheckState(Qt::Unchecked);
    // With the condition unmarked, only the search filters again, back to 2 rows.
    EXPECT_EQ(page->Rows().recordCount(), 2);
    page->ConditionsGrid()->item(0, 0)->setCheckState(Qt::Checked);

    page->Tree()->setCurrentItem(node(*page, "Позиции"));
    // Another folder starts with its own empty search and no conditions.
    EXPECT_TRUE(page->SearchEdit()->text().isEmpty());
    EXPECT_TRUE(page->Conditions().empty());
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    EXPECT_EQ(page->SearchEdit()->text(), "В"); // kept trimmed
    EXPECT_EQ(page->SearchField()->currentIndex(), 1);
    EXPECT_EQ(page->Grid()->columns()[0].width, 123);
    ASSERT_EQ(page->Conditions().size(), 1u);
    EXPECT_EQ(page->Rows().recordCount(), 1);
}

// What each search text finds, typed key by key over texts in both
// alphabets and cases, with ё, and with no value at all; the grid shows
// exactly the rows the page's list holds.
TEST_F(Page, SearchFindsTheSameRowsWhateverTheCase)
{
    // Mixed cases, ё against е, a Latin word, and three rows whose name is null, empty or a null
    // string.
    md.nav.answers["select * from cat.dbo.vOrders"] = packetOf(
        orderFields, {{1, "Груз 5000-1"}, {2, "ГРУЗ 15"}, {3, "Cargo груз"}, {4, QVariant()}, {5, "Ёлка"},
                      {6, "елка"}, {7, ""}, {8, "груз"}, {9, QVariant(QMetaType::fromType<QString>())}});
    auto page = makePage();
    page->InitRoot(nullptr);
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    page->SearchField()->setCurrentIndex(1); // "name"
    auto shownIds = [&] {
        QList<int> out;
        ClientDataSet &rows = page->Rows();
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.value(u"order_id").toInt();
        DataSetModel *model = page->Grid()->model();
        EXPECT_EQ(model->rowCount(), out.size());
        for (int r = 0; r < model->rowCount() && r < out.size(); ++r)
            EXPECT_EQ(model->index(r, 0).data().toInt(), out[r]) << "grid row " << r;
        return out;
    };
    struct Case {
        const char *typed;
        QList<int> found;
    } cases[] = {
        {"г", {1, 2, 3, 8}},
        {"гР", {1, 2, 3, 8}},
        {"ГРУЗ", {1, 2, 3, 8}},
        {"груз ", {1, 2, 3, 8}}, // trimmed
        {"груз 5", {1}},
        {"груз 50000", {}},
        {"груз 5", {1}},  // a key taken back
        {"CARGO", {3}},
        {"сargo", {}},     // a Cyrillic с
        {"ё", {5}},
        {"Е", {6}},
        {"груз груз груз", {}},
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case &c : cases) {
        typeSearch(*page, QString::fromUtf8(c.typed));
        EXPECT_EQ(shownIds(), c.found) << c.typed;
    }
}

// The columns are sized when the folder's rows come; while the clerk types a
// search, key by key, they keep their widths whatever rows are found (a wide
// number far down the list included), and the grid shows the rows found with
// the first of them current.
TEST_F(Page, ColumnWidthsStayWhileTheClerkTypesASearch)
{
    QList<QVariantList> rows;
    for (int i = 1; i < 150; ++i)
        rows.append({i, QStringLiteral("Груз %1").arg(i)});
    rows.append({150, QStringLiteral("12345 1234567890 1234567890")});
    md.nav.answers["select * from cat.dbo.vOrders"] = packetOf(orderFields, rows);
    auto page = makePage();
    page->InitRoot(nullptr);
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    page->SearchField()->setCurrentIndex(1); // "name"
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->activateWindow();
    page->SearchEdit()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), page->SearchEdit());
    QTableView *view = page->Grid()->view();
    auto widths = [&] { return QList<int>{view->columnWidth(0), view->columnWidth(1)}; };
    const QList<int> opened = widths();
    // The widths were measured on the rows loaded at first. The name column is narrower than row
    // 150's text, so a later search that reaches that row shows whether the grid resizes.
    ASSERT_LT(opened[1], QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("12345 1234567890 1234567890")));
    struct Key {
        QChar key; // QChar() for Backspace
        int found;
        int firstId;
    } keys[] = {
        {u'1', 70, 1}, {u'2', 13, 12}, {u'3', 2, 123}, {u'4', 1, 150}, {u'5', 1, 150},
        {QChar(), 1, 150}, {QChar(), 2, 123}, {QChar(), 13, 12}, {QChar(), 70, 1}, {QChar(), 150, 1},
    };
    for (const Key &k : keys) {
        if (k.key.isNull())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        else
            QTest::keyClicks(QApplication::focusWidget(), QString(k.key));
        QApplication::processEvents();
        const QString typed = page->SearchEdit()->text();
        EXPECT_EQ(page->Rows().recordCount(), k.found) << typed.toStdString();
        EXPECT_EQ(page->Grid()->model()->rowCount(), k.found) << typed.toStdString();
        // After every key the first found row is current.
        EXPECT_EQ(page->Grid()->currentRow(), 0) << typed.toStdString();
        EXPECT_EQ(page->Grid()->model()->index(0, 0).data().toInt(), k.firstId) << typed.toStdString();
        EXPECT_EQ(widths(), opened) << typed.toStdString();
    }
}

// Key by key, the rows a search finds are the rows found by reading every
// row's plain text, in their order: texts lengthened, shortened and cleared,
// letters of both alphabets in any case, dates and numbers as they read,
// another column chosen from the keyboard (letters among dates find none),
// and a condition on the folder at the same time.
TEST_F(Page, TypedSearchFindsWhatReadingEveryRowFinds)
{
    TEntity *lots = md.entity(3, "VIEW", "vLots");
    Metadata::parm(lots, 31, "lot_id", specialKey | specialVisible);
    for (const char *name : {"name", "arrived", "weight", "pieces"})
        Metadata::parm(lots, 32 + int(lots->Parms.Count()), QLatin1String(name), specialVisible);
    Metadata::node(sm.Root.get(), 3)->folderText = QStringLiteral("Партии");
    // The same data set feeds the page's packet and serves as the reference that expected() reads.
    ClientDataSet source;
    ASSERT_TRUE(source.createDataSet({Field("lot_id", FieldType::Integer), Field("name", FieldType::String, 50),
                                      Field("arrived", FieldType::DateTime), Field("weight", FieldType::Float),
                                      Field("pieces", FieldType::Integer)}));
    const QDate day(2024, 1, 3);
    const QList<QVariantList> values = {
        {"Груз 15-1", QDateTime(day, QTime(10, 30)), 5.25, 1},
        {"ГРУЗ 150", QDateTime(day, QTime(0, 0)), 1000.5, 12},
        {"Cargo груз", QDateTime(day.addDays(31), QTime(10, 3, 7)), -0.75, 3},
        {QVariant(), QVariant(), QVariant(), QVariant()},
        {"Ёлка", QDateTime(day.addYears(-3), QTime(23, 59)), 15.25, 120},
        {"елка 10", QDateTime(day.addDays(1), QTime(10, 30)), 0.0, 2},
        {"груз", QDateTime(day.addDays(9), QTime(1, 2, 3)), 250.0, 21},
        {"груз 5000-1", QDateTime(day.addDays(-2), QTime(12, 0)), 5.0, 5},
    };
    for (int i = 0; i < values.size(); ++i) {
        source.append();
        // lot_id is i + 1; the fourth row leaves every other field null.
        source.setValue(0, i + 1);
        for (int f = 0; f < values[i].size(); ++f)
            source.setValue(f + 1, values[i][f]);
        ASSERT_TRUE(source.post()) << source.errorText().toStdString();
    }
    md.nav.answers["select * from cat.dbo.vLots"] = source.packet();

    auto page = makePage();
    page->InitRoot(nullptr);
    page->Tree()->setCurrentItem(node(*page, "Партии"));
    page->SearchField()->setCurrentIndex(1); // "name"
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->activateWindow();
    QLineEdit *edit = page->SearchEdit();
    QComboBox *column = page->SearchField();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    bool onlyMany = false; // the condition: more than 2 pieces
    auto expected = [&] {
        QList<int> out;
        const QString searched = edit->text().trimmed();
        // The combo's item data holds the field name, so the reference reads the same column the
        // page searches.
        const int f = source.fieldIndex(column->currentData().toString());
        for (source.first(); !source.eof(); source.next())
            if ((!onlyMany || source.value(4).toInt() > 2)
                && (searched.isEmpty() || source.text(f).contains(searched, Qt::CaseInsensitive)))
                out << source.value(0).toInt();
        return out;
    };
    auto shown = [&] {
        QList<int> out;
        DataSetModel *model = page->Grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data().toInt();
        return out;
    };
    enum Do { Type, Back, Clear, Down, Up, Condition, NoCondition };
    struct Step {
        Do what;
        const char *text = "";
    } steps[] = {
        {Type, "Г"}, {Type, "р"}, {Type, "УЗ"}, {Type, " "}, {Type, "1"}, {Type, "5"}, {Type, "0"}, {Type, "9"},
        {Back}, {Back}, {Back}, {Back}, {Back}, {Type, "-1"}, {Clear}, {Type, "ё"}, {Back}, {Type, "Ё"}, {Type, "л"},
        {Clear}, {Type, "cARGO"}, {Back}, {Type, "о з"},
        // to the dates with the text typed: letters among dates
        {Down}, {Back}, {Back}, {Clear}, {Type, "03.01"}, {Type, ".2024 10:3"}, {Back}, {Type, "0"}, {Clear},
        {Type, "2021"}, {Clear}, {Type, "г"},
        // to the numbers
        {Down}, {Clear}, {Type, "5,25"}, {Back}, {Back}, {Type, "0,7"}, {Clear}, {Type, "-"},
        {Down}, {Clear}, {Type, "1"}, {Type, "2"}, {Back}, {Type, "20"},
        // back to the names, a condition on the folder with the search
        {Up}, {Up}, {Up}, {Clear}, {Type, "груз"}, {Condition}, {Type, " 1"}, {Back}, {Back}, {Type, "5"},
        {Clear}, {Type, "л"}, {NoCondition}, {Type, "к"}, {Clear},
    };
    int some = 0, none = 0;
    for (const Step &s : steps) {
        switch (s.what) {
        case Type: // a letter of any alphabet, as the keyboard sends it
            for (const QChar c : QString::fromUtf8(s.text))
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            break;
        case Back: QTest::keyClick(edit, Qt::Key_Backspace); break;
        case Clear:
            // Select-all then Delete clears the text as an edit by the user, which filters.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            break;
        case Down:
        case Up:
            // The arrow changes the combo's column, and focus goes back so the next keys type into
            // the edit.
            column->setFocus();
            QTest::keyClick(column, s.what == Down ? Qt::Key_Down : Qt::Key_Up);
            edit->setFocus();
            break;
        case Condition:
        case NoCondition: {
            onlyMany = s.what == Condition;
            std::vector<FilterCondition> conditions(onlyMany ? 1 : 0);
            if (onlyMany) {
                conditions[0].fldName = "pieces";
                conditions[0].colTitle = "pieces";
                conditions[0].filterOper = foGreater;
                conditions[0].firstValue = "2";
            }
            page->SetConditions(conditions);
            break;
        }
        }
        QApplication::processEvents();
        const QString where = column->currentData().toString() + QStringLiteral(": \"") + edit->text() + u'"';
        const QList<int> found = expected();
        EXPECT_EQ(shown(), found) << where.toStdString();
        EXPECT_EQ(page->Rows().recordCount(), found.size()) << where.toStdString();
        // These counts are checked after the loop, to prove the steps met partial and empty
        // results.
        some += !found.isEmpty() && found.size() < values.size();
        none += found.isEmpty() && !edit->text().trimmed().isEmpty();
    }
    // The steps find some rows, no row and every row along the way.
    EXPECT_GT(some, 20);
    EXPECT_GT(none, 5);
}

TEST_F(Page, RegionsFollowTheirActions)
{
    auto page = makePage();
    int signalled = 0;
    // regionsChanged should fire once for each region action triggered.
    QObject::connect(page.get(), &TabPage::regionsChanged, [&signalled] { ++signalled; });
    auto *pnLeft = page->findChild<QWidget *>("pnLeft");
    EXPECT_TRUE(action(*page, "acShowFoldersTree")->isChecked());
    EXPECT_TRUE(action(*page, "acShowStatusRegion")->isChecked());
    EXPECT_TRUE(action(*page, "acShowSearchPanel")->isChecked());
    EXPECT_FALSE(action(*page, "acShowFilterPanel")->isChecked());
    // The place-value action is hidden on this page.
    EXPECT_FALSE(action(*page, "acPlaceValue")->isVisible());

    action(*page, "acShowFoldersTree")->trigger();
    action(*page, "acShowStatusRegion")->trigger();
    EXPECT_TRUE(pnLeft->isHidden()); // nothing left on the left
    // One signal for each of the two triggers.
    EXPECT_EQ(signalled, 2);
    // Showing the info region puts pnLeft back.
    action(*page, "acShowPropertyRegion")->trigger();
    EXPECT_FALSE(pnLeft->isHidden());
    EXPECT_FALSE(page->findChild<QWidget *>("pnInfo")->isHidden());

    // A close button runs its action.
    auto *pnSearch = page->findChild<QWidget *>("pnSearch");
    // closeClicked is emitted directly, as the panel's close button would emit it.
    emit static_cast<RegionPanel *>(pnSearch)->closeClicked();
    EXPECT_FALSE(action(*page, "acShowSearchPanel")->isChecked());
    EXPECT_TRUE(pnSearch->isHidden());
}

TEST_F(Page, MemoOnlyFolderShowsTheEditorRow)
{
    TEntity *notes = md.entity(3, "VIEW", "vNotes");
    Metadata::parm(notes, 31, "note", specialVisible);
    Metadata::node(sm.Root.get(), 3)->folderText = "Заметки";
    ClientDataSet ds;
    ds.createDataSet({Field("note", FieldType::Memo)});
    ds.append();
    ds.setValue(0, "строка 1\nстрока 2");
    ds.post();
    md.nav.answers["select * from cat.dbo.vNotes"] = ds.packet();

    auto page = makePage();
    page->InitRoot(nullptr);
    page->Tree()->setCurrentItem(node(*page, "Заметки"));
    auto *row = page->findChild<QWidget *>("pnRow");
    // A folder whose only field is a memo shows the row editor with the current row's text; a
    // folder without one hides it.
    EXPECT_FALSE(row->isHidden());
    EXPECT_EQ(page->findChild<QPlainTextEdit *>("dbeRow")->toPlainText(), "строка 1\nстрока 2");
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    EXPECT_TRUE(row->isHidden());
}

TEST_F(Page, FilterConditionsComeFromTheFilterDialog)
{
    auto page = makePage();
    page->InitRoot(nullptr);
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    int runs = 0;
    // Plays the filter dialog: it picks order_id, presses the greater-than button, enters 1 and
    // confirms. Any other dialog is rejected.
    dialogs.onExec = [&runs](QDialog &d) {
        ++runs;
        auto *dlg = qobject_cast<TfFilterDlg *>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->cbFilterFiled->setCurrentIndex(dlg->cbFilterFiled->findData("order_id"));
        dlg->tbMore->click();
        dlg->edSingleValue->setText("1");
        dlg->btnOk->click();
        return dlg->result();
    };
    page->PageAction("acFilterAdd")->trigger();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(page->Conditions().size(), 1u);
    EXPECT_EQ(page->Conditions()[0].filterOper, foGreater);
    // order_id > 1 keeps 2 of the 3 orders.
    EXPECT_EQ(page->Rows().recordCount(), 2);
    EXPECT_EQ(page->CountText(4), "2");
    // Adding a condition leaves the filter panel expanded.
    EXPECT_FALSE(page->findChild<RegionPanel *>("pnFilter")->isCollapsed());

    // Cancel leaves the conditions as they were.
    dialogs.onExec = [](QDialog &) { return int(QDialog::Rejected); };
    // The current cell chooses the condition that the edit action opens.
    page->ConditionsGrid()->setCurrentCell(0, 1);
    page->PageAction("acFilterEdit")->trigger();
    EXPECT_EQ(page->Conditions().size(), 1u);

    page->PageAction("acFilterDel")->trigger();
    EXPECT_TRUE(page->Conditions().empty());
    // With the condition deleted, all 3 rows return.
    EXPECT_EQ(page->Rows().recordCount(), 3);
}

TEST_F(Page, JournalToExcelRunsTheExportDialogOnTheGrid)
{
    auto page = makePage();
    page->InitRoot(nullptr);
    QStringList shown;
    dialogs.onExec = [&shown](QDialog &d) {
        shown << d.metaObject()->className();
        return int(QDialog::Rejected);
    };
    page->GurExcel(); // no rows yet: nothing to export
    EXPECT_TRUE(shown.isEmpty());
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    page->GurExcel();
    // The export dialog is run through the prompter, which records its class name.
    EXPECT_EQ(shown, QStringList{"TfGrd2Excel"});
}

// A page opened on a child folder ("Открыть в новом окне") keeps the caption
// and the condition the child had, and F5 reloads with that condition.
TEST_F(Page, PageOpenedOnAChildFolderKeepsCaptionAndCondition)
{
    // The caption takes the parent's selected name, so with order 2 selected it reads "Позиции
    // заказа второй".
    itemsNode->folderText = QStringLiteral("Позиции заказа :[PARENT.ITEMS.name]");
    auto page = makePage();
    page->InitRoot(nullptr);
    const auto itemsItem = [&page] {
        // StartsWith, because the node's caption now has more after "Позиции".
        return page->Tree()->findItems(QStringLiteral("Позиции"), Qt::MatchStartsWith | Qt::MatchRecursive).value(0);
    };
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    page->Grid()->setCurrentRow(1);
    page->Tree()->setCurrentItem(itemsItem());
    ASSERT_EQ(page->Caption(), QStringLiteral("Позиции заказа второй"));

    auto copy = makePage();
    // The copy is made from the page while it shows the child folder and its condition.
    copy->InitFrom(*page, true);
    EXPECT_EQ(copy->Caption(), QStringLiteral("Позиции заказа второй"));
    EXPECT_EQ(gridRows(*copy), (QStringList{"20|2", "21|2"}));

    const int sent = int(md.nav.sent.size());
    action(*copy, "acRefresh")->trigger();
    ASSERT_EQ(md.nav.sent.size(), sent + 1);
    // The refresh sends the statement with the condition the child had when copied.
    EXPECT_EQ(md.nav.sent.last(), "select * from cat.dbo.vItems where order_ref=2");
    EXPECT_EQ(gridRows(*copy), (QStringList{"20|2", "21|2"}));
    EXPECT_EQ(copy->Caption(), QStringLiteral("Позиции заказа второй"));
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // The first page goes on following its own parent.
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    page->Grid()->setCurrentRow(2);
    page->Tree()->setCurrentItem(itemsItem());
    EXPECT_EQ(gridRows(*page), QStringList{"30|3"});
    action(*copy, "acRefresh")->trigger();
    // The copy is independent: after the first page moves to order 3, the copy still refreshes
    // with order 2.
    EXPECT_EQ(md.nav.sent.last(), "select * from cat.dbo.vItems where order_ref=2");
}

// The search column's list stays 230 pixels narrower than the search panel at
// every width of the page; the value box beside it takes the rest.
TEST_F(Page, SearchListIsKept230NarrowerThanThePanel)
{
    auto page = makePage();
    page->InitRoot(nullptr);
    page->Tree()->setCurrentItem(node(*page, "Заказы"));
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto *pnSearch = page->findChild<QWidget *>("pnSearch");
    ASSERT_NE(pnSearch, nullptr);
    // The widths include some below the starting 800, so the list is checked while shrinking as
    // well as growing.
    for (const int width : {800, 1280, 560, 900}) {
        SCOPED_TRACE(width);
        page->resize(width, 600);
        // Lets the resize and the layout run before the widths are read.
        QTest::qWait(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->SearchField()->width(), pnSearch->width() - 230);
        EXPECT_GT(page->SearchEdit()->width(), 200);
        EXPECT_LE(page->SearchEdit()->width(), 230);
        EXPECT_LE(page->SearchEdit()->geometry().right(), pnSearch->width());
    }
    // Saves a picture of the page for inspection.
    page->grab().save(QStringLiteral("fldtab-search-panel.png"));
}

// A large list goes when the clerk leaves its folder and comes again when the
// folder is selected again, with the row that was selected; the child folder
// still follows that row. Refreshing a folder keeps it shown.
TEST_F(Page, ALargeListIsLetGoWhenItsFolderIsLeft)
{
    const QString ordersSql = QStringLiteral("select * from cat.dbo.vOrders");
    // Repeats the one row until the packet reaches kGivenBackListBytes, so every row reads
    // "2|второй".
    md.nav.answers[ordersSql] = repeatedRows(packetOf(orderFields, {{2, "второй"}}), TFolder::kGivenBackListBytes);
    auto page = makePage();
    page->InitRoot(nullptr);
    QTreeWidgetItem *ordersItem = node(*page, "Заказы");
    page->Tree()->setCurrentItem(ordersItem);
    TFolder *ordersFolder = page->CurrentFolder();
    ASSERT_TRUE(ordersFolder->HasData());
    page->Grid()->setCurrentRow(3);
    ASSERT_EQ(rowsOf(ordersFolder->Selected().Text()), QStringList{"2|второй"});
    action(*page, "acRefresh")->trigger();
    EXPECT_EQ(md.nav.sent.count(ordersSql), 2);
    // A refresh keeps the data while its folder is shown.
    EXPECT_TRUE(ordersFolder->HasData());
    page->Grid()->setCurrentRow(4);
    ASSERT_EQ(rowsOf(ordersFolder->Selected().Text()), QStringList{"2|второй"});

    page->Tree()->setCurrentItem(node(*page, "Позиции"));
    // Leaving the folder lets its list go.
    EXPECT_FALSE(ordersFolder->HasData());
    EXPECT_EQ(gridRows(*page), (QStringList{"20|2", "21|2"}));

    page->Tree()->setCurrentItem(ordersItem);
    // Coming back reads the list again (the third statement) and selects the row that was
    // selected.
    EXPECT_EQ(md.nav.sent.count(ordersSql), 3);
    EXPECT_TRUE(ordersFolder->HasData());
    EXPECT_EQ(rowsOf(ordersFolder->Selected().Text()), QStringList{"2|второй"});
    EXPECT_FALSE(page->Grid()->selectedBookmarks().isEmpty());
}
