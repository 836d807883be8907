/*
 * Tests the wiring of tab pages into folder pickers and into the main window. FolderServices runs
 * a TfTabPickerRunner picker, and the fixture's dialogs object plays the user through onExec
 * instead of a blocking modal loop. The picker tests check the returned rows, cancelling, and
 * placement over a caller window. The main-window tests check how TfMain builds, opens and closes
 * pages and how its navigator forwards the picker. Each test sets dialogs.onExec before the call
 * that opens the dialog, because that handler is what runs inside Exec.
 */
#include "tabfixture.h"
#include "tabwiring.h"

#include "fmain.h"
#include "qv/datagrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// A plug-in window that calls a picker.
struct CallerForm : IQvExtention {
    // The widget GetHandle hands out; its geometry on screen is what the picker is placed against.
    QWidget window;
    // Offers no interface and clears obj before reporting that.
    int32_t QueryInterface(const TGUID &, void **obj) override
    {
        *obj = nullptr;
        return QV_E_NOINTERFACE;
    }
    // Reference counts are fixed at 1 because the object lives on the test's stack.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetHandle() override { return reinterpret_cast<QvHandle>(&window); }
    int32_t Execute(int32_t, intptr_t, intptr_t, IQvUnknown *, const char *&) override { return resUnsupported; }
};

struct Wiring : TabFixture {
    // Declared before services, so the runner already exists when services takes its address
    // during member initialisation.
    TfTabPickerRunner runner{ctx};
    FolderServices services{md.env, &runner};
    const TGUID guid = qvGuid(kOrdersGuid);

    // The user picks the grid row given (-1: keeps the preselection) and closes with OK.
    void pickRow(int row)
    {
        // Runs in place of the modal loop; triggering acPlaceValue settles the dialog, so
        // d.result() read afterwards is what Exec reports.
        dialogs.onExec = [row](QDialog &d) {
            auto *tab = d.findChild<TfTab *>();
            if (row >= 0)
                tab->Grid()->setCurrentRow(row);
            tab->PageAction("acPlaceValue")->trigger();
            return d.result();
        };
    }
};

} // namespace

TEST_F(Wiring, PickerReturnsTheSelectedRowOnOkAndCancelledOtherwise)
{
    const char *data = nullptr;
    // Row 2 is zero-based, so the third row, key 3, comes back.
    pickRow(2);
    EXPECT_EQ(services.SelectFromFolder(guid, nullptr, 0x7FFFFFFD, nullptr, data), resOk);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(rowsOf(data), QStringList{"3|третий"});

    // The key value preselects its row.
    TRefExecuteParam param;
    // Key 2 preselects the second row, and pickRow(-1) leaves that selection as it is.
    param.KeyValue = 2;
    pickRow(-1);
    EXPECT_EQ(services.SelectFromFolder(guid, &param, 0x7FFFFFFD, nullptr, data), resOk);
    EXPECT_EQ(rowsOf(data), QStringList{"2|второй"});

    // Escape in the search field closes with Cancel.
    dialogs.onExec = [](QDialog &d) {
        auto *tab = d.findChild<TfTab *>();
        EXPECT_EQ(tab->PageMode(), TfTab::Picker);
        EXPECT_TRUE(tab->PageAction("acPlaceValue")->isVisible());
        // A row is selected first, so the Cancel result proves Escape discards the selection
        // rather than there being nothing to pick.
        tab->Grid()->setCurrentRow(0);
        QTest::keyClick(tab->SearchEdit(), Qt::Key_Escape);
        return d.result();
    };
    EXPECT_EQ(services.SelectFromFolder(guid, nullptr, 0x7FFFFFFD, nullptr, data), resCancelled);
    EXPECT_EQ(data, nullptr);
    // Three pickers opened on the same guid leave the count at 1.
    EXPECT_EQ(services.PickerFolderCount(), 1);
}

TEST_F(Wiring, TypingIntoTheSearchThenEnterPicksTheRowFound)
{
    // Nothing is sorted: the search goes by the first column, as the box shows.
    struct Case {
        const char *typed;
        QStringList picked;
    };
    // Typing 3 finds the third row and typing 2 the second, through the first column's values.
    const Case cases[] = {{"3", {"3|третий"}}, {"2", {"2|второй"}}};
    for (const Case &c : cases) {
        // Capturing c by reference is valid because the handler runs inside this iteration's
        // SelectFromFolder call.
        dialogs.onExec = [&c](QDialog &d) {
            auto *tab = d.findChild<TfTab *>();
            EXPECT_EQ(tab->SearchField()->currentIndex(), 0);
            QTest::keyClicks(tab->SearchEdit(), QString::fromUtf8(c.typed));
            QTest::keyClick(tab->SearchEdit(), Qt::Key_Return);
            return d.result();
        };
        const char *data = nullptr;
        EXPECT_EQ(services.SelectFromFolder(guid, nullptr, 0x7FFFFFFD, nullptr, data), resOk) << c.typed;
        EXPECT_EQ(rowsOf(data), c.picked) << c.typed;
    }
}

