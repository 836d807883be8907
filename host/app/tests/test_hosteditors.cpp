// Every document editor with an item grid, opened from its folder as the
// program opens it (the document's row current, the page's "Редактировать"; the form's real
// window run modally by the plug-in, its messages real message boxes), worked
// in and closed in each way a clerk closes it. After the editor returns the
// folder goes on with its next command and the event loop turns: the program
// lives (it died so after an ordinary save, once the folder's next command had
// closed the form's datasets under calls still waiting for the event loop),
// the value typed is stored once on its row or the close question was asked,
// and another document then opens and saves.
#include "demohost.h"
#include "focuskeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <iterator>

namespace {

const QString kUnsaved = u("Данные не сохранены. Закрыть документ без сохранения?");

// How the clerk ends his work in the editor.
enum class Way { TypedOk, EnterOk, ApplyOk, ApplyCancel, CloseBoxOpenCell, Untouched };

const char *wayName(Way w)
{
    switch (w) {
    case Way::TypedOk: return "TypedThenOkClicked";
    case Way::EnterOk: return "LeftByEnterThenOk";
    case Way::ApplyOk: return "ApplyThenOk";
    case Way::ApplyCancel: return "ApplyThenCancel";
    case Way::CloseBoxOpenCell: return "CloseBoxWithTheCellOpen";
    case Way::Untouched: return "NothingTyped";
    }
    return "";
}

// One editor: its folder, the document it opens, where the clerk types, and
// how the stored value is counted on its row.
struct Editor
{
    const char *name;
    const char *folder;
    const char *keyField;
    int key;
    // The item grid's object name and its column typed into; a window whose
    // items grid is read-only (the load order) has its header edit typed into.
    const char *grid;
    const char *field;
    const char *counted; // rows of document %1 holding value %2
    bool numeric;
};

const Editor kEditors[] = {
    {"Declaration", "Таможенные декларации", "cstmDeclDoc_id", 1, "grdCargoes", "cargoDescription",
     "select count(*) from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1 and cargoDescription = '%2'", false},
    {"Contract", "Реестр договоров", "agreement_id", 1, "dbgServices", "agrService_rem",
     "select count(*) from frwd.dbo.cmrAgrService where agreement_code = %1 and agrService_rem = '%2'", false},
    {"ReceivingAct", "Приемные акты", "recAct_id", 1, "dbgItems", "containerN",
     "select count(*) from frwd.dbo.expRaItem where recAct_code = %1 and containerN = '%2'", false},
    {"LoadOrder", "Погрузпоручения", "loadOrder_id", 1, "", "stvdRemark1",
     "select count(*) from frwd.dbo.expLoadOrder where loadOrder_id = %1 and stvdRemark1 = '%2'", false},
    {"Bill", "Коносамент", "bll_id", 1, "dbgItems", "cargoMark",
     "select count(*) from frwd.dbo.expBllGood where bll_code = %1 and cargoMark = '%2'", false},
    {"UnderloadList", "Справка о непогруженных грузах", "underloadList_id", 1, "dbgPos", "uliWghtGr",
     "select count(*) from frwd.dbo.expUnderloadListItem where underloadList_code = %1 and uliWghtGr = %2", true},
};

// The clerk in the program's real modal runs: the script runs on the editor's
// window once its run has begun, and every message box that comes up is read
// and answered ("Нет" to a question unless told otherwise).
class ModalClerk
{
public:
    ModalClerk()
    {
        m_boxes.setInterval(10);
        QObject::connect(&m_boxes, &QTimer::timeout, [this] { answerBox(); });
        m_boxes.start();
    }
    // The script for the next editor window that runs modally.
    void onNextWindow(std::function<void(QDialog &)> script)
    {
        m_script = std::move(script);
        m_ran = false;
        waitForWindow();
    }
    bool ran() const { return m_ran; }
    QStringList messages;
    bool answerYes = false;

private:
    void waitForWindow()
    {
        // Tied to the clerk's own timer: a look still pending when the clerk
        // is gone is dropped, never run on a clerk that no longer exists.
        QTimer::singleShot(10, &m_boxes, [this] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!m_script || !window || qobject_cast<QMessageBox *>(window)) {
                if (m_script)
                    waitForWindow();
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            window->activateWindow();
            const auto script = std::move(m_script);
            m_script = nullptr;
            m_ran = true;
            QPointer<QDialog> alive(window);
            script(*window);
            // A script that left the window open (a failed step) closes it, so that the run ends.
            if (alive && alive->isVisible()) {
                ADD_FAILURE() << "the editor's window stayed open";
                answerYes = true;
                alive->reject();
                if (alive && alive->isVisible())
                    alive->done(QDialog::Rejected);
            }
        });
    }
    void answerBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        messages << box->text();
        QAbstractButton *answer = box->button(answerYes ? QMessageBox::Yes : QMessageBox::No);
        if (!answer)
            answer = box->button(QMessageBox::Ok);
        if (answer)
            answer->click();
        else
            box->done(0);
    }

    QTimer m_boxes;
    std::function<void(QDialog &)> m_script;
    bool m_ran = false;
};

