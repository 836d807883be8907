// Each loading window opened as a user gets it, over the demo data: nothing
// cut, nothing drawn over something else, every grid with room for five rows.
// The pictures land under the build folder for a person to look at.
#include "choicewindow.h"
#include "embeddedtest.h"
#include "forms.h"
#include "layoutcheck.h"
#include "qvWindowSize.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QAbstractItemModel>
#include <QCompleter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QtTest/QTest>

// Opens the shipping plugin's document forms, choice wizards and item picker against the embedded
// demo database, and fails with the joined list of layout problems reported by
// checkWindowAtOpeningSize. Document forms go through Layout::openAndCheck: it installs
// ScriptedDialogs whose script runs during Execute, checks the layout, runs any extra per-form
// checks and returns false. The wizards are checked once per page, moving on with pressNext, and
// the picker is checked straight after it is built. PrintTo lets gtest show QString values in its
// failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// Fixture built on EmbeddedDbTest, which supplies the folder, nav and errors() used below.
class Layout : public EmbeddedDbTest
{
protected:
    // Opens a document of the demo in its form and checks the window as it opens.
    QStringList openAndCheck(qv::EditorForm &form, const char *keyName, int key, const QString &name,
                             const std::function<void()> &alsoCheck = {}, int cmd = cmdDocEdit)
    {
        // The form is given this object's address, so it must outlive the Execute call below.
        ScriptedDialogs user;
        form.setDialogs(&user);
        QStringList problems;
        // Captured by reference: problems is filled only if the script actually runs.
        user.script = [&] {
            // The 5 is the number of rows every grid must have room for.
            problems = qv::testing::checkWindowAtOpeningSize(form.window(), name, 5, true);
            if (alsoCheck)
                alsoCheck();
            return false;
        };
        user.answers = {true, true};
        // The selected key row picks the record the form opens, so it must be set before Execute;
        // for a new document the key is 0 with cmdDocNew.
        folder->select(packet({intField(keyName)}, {{key}}));
        const char *res = nullptr;
        form.Execute(cmd, 0, 0, folder.get(), res);
        // If the script never ran, problems would stay empty and the caller's check would pass
        // without checking anything, so the run count is asserted and errors() is printed.
        EXPECT_EQ(user.runs, 1) << name.toStdString() << ": " << errors().toStdString();
        return problems;
    }
};

} // namespace

