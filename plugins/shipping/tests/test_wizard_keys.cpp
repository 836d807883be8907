// The act-item picker and the bill wizard with the keyboard alone: from the
// grid that has the focus, Ctrl+Tab (then Tab) reaches the picker's ">" and
// the wizard's "Далее >>", and Space or Enter presses them.
#include "actitemsfixture.h"
#include "choicewindow.h"
#include "embeddedtest.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>

using namespace qvtest;
using shipping::ItemChoice;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QWidget *w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, mods);
}

// Out of a grid with Ctrl+Tab, on with Tab, until target has the focus.
void walkTo(QWidget *target)
{
    for (int i = 0; i < 30 && QApplication::focusWidget() && QApplication::focusWidget() != target; ++i)
        press(Qt::Key_Tab, qobject_cast<QTableView *>(QApplication::focusWidget()) ? Qt::ControlModifier
                                                                                   : Qt::NoModifier);
}

class WizardKeys : public EmbeddedDbTest
{
};

} // namespace

// Ctrl+Tab from the candidates' grid lands on ">"; Space and Enter on it each
// move the current candidate over; the picker is not closed by either.
TEST(ActItemPickerKeys, TheMoveButtonIsReachedAndPressedFromTheGrid)
{
    qv::ClientDataSet exst, slct;
    fillActItems(exst, {41, 42, 43, 44});
    TfSelRAItems picker(exst, slct, nullptr);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    picker.activateWindow();
    auto *add = picker.findChild<QPushButton *>(u("sbAppend"));
    ASSERT_NE(add, nullptr);
    qv::DataGrid *grid = picker.candidatesGrid();
    grid->view()->setFocus();
    grid->setCurrentRow(0);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), add) << "Ctrl+Tab leaves the candidates for \">\"";
    walkTo(add);
    ASSERT_EQ(QApplication::focusWidget(), add);
    press(Qt::Key_Space);
    EXPECT_EQ(slct.recordCount(), 1);
    EXPECT_EQ(exst.recordCount(), 3);
    ASSERT_EQ(QApplication::focusWidget(), add);
    press(Qt::Key_Return);
    EXPECT_EQ(slct.recordCount(), 2);
    EXPECT_EQ(exst.recordCount(), 2);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_NE(picker.result(), int(QDialog::Accepted));
    picker.reject();
}

// Both wizards, the bill's and the underload list's: on each page, from the
// grid, "Далее >>" (on the last page "Ok") is reached with Ctrl+Tab and Tab
// and pressed with Space, and the wizard moves on to its end.
TEST_F(WizardKeys, NextIsReachedAndPressedFromTheGridOnEveryPage)
{
    for (const ItemChoice::Kind kind : {ItemChoice::Kind::Bill, ItemChoice::Kind::Underload}) {
        const bool bill = kind == ItemChoice::Kind::Bill;
        SCOPED_TRACE(bill ? "bill" : "underload list");
        ItemChoice c(kind);
        c.sql().attach(folder.get());
        ASSERT_TRUE(c.orders().loadPacket(nav->list(u("exec frwd.dbo.expBillOfLading_lOrdersAvailable @arrival_code =2"))));
        ASSERT_EQ(c.orders().recordCount(), 1);
        c.orders().first();
        std::unique_ptr<shipping::ChoiceWindow> w;
        if (bill)
            w = std::make_unique<TfBll_selLO>(c, nullptr);
        else
            w = std::make_unique<TfUL_selLO>(c, nullptr);
        const auto walk = [&] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            w->activateWindow();
            ASSERT_EQ(w->pages()->currentIndex(), 0);
            w->ordersGrid()->view()->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), w->ordersGrid()->view());
            walkTo(w->btnNext());
            ASSERT_EQ(QApplication::focusWidget(), w->btnNext()) << "\"Далее >>\" reached from the orders";
            press(Qt::Key_Space);
            ASSERT_EQ(w->pages()->currentIndex(), 1);
            // The items: every one marked from the keyboard, then on.
            w->itemsGrid()->view()->setFocus();
            press(Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(w->itemsGrid()->selectedBookmarks().size(), c.items().recordCount());
            walkTo(w->btnNext());
            ASSERT_EQ(QApplication::focusWidget(), w->btnNext()) << "the next button reached from the items";
            EXPECT_EQ(w->btnNext()->text(), bill ? u("Далее >>") : u("Ok"));
            press(Qt::Key_Space);
            if (bill)
                EXPECT_EQ(w->pages()->currentIndex(), 2);
            else
                EXPECT_EQ(w->result(), int(QDialog::Accepted)) << "the underload list's choice ends on its item page";
        };
        QTimer::singleShot(0, w.get(), [&] {
            walk();
            if (w->isVisible())
                w->reject(); // whatever the walk found: the wizard never waits for a clerk
        });
        const bool finished = w->runWizard();
        EXPECT_EQ(finished, !bill);
    }
}