QPushButton *buttonOf(QDialog &window, const char *name)
{
    return window.findChild<QPushButton *>(QString::fromLatin1(name));
}

void click(QDialog &window, const char *button)
{
    QPushButton *b = buttonOf(window, button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// What the window manager sends for the window's close box.
void closeBox(QDialog &window)
{
    QCloseEvent close;
    QApplication::sendEvent(window.windowHandle(), &close);
}

// The first line's cell of the field in the window's grid of that name, made
// current with the focus on the grid. The plug-in holds its own copy of the
// grid's classes: the grid is reached through Qt's own (its view and model).
void standOnCell(QDialog &window, const char *gridName, const char *field, QWidget **view)
{
    QWidget *grid = window.findChild<QWidget *>(u(gridName));
    ASSERT_NE(grid, nullptr) << gridName;
    auto *table = grid->findChild<QTableView *>();
    ASSERT_NE(table, nullptr);
    QAbstractItemModel *model = table->model();
    ASSERT_GT(model->rowCount(), 0);
    constexpr int kFieldNameRole = Qt::UserRole + 1; // the grid model's field of a column
    int column = -1;
    for (int c = 0; c < model->columnCount() && column < 0; ++c)
        if (model->headerData(c, Qt::Horizontal, kFieldNameRole).toString() == u(field))
            column = c;
    ASSERT_GE(column, 0) << field;
    table->setFocus();
    table->setCurrentIndex(model->index(0, column));
    *view = table;
}

void turnEventLoop()
{
    for (int i = 0; i < 5; ++i)
        QTest::qWait(10);
}

class HostEditors : public DemoHost, public ::testing::WithParamInterface<std::tuple<int, Way>>
{
protected:
    // The folder's node, its parents opened as the clerk opens them.
    QTreeWidgetItem *folderNode(TfTab *page, const char *text)
    {
        QTreeWidget *tree = page->Tree();
        QList<QTreeWidgetItem *> nodes;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            nodes << tree->topLevelItem(i);
        while (!nodes.isEmpty()) {
            QTreeWidgetItem *node = nodes.takeFirst();
            if (node->text(0) == u(text))
                return node;
            node->setExpanded(true);
            for (int i = 0; i < node->childCount(); ++i)
                nodes << node->child(i);
        }
        return nullptr;
    }
    bool exec(const QString &sql, QByteArray *packet = nullptr)
    {
        const char *data = nullptr;
        const char *err = nullptr;
        const bool ok = window->Navigator().OpenQuery(sql.toUtf8().constData(), data, err, gateModeOpen, false, false);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << (err ? err : "");
        if (packet && data)
            *packet = QByteArray(data);
        return ok;
    }
    int count(const QString &sql)
    {
        QByteArray packet;
        if (!exec(sql, &packet))
            return -1;
        qv::ClientDataSet r;
        if (!r.loadPacket(packet) || r.isEmpty())
            return -1;
        r.first();
        return r.value(0).toInt();
    }
    // Opens the document of the folder as the clerk does: its row made current, "Редактировать".
    void openFromFolder(TfTab *page, const Editor &e, int key)
    {
        QTreeWidgetItem *node = folderNode(page, e.folder);
        ASSERT_NE(node, nullptr) << e.folder;
        ASSERT_NO_FATAL_FAILURE(showFolderAfresh(page, node));
        ASSERT_TRUE(page->Rows().locate(u(e.keyField), {key})) << e.folder;
        QCoreApplication::processEvents();
        qv::DataGrid *grid = page->Grid();
        const int row = grid->currentRow();
        ASSERT_GE(row, 0);
        // "Редактировать" of the folder's page (its toolbar, menu and Enter in the search box).
        QAction *edit = page->PageAction(u("acDocEdit"));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled());
        edit->trigger();
    }
    // The folder's next command, and the event loop turning.
    void folderGoesOn(TfTab *page)
    {
        turnEventLoop();
        page->UpdateDocActions();
        turnEventLoop();
    }

    ModalClerk clerk;
};

} // namespace