TEST_F(Layout, LoadOrder)
{
    TfLoadOrder form;
    const QStringList problems = openAndCheck(form, "loadOrder_id", 1, u("TfLoadOrder"), [&] {
        // Its own size, within the screen's free area (and a scroll bar wider when lower).
        const QRect room = qv::screenRoom(form.window());
        // The designed size is clipped to the free screen area. For example, a room of 1920x1040
        // keeps 1000x795, while 1280x720 gives 1000x720. Only the height must match exactly,
        // because the width may grow by a scroll bar.
        const QSize designed = QSize(1000, 795).boundedTo(room.size());
        EXPECT_GE(form.window()->width(), designed.width());
        EXPECT_EQ(form.window()->height(), designed.height());
        for (QLineEdit *box : form.totals())
            EXPECT_TRUE(box->isVisible());
        // The first total comes from the demo order's data.
        EXPECT_EQ(form.totals().value(0)->text(), u("37 000,00"));
        // The header folds away with its caption button and the items take its room.
        auto *head = form.window()->findChild<TFlGrpPanel *>(u("pnHeader"));
        ASSERT_NE(head, nullptr);
        EXPECT_TRUE(head->Caption().Buttons() & cbCollapse);
        const int rowsHeight = form.itemsGrid()->height();
        head->SetCollapsed(true);
        // Gives the relayout up to 20 × 25 ms = 500 ms, and stops as soon as the grid is taller
        // than before.
        for (int i = 0; i < 20 && form.itemsGrid()->height() <= rowsHeight; ++i)
            QTest::qWait(25);
        EXPECT_GT(form.itemsGrid()->height(), rowsHeight);
        // Expands the header again so the form is left as it opened.
        head->SetCollapsed(false);
    });
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(Layout, LoadInstruction)
{
    TfLoadInstr form;
    const QStringList problems = openAndCheck(form, "loadInst_id", 1, u("TfLoadInstr"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(Layout, BillOfLading)
{
    TfExpBll form;
    const QStringList problems = openAndCheck(form, "bll_id", 1, u("TfExpBll"), [&] {
        // The addresses take several lines; the dates read as a user writes them.
        for (const char *field : {"bllShipper", "bllConsignee", "bllNotifyAddress", "bllMarked", "masterRemarks"}) {
            auto *memo = form.window()->findChild<QPlainTextEdit *>(u(field));
            ASSERT_NE(memo, nullptr) << field;
            memo->setPlainText(u("LINE ONE\nLINE TWO"));
            // The multi-line text must reach the document unchanged, newline included.
            EXPECT_EQ(form.editor().document().value(u(field)).toString(), u("LINE ONE\nLINE TWO")) << field;
        }
        auto *pages = form.window()->findChild<QTabWidget *>(u("pcBll"));
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->tabText(0), u("Список грузов"));
        EXPECT_EQ(pages->tabText(1), u("Поручения"));
        auto *port = form.window()->findChild<QLineEdit *>(u("loadPort_descr"));
        ASSERT_NE(port, nullptr);
        // Asserted first, because the next line dereferences the completer and its model.
        ASSERT_NE(port->completer(), nullptr);
        EXPECT_EQ(port->completer()->model()->index(0, 0).data().toString(), u("ZARELMSK BLACKSEA PORT"));
    });
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(Layout, UnderloadList)
{
    TfUL_list form;
    // The demo has no underload list: a new one.
    const QStringList problems = openAndCheck(form, "underloadList_id", 0, u("TfUL_list"), {}, cmdDocNew);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(Layout, Wizards)
{
    // Both wizard kinds load the same list of available orders for arrival code 2.
    for (auto kind : {shipping::ItemChoice::Kind::Bill, shipping::ItemChoice::Kind::Underload}) {
        shipping::ItemChoice c(kind);
        c.sql().attach(folder.get());
        // An ASSERT inside the loop ends the whole test, not just this kind.
        ASSERT_TRUE(c.orders().loadPacket(nav->list(u("exec frwd.dbo.expBillOfLading_lOrdersAvailable @arrival_code =2"))));
        std::unique_ptr<shipping::ChoiceWindow> w;
        if (kind == shipping::ItemChoice::Kind::Bill)
            w = std::make_unique<TfBll_selLO>(c, nullptr);
        else
            w = std::make_unique<TfUL_selLO>(c, nullptr);
        const QString name = kind == shipping::ItemChoice::Kind::Bill ? u("TfBll_selLO") : u("TfUL_selLO");
        // start must come before the first check. Pages are then checked in order: orders, items
        // and, for Bill only, rules.
        c.start();
        QStringList problems = qv::testing::checkWindowAtOpeningSize(w.get(), name + u("-orders"));
        w->pressNext();
        problems += qv::testing::checkWindowAtOpeningSize(w.get(), name + u("-items"));
        if (kind == shipping::ItemChoice::Kind::Bill) {
            w->pressNext();
            problems += qv::testing::checkWindowAtOpeningSize(w.get(), name + u("-rules"));
        }
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << "\n" << problems.join(u'\n').toStdString();
        // Hidden before the unique_ptr destroys the window at the end of the iteration.
        w->hide();
    }
}

TEST_F(Layout, ReceivingActItemPicker)
{
    // exst is filled with the contenders for shipper 3, and slct starts empty.
    qv::ClientDataSet exst, slct;
    ASSERT_TRUE(qv::loadIntoFields(exst, shipping::loadOrderItemSpec().fields,
                                   nav->list(u("exec frwd.dbo.expLoadOrderItems_contendersFind @shipper_code =3, @loadOrder_code = null"))));
    TfSelRAItems picker(exst, slct, nullptr);
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&picker, u("TfSelRAItems"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(Layout, LoadOrderItemGridAlignsEverySelectedRowAndDropsOnCtrlDel)
{
    TfLoadOrder form;
    ScriptedDialogs user;
    form.setDialogs(&user);
    // The whole scenario runs inside the open form, while Execute is still in progress.
    user.script = [&] {
        form.window()->show();
        qv::DataGrid *grid = form.itemsGrid();
        qv::ClientDataSet &items = form.editor().items();
        // The demo load order 1 has two items.
        EXPECT_EQ(items.recordCount(), 2);
        // Both demo items hold less than is available to them: aligning both takes all of it.
        grid->selectAll();
        // One yes is queued for the confirmation that alignSelected asks, and the question text is
        // checked below.
        user.answers = {true};
        form.alignSelected();
        // After aligning, each item's loiWghtGr must equal exstWghtGr. On failure, the item's
        // serial number is printed.
        for (items.first(); !items.eof(); items.next())
            EXPECT_DOUBLE_EQ(items.value(u"loiWghtGr").toDouble(), items.value(u"exstWghtGr").toDouble())
                << items.value(u"loItem_SN").toInt();
        EXPECT_EQ(user.questions.value(0), u("Перенести в порученее все доступные КВХ?"));
        // The read-only grid drops its current item on Ctrl+Del.
        grid->clearSelection();
        grid->setCurrentRow(0);
        grid->view()->setFocus();
        // The key goes to the focused view. With only row 0 current, the record count drops from 2
        // to 1.
        QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(items.recordCount(), 1);
        return false;
    };
    // No answers are queued while the form opens; the single answer is queued just before
    // aligning.
    user.answers = {};
    folder->select(packet({intField("loadOrder_id")}, {{1}}));
    const char *res = nullptr;
    form.Execute(cmdDocEdit, 0, 0, folder.get(), res);
    EXPECT_EQ(user.runs, 1);
}
