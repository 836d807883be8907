#include "qv/datagrid.h"

#include "datagrid_p.h"
#include "qv/datasetmodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

using namespace GridInternal;

namespace {

void setupView(GridView *v, DataSetModel *model, CellDelegate *delegate)
{
    v->setVerticalScrollBar(new GridScrollBar(Qt::Vertical, v));
    v->setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal, v));
    v->setModel(model);
    v->verticalHeader()->hide();
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setItemDelegate(delegate);
    v->setWordWrap(false);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    m_model = new DataSetModel(this);
    m_delegate = new CellDelegate(this);

    m_view = new GridView(this);
    m_header = new TitleHeader(m_view);
    m_view->setHorizontalHeader(m_header);
    setupView(m_view, m_model, m_delegate);
    m_header->setTitles(&m_model->columns(), &m_titles);

    m_frozen = new GridView(m_view);
    m_frozenHeader = new TitleHeader(m_frozen);
    m_frozen->setHorizontalHeader(m_frozenHeader);
    // A view hears every commit of its delegate's editors: a delegate shared
    // by both views would hand one view's editor to the other as well.
    auto *frozenDelegate = new CellDelegate(this);
    setupView(m_frozen, m_model, frozenDelegate);
    m_frozen->setSelectionModel(m_view->selectionModel());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenHeader->setTitles(&m_model->columns(), &m_titles);
    m_view->viewport()->stackUnder(m_frozen);
    m_frozen->hide();
    for (GridView *view : {m_view, m_frozen})
        view->holdRows = [this](bool on, bool now) { holdRowsForEditor(on, now); };

    m_footer = new FooterBar(this);
    m_footer->paint = [this](QPainter &p) {
        const GridColumns &cols = m_model->columns();
        const int x0 = m_view->frameWidth();
        const int clipLeft = x0 + m_view->frozenWidth;
        int frozenX = x0;
        p.setPen(palette().color(QPalette::WindowText));
        for (int c = 0; c < cols.size(); ++c) {
            if (m_view->isColumnHidden(c))
                continue;
            const int w = m_view->columnWidth(c);
            int x;
            if (c < m_view->frozenCount) {
                x = frozenX;
                frozenX += w;
            } else {
                x = x0 + m_view->columnViewportPosition(c);
                if (x + w <= clipLeft)
                    continue;
            }
            const QRect r(x, 0, w, m_footer->height());
            p.save();
            if (c >= m_view->frozenCount)
                p.setClipRect(QRect(clipLeft, 0, m_footer->width() - clipLeft, m_footer->height()));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::WindowText));
            const QString text = m_footerTexts.value(c);
            if (!text.isEmpty())
                p.drawText(r.adjusted(3, 0, -3, 0), int(dataAlignment(cols[c], m_model->dataSet())), text);
            p.restore();
        }
    };
    m_footer->setBackgroundRole(QPalette::ToolTipBase);
    m_footer->hide();

    lay->addWidget(m_view);
    lay->addWidget(m_footer);

    connect(m_header, &TitleHeader::titleClicked, this, &DataGrid::titleClicked);
    connect(m_frozenHeader, &TitleHeader::titleClicked, this, &DataGrid::titleClicked);
    connect(m_header, &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    connect(m_frozenHeader, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        // Hiding a section reports a size of 0: not a width the user chose.
        if (!m_syncing && size > 0 && !m_frozen->isColumnHidden(c) && m_view->columnWidth(c) != size)
            m_view->setColumnWidth(c, size);
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { onCurrentChanged(cur); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::selectionChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_keepColumns)
            keepColumns();
        else
            applyColumns();
    });
    connect(m_model, &DataSetModel::editFailed, this, &DataGrid::fail);
    connect(m_model, &DataSetModel::edited, this, [this](int row) {
        // A value typed wider than its column widens it, as a loaded one would.
        if (measureRows(row, row))
            fitColumns();
        updateFooters();
        syncCurrentFromDataSet();
    });
    for (CellDelegate *d : {m_delegate, frozenDelegate})
        connect(d, &CellDelegate::buttonClicked, this, [this](const QModelIndex &index) {
            m_view->setCurrentIndex(index);
            emit editButtonClicked(m_model->columns().value(index.column()).fieldName);
        });
    auto activate = [this](const QModelIndex &index) {
        if (!(m_model->flags(index) & Qt::ItemIsEditable))
            emit activated();
    };
    connect(m_view, &QAbstractItemView::doubleClicked, this, activate);
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, activate);
    m_view->installEventFilter(this);
    // Fitted widths follow the viewport, whose size the view sets only after
    // the grid's own resize (and, before the first show, long after it).
    m_view->viewport()->installEventFilter(this);
    m_frozen->installEventFilter(this);
    m_frozen->viewport()->installEventFilter(this);
}