TEST_P(HostEditors, TheProgramLivesAndTheValueIsStoredOnceOrAskedAbout)
{
    const Editor &e = kEditors[std::get<0>(GetParam())];
    const Way way = std::get<1>(GetParam());
    // The demo holds no underload list: one is made with a line, as its editor saves it.
    if (u(e.name) == u("UnderloadList")) {
        ASSERT_TRUE(exec(u("exec frwd.dbo.expUnderloadList_save @underloadList_id = null, @underloadList_number = 'СН-1', "
                           "@underloadList_date = '20261214', @arrival_code = 2")));
        ASSERT_TRUE(exec(u("exec frwd.dbo.expUnderloadListItem_save @ulItem_id = null, @underloadList_code = 1, "
                           "@loItem_code = 1, @uliWghtGr = 5, @uliWghtNt = 5, @uliTtlLng = 0, @uliTtlVlm = 0, "
                           "@uliPktCnt = 1, @uliPkgCnt = 1")));
    }
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *page = qobject_cast<TfTab *>(window->ActiveTab());
    ASSERT_NE(page, nullptr);

    const QString value = e.numeric ? QString::number(700 + int(way)) : u("QV%1").arg(int(way));
    clerk.onNextWindow([&](QDialog &w) {
        QWidget *typedIn = nullptr;
        if (*e.grid) {
            ASSERT_NO_FATAL_FAILURE(standOnCell(w, e.grid, e.field, &typedIn));
        } else {
            auto *edit = w.findChild<QLineEdit *>(u(e.field));
            ASSERT_NE(edit, nullptr) << e.field;
            edit->setFocus();
            edit->selectAll();
            typedIn = edit;
        }
        ASSERT_EQ(QApplication::focusWidget(), typedIn);
        if (way == Way::Untouched) {
            click(w, "btnOk");
            return;
        }
        qv::testing::typeText(value);
        switch (way) {
        case Way::TypedOk: click(w, "btnOk"); break;
        case Way::EnterOk:
            // Enter leaves a grid's cell; a header edit is left by Tab (Enter there is "Ок").
            qv::testing::press(*e.grid ? Qt::Key_Return : Qt::Key_Tab);
            click(w, "btnOk");
            break;
        case Way::ApplyOk:
            click(w, "btnApply");
            click(w, "btnOk");
            break;
        case Way::ApplyCancel:
            click(w, "btnApply");
            click(w, "btnCancel");
            break;
        case Way::CloseBoxOpenCell:
            closeBox(w);
            // Asked, and answered "Нет": the window stays, and "Ок" saves.
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(clerk.messages, QStringList{kUnsaved});
            click(w, "btnOk");
            break;
        case Way::Untouched: break;
        }
    });
    ASSERT_NO_FATAL_FAILURE(openFromFolder(page, e, e.key));
    EXPECT_TRUE(clerk.ran());
    folderGoesOn(page);

    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u("; ")).toStdString();
    EXPECT_EQ(clerk.messages, way == Way::CloseBoxOpenCell ? QStringList{kUnsaved} : QStringList())
        << clerk.messages.join(u("; ")).toStdString();
    EXPECT_EQ(count(u(e.counted).arg(e.key).arg(value)), way == Way::Untouched ? 0 : 1);

    // Another document opens, is typed into and saves.
    const Editor &next = kEditors[0];
    const int nextKey = &next == &e ? 2 : 1;
    clerk.messages.clear();
    clerk.onNextWindow([&](QDialog &w) {
        QWidget *typedIn = nullptr;
        ASSERT_NO_FATAL_FAILURE(standOnCell(w, next.grid, next.field, &typedIn));
        qv::testing::typeText(u("NEXT"));
        click(w, "btnOk");
    });
    ASSERT_NO_FATAL_FAILURE(openFromFolder(page, next, nextKey));
    EXPECT_TRUE(clerk.ran());
    folderGoesOn(page);
    EXPECT_TRUE(clerk.messages.isEmpty()) << clerk.messages.join(u("; ")).toStdString();
    EXPECT_EQ(count(u(next.counted).arg(nextKey).arg(u("NEXT"))), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryItemGridEditor, HostEditors,
                         ::testing::Combine(::testing::Range(0, int(std::size(kEditors))),
                                            ::testing::Values(Way::TypedOk, Way::EnterOk, Way::ApplyOk,
                                                              Way::ApplyCancel, Way::CloseBoxOpenCell,
                                                              Way::Untouched)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Way>> &i) {
                             return std::string(kEditors[std::get<0>(i.param)].name) + "_"
                                    + wayName(std::get<1>(i.param));
                         });
