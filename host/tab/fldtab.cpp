/*
 * A folder page: a tree of TFolder nodes beside a grid that shows the chosen folder's data packet,
 * with a grid of filter conditions and an incremental search box above it. The tree fills lazily:
 * Init builds the root and its first level, and expanding or choosing a node loads the folder's
 * children and runs cmdFolderLoad. ShowFolder saves the view state of the folder being left,
 * empties the grid, loads the new folder's packet into cdsBrw and restores its conditions, search
 * and selection. The filter text joins the folder's own filter with the conditions, the search
 * runs through a per-row callback, and applyGridFilter recomputes both. Tree items hold raw
 * TFolder pointers, and forgetNodes, detachFolders and FolderDestroyed break the links between
 * folders, items and page when one side goes away.
 */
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

namespace {

// Holds the item's TFolder as a quintptr; the item does not own the folder.
constexpr int kFolderRole = Qt::UserRole;
// Set once the node's child items have been added, so a node is filled only once.
constexpr int kFilledRole = Qt::UserRole + 1;

// Null for a null item and for an item whose folder data FolderDestroyed cleared, since an empty
// QVariant reads as 0.
TFolder *folderOf(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<TFolder *>(item->data(0, kFolderRole).value<quintptr>()) : nullptr;
}

QString textOf(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

} // namespace

TfTab::TfTab(const qv::TabContext &context, int32_t allowedCommands, Mode mode, QWidget *parent)
    : TabPage(parent), m_ctx(context), m_mask(allowedCommands), m_mode(mode)
{
    setObjectName(QStringLiteral("fTab"));
    setWindowTitle(QStringLiteral("Справочник"));
    buildActions();
    buildLayout();

    // Incremental search: a row passes when its search column holds the text.
    cdsBrw.setFilterOptions(qv::FilterCaseInsensitive | qv::FilterNoPartialCompare);
    // Called for each row: every row passes while there is no search column or search text, and
    // none passes when the text cannot occur in the searched column at all.
    cdsBrw.setFilterCallback([this](const qv::ClientDataSet &ds) {
        if (m_searchFieldIndex < 0 || m_search.isEmpty())
            return true;
        if (m_searchFieldIndex == m_searchFindsNoneIn)
            return false;
        // Read in place, numbers and dates written over one scratch text: a
        // keystroke reads every row.
        return m_search.accepts(ds.plainTextView(m_searchFieldIndex, m_searchScratch));
    });
    // Leaving Browse state, as when editing a row, drops the folder's stored selection packet.
    cdsBrw.events().stateChange = [this](qv::ClientDataSet &ds) {
        if (ds.state() != qv::DataSetState::Browse && m_current)
            m_current->Selected().SetText(nullptr);
    };
    // Starts the page in the empty state that ShowFolder also returns to.
    clearGrid();
}

TfTab::~TfTab()
{
    // Stores the view state and empties the grid while the dataset is still open, then detaches
    // the grid before closing the dataset.
    ShowFolder(nullptr);
    dbgBrw->setDataSet(nullptr);
    cdsBrw.close();
    // Left blocked, so clearing item links during teardown triggers no tree handlers.
    tvFolders->blockSignals(true);
    for (int i = 0; i < tvFolders->topLevelItemCount(); ++i)
        forgetNodes(tvFolders->topLevelItem(i));
    // Somebody may hold a folder of this page past its end (a picker's result).
    detachFolders(m_root.get());
    m_root.reset();
}

// ------------------------------------------------------------------ the tree

QTreeWidgetItem *TfTab::addFolderNode(QTreeWidgetItem *parent, TFolder *folder)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvFolders);
    item->setText(0, textOf(folder->Caption()));
    const qint64 image = folder->ImageIndex();
    // Negative or out-of-range image indexes leave the item without an icon.
    if (image >= 0 && image < m_ctx.images.size())
        item->setIcon(0, m_ctx.images.at(int(image)));
    item->setData(0, kFolderRole, QVariant::fromValue(reinterpret_cast<quintptr>(folder)));
    folder->SetTreeNode(item);
    folder->SetPage(this);
    return item;
}

