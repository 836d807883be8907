// The search window against the recording navigator: the statement it sends,
// the rows it keeps, the documents a Ctrl-click opens and the conditions panel.
#include "commandnavigator.h"
#include "tracinglogic.h"
#include "uQsAttrib.h"
#include "gridfind.h"
#include "layoutcheck.h"

#include "qvUiPrompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QDateTime>
#include <QRadioButton>
#include <QLineEdit>
#include <QTableView>
#include <vector>

using namespace qvtest;

namespace {

// Counts the modal dialogs and messages instead of showing them, and exec reports 0.
class SilentPrompter : public qv::UiPrompter
{
public:
    int shown = 0;
    int messages = 0;
    int exec(QDialog &) override
    {
        ++shown;
        return 0;
    }
    void error(QWidget *, const QString &) override { ++messages; }
    void information(QWidget *, const QString &) override { ++messages; }
};

QList<qv::Field> resultFields()
{
    // Nine of the result columns, in the order that twoRows() fills them.
    return {intField("recAct_id"),
            textField("recAct_number", 15),
            qv::Field("recAct_date", qv::FieldType::DateTime),
            textField("waybillNumber", 30),
            textField("carrierNumber", 30),
            textField("containerN", 30),
            intField("loadOrder_id"),
            textField("loadOrder_number", 10),
            textField("shipper_rsname", 25)};
}

QByteArray rowsPacket(const std::vector<std::vector<QVariant>> &rows) { return packet(resultFields(), rows); }

// Two acts, the second not loaded yet.
QByteArray twoRows()
{
    // Row 2 has a null loadOrder_id and load order number, so Ctrl-click on its order sends a null
    // key.
    return rowsPacket({{11, "A-11", QDateTime(QDate(2026, 3, 1), QTime()), "W1", "52001234", "TKRU1", 31, "L-31", "ММК"},
                       {12, "A-12", QDateTime(QDate(2026, 3, 2), QTime()), "W1", "52001234", "TKRU2", QVariant(),
                        QVariant(), "ММК"}});
}

// A conditions packet with one condition: containerN equals the value.
QString containerCondition(const QString &value, bool used = true)
{
    // One condition row: field containerN, operator 0, first value the given text, and the used
    // flag as passed.
    return QString::fromUtf8(packet({textField("fldName", 255), textField("colTitle", 255),
                                      qv::Field("reverse", qv::FieldType::Boolean), intField("filterOper"),
                                      textField("firstValue", 255), textField("secondValue", 255),
                                      qv::Field("listOfValue", qv::FieldType::Memo),
                                      qv::Field("used", qv::FieldType::Boolean)},
                                     {{"containerN", "контейнер", false, 0, value, "", "", used}}));
}

// Maps a kind key to its combo index through kNumberKinds. An unknown key gives -1, which leaves
// no kind chosen.
int kindIndex(int key)
{
    for (int i = 0; i < int(std::size(qv::tracing::kNumberKinds)); ++i)
        if (qv::tracing::kNumberKinds[i].key == key)
            return i;
    return -1;
}

// Builds a fresh window for each test on a recording navigator. ctrlHeld and the navigator's
// answer read ctrl and reply when they are called, so a test can change them between steps.
class TracingWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TfQsAttrib>(&prompter);
        form->setNavigator(&nav);
        form->ctrlHeld = [this] { return ctrl; };
        // Every statement gets the current reply, whatever its text.
        nav.answer = [this](const QString &) { return reply; };
    }
    void search(const QString &number, int key)
    {
        // The kind is set before the number and the query button is pressed last, as a clerk does
        // it.
        form->cbNumMode->setCurrentIndex(kindIndex(key));
        form->edNumVal->setText(number);
        form->btnQueryClick();
    }
    // Counts the rows the grid's model shows after the conditions filter, not the rows held in the
    // dataset.
    int visibleRows() const { return form->dbgQsAttrib->view()->model()->rowCount(); }
    // The field's current grid position, which follows column moves.
    int column(const char *field) const { return form->dbgQsAttrib->columnIndex(QString::fromLatin1(field)); }

    SilentPrompter prompter;
    CommandNavigator nav;
    Answer reply{true, twoRows()};
    bool ctrl = false;
    // Declared last, so it is destroyed first, while the prompter and navigator it points at still
    // exist.
    std::unique_ptr<TfQsAttrib> form;
};

} // namespace

