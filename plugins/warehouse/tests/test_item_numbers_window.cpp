// The receiving act's item numbers under every sort of its grid, played by a
// clerk: the sort set with mouse clicks on the column titles (or by choosing
// a saved layout that sorts), then a key of the item lines typed in the grid,
// then "Ок". Every case must end, and the stored numbers and lines must be
// the same whatever the sort, as the line rules give them: an inserted line
// takes the current line's number and moves the lines from it on up one, an
// appended one takes the largest number + 1, a deleted one leaves a gap.
#include "embeddedtest.h"
#include "layouts.h"
#include "qtwarnings.h"
#include "storedactitems.h"
#include "uRecAct.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// A case that never ends fails the run at once, naming itself, instead of
// spinning until the suite's time-out.
class Watchdog
{
public:
    Watchdog(std::string what, int seconds)
        : m_thread([this, what = std::move(what), seconds] {
            for (int i = 0; i < seconds * 10 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!m_done) {
                std::fprintf(stderr, "The case never ended: %s\n", what.c_str());
                std::_Exit(3);
            }
        })
    {
    }
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The layouts a user keeps, as the host keeps his variables.
class LayoutNavigator : public GateNavigator
{
public:
    using GateNavigator::GateNavigator;
    QMap<QString, QVariant> vars;
    QVariant GetUserVariable(const char *name) override { return vars.value(QString::fromUtf8(name)); }
    void SetUserVariable(const char *name, const QVariant &value, bool, bool) override
    {
        vars[QString::fromUtf8(name)] = value;
    }
};

enum class Sort { None, NumberUp, NumberDown, Mark, Layout };
enum class Key { Ins, DownOnLast, F8, CtrlF8, CtrlIns, CtrlDel, Edit };

const char *sortName(Sort s)
{
    switch (s) {
    case Sort::None: return "Unsorted";
    case Sort::NumberUp: return "NumberAscending";
    case Sort::NumberDown: return "NumberDescending";
    case Sort::Mark: return "Mark";
    case Sort::Layout: return "LayoutDescending";
    }
    return "";
}

const char *keyName(Key k)
{
    switch (k) {
    case Key::Ins: return "Ins";
    case Key::DownOnLast: return "DownOnLast";
    case Key::F8: return "F8";
    case Key::CtrlF8: return "CtrlF8";
    case Key::CtrlIns: return "CtrlIns";
    case Key::CtrlDel: return "CtrlDel";
    case Key::Edit: return "Edit";
    }
    return "";
}

// Act 1201 holds 1 "Ст3сп" and 2 "09Г2С". Each key is pressed on item 1
// (Down on the last line shown; Ctrl+Del on a line Ins made there and that
// was stored, the act's own items being in a load order); F8, Ctrl+F8 and
// Ctrl+Ins are pressed with item 1's mark still being typed in its cell
// ("EDIT"). A new line gets the mark "NEW". What is stored, in number order:
QStringList expectedAfter(Key k)
{
    switch (k) {
    case Key::Ins: return {u("1:NEW"), u("2:Ст3сп"), u("3:09Г2С")};
    case Key::DownOnLast: return {u("1:Ст3сп"), u("2:09Г2С"), u("3:NEW")};
    case Key::F8: return {u("1:EDIT"), u("2:EDIT"), u("3:09Г2С")};
    case Key::CtrlF8: return {u("1:EDIT"), u("2:09Г2С"), u("3:EDIT")};
    case Key::CtrlIns: return {u("1:EDIT"), u("2:09Г2С"), u("3:NEW")};
    case Key::CtrlDel: return {u("2:Ст3сп"), u("3:09Г2С")};
    case Key::Edit: return {u("1:SORTOK"), u("2:09Г2С")};
    }
    return {};
}

// A saved layout that shows the items by number, the largest first.
const QString kDescendingLayout = u("[по убыванию]\nraItem_SN=40,1,up,1\n");

class ActNumbering : public EmbeddedDbTest, public ::testing::WithParamInterface<std::tuple<Sort, Key>>
{
protected:
    static void SetUpTestSuite()
    {
        EmbeddedDbTest::SetUpTestSuite();
        qv::testing::QtWarnings::start();
    }
    static void TearDownTestSuite()
    {
        qv::testing::QtWarnings::stop();
        EmbeddedDbTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        auto layouts = std::make_unique<LayoutNavigator>(db->gate());
        layouts->vars[warehouse::kLayoutVariable] = kDescendingLayout;
        nav = std::move(layouts);
        folder = std::make_unique<FakeFolder>(nav.get());
        form.setDialogs(&form.user);
        qv::testing::QtWarnings::clear();
    }