DataGrid::~DataGrid()
{
    // The views, their headers and the footer read the grid's members (the
    // title layout, the hold on the rows, the footer texts): they are taken
    // down here, while those still live. Left to QWidget's destructor, a grid
    // shown as a window of its own was hidden after its members were gone,
    // and its header measured titles already freed. The grid watches its
    // views no longer: a view being taken down is no view to follow.
    for (QObject *part : {static_cast<QObject *>(m_view), static_cast<QObject *>(m_view->viewport()),
                          static_cast<QObject *>(m_frozen), static_cast<QObject *>(m_frozen->viewport())})
        part->removeEventFilter(this);
    delete m_footer;
    delete m_view; // the frozen view and both headers with it
}

// ---- data set

void DataGrid::setDataSet(ClientDataSet *ds)
{
    if (ds && !m_hooked.contains(ds)) {
        m_hooked.append(ds);
        // Each event goes on to whoever hooked it before, then to this grid
        // while it lives.
        QPointer<DataGrid> self(this);
        const auto chain = [&self](std::function<void(ClientDataSet &)> &event, void (DataGrid::*handler)(ClientDataSet &)) {
            event = [previous = event, self, handler](ClientDataSet &d) {
                if (previous)
                    previous(d);
                if (self)
                    (self.data()->*handler)(d);
            };
        };
        chain(ds->events().afterScroll, &DataGrid::dataSetScrolled);
        chain(ds->events().stateChange, &DataGrid::dataSetChanged);
        chain(ds->events().rowsChange, &DataGrid::dataSetChanged);
        chain(ds->events().destroying, &DataGrid::dataSetDestroyed);
    }
    m_syncing = true;
    m_model->setDataSet(ds);
    m_syncing = false;
    updateFooters();
    syncCurrentFromDataSet();
}

ClientDataSet *DataGrid::dataSet() const
{
    return m_model->dataSet();
}

void DataGrid::dataSetScrolled(ClientDataSet &ds)
{
    if (&ds == m_model->dataSet() && !m_syncing)
        syncCurrentFromDataSet();
}

// A row inserted, posted, deleted or restored in code, a filter or an index
// set in code, shows as soon as control is back in the event loop: the change
// may come in the middle of the grid's own edit, where the model must not be
// reset. The rows taken before would show blanks or stale values for it.
void DataGrid::dataSetChanged(ClientDataSet &ds)
{
    if (&ds != m_model->dataSet())
        return;
    // Closed, made anew or loaded with other rows: the rows shown are gone
    // with the fields they were read by. They leave the views at once (a
    // modal message may come up before the event loop would follow), unless
    // an editor's commit holds the rows still; until then no cell reads them.
    if (!m_model->readsDataSetRows() && !m_model->rowsHeld()) {
        showOtherRows();
        return;
    }
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, [this]() {
        m_refreshQueued = false;
        ClientDataSet *d = m_model->dataSet();
        const bool inserting = d && d->state() == DataSetState::Insert;
        if (inserting != m_model->hasPendingRow() || m_model->behindDataSet())
            followRows();
    }, Qt::QueuedConnection);
}

void DataGrid::showOtherRows()
{
    // Bookmarks of other rows name nothing here: the marks go, the current
    // row is the dataset's.
    m_syncing = true;
    m_view->selectionModel()->clearSelection();
    m_model->reload();
    m_syncing = false;
    updateFooters();
    syncCurrentFromDataSet();
}