void TfTab::addChildNodes(QTreeWidgetItem *parent, TFolder &folder)
{
    for (int i = 0; i < folder.Children().Count(); ++i) {
        QTreeWidgetItem *node = addFolderNode(parent, folder.Children().Items(i));
        // Shows an expand arrow before the children are known; ExpandFolderNode replaces it with
        // the real policy when the node is filled.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

void TfTab::Init(TFolder *source, bool showSourceAsRoot)
{
    // From a source: a copy with no parent and no prototype, assigned from it; otherwise a root
    // built from the context's root prototype.
    if (source) {
        m_root = TFolder::Create(*m_ctx.env, nullptr, nullptr, 0);
        m_root->Assign(*source);
    } else {
        m_root = TFolder::Create(*m_ctx.env, nullptr, m_ctx.root, 0);
    }
    m_root->SetPage(this);
    m_current = m_root.get();
    dbgBrw->setMultiSelect(true);

    m_root->LoadChildren();
    // Keeps treeCurrentChanged from running while the tree is emptied and refilled.
    const QSignalBlocker block(tvFolders);
    for (int i = 0; i < tvFolders->topLevelItemCount(); ++i)
        forgetNodes(tvFolders->topLevelItem(i));
    tvFolders->clear();
    QTreeWidgetItem *top = nullptr;
    // Only a page showing its source as root has a top item for the root; otherwise the root's
    // children are the top-level items.
    if (source && showSourceAsRoot) {
        top = addFolderNode(nullptr, m_root.get());
        // Marked filled because its children are added right below.
        top->setData(0, kFilledRole, true);
    }
    addChildNodes(top, *m_root);
    if (top) {
        tvFolders->setCurrentItem(top);
        m_shownNode = top;
        top->setExpanded(true);
        QByteArray unused;
        // Loads the root's data here because the current-item change made under the blocker runs
        // no handler.
        m_root->Execute(cmdFolderLoad, QString(), QVariant(), m_ctx.env->navigator, unused);
    }
    ShowFolder(m_root.get());
}

void TfTab::ExpandFolderNode(QTreeWidgetItem *node)
{
    TFolder *folder = folderOf(node);
    // A node already filled, or whose folder is gone, is left as it is.
    if (!folder || node->data(0, kFilledRole).toBool())
        return;
    node->setData(0, kFilledRole, true);
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // A node that already has child items is only marked, not filled a second time.
    if (node->childCount() > 0)
        return;
    folder->LoadChildren();
    const QSignalBlocker block(tvFolders);
    addChildNodes(node, *folder);
}

void TfTab::internalError()
{
    m_ctx.dialogs->error(this, QStringLiteral("Ошибка в внутренней структуре данных.\nПереход не возможен."));
}

void TfTab::treeExpanding(QTreeWidgetItem *item)
{
    // An item that lost its folder is collapsed again under the blocker so the expand signal does
    // not come back.
    if (!folderOf(item)) {
        const QSignalBlocker block(tvFolders);
        item->setExpanded(false);
        internalError();
        return;
    }
    ExpandFolderNode(item);
}

void TfTab::treeCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // m_treeChanging stops the handler from running again when stayOn moves the current item back.
    if (m_treeChanging || !current)
        return;
    auto stayOn = [this, previous] {
        m_treeChanging = true;
        if (previous)
            tvFolders->setCurrentItem(previous);
        else
            tvFolders->clearSelection();
        m_treeChanging = false;
    };
    TFolder *folder = folderOf(current);
    if (!folder) {
        stayOn();
        internalError();
        return;
    }
    ExpandFolderNode(current);
    QByteArray unused;
    const int32_t loaded = folder->Execute(cmdFolderLoad, QString(), QVariant(), m_ctx.env->navigator, unused);
    // The grid is emptied before the load result is checked, so after a failed load the previous
    // item is current again while no folder is shown.
    ShowFolder(nullptr);
    if (loaded < 0) {
        stayOn();
        return;
    }
    m_shownNode = current;
    ShowFolder(folder);
}

// Walks the whole subtree, clearing m_shownNode if it lies there and each folder's link to its
// item.
void TfTab::forgetNodes(QTreeWidgetItem *item)
{
    if (item == m_shownNode)
        m_shownNode = nullptr;
    if (TFolder *f = folderOf(item))
        f->SetTreeNode(nullptr);
    for (int i = 0; i < item->childCount(); ++i)
        forgetNodes(item->child(i));
}

// Only folders whose page is this one are reset; the walk still goes through all children.
void TfTab::detachFolders(TFolder *folder)
{
    if (!folder)
        return;
    if (folder->Page() == this)
        folder->SetPage(nullptr);
    for (int i = 0; i < folder->Children().Count(); ++i)
        detachFolders(folder->Children().Items(i));
}

// Clears every pointer this page keeps to the destroyed folder, and the item's folder data so
// folderOf returns null for it afterwards.
void TfTab::FolderDestroyed(TFolder *folder)
{
    if (m_current == folder)
        m_current = nullptr;
    if (m_rowsOf == folder)
        m_rowsOf = nullptr;
    if (auto *item = static_cast<QTreeWidgetItem *>(folder->TreeNode()))
        item->setData(0, kFolderRole, QVariant());
}

// ------------------------------------------------------------------ showing a folder

void TfTab::clearGrid()
{
    dbgBrw->setDataSet(nullptr);
    cdsBrw.close();
    // The sort index is dropped so the next folder's sort is built from its own column marks.
    if (cdsBrw.hasIndex(QStringLiteral("mainSort")))
        cdsBrw.deleteIndex(QStringLiteral("mainSort"));
    cdsBrw.setIndexName(QString());
    cdsBrw.setFilterText(QString());
    cdsBrw.setFiltered(false);
    m_conditions.clear();
    m_conditionsOpen = false;
    m_rowsOf = nullptr;
    fillConditionsGrid();
    m_colList.clear();
    {
        // Clears the list without emitting its signals, so searchFieldChanged does not run on an
        // empty box.
        const QSignalBlocker block(cbSearchField);
        cbSearchField->clear();
    }
    m_searchField.clear();
    m_searchFieldIndex = -1;
    edSearchValue->clear();
    m_search = qv::SearchMatcher();
    m_searchFindsNoneIn = -1;
    m_searchApplied = false;
    dbgBrw->setAutoFitColumns(false);
    dbgBrw->setFrozenColumns(0);
    dbgBrw->setColumns({});
    dbgBrw->setRowLines(1);
    dbeRow->clear();
    pnRow->hide();
    // Panel 2 shows the rows loaded and panel 4 the rows left by the conditions.
    for (int i : {2, 4})
        m_countPanels[i]->clear();
    lblDescr->setText(qv::headingForLabel(qv::noFolderHeadingHtml()));
}

void TfTab::ShowFolder(TFolder *folder)
{
    // Must come before m_current is cleared, as it saves into the current folder.
    StoreViewState();
    // Null when the same folder is shown again, so a refresh gives no memory back.
    TFolder *const left = m_current != folder ? m_current : nullptr;
    m_current = nullptr;
    clearGrid();
    // A large list left goes back to the system with the grid's rows made of
    // it; a list refreshed keeps the room for its next rows.
    if (left && left->GiveBackLargeList())
        qv::giveBackFreedMemory();
    m_rowsOf = folder;
    if (!folder)
        return;

    lblDescr->setText(qv::headingForLabel(qv::headingHtml(textOf(folder->Heading()), textOf(folder->Description()))));
    const qv::GridSetup setup = qv::buildGridSetup(*folder);

    const TEntity *entity = folder->Entity();
    // Only VIEW and PROC entities have a packet loaded; other folders show their columns with no
    // rows.
    const bool listed = entity
                        && (entity->entType == QLatin1String("VIEW") || entity->entType == QLatin1String("PROC"));
    if (listed) {
        // The folder's own bytes, shared: a copy of a large view's packet costs as much as reading it.
        const QByteArray packet(folder->Data().Text());
        // An empty packet leaves the dataset inactive without an error; a packet that fails to
        // load is reported.
        if (!packet.isEmpty() && !cdsBrw.loadPacket(packet))
            m_ctx.dialogs->error(this, cdsBrw.errorText());
    }
    if (cdsBrw.isActive()) {
        // A rejected folder filter is reported but filtering is still switched on.
        if (!cdsBrw.setFilterText(folder->Filter()))
            m_ctx.dialogs->error(this, cdsBrw.errorText());
        cdsBrw.setFiltered(true);
    }
    dbgBrw->setColumns(setup.columns);
    dbgBrw->setFrozenColumns(setup.frozen);
    dbgBrw->setAutoFitColumns(setup.autoFit);
    if (cdsBrw.isActive()) {
        dbgBrw->setDataSet(&cdsBrw);
        ApplySort();
        setCount(2, cdsBrw.recordCount());
        // The conditions packet saved by StoreViewState; if it cannot be read the error is shown
        // and the conditions stay closed.
        const QByteArray stored = folder->View().conditions;
        if (!stored.isEmpty()) {
            QString error;
            m_conditionsOpen = qv::conditionsFromPacket(QString::fromUtf8(stored), &m_conditions, &error);
            if (!m_conditionsOpen)
                m_ctx.dialogs->error(this, error);
        }
        if (m_conditionsOpen) {
            fillConditionsGrid();
            applyGridFilter();
        }
    }

    // A single memo or blob column gets three-line rows and the row panel with the full text.
    const bool memoOnly = cdsBrw.isActive() && cdsBrw.fieldCount() == 1
                          && (cdsBrw.field(0).type == qv::FieldType::Memo
                              || cdsBrw.field(0).type == qv::FieldType::Blob);
    dbgBrw->setRowLines(memoOnly ? 3 : 1);
    pnRow->setVisible(memoOnly);
    updateFilterPanelCollapse();

    const qv::GridColumns &columns = dbgBrw->columns();
    if (!columns.isEmpty()) {
        QString firstMarked;
        for (const qv::GridColumn &c : columns) {
            m_colList.append({c.fieldName, c.title});
            if (firstMarked.isEmpty() && c.sortMarker != qv::SortMarker::None)
                firstMarked = c.fieldName;
        }
        // The search column is the stored one if still present, else the first column with a sort
        // mark, else column 0; names are compared ignoring case.
        QString searchField = folder->View().searchField;
        int index = -1;
        for (int i = 0; i < m_colList.size() && index < 0; ++i)
            if (!searchField.isEmpty() && m_colList[i].first.compare(searchField, Qt::CaseInsensitive) == 0)
                index = i;
        for (int i = 0; i < m_colList.size() && index < 0; ++i)
            if (!firstMarked.isEmpty() && m_colList[i].first.compare(firstMarked, Qt::CaseInsensitive) == 0)
                index = i;
        // With nothing stored and nothing sorted the box shows the first
        // column, so that column is the one searched: the user must never
        // type into a search that names one column and filters by none.
        if (index < 0)
            index = 0;
        {
            const QSignalBlocker block(cbSearchField);
            for (const auto &entry : std::as_const(m_colList))
                cbSearchField->addItem(entry.second, entry.first);
            cbSearchField->setCurrentIndex(index);
        }
        m_searchField = m_colList[index].first;
        // -1 when the chosen column has no field name.
        m_searchFieldIndex = m_searchField.isEmpty() ? -1 : cdsBrw.fieldIndex(m_searchField);
        edSearchValue->setText(folder->View().searchText);
        if (!edSearchValue->text().isEmpty())
            applyGridFilter();
    }

    // Set only now: while m_current is null, the SyncSelection inside applyGridFilter does
    // nothing, so the stored selection is not overwritten before RestoreSelection reads it.
    m_current = folder;
    if (!folder->Selected().Text().isEmpty()) {
        RestoreSelection();
        // When none of the stored rows is found, the current row becomes the selection.
        if (dbgBrw->selectedBookmarks().isEmpty())
            SyncSelection();
    } else {
        SyncSelection();
    }
    updateMemoRow();
    UpdateDocActions();
}

void TfTab::StoreViewState()
{
    if (!m_current)
        return;
    TFolder::ViewState &view = m_current->View();
    // Conditions are saved only while open, so a folder shown without them keeps what it had
    // stored.
    if (m_conditionsOpen)
        view.conditions = qv::conditionsToPacket(m_conditions).toUtf8();
    const qv::GridColumns &columns = dbgBrw->columns();
    if (!columns.isEmpty())
        view.columns = qv::storedColumns(columns);
    view.searchField = m_searchField;
    view.searchText = edSearchValue->text().trimmed();
}

void TfTab::ApplySort()
{
    qv::SortGridByMarks(*dbgBrw);
}

// ------------------------------------------------------------------ selection

void TfTab::SyncSelection()
{
    if (!m_current)
        return;
    QByteArray packet;
    if (cdsBrw.isActive()) {
        const QList<qv::Bookmark> marked = dbgBrw->selectedBookmarks();
        // Several marked rows give a packet of those rows; otherwise the current record, if any;
        // with no rows the folder's selection is cleared.
        if (marked.size() > 1)
            packet = cdsBrw.packetOf(marked);
        else if (!cdsBrw.isEmpty() && cdsBrw.recNo() > 0)
            packet = cdsBrw.recordPacket();
    }
    m_current->Selected().SetText(packet);
}

void TfTab::RestoreSelection()
{
    TFolder *folder = m_current;
    if (!folder || !cdsBrw.isActive())
        return;
    const QByteArray packet = folder->Selected().Text();
    if (packet.isEmpty())
        return;
    // Cleared while restoring so that selection changes which call SyncSelection do not overwrite
    // the packet being read.
    m_current = nullptr;
    dbgBrw->clearSelection();
    qv::ClientDataSet selected;
    QList<qv::Bookmark> marks;
    if (selected.loadPacket(packet)) {
        QStringList names;
        // Key fields are stripped of '@' and joined with ';' as locate expects.
        for (const QString &k : folder->KeyFields())
            names << qv::withoutAt(k);
        const QString locateNames = names.join(QLatin1Char(';'));
        const qv::Bookmark keep = cdsBrw.bookmark();
        for (selected.first(); !selected.eof(); selected.next()) {
            QVariantList values;
            for (const QString &name : names) {
                const int f = selected.fieldIndex(name);
                const qv::FieldType type = f < 0 ? qv::FieldType::Unknown : selected.field(f).type;
                // Keys of unknown, blob or memo type are searched for as null.
                const bool empty = type == qv::FieldType::Unknown || type == qv::FieldType::Blob
                                   || type == qv::FieldType::Memo;
                values << (empty ? QVariant() : selected.value(f));
            }
            if (!names.isEmpty() && cdsBrw.locate(locateNames, values))
                marks << cdsBrw.bookmark();
        }
        // When no row was found, the cursor returns to where it was before the search.
        if (marks.isEmpty() && keep.isValid())
            cdsBrw.gotoBookmark(keep);
    }
    dbgBrw->refresh();
    dbgBrw->selectBookmarks(marks);
    if (!marks.isEmpty()) {
        cdsBrw.gotoBookmark(marks.first());
        dbgBrw->syncCurrentFromDataSet();
    }
    m_current = folder;
}

// ------------------------------------------------------------------ document actions

void TfTab::UpdateDocActions()
{
    // All document actions start disabled and stay so when there is no folder, no extension, or no
    // good status.
    for (const qv::DocAction &d : qv::docActions())
        m_actions.value(QLatin1String(d.name))->setEnabled(false);
    if (!m_current)
        return;
    IQvExtention *ext = nullptr;
    m_current->GetExtention(ext);
    if (!ext)
        return;
    const char *res = nullptr;
    const int32_t result = ext->Execute(cmdGetStatus, 0, 0, static_cast<IFolder *>(m_current), res);
    if (result != resOk || !res)
        return;
    const TExtentionStatus *status = qvStatusOf(res);
    // Combines the status result, the commands the extension reports and the page's allowed mask;
    // each action is then enabled when its command bit is set.
    const int32_t enabled = qv::enabledDocCommands(result, status->Commands, m_mask);
    for (const qv::DocAction &d : qv::docActions())
        m_actions.value(QLatin1String(d.name))->setEnabled(enabled & d.command);
    // Reads at most QV_TEXT_SIZE bytes, so a buffer with no terminating zero is not read past.
    const QString html = QString::fromUtf8(status->InfoHtml, int(qstrnlen(status->InfoHtml, QV_TEXT_SIZE)));
    if (!html.isEmpty())
        wbInfo->setHtml(infoPage(html));
}

void TfTab::runDocCommand(int32_t cmd)
{
    if (!m_current)
        return;
    QByteArray unused;
    m_current->Execute(cmd, QString(), QVariant(), static_cast<IFolder *>(m_current), unused);
}

void TfTab::docEdit()
{
    // In a picker, Enter or edit picks the current value instead of running the edit command.
    if (m_mode == Picker) {
        placeValue();
        return;
    }
    QAction *edit = m_actions.value(QStringLiteral("acDocEdit"));
    if (edit->isEnabled())
        runDocCommand(cmdDocEdit);
}

void TfTab::placeValue()
{
    if (m_mode == Picker)
        emit pickerDone(true);
}

void TfTab::GurPrint(INavigator &nav)
{
    if (!m_current)
        return;
    QByteArray unused;
    m_current->Execute(cmdGurPrint, QString(), QVariant(), &nav, unused);
}

void TfTab::GurExcel()
{
    ExportGridToExcel(dbgBrw, this, m_ctx.dialogs);
}

// ------------------------------------------------------------------ filter and search

QString TfTab::GridFilter() const
{
    // With no folder behind the rows only the conditions' expression is used.
    const QString folderFilter = m_rowsOf ? m_rowsOf->Filter() : QString();
    return qv::joinGridFilter(folderFilter, qv::BuildFilterExpr(m_conditions));
}

void TfTab::applyGridFilter()
{
    if (!cdsBrw.isActive())
        return;
    // The matcher is rebuilt from the box text on every call.
    m_search = qv::SearchMatcher(edSearchValue->text());
    // Letters looked for among dates or numbers find nothing, and no row's
    // text need be made to know it.
    const QStringView characters =
        m_searchFieldIndex >= 0 ? cdsBrw.plainTextCharacters(m_searchFieldIndex) : QStringView();
    // If the search text holds letters and the column's texts use only digits and date signs,
    // canBeWithin is false and that column is stored here, so the callback rejects every row
    // without reading it; any other case gives -1.
    m_searchFindsNoneIn =
        !characters.isNull() && !m_search.canBeWithin(characters) ? m_searchFieldIndex : -1;
    const QString expr = GridFilter();
    // The text is set only when it changed, and an expression the dataset rejects is reported.
    if (expr != cdsBrw.filterText() && !cdsBrw.setFilterText(expr))
        m_ctx.dialogs->error(this, cdsBrw.errorText());
    // A key that adds to the text finds a part of what was found: only the
    // rows shown are read again. Texts with surrogate pairs are compared by
    // Qt, whose halves of a pair are left out of that reasoning.
    const QString searched = edSearchValue->text().trimmed();
    // Typing "abc" after "ab" on the same column and filter text rereads only the rows shown;
    // deleting a letter, changing column or changing the filter text filters all rows again.
    const bool narrower = m_searchApplied && cdsBrw.filtered() && m_appliedSearchField == m_searchFieldIndex
                          && m_appliedFilter == cdsBrw.filterText() && searched.startsWith(m_appliedSearch)
                          && std::none_of(searched.cbegin(), searched.cend(), [](QChar c) { return c.isSurrogate(); });
    if (narrower)
        cdsBrw.narrowFilter();
    else
        cdsBrw.setFiltered(true);
    // Saved for the next call's narrowing test.
    m_searchApplied = true;
    m_appliedSearch = searched;
    m_appliedSearchField = m_searchFieldIndex;
    m_appliedFilter = cdsBrw.filterText();
    dbgBrw->refilter();
    // The filtered count is shown only while conditions are open.
    if (m_conditionsOpen)
        setCount(4, cdsBrw.recordCount());
    // The filter may have hidden selected rows, so the folder's selection packet is rebuilt.
    SyncSelection();
}

void TfTab::SetConditions(std::vector<qv::FilterCondition> conditions)
{
    m_conditions = std::move(conditions);
    m_conditionsOpen = true;
    fillConditionsGrid();
    applyGridFilter();
}

void TfTab::fillConditionsGrid()
{
    // Blocked so that setting each check state does not run conditionUsedChanged.
    const QSignalBlocker block(dbgFilter);
    dbgFilter->setRowCount(int(m_conditions.size()));
    for (int r = 0; r < int(m_conditions.size()); ++r) {
        const qv::FilterCondition &c = m_conditions[std::size_t(r)];
        auto *used = new QTableWidgetItem;
        used->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        used->setCheckState(c.used ? Qt::Checked : Qt::Unchecked);
        dbgFilter->setItem(r, 0, used);
        dbgFilter->setItem(r, 1, new QTableWidgetItem(c.colTitle));
        dbgFilter->setItem(r, 2, new QTableWidgetItem(qv::filterOperCaption(c.filterOper, c.reverse)));
        dbgFilter->setItem(r, 3, new QTableWidgetItem(qv::conditionValueText(c)));
    }
}

void TfTab::conditionUsedChanged(int row, bool used)
{
    // Rows outside the conditions list are ignored.
    if (row < 0 || row >= int(m_conditions.size()))
        return;
    m_conditions[std::size_t(row)].used = used;
    applyGridFilter();
}

void TfTab::updateFilterPanelCollapse()
{
    // A locked panel keeps its state; otherwise it is collapsed exactly when there are no
    // conditions.
    if (!pnFilter->isLocked())
        pnFilter->setCollapsed(m_conditions.empty());
}

void TfTab::filterEdit(bool add)
{
    if (!m_current)
        return;
    const int row = dbgFilter->currentRow();
    // Editing needs a valid current row; adding does not.
    if (!add && (row < 0 || row >= int(m_conditions.size())))
        return;
    QString packet = m_conditionsOpen ? qv::conditionsToPacket(m_conditions) : QString();
    TfFilterDlg dialog(this, m_ctx.dialogs);
    // The dialog gets the 1-based row, or -1 to add, edits the packet in place and returns false
    // when cancelled.
    if (!dialog.EditFilterCondition(dbgBrw, packet, add ? -1 : row + 1, true, true, QString(), QString()))
        return;
    std::vector<qv::FilterCondition> conditions;
    QString error;
    if (!qv::conditionsFromPacket(packet, &conditions, &error)) {
        m_ctx.dialogs->error(this, error);
        return;
    }
    SetConditions(std::move(conditions));
    updateFilterPanelCollapse();
}

void TfTab::filterDelete()
{
    const int row = dbgFilter->currentRow();
    // Deleting needs open conditions and a valid current row.
    if (!m_current || !m_conditionsOpen || row < 0 || row >= int(m_conditions.size()))
        return;
    m_conditions.erase(m_conditions.begin() + row);
    fillConditionsGrid();
    applyGridFilter();
}

void TfTab::searchEdited()
{
    dbgBrw->clearSelection();
    applyGridFilter();
}

void TfTab::searchFieldChanged()
{
    const int index = cbSearchField->currentIndex();
    m_searchField = index >= 0 ? cbSearchField->itemData(index).toString() : QString();
    m_searchFieldIndex = m_searchField.isEmpty() || !cdsBrw.isActive() ? -1 : cdsBrw.fieldIndex(m_searchField);
    // With an empty search text a new column changes nothing in the rows shown, so no refilter is
    // run.
    if (edSearchValue->text().trimmed().isEmpty())
        return;
    dbgBrw->clearSelection();
    applyGridFilter();
}

void TfTab::updateMemoRow()
{
    if (!pnRow->isVisibleTo(this) || !cdsBrw.isActive()) {
        dbeRow->clear();
        return;
    }
    // Shows field 0 of the current record, or nothing when there is no current record.
    dbeRow->setPlainText(cdsBrw.recNo() > 0 ? cdsBrw.text(0) : QString());
}

void TfTab::setCount(int panel, int count)
{
    m_countPanels[panel]->setText(qv::countText(count));
}

QString TfTab::CountText(int panel) const
{
    // Five panels, 0 to 4; any other index gives an empty text.
    return panel >= 0 && panel < 5 ? m_countPanels[panel]->text() : QString();
}

// The search column's list is kept 230 pixels narrower than the search panel:
// the value box beside it keeps about those 230 pixels however wide the page.
void TfTab::pnSearchResize()
{
    constexpr int kValueBoxRoom = 230;
    // A 500-pixel panel gives a 270-pixel list; a panel narrower than 230 gives 0.
    cbSearchField->setFixedWidth(std::max(0, pnSearch->width() - kValueBoxRoom));
}

bool TfTab::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is handled and still passed on to TabPage.
    if (watched == pnSearch && event->type() == QEvent::Resize)
        pnSearchResize();
    if (watched == edSearchValue && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            docEdit();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Up and Down move the grid row while focus stays in the search box; the keys are
            // consumed even at the first and last row.
            const int row = dbgBrw->currentRow() + (key->key() == Qt::Key_Up ? -1 : 1);
            if (cdsBrw.isActive() && row >= 0 && row < cdsBrw.recordCount())
                dbgBrw->setCurrentRow(row);
            return true;
        }
        case Qt::Key_Escape:
            // Escape cancels only a picker; elsewhere it goes on to default handling.
            if (m_mode == Picker) {
                emit pickerDone(false);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return TabPage::eventFilter(watched, event);
}

// ------------------------------------------------------------------ regions

void TfTab::regionToggled(const QString &name, bool on)
{
    // An unknown region name still updates the left panel and emits the signal.
    if (qv::RegionPanel *panel = m_regions.value(name))
        panel->SetClosed(!on);
    updateLeftRegion();
    emit regionsChanged();
}

void TfTab::updateLeftRegion()
{
    bool any = false;
    // The left panel stays visible while any left region's action is checked.
    for (const char *name : kLeftRegions)
        any = any || m_actions.value(QLatin1String(name))->isChecked();
    pnLeft->setVisible(any);
}

// ------------------------------------------------------------------ qv::TabPage

void TfTab::InitRoot(const TNodePrototype *root)
{
    // A null root keeps the root prototype already in the context.
    if (root)
        m_ctx.root = root;
    Init(nullptr, false);
}

void TfTab::InitFrom(qv::TabPage &source, bool showAsRoot)
{
    auto *tab = qobject_cast<TfTab *>(&source);
    // A page showing no folder gives a page on the user's root folder.
    TFolder *folder = tab ? tab->CurrentFolder() : nullptr;
    // showAsRoot counts only when the source page has a folder to show.
    Init(folder, folder && showAsRoot);
}

QString TfTab::Caption() const
{
    // Falls back to the root's caption while no folder is shown.
    TFolder *folder = m_current ? m_current : m_root.get();
    return folder ? textOf(folder->Caption()) : QString();
}

bool TfTab::GridHasFocus() const
{
    QWidget *focus = QApplication::focusWidget();
    // Also true when focus is in a child of the grid, such as a cell editor.
    return focus && (focus == dbgBrw || dbgBrw->isAncestorOf(focus));
}

QAction *TfTab::PageAction(const QString &name) const
{
    return m_actions.value(name);
}