    qv::DataGrid *grid() { return form.itemsGrid(); }
    QTableView *view() { return grid()->view(); }
    qv::ClientDataSet &items() { return form.editor().items(); }

    // What the clerk sees at a column's title, clicked with the mouse: the
    // frozen first column's own title where it covers the grid's.
    void clickTitle(const char *field)
    {
        const int col = grid()->columnIndex(u(field));
        ASSERT_GE(col, 0) << field;
        view()->scrollTo(view()->model()->index(0, col));
        QHeaderView *h = view()->horizontalHeader();
        const QPoint at = h->viewport()->mapTo(form.window(), QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2,
                                                                     h->height() - 4));
        QWidget *target = form.window()->childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(form.window(), at));
    }
    void sortBy(Sort s)
    {
        switch (s) {
        case Sort::None:
            break;
        case Sort::NumberUp:
            clickTitle("raItem_SN");
            break;
        case Sort::NumberDown:
            clickTitle("raItem_SN");
            clickTitle("raItem_SN");
            break;
        case Sort::Mark:
            clickTitle("cargoMark");
            break;
        case Sort::Layout:
            for (QAction *a : form.layoutMenu()->actions())
                if (a->property("layoutEntry").toBool() && a->text() == u("по убыванию"))
                    a->trigger();
            break;
        }
    }
    // The numbers and marks the grid shows, top to bottom.
    QStringList shown()
    {
        const int number = grid()->columnIndex(u("raItem_SN"));
        const int mark = grid()->columnIndex(u("cargoMark"));
        QStringList out;
        for (int r = 0; r < view()->model()->rowCount(); ++r)
            out << view()->model()->index(r, number).data().toString() + u(":")
                       + view()->model()->index(r, mark).data().toString();
        return out;
    }

    // ---- keys to whatever has the focus, as the clerk presses them
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, key, mods);
    }
    static void typeText(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            QWidget *w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w, *c);
        }
    }
    // The current line moved to the one showing this mark.
    void toLine(const QString &mark)
    {
        const int col = grid()->columnIndex(u("cargoMark"));
        for (int r = 0; r < view()->model()->rowCount(); ++r)
            if (view()->model()->index(r, col).data().toString() == mark) {
                grid()->setCurrentRow(r);
                return;
            }
        ADD_FAILURE() << "no line shows " << mark.toStdString();
    }
    // The current cell moved to the mark's column with Home and Right.
    void toMarkColumn()
    {
        const qv::GridColumns &cols = grid()->columns();
        press(Qt::Key_Home);
        for (int c = 0; c < cols.size() && cols[c].fieldName != u("cargoMark"); ++c)
            if (cols[c].visible)
                press(Qt::Key_Right);
        ASSERT_EQ(view()->currentIndex().column(), grid()->columnIndex(u("cargoMark")));
    }
    // A new line's mark typed and its cell committed with Enter.
    void typeNewMark()
    {
        toMarkColumn();
        typeText("NEW");
        press(Qt::Key_Return);
    }
    void pressOk() { QTest::mouseClick(form.window()->findChild<QPushButton *>(u("btnOk")), Qt::LeftButton); }

    QStringList stored(int id)
    {
        return numbersAndMarks(rows(actItemsQuery(id)));
    }

    struct Form : TfRecAct {
        ScriptedDialogs user;
    } form;
};

} // namespace