void DataGrid::dataSetDestroyed(ClientDataSet &ds)
{
    m_hooked.removeAll(&ds);
    // A window left over once the application is gone is never shown again,
    // and its views must not be told anything then.
    if (&ds != m_model->dataSet() || !QCoreApplication::instance())
        return;
    m_syncing = true;
    m_model->setDataSet(nullptr);
    m_syncing = false;
    updateFooters();
}

// ---- columns

void DataGrid::setColumns(const GridColumns &columns)
{
    // What was measured belongs to the old columns.
    m_wholeOnly.clear();
    m_freeText.clear();
    m_handSized.clear();
    m_model->setColumns(columns); // resets, which applies the columns
    updateFooters();
    syncCurrentFromDataSet();
}

const GridColumns &DataGrid::columns() const
{
    return m_model->columns();
}

void DataGrid::setColumn(int index, const GridColumn &column)
{
    GridColumns cols = m_model->columns();
    if (index < 0 || index >= cols.size())
        return;
    cols[index] = column;
    if (index < m_wholeOnly.size()) {
        m_wholeOnly[index] = m_freeText[index] = 0;
        m_handSized[index] = false;
    }
    m_model->replaceColumns(cols);
    applyColumns();
    updateFooters();
}

int DataGrid::columnIndex(const QString &fieldName) const
{
    const GridColumns &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Rows looked at for the widths: those a user sees first. Measuring every row
// of a large folder would cost more than reading it.
constexpr int kMeasuredRows = 100;

void DataGrid::applyColumns()
{
    const GridColumns &cols = m_model->columns();
    m_titles = buildTitleLayout(cols);
    m_wholeOnly.resize(cols.size(), 0);
    m_freeText.resize(cols.size(), 0);
    m_handSized.resize(cols.size(), false);
    m_syncing = true;
    for (int i = 0; i < cols.size(); ++i) {
        m_view->setColumnHidden(i, !cols[i].visible);
        m_view->setColumnWidth(i, cols[i].width);
        m_frozen->setColumnWidth(i, cols[i].width);
    }
    m_syncing = false;
    m_header->setTitles(&cols, &m_titles);
    m_frozenHeader->setTitles(&cols, &m_titles);
    measureRows(0, std::min(m_model->rowCount(), kMeasuredRows) - 1);
    measureFooters();
    applyFrozen();
    fitColumns();
    relayout();
    m_footer->setVisible(hasFooter(cols));
    updateGeometry();
}

// After a reload that left the columns alone: the views show them as they were.
void DataGrid::keepColumns()
{
    const GridColumns &cols = m_model->columns();
    m_syncing = true;
    for (int i = 0; i < cols.size(); ++i) {
        if (m_view->isColumnHidden(i) == cols[i].visible)
            m_view->setColumnHidden(i, !cols[i].visible);
        const int w = m_keptWidths.value(i);
        if (cols[i].visible && w > 0 && m_view->columnWidth(i) != w) {
            m_view->setColumnWidth(i, w);
            m_frozen->setColumnWidth(i, w);
        }
    }
    m_syncing = false;
}

bool DataGrid::measure(int column, const QString &text, int need)
{
    if (text.isEmpty() || column < 0 || column >= m_wholeOnly.size())
        return false;
    int &widest = readWholeOnly(text) ? m_wholeOnly[column] : m_freeText[column];
    if (need <= widest)
        return false;
    widest = need;
    return true;
}

// Widens what was seen by the texts of rows [first, last]; true when a column needs more.
bool DataGrid::measureRows(int first, int last)
{
    const GridColumns &cols = m_model->columns();
    bool grew = false;
    for (int r = std::max(0, first); r <= last && r < m_model->rowCount(); ++r)
        for (int c = 0; c < cols.size(); ++c)
            if (cols[c].visible && !m_handSized.value(c)) {
                const QString text = m_model->cellText(r, c);
                if (!text.isEmpty())
                    grew |= measure(c, text, m_view->cellWidthNeed(m_model->index(r, c)));
            }
    return grew;
}

bool DataGrid::measureFooters()
{
    const QFontMetrics fm(m_footer->font());
    bool grew = false;
    for (int c = 0; c < m_footerTexts.size() && c < m_wholeOnly.size(); ++c)
        // The footer draws its text 3 pixels in from each side of the cell.
        grew |= measure(c, m_footerTexts[c], fm.horizontalAdvance(m_footerTexts[c]) + 7);
    return grew;
}

QList<ColumnNeed> DataGrid::columnNeeds() const
{
    const GridColumns &cols = m_model->columns();
    const ClientDataSet *ds = m_model->dataSet();
    const QFontMetrics titleFont(m_header->font());
    const QFontMetrics cellFont(m_view->font());
    const int cellMargin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1)
                           + (m_view->showGrid() ? 1 : 0);
    QList<ColumnNeed> needs;
    needs.reserve(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        const GridColumn &c = cols[i];
        ColumnNeed n;
        n.designed = c.width;
        n.visible = c.visible;
        if (!c.visible) {
            needs.append(n);
            continue;
        }
        if (m_handSized.value(i)) {
            n.least = n.whole = c.width;
            needs.append(n);
            continue;
        }
        // Text margins as the title cell draws them, and the sort marker's room.
        if (!c.verticalTitle)
            n.least = titleFont.horizontalAdvance(c.titleLevels().constLast()) + 8
                      + (c.sortMarker != SortMarker::None ? 11 : 0);
        // A date or time column has room for its format's whole text before any row comes.
        const int f = m_model->fieldOf(i);
        if (ds && f >= 0) {
            const Field &field = ds->field(f);
            QVariant sample;
            if (field.type == FieldType::Date)
                sample = QDate(2026, 12, 28);
            else if (field.type == FieldType::Time)
                sample = QTime(23, 58, 58);
            else if (field.type == FieldType::DateTime)
                sample = QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58), Qt::UTC);
            if (sample.isValid()) {
                const QString text = m_model->formatter().format(
                    sample, field, c.displayFormat.isEmpty() ? field.displayFormat : c.displayFormat);
                n.least = std::max(n.least, cellFont.horizontalAdvance(text) + cellMargin
                                                + (c.editButton ? 18 : 0));
            }
        }
        n.least = std::max(n.least, m_wholeOnly.value(i));
        n.whole = std::max(n.least, m_freeText.value(i));
        needs.append(n);
    }
    // A title over several columns ("вес (кг)" over "брутто" and "нетто")
    // widens the columns under it alike when they are too narrow for it.
    for (const TitleCell &cell : m_titles.cells) {
        if (cell.isColumn() || cell.text.isEmpty())
            continue;
        QList<int> under;
        int width = 0;
        for (int i = cell.first; i <= cell.last && i < needs.size(); ++i)
            if (needs[i].visible) {
                under.append(i);
                width += m_autoFit ? needs[i].least : std::max(needs[i].designed, needs[i].least);
            }
        const int missing = titleFont.horizontalAdvance(cell.text) + 8 - width;
        for (int k = 0; missing > 0 && k < under.size(); ++k) {
            ColumnNeed &n = needs[under[k]];
            n.least = std::max(n.least, (m_autoFit ? n.least : std::max(n.designed, n.least))
                                            + missing / int(under.size()) + (k < missing % under.size() ? 1 : 0));
            n.whole = std::max(n.whole, n.least);
        }
    }
    return needs;
}