TEST_F(TracingWindow, StartsWithNoKindChosen)
{
    EXPECT_EQ(form->windowTitle(), "Поиск по аттрибутам");
    EXPECT_EQ(form->cbNumMode->currentIndex(), -1);
    EXPECT_EQ(form->cbNumMode->placeholderText(), "укажите документ");
    ASSERT_EQ(form->cbNumMode->count(), 4);
    EXPECT_EQ(form->cbNumMode->itemText(3), "4 - приемного акта");
    EXPECT_TRUE(form->rbNumer->isChecked());
    const qv::GridColumns cols = form->dbgQsAttrib->columns();
    ASSERT_EQ(cols.size(), 14);
    EXPECT_EQ(cols[1].title, "приемный акт|номер");
    EXPECT_EQ(cols[8].title, "порученее|номер");
    EXPECT_EQ(cols[13].title, "Т/Х погрузки|маниф");
    EXPECT_EQ(cols[13].displayFormat, "dd.mm.yy");
}

TEST_F(TracingWindow, ExecuteShowsTheWindowWithTheHostAsNavigator)
{
    form->setNavigator(nullptr);
    const char *res = nullptr;
    // The window starts with no navigator, and Execute takes the navigator from its own argument.
    // prompter.shown counts the single modal show.
    EXPECT_EQ(form->Execute(123, 1, 2, &nav, res), resOk);
    EXPECT_EQ(prompter.shown, 1);
    EXPECT_EQ(form->navigator(), &nav);
    IQvExtention *ext = nullptr;
    EXPECT_EQ(form->QueryInterface(IID_IQvExtention, reinterpret_cast<void **>(&ext)), QV_S_OK);
    EXPECT_EQ(ext, static_cast<IQvExtention *>(form.get()));
}

TEST_F(TracingWindow, SearchSendsTheStatementAndShowsTheRows)
{
    search("52001234", 1);
    ASSERT_EQ(nav.statements, QStringList{"exec frwd..qsCargo_history @qParam = '52001234', @qMode = 1"});
    EXPECT_EQ(nav.modes, QList<int>{1});
    EXPECT_EQ(visibleRows(), 2);
    EXPECT_EQ(form->cdsQsAttrib.value(u"recAct_number").toString(), "A-11");

    // A second search replaces the rows with the new reply, and the quote is doubled in what is
    // sent.
    reply = Answer{true, rowsPacket({{20, "A-20", QVariant(), "W9", "777", "", QVariant(), QVariant(), ""}})};
    search("O'Neil", 2);
    EXPECT_EQ(nav.statements.last(), "exec frwd..qsCargo_history @qParam = 'O''Neil', @qMode = 2");
    EXPECT_EQ(visibleRows(), 1);
    EXPECT_EQ(prompter.messages, 0);
}

TEST_F(TracingWindow, BlankNumberOrNoKindSendsNothingAndSaysWhatIsMissing)
{
    search("   ", 1);
    EXPECT_EQ(prompter.messages, 1);
    // Index -1 clears the kind, so the second press fails on the kind and not on the number.
    form->cbNumMode->setCurrentIndex(-1);
    form->edNumVal->setText("52001234");
    form->btnQueryClick();
    EXPECT_TRUE(nav.statements.isEmpty());
    EXPECT_EQ(prompter.messages, 2);
}

TEST_F(TracingWindow, FailedSearchKeepsThePreviousRows)
{
    search("52001234", 1);
    // A failed answer is still sent, but the grid keeps the previous two rows and the prompter
    // stays silent.
    reply = Answer{false, {}};
    search("TKRU1", 3);
    EXPECT_EQ(nav.statements.size(), 2);
    EXPECT_EQ(visibleRows(), 2);
    EXPECT_EQ(prompter.messages, 0); // the host shows database errors
}