TEST_P(ActNumbering, EveryKeyUnderEverySortStoresTheRulesNumbers)
{
    const auto [sort, key] = GetParam();
    const std::string name = std::string(sortName(sort)) + " " + keyName(key);
    Watchdog watchdog(name, 60);
    const int act = scalar(u("select recAct_id from frwd.dbo.vexpRecAct where recAct_number = '1201'")).toInt();
    ASSERT_GT(act, 0);
    ASSERT_EQ(stored(act), QStringList({u("1:Ст3сп"), u("2:09Г2С")}));
    folder->select(nav->list(u("select recAct_id from frwd.dbo.vexpRecAct where recAct_id = %1").arg(act)));

    QStringList sortedShown;
    form.user.script = [&] {
        form.window()->show();
        form.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.window()));
        [&] {
            view()->setFocus();
            sortBy(sort);
            sortedShown = shown();
            switch (key) {
            case Key::Ins:
                toLine(u("Ст3сп"));
                press(Qt::Key_Insert);
                typeNewMark();
                break;
            case Key::DownOnLast:
                grid()->setCurrentRow(view()->model()->rowCount() - 1);
                press(Qt::Key_Down);
                typeNewMark();
                break;
            case Key::F8:
            case Key::CtrlF8:
            case Key::CtrlIns:
                toLine(u("Ст3сп"));
                toMarkColumn();
                // The cell still open with what was typed.
                typeText("EDIT");
                ASSERT_NE(QApplication::focusWidget(), view()) << "the cell is open";
                press(key == Key::CtrlIns ? Qt::Key_Insert : Qt::Key_F8,
                      key == Key::F8 ? Qt::NoModifier : Qt::ControlModifier);
                EXPECT_EQ(view()->model()->rowCount(), 3) << "the key added one line";
                if (key == Key::CtrlIns)
                    typeNewMark();
                break;
            case Key::CtrlDel:
                // The act's own items ship in a load order and may not go: a
                // line inserted and stored (left for another) goes instead.
                toLine(u("Ст3сп"));
                press(Qt::Key_Insert);
                typeNewMark();
                toLine(u("09Г2С"));
                toLine(u("NEW"));
                press(Qt::Key_Delete, Qt::ControlModifier);
                EXPECT_EQ(view()->model()->rowCount(), 2) << "the key removed the line";
                break;
            case Key::Edit:
                toLine(u("Ст3сп"));
                toMarkColumn();
                typeText("SORTOK");
                press(Qt::Key_Return);
                break;
            }
            // A picture of the lines as the clerk sees them before "Ок", beside
            // the test binary, for a person to look at.
            if (sort == Sort::NumberDown && key == Key::F8)
                form.window()->grab().save(QCoreApplication::applicationDirPath() + u("/act-numbers-descending-f8.png"));
            pressOk();
        }();
        const bool accepted = form.window()->result() == QDialog::Accepted;
        form.window()->hide();
        return accepted;
    };
    const char *ignored = nullptr;
    EXPECT_EQ(form.Execute(cmdDocEdit, 0, 0, folder.get(), ignored), resChanged)
        << errors().toStdString() << form.user.errors.join(u("; ")).toStdString();
    EXPECT_TRUE(form.user.errors.isEmpty()) << form.user.errors.join(u("; ")).toStdString();

    // The sort was the one asked for, shown before any key.
    const QStringList up = {u("1:Ст3сп"), u("2:09Г2С")};
    const QStringList down = {u("2:09Г2С"), u("1:Ст3сп")};
    switch (sort) {
    case Sort::None:
    case Sort::NumberUp:
        EXPECT_EQ(sortedShown, up);
        break;
    case Sort::NumberDown:
    case Sort::Layout:
    case Sort::Mark: // digits before letters
        EXPECT_EQ(sortedShown, down);
        break;
    }
    EXPECT_EQ(stored(act), expectedAfter(key));
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty())
        << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EverySortAndKey, ActNumbering,
    ::testing::Combine(::testing::Values(Sort::None, Sort::NumberUp, Sort::NumberDown, Sort::Mark, Sort::Layout),
                       ::testing::Values(Key::Ins, Key::DownOnLast, Key::F8, Key::CtrlF8, Key::CtrlIns, Key::CtrlDel,
                                         Key::Edit)),
    [](const ::testing::TestParamInfo<std::tuple<Sort, Key>> &i) {
        return std::string(sortName(std::get<0>(i.param))) + "_" + keyName(std::get<1>(i.param));
    });

namespace {
class ActSortedByMark : public ActNumbering
{
};
} // namespace

// One click on "марка" shows 09Г2С first; its mark typed over, then "Ок": the
// line keeps its number 2 and item 1 stays item 1.
TEST_F(ActSortedByMark, TheFirstShownLineEditedKeepsEveryNumber)
{
    Watchdog watchdog("mark sort, first shown line edited", 60);
    const int act = scalar(u("select recAct_id from frwd.dbo.vexpRecAct where recAct_number = '1201'")).toInt();
    folder->select(nav->list(u("select recAct_id from frwd.dbo.vexpRecAct where recAct_id = %1").arg(act)));
    form.user.script = [&] {
        form.window()->show();
        form.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.window()));
        [&] {
            view()->setFocus();
            sortBy(Sort::Mark);
            ASSERT_EQ(shown(), QStringList({u("2:09Г2С"), u("1:Ст3сп")}));
            grid()->setCurrentRow(0);
            toMarkColumn();
            typeText("SORTOK");
            press(Qt::Key_Return);
            pressOk();
        }();
        const bool accepted = form.window()->result() == QDialog::Accepted;
        form.window()->hide();
        return accepted;
    };
    const char *ignored = nullptr;
    EXPECT_EQ(form.Execute(cmdDocEdit, 0, 0, folder.get(), ignored), resChanged)
        << errors().toStdString() << form.user.errors.join(u("; ")).toStdString();
    EXPECT_EQ(stored(act), QStringList({u("1:Ст3сп"), u("2:SORTOK")}));
}