void DataGrid::applyFrozen()
{
    const GridColumns &cols = m_model->columns();
    const int n = std::min<int>(m_frozenCount, int(cols.size()));
    int width = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const bool shown = i < n && cols[i].visible;
        m_frozen->setColumnHidden(i, !shown);
        if (shown)
            width += m_view->columnWidth(i);
    }
    m_view->frozenCount = n;
    m_view->frozenWidth = n > 0 ? width : 0;
    m_header->leftInset = m_view->frozenWidth;
    if (n == 0 || width == 0) {
        m_view->frozenWidth = 0;
        m_header->leftInset = 0;
        m_frozen->hide();
        return;
    }
    const int fw = m_view->frameWidth();
    m_frozen->setGeometry(fw, fw, width, m_view->viewport()->height() + m_header->height());
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
    m_frozen->show();
}

void DataGrid::relayout()
{
    m_header->updateGeometry();
    m_frozenHeader->updateGeometry();
    m_view->relayout();
    m_frozen->relayout();
    m_header->viewport()->update();
    m_frozenHeader->viewport()->update();
    m_footer->update();
}

void DataGrid::setFrozenColumns(int count)
{
    m_frozenCount = std::max(0, count);
    applyFrozen();
    m_footer->update();
}

int DataGrid::frozenColumns() const
{
    return m_frozenCount;
}