TEST_F(Wiring, PickerIsPlacedOverItsCaller)
{
    const char *data = nullptr;
    CallerForm caller;
    // Caller of height 700 at y 100: the expected picker is 660 high and starts 20 below the
    // caller's top, which leaves 20 at each end.
    caller.window.setGeometry(100, 100, 500, 700);
    caller.window.show();
    services.SelectFromFolder(guid, nullptr, 0x7FFFFFFD, &caller, data);
    ASSERT_EQ(dialogs.geometries.size(), 1);
    // Compared in global coordinates, because the recorded geometries are on screen and the frame
    // shifts the client origin.
    const QPoint callerTop = caller.window.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(dialogs.geometries[0].height(), 660);
    EXPECT_EQ(dialogs.geometries[0].top(), callerTop.y() + 20);

    // With a caller only 320 high, the picker keeps its designed size instead of following the
    // caller.
    caller.window.setGeometry(100, 100, 500, 320);
    services.SelectFromFolder(guid, nullptr, 0x7FFFFFFD, &caller, data);
    ASSERT_EQ(dialogs.geometries.size(), 2);
    EXPECT_EQ(dialogs.geometries[1].size(), TfTabPickerRunner::DesignedSize());
}

namespace {

struct MainWindow : Wiring {
    // Wraps services and is handed to the window as its folder calls.
    FolderServicesCalls calls{services};
    TfTabFactory factory{ctx};
    std::unique_ptr<TfMain> window;

    void SetUp() override
    {
        // The base set-up runs first, so sm, dialogs and ctx are ready before TfMain is built from
        // them.
        Wiring::SetUp();
        MainContext mc;
        mc.title = "Документооборот";
        mc.metadata = &sm;
        mc.dialogs = &dialogs;
        mc.pages = &factory;
        mc.folders = &calls;
        window = std::make_unique<TfMain>(mc);
        window->show();
    }
    // The window is destroyed here, while everything given to it in SetUp still exists.
    void TearDown() override { window.reset(); }

    // qobject_cast yields nullptr for a page that is not a TfTab.
    TfTab *tab(int index) const { return qobject_cast<TfTab *>(window->Pages()->widget(index)); }
};

} // namespace

TEST_F(MainWindow, PageZeroShowsTheRootFolder)
{
    ASSERT_EQ(window->Pages()->count(), 1);
    EXPECT_EQ(window->Pages()->tabText(0), "Основная");
    TfTab *page0 = tab(0);
    ASSERT_NE(page0, nullptr);
    EXPECT_EQ(page0->AllowedCommands(), 0x7FFFFFFF);
    EXPECT_EQ(page0->CurrentFolder(), page0->RootFolder());
    EXPECT_EQ(page0->RootFolder()->Prototype(), sm.Root.get());
    ASSERT_EQ(page0->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(page0->Tree()->topLevelItem(0)->text(0), "Заказы");
}

TEST_F(MainWindow, NewPageOnTheCurrentFolderAndTheJournalPrint)
{
    TfTab *page0 = tab(0);
    // Selecting Заказы makes it the current folder that acTabNew opens on.
    page0->Tree()->setCurrentItem(page0->Tree()->topLevelItem(0));
    window->Action("acTabNew")->trigger();
    ASSERT_EQ(window->Pages()->count(), 2);
    TfTab *page1 = tab(1);
    EXPECT_EQ(window->Pages()->tabText(1), "Заказы");
    // Shown as a root node with its children, its rows copied from the source.
    ASSERT_EQ(page1->Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *top = page1->Tree()->topLevelItem(0);
    EXPECT_EQ(top->text(0), "Заказы");
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(0), "Позиции");
    EXPECT_EQ(page1->Rows().recordCount(), 3);
    // The new page leaves exactly one entry in the navigator's sent list.
    EXPECT_EQ(md.nav.sent.size(), 1);

    window->Action("acGurPrint")->trigger();
    // The print action is observed through the fx.cmd variable.
    EXPECT_EQ(var("fx.cmd").toInt(), cmdGurPrint);

    // The view actions act on the active page and mirror it.
    window->Action("acShowFoldersTree")->trigger();
    // The window action toggled the active page's action, and both now report unchecked.
    EXPECT_FALSE(page1->PageAction("acShowFoldersTree")->isChecked());
    EXPECT_FALSE(window->Action("acShowFoldersTree")->isChecked());

    window->Action("acTabCloseAll")->trigger();
    // Closed pages go through deferred deletion; flushing those events lets the count drop to the
    // one page that stays.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->Pages()->count(), 1);
}

TEST_F(MainWindow, NavigatorForwardsThePicker)
{
    pickRow(0);
    const char *data = nullptr;
    INavigator &nav = window->Navigator();
    EXPECT_EQ(nav.SelectFromFolder(guid, nullptr, 0x7FFFFFFD, nullptr, data), resOk);
    EXPECT_EQ(rowsOf(data), QStringList{"1|первый"});
    // A GUID that no folder has gives resUnknownEntity.
    EXPECT_EQ(nav.SelectFromFolder(qvGuid("{00000000-0000-0000-0000-000000000001}"), nullptr, 0, nullptr, data),
              resUnknownEntity);
}
