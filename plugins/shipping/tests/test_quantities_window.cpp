// Over-ordering tried as a clerk would, on the demo: the cargo picker of a load
// order with quantities typed into its grid, two desks picking the same act
// item, and two desks running the bill wizard on one load order. Each ends in
// a Russian refusal and totals that add up. Pictures of the windows land in
// the build folder's "quantities" folder for a person to look at.
#include "choicewindow.h"
#include "embeddedtest.h"
#include "forms.h"
#include "qv/datagrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

void picture(QWidget *w, const char *name)
{
    QDir().mkpath(u("quantities"));
    w->grab().save(u("quantities/%1.png").arg(u(name)));
}

// Shows a window and makes it the active one, so that keys go to its focused widget.
void activate(QWidget *w)
{
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

// Plays the clerk: the form's own run and, inside it, the cargo picker.
class Clerk : public ScriptedDialogs
{
public:
    std::function<bool(TfSelRAItems &)> picker;
    int exec(QDialog &dialog) override
    {
        if (auto *p = dynamic_cast<TfSelRAItems *>(&dialog))
            return picker && picker(*p) ? QDialog::Accepted : QDialog::Rejected;
        return ScriptedDialogs::exec(dialog);
    }
};

// Opens a widget's context menu from the keyboard and chooses its entry
// number `entry` (from 0) with the arrow keys and Enter.
void chooseFromMenu(QWidget *owner, int entry)
{
    QTimer::singleShot(0, owner, [entry] {
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << "no menu opened";
        for (int i = 0; i <= entry; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(20, 20));
    QApplication::sendEvent(owner, &event);
}

// The first column of the grid that shows the field.
int columnOf(qv::DataGrid *grid, const char *field)
{
    const auto columns = grid->columns();
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[c].fieldName == u(field))
            return c;
    return -1;
}

// Types a value into a cell: the cell made current, F2, the old text replaced, Enter.
void typeIntoCell(qv::DataGrid *grid, int row, const char *field, const QString &text)
{
    const int column = columnOf(grid, field);
    ASSERT_GE(column, 0) << field;
    QTableView *view = grid->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, column));
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit *>(editor), nullptr) << "no cell editor opened";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// Plays a window of type W once it is shown modally (a wizard runs its own exec).
template <class W>
void whenShown(const std::function<void(W &)> &play)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, play, tries] {
        auto *w = dynamic_cast<W *>(QApplication::activeModalWidget());
        if (!w && ++*tries < 500)
            return;
        poll->stop();
        poll->deleteLater();
        EXPECT_NE(w, nullptr) << "the window never showed";
        if (w)
            play(*w);
    });
    poll->start();
}

// The bill wizard as a clerk walks it: the vessel call's only order (П-101),
// every item of it selected with Ctrl+A, the rules left as they are.
void walkBillWizard(TfBll_selLO &w)
{
    activate(&w);
    w.ordersGrid()->setCurrentRow(0);
    QTest::mouseClick(w.btnNext(), Qt::LeftButton);
    QTableView *items = w.itemsGrid()->view();
    items->setFocus();
    QTest::keyClick(items, Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(w.btnNext(), Qt::LeftButton);
    QTest::mouseClick(w.btnNext(), Qt::LeftButton); // "Ok" on the rules page
}

class OverOrdering : public EmbeddedDbTest
{
protected:
    double ordered(int raItem)
    {
        return scalar(u("select isnull(sum(loiWghtGr), 0) as n from frwd.dbo.expLoadOrderItem where raItem_code = %1")
                          .arg(raItem))
            .toDouble();
    }
    double billed(int loItem)
    {
        return scalar(u("select isnull(sum(bliWghtGr), 0) as n from frwd.dbo.expBll2loItem where loItem_code = %1")
                          .arg(loItem))
            .toDouble();
    }
    // A new load order of the demo act's shipper, as a desk starts it.
    static void startOrder(TfLoadOrder &form, const char *number)
    {
        qv::ClientDataSet &d = form.editor().document();
        d.edit();
        d.setValue(u"loadOrder_number", u(number));
        d.setValue(u"arrival_code", 2);
        d.setValue(u"shipper_code", 3);
        d.setValue(u"shipper_rname", u("ООО \"Металл-Экспорт\""));
        form.refreshView();
    }
    // The picker as the clerk uses it: the first candidate (act 1201, item 1)
    // moved over with ">", its gross typed into "брутто|поручение", then "Ok".
    static void pickFirst(TfSelRAItems &p, const QString &gross)
    {
        activate(&p);
        p.candidatesGrid()->setCurrentRow(0);
        QTest::mouseClick(p.findChild<QPushButton *>(u("sbAppend")), Qt::LeftButton);
        typeIntoCell(p.chosenGrid(), 0, "loiWghtGr", gross);
    }
    static QPushButton *button(QWidget *w, const char *text)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == u(text))
                return b;
        return nullptr;
    }
};

} // namespace