void DataGrid::setAutoFitColumns(bool on)
{
    if (m_autoFit == on)
        return;
    m_autoFit = on;
    applyColumns();
}

bool DataGrid::autoFitColumns() const
{
    return m_autoFit;
}

void DataGrid::fitColumns()
{
    const int avail = m_view->viewport()->width();
    if (m_fitting || avail <= 0)
        return;
    const GridColumns &cols = m_model->columns();
    const QList<int> widths = fitColumnWidths(columnNeeds(), avail, m_autoFit);
    m_fitting = true;
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].visible && m_view->columnWidth(i) != widths[i])
            m_view->setColumnWidth(i, widths[i]);
    m_fitting = false;
    applyFrozen();
    m_footer->update();
}

void DataGrid::setRowLines(int lines)
{
    m_rowLines = std::max(1, lines);
    const int h = m_rowLines * m_view->fontMetrics().lineSpacing() + 6;
    for (GridView *v : {m_view, m_frozen}) {
        v->verticalHeader()->setDefaultSectionSize(h);
        v->setWordWrap(m_rowLines > 1);
    }
    updateGeometry(); // the least height counts rows
}

void DataGrid::onSectionResized(int column, int, int newSize)
{
    if (m_syncing || newSize <= 0 || m_view->isColumnHidden(column))
        return;
    if (!m_fitting) {
        m_model->setColumnWidthValue(column, newSize);
        if (column < m_handSized.size())
            m_handSized[column] = true;
    }
    m_syncing = true;
    m_frozen->setColumnWidth(column, newSize);
    m_syncing = false;
    if (column < m_frozenCount)
        applyFrozen();
    m_footer->update();
}

GridLayoutInfo DataGrid::layoutInfo() const
{
    GridColumns cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].visible)
            cols[i].width = m_view->columnWidth(i);
    return gridLayoutInfo(cols, m_model->dataSet(), m_view->fontMetrics().averageCharWidth());
}

// ---- behaviour

void DataGrid::setEditable(bool on)
{
    m_model->setEditable(on);
    const auto triggers = on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers;
    m_view->setEditTriggers(triggers);
    m_frozen->setEditTriggers(triggers);
}

bool DataGrid::isEditable() const
{
    return m_model->isEditable();
}

void DataGrid::setMultiSelect(bool on)
{
    m_multi = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    m_view->setSelectionMode(mode);
    m_frozen->setSelectionMode(mode);
}

bool DataGrid::multiSelect() const
{
    return m_multi;
}

void DataGrid::setSortOnTitleClick(bool on)
{
    m_sortOnClick = on;
}

bool DataGrid::sortOnTitleClick() const
{
    return m_sortOnClick;
}

void DataGrid::titleClicked(int column, Qt::KeyboardModifiers mods)
{
    GridColumns cols = m_model->columns();
    if (!m_sortOnClick || column < 0 || column >= cols.size() || !cols[column].titleButton)
        return;
    toggleSortMarker(cols, column, mods & Qt::ControlModifier);
    m_model->replaceColumns(cols);
    m_header->viewport()->update();
    m_frozenHeader->viewport()->update();
    emit sortMarkersChanged();
    sortByMarks();
}

// ---- data

