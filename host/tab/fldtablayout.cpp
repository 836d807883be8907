// The folder page's actions and widgets, made once when the page is.
#include "fldtab.h"
#include "fldtab_p.h"

#include "qvUiPrompter.h"
#include "filterpacket.h"
#include "uExp2Exc.h"
#include "uFilterDlg.h"
#include "folderstatements.h"
#include "heaptuning.h"
#include "regionpanel.h"
#include "tablogic.h"
#include "qv/datagrid.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>

#include "qvReadingOrder.h"
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace fldtab;

// ------------------------------------------------------------------ building

QAction *TfTab::makeAction(const char *name, const QString &caption, const QKeySequence &key)
{
    // The page owns each action and files it in m_actions under its object name; every later
    // lookup by name relies on this, and a second action with the same name replaces the first in
    // the hash. Adding it to the page makes its shortcut live, and the WidgetWithChildrenShortcut
    // context fires the key only while the focus is inside this page, so several pages with the
    // same keys do not clash.
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(a);
    m_actions.insert(QLatin1String(name), a);
    return a;
}

// buildLayout fetches actions with m_actions.value and uses the result straight away, and value
// gives null for an absent name, so this must run first.
void TfTab::buildActions()
{
    connect(makeAction("acRefresh", QStringLiteral("Обновить список"), QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, [this] { runDocCommand(cmdFolderReload); });
    // Only these three document actions get keys; for any other name value() returns an empty
    // sequence, and makeAction then sets no shortcut.
    const QHash<QString, QKeySequence> keys = {
        {QStringLiteral("acDocNew"), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {QStringLiteral("acDocCopy"), QKeySequence(Qt::CTRL | Qt::Key_C)},
        {QStringLiteral("acDocDelete"), QKeySequence(Qt::CTRL | Qt::Key_Delete)},
    };
    for (const qv::DocAction &d : qv::docActions()) {
        QAction *a = makeAction(d.name, QString::fromUtf8(d.caption), keys.value(QLatin1String(d.name)));
        // Document actions start disabled whatever the folder allows.
        a->setEnabled(false);
        // The command is copied out because d refers into the list being looped over; the lambda
        // below captures the copy by value.
        const int32_t cmd = d.command;
        // Edit goes to docEdit, the same slot the grid's activation calls. Delete asks the user
        // first. Every other command goes straight to runDocCommand.
        if (cmd == cmdDocEdit)
            connect(a, &QAction::triggered, this, &TfTab::docEdit);
        else if (cmd == cmdDocDelete)
            connect(a, &QAction::triggered, this, [this] {
                // If the user declines, nothing runs.
                if (m_ctx.dialogs->question(this, QStringLiteral("Удалить выбранные элементы?")))
                    runDocCommand(cmdDocDelete);
            });
        else
            connect(a, &QAction::triggered, this, [this, cmd] { runDocCommand(cmd); });
    }
    connect(makeAction("acPlaceValue", QStringLiteral("Выбрать значение")), &QAction::triggered, this,
            &TfTab::placeValue);

    // View actions are checkable, and each toggle passes the action's name to regionToggled; the
    // panels are filed in m_regions under the same names, which is how a toggle finds its panel.
    for (const qv::ViewAction &v : qv::viewActions()) {
        QAction *a = makeAction(v.name, QString::fromUtf8(v.caption));
        a->setCheckable(true);
        const QString name = QLatin1String(v.name);
        connect(a, &QAction::toggled, this, [this, name](bool on) { regionToggled(name, on); });
    }
    connect(makeAction("acFilterAdd", QStringLiteral("Добавить условие фильтра")), &QAction::triggered, this,
            [this] { filterEdit(true); });
    connect(makeAction("acFilterEdit", QStringLiteral("Изменить условие фильтра")), &QAction::triggered, this,
            [this] { filterEdit(false); });
    connect(makeAction("acFilterDel", QStringLiteral("Удалить условие фильтра")), &QAction::triggered, this,
            &TfTab::filterDelete);
}

// Builds the page from top to bottom: the view toolbar, then a horizontal splitter with the left
// regions on one side and, on the other, the heading, filter, search, grid with memo row, and
// counts bar.
void TfTab::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    tbarView = new QToolBar(this);
    tbarView->setObjectName(QStringLiteral("tbarView"));
    // Only a picker shows the toolbar, and only a picker puts the place-value button first on it.
    if (m_mode == Picker) {
        tbarView->addAction(m_actions.value(QStringLiteral("acPlaceValue")));
        tbarView->addSeparator();
    }
    for (const qv::ViewAction &v : qv::viewActions())
        tbarView->addAction(m_actions.value(QLatin1String(v.name)));
    tbarView->setVisible(m_mode == Picker);
    outer->addWidget(tbarView);

    splMain = new QSplitter(Qt::Horizontal, this);
    splMain->setObjectName(QStringLiteral("splMain"));
    outer->addWidget(splMain, 1);

    // ---- the left regions
    pnLeft = new QWidget(splMain);
    pnLeft->setObjectName(QStringLiteral("pnLeft"));
    auto *left = new QVBoxLayout(pnLeft);
    left->setContentsMargins(0, 0, 0, 0);
    // Makes a left panel and files it under its view action. The panel's close button triggers
    // that action, so the check mark clears and the toggled handler does the closing, keeping the
    // mark and the panel in step. A stretch of 1 shares the height evenly among the shown panels.
    auto region = [this, left](const char *action, const char *name, const QString &caption, int buttons,
                               QWidget *content) {
        auto *panel = new qv::RegionPanel(QLatin1String(name), caption, buttons, pnLeft);
        if (content)
            panel->setContent(content);
        left->addWidget(panel, 1);
        const QString actionName = QLatin1String(action);
        m_regions.insert(actionName, panel);
        connect(panel, &qv::RegionPanel::closeClicked, this,
                [this, actionName] { m_actions.value(actionName)->trigger(); });
        return panel;
    };
    tvFolders = new QTreeWidget;
    tvFolders->setObjectName(QStringLiteral("tvFolders"));
    tvFolders->setHeaderHidden(true);
    region("acShowFoldersTree", "pnFolder", QStringLiteral("Папки"), 0, tvFolders);
    wbInfo = new QTextBrowser;
    wbInfo->setObjectName(QStringLiteral("wbInfo"));
    wbInfo->setHtml(infoPage(QString()));
    // Of the left regions, only the information region gets the lock button.
    region("acShowPropertyRegion", "pnInfo", QStringLiteral("Информация"), cbLock, wbInfo);
    tvStatus = new QTreeWidget;
    tvStatus->setObjectName(QStringLiteral("tvStatus"));
    tvStatus->setHeaderHidden(true);
    region("acShowStatusRegion", "pnStatus", QStringLiteral("Статус"), 0, tvStatus);
    // The query and command regions are created without content.
    region("acShowQueryRegion", "pnQuery", QStringLiteral("Запрос"), 0, nullptr);
    region("acShowCommandsRegion", "pnCommand", QStringLiteral("Команды"), 0, nullptr);

    // A folder opens when its node gets selected: the tree's own current item
    // on taking the focus, which selects nothing, opens nothing.
    connect(tvFolders, &QTreeWidget::itemSelectionChanged, this, [this] {
        // value(0) gives null when nothing is selected. Comparing with m_shownNode skips a
        // reselection of the folder already shown.
        QTreeWidgetItem *selected = tvFolders->selectedItems().value(0);
        if (selected && selected != m_shownNode)
            treeCurrentChanged(selected, m_shownNode);
    });
    connect(tvFolders, &QTreeWidget::itemExpanded, this, &TfTab::treeExpanding);

    // ---- the right side
    auto *right = new QWidget(splMain);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(1);
    lblDescr = new QLabel(right);
    lblDescr->setObjectName(QStringLiteral("lblDescr"));
    lblDescr->setTextFormat(Qt::RichText);
    lblDescr->setWordWrap(true);
    rl->addWidget(lblDescr);

    // The filter panel lies outside the region helper, so its close wiring and its entry in
    // m_regions are made here by hand. It relies on the view actions including acShowFilterPanel.
    pnFilter = new qv::RegionPanel(QStringLiteral("pnFilter"), QStringLiteral("Фильтр"),
                                   cbCollapse | cbLock, right);
    pnFilter->setAlign(alTop);
    pnFilter->setHeight(150);
    // Columns are the used mark, the column, the operator and the value. NoEditTriggers leaves the
    // used check box as the only change a user can make in place.
    dbgFilter = new QTableWidget(0, 4);
    dbgFilter->setObjectName(QStringLiteral("dbgFilter"));
    dbgFilter->setHorizontalHeaderLabels(
        {QStringLiteral("U"), QStringLiteral("колонка"), QStringLiteral("оператор"), QStringLiteral("значение")});
    dbgFilter->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgFilter->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgFilter->verticalHeader()->hide();
    dbgFilter->horizontalHeader()->setStretchLastSection(true);
    dbgFilter->setMaximumHeight(120);
    dbgFilter->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char *name : {"acFilterAdd", "acFilterEdit", "acFilterDel"})
        dbgFilter->addAction(m_actions.value(QLatin1String(name)));
    // itemChanged fires for any change, code-made ones included; only a change in column 0 reaches
    // conditionUsedChanged.
    connect(dbgFilter, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 0)
            conditionUsedChanged(item->row(), item->checkState() == Qt::Checked);
    });
    pnFilter->setContent(dbgFilter);
    pnFilter->setCollapsed(true);
    connect(pnFilter, &qv::RegionPanel::closeClicked, this,
            [this] { m_actions.value(QStringLiteral("acShowFilterPanel"))->trigger(); });
    m_regions.insert(QStringLiteral("acShowFilterPanel"), pnFilter);
    rl->addWidget(pnFilter);

    pnSearch = new qv::RegionPanel(QStringLiteral("pnSearch"), QStringLiteral("Инкрементальный поиск"), 0, right);
    pnSearch->setAlign(alTop);
    // The caption's height plus 32 pixels leaves room for one row holding the combo box and the
    // edit.
    pnSearch->setHeight(pnSearch->Caption().Height() + 32);
    auto *searchBox = new QWidget;
    auto *sl = new QHBoxLayout(searchBox);
    sl->setContentsMargins(2, 0, 2, 2);
    cbSearchField = new QComboBox(searchBox);
    cbSearchField->setObjectName(QStringLiteral("cbSearchField"));
    edSearchValue = new QLineEdit(searchBox);
    edSearchValue->setObjectName(QStringLiteral("edSearchValue"));
    // Events of the search edit pass through this page's eventFilter before the edit sees them.
    edSearchValue->installEventFilter(this);
    sl->addWidget(cbSearchField);
    sl->addWidget(edSearchValue, 1);
    pnSearch->setContent(searchBox);
    pnSearch->installEventFilter(this); // pnSearchResize
    connect(pnSearch, &qv::RegionPanel::closeClicked, this,
            [this] { m_actions.value(QStringLiteral("acShowSearchPanel"))->trigger(); });
    m_regions.insert(QStringLiteral("acShowSearchPanel"), pnSearch);
    rl->addWidget(pnSearch);
    // textEdited fires only for the user's typing, not for setText, so clearing or setting the
    // text from code does not start a search.
    connect(edSearchValue, &QLineEdit::textEdited, this, &TfTab::searchEdited);
    // currentIndexChanged also fires when code fills or changes the combo box.
    connect(cbSearchField, &QComboBox::currentIndexChanged, this, &TfTab::searchFieldChanged);

    splRow = new QSplitter(Qt::Vertical, right);
    splRow->setObjectName(QStringLiteral("splRow"));
    dbgBrw = new qv::DataGrid(splRow);
    dbgBrw->setObjectName(QStringLiteral("dbgBrw"));
    // The grid's context menu offers every document action and adding a filter condition.
    dbgBrw->setMultiSelect(true);
    dbgBrw->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const qv::DocAction &d : qv::docActions())
        dbgBrw->addAction(m_actions.value(QLatin1String(d.name)));
    dbgBrw->addAction(m_actions.value(QStringLiteral("acFilterAdd")));
    connect(dbgBrw, &qv::DataGrid::activated, this, &TfTab::docEdit);
    connect(dbgBrw, &qv::DataGrid::selectionChanged, this, &TfTab::SyncSelection);
    connect(dbgBrw, &qv::DataGrid::currentRowChanged, this, [this] {
        SyncSelection();
        updateMemoRow();
    });
    // A change of sort markers resyncs the selection only while the data set is open, so no sync
    // runs against closed rows.
    connect(dbgBrw, &qv::DataGrid::sortMarkersChanged, this, [this] {
        if (cdsBrw.isActive())
            SyncSelection();
    });
    pnRow = new QWidget(splRow);
    pnRow->setObjectName(QStringLiteral("pnRow"));
    auto *rowLayout = new QVBoxLayout(pnRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    dbeRow = new QPlainTextEdit(pnRow);
    dbeRow->setObjectName(QStringLiteral("dbeRow"));
    // The page's rows are a copy of the folder's list: an edit here would be lost.
    dbeRow->setReadOnly(true);
    rowLayout->addWidget(dbeRow);
    // The memo row starts hidden below the grid.
    pnRow->hide();
    rl->addWidget(splRow, 1);

    sbarGridRecords = new QStatusBar(right);
    sbarGridRecords->setObjectName(QStringLiteral("sbarGridRecords"));
    sbarGridRecords->setSizeGripEnabled(false);
    // Five panels: indexes 1 and 3 hold captions; 0, 2 and 4 start blank. Only panel 0 stretches,
    // which pushes the others to the right.
    const char *texts[] = {"", "Всего записей в журнале", "", "Соответствует фильтру", ""};
    for (int i = 0; i < 5; ++i) {
        m_countPanels[i] = new QLabel(QString::fromUtf8(texts[i]), sbarGridRecords);
        sbarGridRecords->addWidget(m_countPanels[i], i == 0 ? 1 : 0);
    }
    rl->addWidget(sbarGridRecords);
    // Index 1 is the right side, so extra width goes to the grid and the left regions keep their
    // size.
    splMain->setStretchFactor(1, 1);

    // Start-up marks: a page shows the folder tree and the status region; a
    // picker opens without left regions until the user shows them.
    for (const qv::ViewAction &v : qv::viewActions()) {
        bool on = v.onAtStart;
        // A left region is recognised by comparing the action's name with each entry of
        // kLeftRegions; for a picker, this forces such regions off even when the action is marked
        // on at start.
        const bool leftRegion = std::any_of(std::begin(kLeftRegions), std::end(kLeftRegions),
                                            [&v](const char *n) { return qstrcmp(n, v.name) == 0; });
        if (m_mode == Picker && leftRegion)
            on = false;
        QAction *a = m_actions.value(QLatin1String(v.name));
        // The blocker keeps the toggled handler from running during set-up; the panel's state is
        // set directly below instead. Every view action must by now have a panel filed under its
        // name, or value() returns null here.
        QSignalBlocker block(a);
        a->setChecked(on);
        m_regions.value(QLatin1String(v.name))->SetClosed(!on);
    }
    // The search panel starts expanded, whatever its view action's mark.
    pnSearch->setCollapsed(false);
    // Runs after every region's closed state is set, so the left side is judged on the final
    // marks.
    updateLeftRegion();
    // Hiding the action removes it from every widget that shows it, including the grid's context
    // menu.
    m_actions.value(QStringLiteral("acPlaceValue"))->setVisible(m_mode == Picker);
    // A picker is for finding a row: the search box takes what is typed; a
    // page of the main window starts in its folder tree.
    if (m_mode == Picker) {
        qv::setOpeningFocus(edSearchValue);
        edSearchValue->setFocus();
    } else {
        qv::setOpeningFocus(tvFolders);
    }
}