TEST_F(TracingWindow, CtrlClickOpensTheActOrTheLoadOrderOfTheRow)
{
    search("52001234", 1);
    ctrl = true;
    // Row 0 gives act 11 and order 31, row 1 gives act 12 and a null order key, and containerN is
    // no link, so four commands are recorded.
    form->cellClicked(0, column("recAct_number"));
    form->cellClicked(0, column("loadOrder_number"));
    form->cellClicked(1, column("recAct_number"));
    form->cellClicked(1, column("loadOrder_number"));
    form->cellClicked(0, column("containerN"));
    ASSERT_EQ(nav.commands.size(), 4);
    EXPECT_EQ(nav.commands[0].entity, DocID_ReceivingActs.guid);
    EXPECT_EQ(nav.commands[0].keyValue.toInt(), 11);
    EXPECT_EQ(nav.commands[0].cmd, cmdDocEdit);
    EXPECT_EQ(nav.commands[0].commands, 0x7FFFFFFD);
    // The caller is the window seen as IQvExtention, then as IQvUnknown.
    EXPECT_EQ(nav.commands[0].caller, static_cast<IQvUnknown *>(static_cast<IQvExtention *>(form.get())));
    EXPECT_EQ(nav.commands[1].entity, DocID_LoadOrders.guid);
    EXPECT_EQ(nav.commands[1].keyValue.toInt(), 31);
    EXPECT_EQ(nav.commands[2].keyValue.toInt(), 12);
    EXPECT_EQ(nav.commands[3].entity, DocID_LoadOrders.guid);
    EXPECT_TRUE(qv::isNullVariant(nav.commands[3].keyValue));
    EXPECT_EQ(nav.statements.size(), 1); // nothing is fetched again
}

TEST_F(TracingWindow, ClickWithoutCtrlOpensNothing)
{
    search("52001234", 1);
    form->cellClicked(0, column("recAct_number"));
    EXPECT_TRUE(nav.commands.isEmpty());
}

TEST_F(TracingWindow, ClickBeforeAnySearchOpensNothing)
{
    ctrl = true;
    form->cellClicked(0, column("recAct_number"));
    EXPECT_TRUE(nav.commands.isEmpty());
    // With no rows, even a link column shows the arrow cursor while Ctrl is held.
    EXPECT_EQ(form->cursorOver(0, column("recAct_number")), Qt::ArrowCursor);
}

TEST_F(TracingWindow, HandCursorOnlyOverLinksWhileCtrlIsHeld)
{
    search("52001234", 1);
    EXPECT_EQ(form->cursorOver(0, column("recAct_number")), Qt::ArrowCursor);
    ctrl = true;
    EXPECT_EQ(form->cursorOver(0, column("recAct_number")), Qt::PointingHandCursor);
    EXPECT_EQ(form->cursorOver(1, column("loadOrder_number")), Qt::PointingHandCursor);
    EXPECT_EQ(form->cursorOver(0, column("waybillNumber")), Qt::ArrowCursor);
    // An index outside the grid gives the arrow cursor.
    EXPECT_EQ(form->cursorOver(-1, -1), Qt::ArrowCursor);
}