TEST_F(OverOrdering, ThePickerRefusesMoreThanTheActItemHasLeft)
{
    TfLoadOrder form;
    Clerk clerk;
    form.setDialogs(&clerk);
    bool sawRefusal = false;
    clerk.picker = [&](TfSelRAItems &p) {
        // 25 000 of the 68 500 kg are on П-101: 999 999 typed is refused at once.
        pickFirst(p, u("999999"));
        QTest::mouseClick(button(&p, "Ok"), Qt::LeftButton);
        EXPECT_EQ(clerk.errors.value(0),
                  u("Приемный акт 1201, позиция 1: в поручениях уже 25 000 кг из 68 500 кг, доступно 43 500 кг."));
        EXPECT_EQ(p.result(), 0) << "the picker stays for a correction";
        picture(&p, "picker-refused");
        sawRefusal = true;
        typeIntoCell(p.chosenGrid(), 0, "loiWghtGr", u("43500"));
        QTest::mouseClick(button(&p, "Ok"), Qt::LeftButton);
        return p.result() == QDialog::Accepted;
    };
    clerk.script = [&] {
        activate(form.window());
        startOrder(form, "П-301");
        chooseFromMenu(form.itemsGrid(), 0); // "Добавить груз в поручение"
        EXPECT_TRUE(sawRefusal);
        EXPECT_EQ(form.editor().items().recordCount(), 1);
        EXPECT_EQ(form.totals().value(0)->text(), u("43 500,00"));
        picture(form.window(), "order-after-picker");
        QTest::mouseClick(button(form.window(), "Ок"), Qt::LeftButton);
        return form.window()->result() == QDialog::Accepted;
    };
    const char *res = nullptr;
    EXPECT_EQ(form.Execute(cmdDocNew, 0, 0, folder.get(), res), resChanged) << errors().toStdString();
    EXPECT_DOUBLE_EQ(ordered(1), 68500.0) << "the act item is ordered in full, not beyond";
}

TEST_F(OverOrdering, TwoDesksPickTheSameCargoAndTheLaterSaveIsRefused)
{
    GateNavigator otherNav(db->secondDesk());
    FakeFolder otherFolder(&otherNav);
    TfLoadOrder mine, theirs;
    Clerk me, colleague;
    mine.setDialogs(&me);
    theirs.setDialogs(&colleague);
    // Both pickers offer all 43 500 kg left of act 1201's first item, and both clerks take it.
    me.picker = [&](TfSelRAItems &p) {
        pickFirst(p, u("43500"));
        QTest::mouseClick(button(&p, "Ok"), Qt::LeftButton);
        return p.result() == QDialog::Accepted;
    };
    colleague.picker = me.picker;
    colleague.script = [&] {
        activate(theirs.window());
        startOrder(theirs, "П-B");
        chooseFromMenu(theirs.itemsGrid(), 0);
        QTest::mouseClick(button(theirs.window(), "Ок"), Qt::LeftButton);
        return theirs.window()->result() == QDialog::Accepted;
    };
    const QString refusal = u("Приемный акт 1201, позиция 1: в поручениях уже 68 500 кг из 68 500 кг, доступно 0 кг.");
    me.script = [&] {
        activate(mine.window());
        startOrder(mine, "П-A");
        chooseFromMenu(mine.itemsGrid(), 0);
        EXPECT_EQ(mine.editor().items().recordCount(), 1);
        // Meanwhile the colleague's desk orders the same cargo and saves first.
        const char *res = nullptr;
        EXPECT_EQ(theirs.Execute(cmdDocNew, 0, 0, &otherFolder, res), resChanged) << otherNav.errors.join(u';').toStdString();
        // This desk's "Ок", then its retry: each refused, the form stays with its item.
        for (int attempt = 0; attempt < 2; ++attempt) {
            nav->errors.clear();
            QTest::mouseClick(button(mine.window(), "Ок"), Qt::LeftButton);
            EXPECT_EQ(nav->errors.size(), 1) << "attempt " << attempt;
            EXPECT_TRUE(nav->errors.value(0).contains(refusal)) << "attempt " << attempt << ": " << errors().toStdString();
            EXPECT_EQ(mine.window()->result(), 0);
            EXPECT_EQ(mine.editor().items().recordCount(), 1);
        }
        picture(mine.window(), "order-refused-second-desk");
        return false;
    };
    const char *res = nullptr;
    EXPECT_EQ(mine.Execute(cmdDocNew, 0, 0, folder.get(), res), resCancelled);
    EXPECT_DOUBLE_EQ(ordered(1), 68500.0) << "the act item is ordered once, in full";
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrder where loadOrder_number = 'П-A'")).toInt(), 0)
        << "the refused order left nothing";
}