bool DataGrid::sortByMarks()
{
    ClientDataSet *ds = m_model->dataSet();
    if (!ds || !ds->isActive())
        return true;
    QString err;
    const QString before = ds->indexName();
    const bool ok = sortDataSetByMarks(*ds, m_model->columns(), &err);
    // No column marked and no index let go: the rows keep the order the views
    // show, and reading them again (a large list's hundred rows measured anew)
    // would change nothing.
    if (!ok || !ds->indexName().isEmpty() || !before.isEmpty())
        refresh();
    if (!ok)
        fail(err);
    return ok;
}

void DataGrid::refresh()
{
    const QList<Bookmark> selected = selectedBookmarks();
    const int col = std::max(0, m_view->currentIndex().column());
    m_syncing = true;
    m_model->reload();
    m_syncing = false;
    selectBookmarks(selected);
    if (ClientDataSet *ds = m_model->dataSet(); ds && ds->isActive()) {
        const int row = m_model->dataSetRow();
        if (row >= 0) {
            // A new row takes the mark as well: it is the one being worked on.
            const auto flags = ds->state() == DataSetState::Insert
                ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                : QItemSelectionModel::NoUpdate;
            m_syncing = true;
            m_view->selectionModel()->setCurrentIndex(m_model->index(row, col), flags);
            m_syncing = false;
            m_view->scrollTo(m_model->index(row, col));
        }
    }
    updateFooters();
}

// Like refresh(), but the views hear of the rows one by one: the current cell
// and an open cell editor stay on their row.
void DataGrid::followRows()
{
    const QList<Bookmark> selected = selectedBookmarks();
    const int col = std::max(0, m_view->currentIndex().column());
    m_syncing = true;
    const bool reset = m_model->rowsChanged();
    m_syncing = false;
    if (reset)
        selectBookmarks(selected);
    ClientDataSet *ds = m_model->dataSet();
    const int row = m_model->dataSetRow();
    if (ds && ds->isActive() && row >= 0) {
        const bool inserting = ds->state() == DataSetState::Insert;
        if (reset || inserting || row != currentRow()) {
            // A new row takes the mark as well: it is the one being worked on.
            const auto flags = inserting || m_view->selectionModel()->selectedRows().size() <= 1
                ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                : QItemSelectionModel::NoUpdate;
            m_syncing = true;
            m_view->selectionModel()->setCurrentIndex(m_model->index(row, col), flags);
            m_syncing = false;
            m_view->scrollTo(m_model->index(row, col));
            emit currentRowChanged(row);
        }
    }
    updateFooters();
}

void DataGrid::holdRowsForEditor(bool on, bool now)
{
    m_model->setRowsHeld(on);
    if (on)
        return;
    const auto follow = [this] {
        if (m_model->behindDataSet())
            followRows();
    };
    // A current cell that moved on is still being set: the rows follow after
    // the move, which the rows taken before still name rightly.
    if (now)
        follow();
    else
        QMetaObject::invokeMethod(this, follow, Qt::QueuedConnection);
}

void DataGrid::refilter()
{
    if (m_model->keepRowsAfterFilter()) {
        syncCurrentFromDataSet();
        return;
    }
    // The columns stay as they are while the clerk types: a search that
    // narrows and widens the rows at each key must not make them jump.
    m_keepColumns = true;
    m_keptWidths.clear();
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_keptWidths.append(m_view->columnWidth(i));
    refresh();
    m_keepColumns = false;
}

void DataGrid::updateFooters()
{
    m_footerTexts.clear();
    const GridColumns &cols = m_model->columns();
    ClientDataSet *ds = m_model->dataSet();
    for (const GridColumn &c : cols)
        m_footerTexts.append(ds ? footerText(*ds, c, m_model->formatter()) : QString());
    if (measureFooters())
        fitColumns();
    m_footer->setVisible(hasFooter(cols));
    m_footer->update();
}

QStringList DataGrid::footerTexts() const
{
    return m_footerTexts;
}

// ---- selection and current row

QList<Bookmark> DataGrid::selectedBookmarks() const
{
    QList<int> rows;
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    QList<Bookmark> out;
    out.reserve(rows.size());
    for (int r : rows)
        if (Bookmark bm = m_model->bookmarkAt(r); bm.isValid())
            out.append(bm);
    return out;
}