TEST_F(TracingWindow, ConditionsFilterTheRowsAndStayForTheNextSearch)
{
    search("52001234", 1);
    QList<int> recNos;
    QString next = containerCondition("TKRU2");
    // Stands in for the condition dialog: it records the record number it is given and returns the
    // next conditions packet. Adding passes -1 and changing passes the current condition's record
    // number.
    form->editCondition = [&](QString &conditions, int recNo) {
        recNos << recNo;
        conditions = next;
        return true;
    };
    form->addCondition();
    EXPECT_EQ(recNos, QList<int>{-1});
    // Only the second row has container TKRU2.
    EXPECT_EQ(visibleRows(), 1);
    EXPECT_EQ(form->cdsFilter.value(u"operWord").toString(), "равно");
    EXPECT_EQ(form->cdsFilter.value(u"valueText").toString(), "TKRU2");

    // the filter stays on the new rows
    search("52001234", 1);
    EXPECT_EQ(visibleRows(), 1);

    // a condition that no row meets empties the grid; deleting it shows all again
    next = containerCondition("NONE");
    // Changing replaces the current condition with one that no row meets.
    form->changeCondition();
    EXPECT_EQ(recNos.last(), 1);
    EXPECT_EQ(visibleRows(), 0);
    form->deleteCondition();
    EXPECT_EQ(visibleRows(), 2);
}

TEST_F(TracingWindow, ClearingUsedSwitchesTheConditionOff)
{
    search("52001234", 1);
    form->editCondition = [](QString &conditions, int) {
        conditions = containerCondition("TKRU1");
        return true;
    };
    form->addCondition();
    EXPECT_EQ(visibleRows(), 1);
    // toggleUsed flips the used flag of the current condition and filters again, so the second
    // call restores the filter.
    form->toggleUsed();
    EXPECT_FALSE(form->cdsFilter.value(u"used").toBool());
    EXPECT_EQ(visibleRows(), 2);
    form->toggleUsed();
    EXPECT_EQ(visibleRows(), 1);
}

TEST_F(TracingWindow, CancelledDialogChangesNothing)
{
    search("52001234", 1);
    form->editCondition = [](QString &conditions, int) {
        conditions = containerCondition("NONE");
        return false;
    };
    form->addCondition();
    // A cancelled dialog leaves the conditions dataset inactive.
    EXPECT_FALSE(form->cdsFilter.isActive());
    EXPECT_EQ(visibleRows(), 2);
    form->changeCondition(); // no condition yet: no dialog
    form->deleteCondition();
    EXPECT_EQ(visibleRows(), 2);
}

TEST_F(TracingWindow, FindMovesTheGridToTheRowFound)
{
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Ctrl+F on the result grid opens the shared dialog on the current column.
    const auto find = [this](const char *field, const char *text) {
        QTableView *view = form->dbgQsAttrib->view();
        view->setFocus();
        if (view->model()->rowCount() > 0)
            view->setCurrentIndex(view->model()->index(std::max(0, view->currentIndex().row()), column(field)));
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        auto *dlg = form->findChild<qv::GridFindDialog *>();
        if (!dlg)
            return false;
        dlg->edText->setText(QString::fromUtf8(text));
        const int before = prompter.messages;
        const bool onColumn = dlg->fieldName() == QLatin1String(field);
        dlg->btnNext->click();
        // Deleted, so the next call's findChild sees only the dialog its own Ctrl+F opened.
        delete dlg;
        // Succeeds only when the dialog was on the requested column and no message appeared.
        return onColumn && prompter.messages == before;
    };
    EXPECT_FALSE(find("containerN", "TKRU2")); // nothing searched yet
    search("52001234", 1);
    // Lowercase text finds TKRU2 on row 1, so the comparison ignores case.
    EXPECT_TRUE(find("containerN", "tkru2"));
    EXPECT_EQ(form->cdsQsAttrib.value(u"recAct_number").toString(), "A-12");
    EXPECT_EQ(form->dbgQsAttrib->currentRow(), 1);
    EXPECT_FALSE(find("containerN", "NONE")); // "Значение не найдено"
    EXPECT_EQ(form->dbgQsAttrib->currentRow(), 1);
}

