// The shipped-cargo finder's replace mode in the receiving act window, played
// with keys as a clerk plays it on the demo act 1201, whose items load order
// П-101 ships from: the question names the items that stay and why, "Нет"
// leaves the act as it was, "Да" adds the register's cargo beside them.
#include "embeddedtest.h"
#include "layoutcheck.h"
#include "uRecAct.h"
#include "uShpdCrg_sel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key(key), mods);
}

// Tab (or Shift+Tab) until the widget named name has the focus; false when it never comes.
bool tabTo(const QString &name, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    for (int n = 0; n < 40; ++n) {
        if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name)
            return true;
        if (!QApplication::focusWidget())
            return false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);
    }
    return false;
}

// The program's own question box, answered with keys: Escape for "Нет", Tab
// to "Да" and Space for "Да". Errors are recorded, as the other tests do.
class KeyedDialogs : public ScriptedDialogs
{
public:
    QList<bool> keyedAnswers;
    QString picture; // where the first question box was saved

    bool question(QWidget *parent, const QString &text) override
    {
        questions << text;
        const bool yes = !keyedAnswers.isEmpty() && keyedAnswers.takeFirst();
        QTimer::singleShot(0, [this, yes] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no question box";
                return;
            }
            if (picture.isEmpty())
                picture = qv::testing::saveWindowPicture(box, u("warehouse-replace-question"));
            QApplication::setActiveWindow(box);
            QApplication::processEvents();
            if (yes) {
                for (int n = 0; n < 4 && QApplication::focusWidget() != box->button(QMessageBox::Yes); ++n)
                    press(Qt::Key_Tab);
                press(Qt::Key_Space);
            } else {
                press(Qt::Key_Escape);
            }
            if (box->isVisible()) { // the keys missed: never leave the test waiting
                ADD_FAILURE() << "the question box ignored its keys";
                box->done(QMessageBox::No);
            }
        });
        return qv::UiPrompter::question(parent, text);
    }
};

QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The offscreen platform's own notes are no fault of a window.
    if (type != QtDebugMsg && type != QtInfoMsg && !text.contains(u("propagateSizeHints")))
        g_warnings << text;
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

class FinderWindow : public EmbeddedDbTest
{
protected:
    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        g_warnings.clear();
        g_previousHandler = qInstallMessageHandler(keepWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
        EXPECT_EQ(g_warnings, QStringList());
        EmbeddedDbTest::TearDown();
    }

    int count(const QString &sql) { return scalar(u("select count(*) as n from ") + sql).toInt(); }

    struct Form : TfRecAct {
        KeyedDialogs user;
    } form;
};

const QString kQuestion = u("Позиции 1, 2 используются в поручении П-101: они останутся в акте, а выбранный груз будет "
                            "добавлен новыми позициями. Продолжить?");

} // namespace

TEST_F(FinderWindow, ReplaceModeAsksWhichItemsStayAndNoLeavesTheActAsItWas)
{
    form.setDialogs(&form.user);
    nav->pickResult = resCancelled; // the declaration type picker
    folder->select(nav->list(u("select recAct_id from frwd.dbo.vexpRecAct where recAct_id = 1")));
    form.user.keyedAnswers = {false, true};
    QString finderPicture;
    form.finderRun = [&](TfShpdCrg_sel &d) {
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        // "дополнить не введенные даные" is checked at first; the key above it is the replace mode.
        d.rbAppendData()->setFocus();
        press(Qt::Key_Up);
        EXPECT_TRUE(d.rbReplaceData()->isChecked());
        if (finderPicture.isEmpty())
            finderPicture = qv::testing::saveWindowPicture(&d, u("warehouse-finder-replace"));
        // Backwards: forwards, the register grid keeps Tab for its own cells.
        EXPECT_TRUE(tabTo(u("btnOk"), Qt::ShiftModifier));
        press(Qt::Key_Space);
        d.hide();
        return d.result() == QDialog::Accepted;
    };
    form.user.script = [&] {
        QWidget *w = form.window();
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        auto *carrier = w->findChild<QLineEdit *>(u("dbeCarrierNumber"));
        auto *waybill = w->findChild<QLineEdit *>(u("dbeWaybillNumber"));
        EXPECT_TRUE(carrier && waybill);
        if (!carrier || !waybill)
            return false;
        // The clerk types the wagon the register knows and opens the finder from its button.
        carrier->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), u("52345678"));
        EXPECT_TRUE(tabTo(u("dbeCarrierNumberButton")));
        press(Qt::Key_Space);

        // "Нет": the act is as it was, apart from what the clerk typed.
        EXPECT_EQ(form.user.questions, QStringList{kQuestion});
        qv::ClientDataSet &items = form.editor().items();
        EXPECT_EQ(items.recordCount(), 2);
        EXPECT_EQ(waybill->text(), u("ЭА100200"));
        EXPECT_EQ(form.itemsGrid()->model()->rowCount(), 2);

        // Again, "Да": the two items stay and the register's row joins them as item 3.
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        carrier->setFocus();
        EXPECT_TRUE(tabTo(u("dbeCarrierNumberButton")));
        press(Qt::Key_Space);
        EXPECT_EQ(form.user.questions, QStringList({kQuestion, kQuestion}));
        EXPECT_EQ(items.recordCount(), 3);
        EXPECT_EQ(form.itemsGrid()->model()->rowCount(), 3);
        EXPECT_EQ(waybill->text(), u("ЭА123456"));
        qv::ClientDataSet shown;
        shown.cloneCursor(items, true);
        QList<int> keys;
        for (shown.first(); !shown.eof(); shown.next())
            keys << shown.value(u"raItem_id").toInt();
        EXPECT_EQ(keys, QList<int>({1, 2, 0}));
        shown.last();
        EXPECT_DOUBLE_EQ(shown.value(u"raiComWghtGr").toDouble(), 61.25);
        qv::testing::saveWindowPicture(w, u("warehouse-replace-applied"));

        // Enter presses "Ок": the new item names a declaration that was never chosen.
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        carrier->setFocus();
        press(Qt::Key_Return);
        EXPECT_EQ(form.user.errors,
                  QStringList{u("Позиция 3: декларация 10216100/070315/0001234 не выбрана из списка таможенных "
                                "деклараций. Выберите её кнопкой в колонке «таможенная декларация, номер» или "
                                "очистите «таможенная декларация, поз.» и «таможенная декларация, код товара».")});
        EXPECT_TRUE(w->isVisible()); // the form stays open with the clerk's edits
        w->hide();
        return false;
    };
    form.user.answers = {true}; // close without saving
    const char *res = nullptr;
    EXPECT_EQ(form.Execute(cmdDocEdit, 0, 0, folder.get(), res), resCancelled);
    EXPECT_EQ(errors(), QString());
    EXPECT_FALSE(form.user.picture.isEmpty());
    EXPECT_FALSE(finderPicture.isEmpty());
    EXPECT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = 1")), 2);
    EXPECT_EQ(count(u("frwd.dbo.expRecAct where recAct_id = 1 and carrierNumber = '52011122'")), 1);
}