void DataGrid::selectBookmarks(const QList<Bookmark> &rows)
{
    QList<int> found = m_model->rowsOf(rows);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    QItemSelection sel;
    const int lastCol = m_model->columnCount() - 1;
    for (int i = 0; i < found.size() && lastCol >= 0;) {
        int j = i;
        while (j + 1 < found.size() && found[j + 1] == found[j] + 1)
            ++j;
        sel.select(m_model->index(found[i], 0), m_model->index(found[j], lastCol));
        i = j + 1;
    }
    m_view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void DataGrid::selectAll()
{
    m_view->selectAll();
}

void DataGrid::clearSelection()
{
    m_view->selectionModel()->clearSelection();
}

int DataGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int col = std::max(0, m_view->currentIndex().column());
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, col),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(m_model->index(row, col));
}

void DataGrid::syncCurrentFromDataSet()
{
    ClientDataSet *ds = m_model->dataSet();
    // A post in an editor's commit may leave the cursor on another record;
    // moving the current cell now would close that editor under the view.
    // The rows and the current cell follow once the editor is closed.
    if (!ds || !ds->isActive() || m_model->rowCount() == 0 || m_model->rowsHeld())
        return;
    const int row = m_model->dataSetRow();
    if (row < 0 || row == currentRow())
        return;
    const int col = std::max(0, m_view->currentIndex().column());
    const QModelIndex idx = m_model->index(row, col);
    // Several marked rows stay marked; otherwise the mark follows the cursor.
    const auto flags = m_view->selectionModel()->selectedRows().size() > 1
        ? QItemSelectionModel::NoUpdate
        : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    m_syncing = true;
    m_view->selectionModel()->setCurrentIndex(idx, flags);
    m_syncing = false;
    m_view->scrollTo(idx);
    emit currentRowChanged(row);
}

void DataGrid::onCurrentChanged(const QModelIndex &current)
{
    if (m_syncing)
        return;
    ClientDataSet *ds = m_model->dataSet();
    const Bookmark bm = m_model->bookmarkAt(current.row());
    if (ds && bm.isValid() && !(ds->bookmark() == bm)) {
        m_syncing = true;
        const bool ok = ds->gotoBookmark(bm);
        m_syncing = false;
        if (!ok) {
            // The line left could not be posted: the clerk is taken back to
            // it, where the dataset still is.
            QMetaObject::invokeMethod(this, [this] { syncCurrentFromDataSet(); }, Qt::QueuedConnection);
            fail(ds->errorText());
            return;
        }
    }
    emit currentRowChanged(current.isValid() ? current.row() : -1);
}

QTableView *DataGrid::view() const
{
    return m_view;
}

void DataGrid::setRowStyle(RowStyleFunc style)
{
    m_model->setRowStyle(std::move(style));
}

DataSetModel *DataGrid::model() const
{
    return m_model;
}

QString DataGrid::errorText() const
{
    return m_error;
}

void DataGrid::fail(const QString &text)
{
    // The dataset names its fields; the user knows them by the column titles.
    QString shown = text;
    for (const GridColumn &c : m_model->columns())
        if (!c.fieldName.isEmpty() && !c.title.isEmpty())
            shown.replace(u'«' + c.fieldName + u'»', u'«' + c.titleLevels().join(QStringLiteral(", ")) + u'»');
    m_error = shown;
    emit dataSetError(shown);
}

QSize DataGrid::minimumSizeHint() const
{
    constexpr int kLeastRows = 5;
    QSize least = QWidget::minimumSizeHint();
    int h = m_view->horizontalHeader()->sizeHint().height()
            + kLeastRows * m_view->verticalHeader()->defaultSectionSize() + 2 * m_view->frameWidth();
    // Columns wider together than the grid scroll sideways.
    h += m_view->horizontalScrollBar()->sizeHint().height();
    if (!m_footer->isHidden())
        h += m_footer->sizeHint().height();
    least.setHeight(std::max(least.height(), h));
    return least;
}

// ---- events

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
    applyFrozen();
}

bool SortGridByMarks(DataGrid &grid)
{
    return grid.sortByMarks();
}

} // namespace qv