TEST_F(OverOrdering, TwoDesksRunTheBillWizardOnOneOrderAndTheLaterSaveIsRefused)
{
    GateNavigator otherNav(db->secondDesk());
    FakeFolder otherFolder(&otherNav);
    TfExpBll mine, theirs;
    ScriptedDialogs me, colleague;
    mine.setDialogs(&me);
    theirs.setDialogs(&colleague);
    auto startBill = [](TfExpBll &form) {
        activate(form.window());
        qv::ClientDataSet &d = form.editor().document();
        d.edit();
        d.setValue(u"arrival_code", 2);
        form.refreshView();
        auto *links = form.window()->findChild<qv::DataGrid *>(u("dbgLOI"));
        ASSERT_NE(links, nullptr);
        whenShown<TfBll_selLO>(walkBillWizard);
        chooseFromMenu(links, 0); // "Добавить поручения"
        // Both desks' wizards offer what no bill holds yet: 15 000 kg of item 1, 12 000 kg of item 2.
        EXPECT_EQ(form.editor().links().recordCount(), 2);
    };
    colleague.script = [&] {
        startBill(theirs);
        QTest::mouseClick(button(theirs.window(), "Ок"), Qt::LeftButton);
        return theirs.window()->result() == QDialog::Accepted;
    };
    const QString refusal = u("Поручение П-101, позиция 1: в коносаментах и справках о недогрузе уже 25 000 кг из 25 000 кг, доступно 0 кг.");
    me.script = [&] {
        startBill(mine);
        picture(mine.window(), "bill-before-save");
        // Meanwhile the colleague's wizard takes the same items and saves first.
        const char *res = nullptr;
        EXPECT_EQ(theirs.Execute(cmdDocNew, 0, 0, &otherFolder, res), resChanged) << otherNav.errors.join(u';').toStdString();
        for (int attempt = 0; attempt < 2; ++attempt) {
            nav->errors.clear();
            QTest::mouseClick(button(mine.window(), "Ок"), Qt::LeftButton);
            EXPECT_EQ(nav->errors.size(), 1) << "attempt " << attempt;
            EXPECT_TRUE(nav->errors.value(0).contains(refusal)) << "attempt " << attempt << ": " << errors().toStdString();
            EXPECT_EQ(mine.window()->result(), 0);
        }
        picture(mine.window(), "bill-refused-second-desk");
        return false;
    };
    const char *res = nullptr;
    EXPECT_EQ(mine.Execute(cmdDocNew, 0, 0, folder.get(), res), resCancelled);
    EXPECT_DOUBLE_EQ(billed(1), 25000.0) << "the order item is billed once, in full";
    EXPECT_DOUBLE_EQ(billed(2), 12000.0);
}

// Ctrl+Del on the order's line a bill holds, then "Ок": the line's drop is
// refused, and while that refusal is on screen (its message turns the event
// loop) the grid shows the order's lines as the form holds them, the deleted
// one gone, never the deleted line in place of the kept one. After it the
// form still holds the clerk's deletion, and the database both lines.
TEST_F(OverOrdering, WhileADropsRefusalIsShownTheGridShowsTheOrdersLines)
{
    TfLoadOrder form;
    Clerk clerk;
    form.setDialogs(&clerk);
    const auto numbers = [](qv::DataGrid *grid) {
        QStringList out;
        const int column = columnOf(grid, "loItem_SN");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, column).data().toString();
        return out;
    };
    QStringList atRefusal;
    clerk.script = [&]() -> bool {
        QWidget *window = form.window();
        activate(window);
        auto *grid = window->findChild<qv::DataGrid *>(u("dbgLoItem"));
        EXPECT_NE(grid, nullptr);
        if (!grid)
            return false;
        EXPECT_EQ(numbers(grid), QStringList({u("1"), u("2")}));
        nav->onError = [&](const QString &) {
            QCoreApplication::processEvents();
            atRefusal = numbers(grid);
        };
        grid->view()->setFocus();
        grid->setCurrentRow(0);
        QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(numbers(grid), QStringList{u("2")});
        QTest::mouseClick(form.btnOk(), Qt::LeftButton);
        nav->onError = nullptr;
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << "the refused save keeps the window";
        EXPECT_EQ(numbers(grid), QStringList{u("2")}) << "the clerk's deletion waits in the form";
        return false;
    };
    clerk.answers = {true};
    folder->select(packet({intField("loadOrder_id")}, {{1}}));
    const char *res = nullptr;
    form.Execute(cmdDocEdit, 0, 0, folder.get(), res);
    EXPECT_EQ(clerk.runs, 1);
    EXPECT_TRUE(nav->errors.join(u(";")).contains(u("включена в коносамент"))) << errors().toStdString();
    EXPECT_EQ(atRefusal, QStringList{u("2")});
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.expLoadOrderItem where loadOrder_code = 1")).toInt(), 2);
}