TEST_F(TracingWindow, ColumnsAreDraggedByTheirTitles)
{
    search("52001234", 1);
    form->dbgQsAttrib->setCurrentRow(1);
    const qv::GridColumns before = form->dbgQsAttrib->columns();
    QHeaderView *titles = form->dbgQsAttrib->view()->horizontalHeader();
    EXPECT_TRUE(titles->sectionsMovable());
    const struct
    {
        int from, to;
        bool moved;
    } cases[] = {{column("recAct_number"), 0, true}, {0, 0, false}, {-1, 2, false}, {0, int(before.size()), false}};
    for (const auto &c : cases) {
        const qv::GridColumns now = form->dbgQsAttrib->columns();
        EXPECT_EQ(form->moveColumn(c.from, c.to), c.moved) << c.from << "->" << c.to;
        if (!c.moved)
            EXPECT_EQ(form->dbgQsAttrib->columns().size(), now.size());
    }
    // The act number now leads; the row stays current and keeps its link look.
    EXPECT_EQ(form->dbgQsAttrib->columns().at(0).fieldName, "recAct_number");
    EXPECT_EQ(column("recAct_number"), 0);
    EXPECT_EQ(form->dbgQsAttrib->currentRow(), 1);
    // The link look is a delegate on the act number's new column; column 1 has none.
    EXPECT_NE(form->dbgQsAttrib->view()->itemDelegateForColumn(0), nullptr);
    EXPECT_EQ(form->dbgQsAttrib->view()->itemDelegateForColumn(1), nullptr);

    // A drag of the title itself does the same: the header's sections stay in
    // grid order and the grid's columns follow the drag.
    const int shipper = column("shipper_rsname");
    // A header drag goes through the grid's own column order, so the visual and logical indexes
    // stay equal.
    titles->moveSection(shipper, 3);
    EXPECT_EQ(column("shipper_rsname"), 3);
    for (int i = 0; i < titles->count(); ++i)
        EXPECT_EQ(titles->logicalIndex(i), i);
    // Ctrl-click still opens the act from its new place.
    ctrl = true;
    form->cellClicked(0, column("recAct_number"));
    ASSERT_EQ(nav.commands.size(), 1);
    EXPECT_EQ(nav.commands[0].entity, DocID_ReceivingActs.guid);
    EXPECT_EQ(nav.commands[0].keyValue.toInt(), 11);
}

TEST_F(TracingWindow, OpensUsableAtItsSize)
{
    search("52001234", 1);
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(form.get(), QStringLiteral("TfQsAttrib"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// As a clerk does it: Ctrl+F on the result grid, the date typed as the grid
// shows it ("02.03.26"), Enter. Ctrl+F again brings the same dialog back.
TEST_F(TracingWindow, FindTakesADateAsTheGridShowsIt)
{
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    search("52001234", 1);
    QTableView *view = form->dbgQsAttrib->view();
    view->setFocus();
    // Puts the current cell in the date column, so that the dialog opens on it.
    view->setCurrentIndex(view->model()->index(0, column("recAct_date")));
    ASSERT_EQ(QApplication::focusWidget(), view)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    auto *dlg = form->findChild<qv::GridFindDialog *>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->fieldName(), "recAct_date");
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    dlg->edText->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), dlg->edText)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // The date is typed in the grid's dd.mm.yy form, and the find must match row 1, whose act is
    // A-12.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("02.03.26"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(prompter.messages, 0); // no "Значение не найдено"
    EXPECT_EQ(form->dbgQsAttrib->currentRow(), 1);
    EXPECT_EQ(form->cdsQsAttrib.value(u"recAct_number").toString(), "A-12");
    // When QV_SCREENSHOTS names a folder, images of the window and the dialog are saved there.
    const QString shots = QString::fromLocal8Bit(qgetenv("QV_SCREENSHOTS"));
    if (!shots.isEmpty()) {
        form->grab().save(shots + QStringLiteral("/tracing_find_form.png"));
        dlg->grab().save(shots + QStringLiteral("/tracing_find_dialog.png"));
    }

    // The dialog stays open; Ctrl+F on the grid brings it back, not a second one.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, column("containerN")));
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), view)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    // The same dialog is reused and now follows the new current column.
    EXPECT_EQ(form->findChildren<qv::GridFindDialog *>().size(), 1);
    EXPECT_EQ(dlg->fieldName(), "containerN");
    delete dlg;
}
