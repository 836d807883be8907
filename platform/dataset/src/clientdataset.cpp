/*
 * Implements the dataset's cursor over a DataStore that several cursors can share: the store holds
 * the fields, column cells, natural row order, per-row statuses, change log, original-row
 * snapshots and a version that changes with every row change. Each cursor keeps its own view (the
 * row numbers it shows, in order) and rebuilds it lazily in ensureView when the store's version
 * differs from the one the view was built at. Reads come from the edit buffer m_buf while editing
 * or inserting, otherwise from the columns at currentRow(); m_evalRow points every reader at
 * another row while a filter or calculation runs. Changes go edit or insert, then setValue, then
 * post; post writes cells, appends a log entry and patches the view in place when it can.
 * restoreSavePoint undoes log entries from the end, and mergeChangeLog drops them and retires
 * deleted rows.
 */
#include "qv/clientdataset.h"
#include "qv/filterexpr.h"
#include "clientdataset_p.h"
#include "packet_p.h"

#include <algorithm>

namespace qv {

ClientDataSet::ClientDataSet() = default;
ClientDataSet::~ClientDataSet()
{
    // Fired at the top of the destructor body, before any member is destroyed, so the handler can
    // still read the dataset.
    if (m_events.destroying)
        m_events.destroying(*this);
}

// The filter text compiled against a store's fields; an empty text compiles to nothing.
bool ClientDataSet::compileFilter(const std::shared_ptr<DataStore> &store, std::unique_ptr<FilterPredicate> *out) const
{
    // Cleared first so a failure leaves no predicate behind; an empty text succeeds with none, and
    // rowPasses then accepts every row on the expression side.
    out->reset();
    if (m_filterText.isEmpty())
        return true;
    if (!compilerSlot())
        return fail(QStringLiteral("Фильтр по выражению недоступен: разбор выражений не подключен"));
    // A temporary cursor on the target store lets RowView resolve names against that store's
    // fields, which may be a packet's new fields rather than this dataset's current ones; the
    // compiler may not read values through it.
    ClientDataSet probe;
    probe.m_store = store;
    QString err;
    *out = compilerSlot()(m_filterText, RowView(probe), m_filterOptions & FilterCaseInsensitive,
                          m_filterOptions & FilterNoPartialCompare, &err);
    // A compiler that fails without a message gets a generic one naming the filter text.
    return *out ? true : fail(err.isEmpty() ? QStringLiteral("Ошибка в выражении фильтра: %1").arg(m_filterText) : err);
}

// Const so read-only methods can report too; always false, so callers write return fail(...).
bool ClientDataSet::fail(const QString &message) const
{
    m_error = message;
    return false;
}

QString ClientDataSet::errorText() const { return m_error; }

// ---- structure

bool ClientDataSet::createDataSet(const QList<Field> &fields)
{
    // Every step that can fail (building the store, compiling the filter against it) comes before
    // cancel() and the assignments, so a refusal leaves the old store, edit buffer and cursor as
    // they were.
    QString err;
    auto store = makeStore(fields, &err);
    if (!store)
        return fail(err);
    std::unique_ptr<FilterPredicate> pred;
    if (!compileFilter(store, &pred))
        return false;
    cancel();
    m_store = std::move(store);
    m_predicate = std::move(pred);
    m_defs = fields;
    m_indexName.clear();
    m_settingsStamp = newStoreVersion();
    // Called without a view, so the view version becomes 0 and the ensureView inside rebuilds; it
    // ends by firing afterScroll and rowsChange.
    resetCursor();
    return true;
}

bool ClientDataSet::createDataSet()
{
    // close() keeps m_defs, so close() followed by createDataSet() reopens an empty dataset with
    // the same fields.
    if (m_defs.isEmpty())
        return fail(QStringLiteral("Не описаны поля набора данных"));
    return createDataSet(QList<Field>(m_defs));
}

void ClientDataSet::close()
{
    // A pending edit is discarded, not posted. Clones holding the same shared store keep it alive
    // and keep working.
    cancel();
    m_store.reset();
    m_view.clear();
    m_pos = 0;
    m_bof = m_eof = true;
    setState(DataSetState::Inactive);
    rowsChanged();
}

bool ClientDataSet::isActive() const { return bool(m_store); }
const QList<Field> &ClientDataSet::fieldDefs() const { return m_defs; }
int ClientDataSet::fieldCount() const { return m_store ? int(m_store->fields.size()) : 0; }
const Field &ClientDataSet::field(int index) const { return m_store->fields[index]; }
int ClientDataSet::fieldIndex(QStringView name) const { return m_store ? m_store->fieldIndex(name) : -1; }

void ClientDataSet::resetCursor(std::vector<quint32> *view)
{
    // A given view is adopted as current at the store's version and marked as not read through the
    // filter; without one, version 0 forces the rebuild in ensureView below.
    if (view) {
        m_view = std::move(*view);
        m_viewVersion = m_store->version;
        m_viewFiltered = false;
    } else {
        m_view.clear();
        m_viewVersion = 0;
    }
    m_pos = 0;
    m_bof = true;
    // eof is set false only until the view exists; an empty view then gives both bof and eof.
    m_eof = false;
    setState(DataSetState::Browse);
    ensureView();
    m_eof = m_view.empty();
    scrolled();
    rowsChanged();
}

void ClientDataSet::cloneCursor(const ClientDataSet &source, bool keepSettings)
{
    cancel();
    // The store is shared, not copied: an edit through either cursor changes the shared version,
    // and the other cursor rebuilds at its next ensureView.
    m_store = source.m_store;
    m_defs = source.m_defs;
    m_predicate.reset();
    // A cursor that keeps the source's settings shows the source's rows: while
    // those are current they are taken as they are instead of filtering and
    // sorting every row again (a grid reloads its cursor on each search key).
    const bool sameRows = keepSettings && m_store && source.m_viewVersion == m_store->version;
    // The source's view is copied only when it was built at the store's current version, so no
    // stale row list is taken over.
    std::vector<quint32> rows;
    if (sameRows)
        rows = source.m_view;
    if (keepSettings) {
        m_filterText = source.m_filterText;
        m_filterFn = source.m_filterFn;
        m_filterOptions = source.m_filterOptions;
        m_filtered = source.m_filtered;
        m_statusFilter = source.m_statusFilter;
        m_indexName = source.m_indexName;
        m_settingsStamp = source.m_settingsStamp;
        // A compiled predicate is not shared between cursors: the text is compiled again against
        // the shared store whenever the source had one.
        if (source.m_predicate && !compileFilter(m_store, &m_predicate))
            m_filterText.clear(); // compiled once already; only a replaced compiler gets here
    } else {
        m_filterText.clear();
        m_filterFn = nullptr;
        m_filterOptions = 0;
        m_filtered = false;
        m_statusFilter = ShowCurrent;
        m_indexName.clear();
        // A fresh settings stamp, so this cursor's settings never compare equal to the source's.
        m_settingsStamp = newStoreVersion();
    }
    // Cloning a closed source closes this cursor as well.
    if (!m_store) {
        close();
        return;
    }
    resetCursor(sameRows ? &rows : nullptr);
}

// ---- packets

bool ClientDataSet::loadPacket(const QByteArray &utf8)
{
    QString err;
    // The parser builds a whole new store; as in createDataSet, nothing here changes until it and
    // the filter compile succeed. Only this cursor's m_store is replaced, so clones stay on the
    // old store.
    auto store = PacketIo::parse(utf8, &err);
    if (!store)
        return fail(err);
    std::unique_ptr<FilterPredicate> pred;
    if (!compileFilter(store, &pred))
        return false;
    cancel();
    m_store = std::move(store);
    // The loaded fields become the remembered definitions, so a later createDataSet() reuses them;
    // the filter text is kept and was recompiled against them, while the index name is cleared.
    m_defs = m_store->fields;
    m_predicate = std::move(pred);
    m_indexName.clear();
    m_settingsStamp = newStoreVersion();
    resetCursor();
    return true;
}

QByteArray ClientDataSet::packet() const
{
    if (!m_store)
        return QByteArray();
    std::vector<quint32> rows;
    rows.reserve(m_store->order.size());
    // The natural order holds no merged rows (mergeChangeLog removes them), so skipping the logged
    // deletions leaves unmodified, modified and inserted rows.
    for (quint32 r : m_store->order)
        if (m_store->status[r] != quint8(UpdateStatus::Deleted))
            rows.push_back(r);
    return PacketIo::write(*m_store, rows);
}

QByteArray ClientDataSet::recordPacket() const
{
    if (!m_store)
        return QByteArray();
    std::vector<quint32> rows;
    // With no current row the list is empty and the packet carries the fields with no rows.
    if (hasCurrent())
        rows.push_back(currentRow());
    return PacketIo::write(*m_store, rows);
}

QByteArray ClientDataSet::packetOf(const QList<Bookmark> &bookmarks) const
{
    if (!m_store)
        return QByteArray();
    std::vector<quint32> rows;
    // Out-of-range bookmarks and merged-away rows are skipped without error; deleted but unmerged
    // rows are written, and a bookmark given twice is written twice.
    for (Bookmark bm : bookmarks)
        if (bm.row < m_store->rowCount() && m_store->status[bm.row] != RowDead)
            rows.push_back(bm.row);
    return PacketIo::write(*m_store, rows);
}

QByteArray ClientDataSet::metadataPacket() const
{
    if (!m_store)
        return QByteArray();
    return PacketIo::write(*m_store, {});
}

// ---- view

void ClientDataSet::ensureView() const
{
    if (!m_store) {
        m_view.clear();
        return;
    }
    // Every reader comes through here, so a change made through another cursor is noticed at this
    // cursor's next use.
    if (m_viewVersion != m_store->version)
        rebuildView(NoRow);
}

bool ClientDataSet::rowPasses(quint32 row) const
{
    // m_evalRow redirects currentRow(), and so value() and the other readers, to the row under
    // test; the previous value is restored so a nested evaluation returns to its outer row. The
    // callback is asked only when the expression accepted.
    const quint32 saved = m_evalRow;
    m_evalRow = row;
    bool ok = true;
    if (m_predicate)
        ok = m_predicate->matches(RowView(*this));
    if (ok && m_filterFn)
        ok = m_filterFn(*this);
    m_evalRow = saved;
    return ok;
}

void ClientDataSet::rebuildView(quint32 keepRow) const
{
    const DataStore &st = *m_store;
    // Unless the caller names a row to keep, the row under the cursor before the rebuild is kept,
    // so the cursor stays on it if it still shows.
    if (keepRow == NoRow && m_pos >= 0 && m_pos < int(m_view.size()))
        keepRow = m_view[m_pos];
    m_viewVersion = st.version; // set first: filter callbacks may read the dataset
    m_view.clear();
    m_view.reserve(st.order.size());
    // Filtering on with neither a predicate nor a callback hides nothing, though m_viewFiltered
    // still records the setting.
    const bool filter = m_filtered && (m_predicate || m_filterFn);
    m_viewFiltered = m_filtered;
    for (quint32 r : st.order) {
        const quint8 s = st.status[r];
        // Statuses 0 to 3 map to the flags 1, 2, 4 and 8: Modified (1) tests 1 << 1 =
        // ShowModified. Dead rows never show, whatever the flags.
        if (s == RowDead || !(m_statusFilter & (1u << s)))
            continue;
        if (filter && !rowPasses(r))
            continue;
        m_view.push_back(r);
    }
    // The index is found by name, case-insensitively; an unknown name leaves the rows in natural
    // order.
    if (!m_indexName.isEmpty()) {
        auto def = std::find_if(st.indexes.cbegin(), st.indexes.cend(),
                                [&](const IndexDef &d) { return d.name.compare(m_indexName, Qt::CaseInsensitive) == 0; });
        if (def != st.indexes.cend()) {
            struct Key { const Column *col; bool desc; };
            std::vector<Key> keys;
            const auto descNames = splitNames(def->descFields);
            for (QStringView name : splitNames(def->fields)) {
                int fi = st.fieldIndex(name);
                // The index's Descending option sets every key's direction and naming a field in
                // descFields flips that key: options Descending with descFields "b;" on "a;b"
                // sorts a descending and b ascending.
                bool desc = (def->options & IndexDescending) != 0;
                for (QStringView d : descNames)
                    if (d.compare(name, Qt::CaseInsensitive) == 0)
                        desc = !desc;
                // Unknown names and fields with no stored column (calculated ones) are dropped as
                // keys.
                if (fi >= 0 && st.cols[fi].kind != Storage::None)
                    keys.push_back({&st.cols[fi], desc});
            }
            const bool ci = (def->options & IndexCaseInsensitive) != 0;
            // Each key column prepares its sort keys for the visible rows before the sort starts.
            for (const Key &k : keys)
                k.col->ensureSortKeys(m_view);
            // Stable, so rows equal on every key keep their natural order.
            std::stable_sort(m_view.begin(), m_view.end(), [&](quint32 a, quint32 b) {
                for (const Key &k : keys) {
                    int c = compareCells(*k.col, a, b, ci);
                    if (c != 0)
                        return k.desc ? c > 0 : c < 0;
                }
                return false;
            });
        }
    }
    // The kept row's new position if it still shows; otherwise the old position clamped into
    // range, e.g. position 7 in a view now of 5 rows becomes 4, and an empty view gives 0.
    int pos = -1;
    if (keepRow != NoRow) {
        auto it = std::find(m_view.begin(), m_view.end(), keepRow);
        if (it != m_view.end())
            pos = int(it - m_view.begin());
    }
    if (pos < 0)
        pos = std::clamp(m_pos, 0, std::max(0, int(m_view.size()) - 1));
    m_pos = pos;
    // Only an empty view forces both flags; otherwise they stay as the last move left them.
    if (m_view.empty())
        m_bof = m_eof = true;
}

quint32 ClientDataSet::currentRow() const
{
    // A row under evaluation takes precedence over the cursor position, so a filter or calculated
    // field reads the row being tested.
    if (m_evalRow != NoRow)
        return m_evalRow;
    ensureView();
    if (m_pos >= 0 && m_pos < int(m_view.size()))
        return m_view[m_pos];
    return NoRow;
}

bool ClientDataSet::hasCurrent() const { return m_store && currentRow() != NoRow; }

void ClientDataSet::setState(DataSetState s)
{
    // stateChange fires only on an actual change of state.
    if (m_state == s)
        return;
    m_state = s;
    if (m_events.stateChange)
        m_events.stateChange(*this);
}

void ClientDataSet::scrolled()
{
    // No afterScroll while the dataset is closed.
    if (m_events.afterScroll && m_store)
        m_events.afterScroll(*this);
}

void ClientDataSet::rowsChanged()
{
    if (m_events.rowsChange)
        m_events.rowsChange(*this);
}

void ClientDataSet::settingsChanged()
{
    // The settings stamp is taken from the same source as store versions.
    m_settingsStamp = newStoreVersion();
    rowsChanged();
}

// ---- cursor

int ClientDataSet::recordCount() const
{
    ensureView();
    return int(m_view.size());
}

// The shared store's version: every cursor on one store reports the same stamp.
quint64 ClientDataSet::rowsStamp() const { return m_store ? m_store->version : 0; }
quint64 ClientDataSet::settingsStamp() const { return m_settingsStamp; }

std::vector<Bookmark> ClientDataSet::visibleRows() const
{
    ensureView();
    std::vector<Bookmark> out(m_view.size());
    std::transform(m_view.cbegin(), m_view.cend(), out.begin(), [](quint32 r) { return Bookmark{r}; });
    return out;
}

int ClientDataSet::recNo() const
{
    ensureView();
    // m_pos is 0 on an empty view, giving 0; while appending m_pos equals the view size, which
    // gives 0 as well.
    return m_pos < int(m_view.size()) ? m_pos + 1 : 0;
}

bool ClientDataSet::setRecNo(int recNo)
{
    ensureView();
    // Checked against the view before the edit is left, so an out-of-range number neither posts
    // nor moves.
    if (recNo < 1 || recNo > int(m_view.size()))
        return fail(QStringLiteral("Записи с номером %1 нет").arg(recNo));
    if (m_state != DataSetState::Browse && m_state != DataSetState::Inactive && !leaveRow())
        return false;
    m_pos = recNo - 1;
    m_bof = m_eof = false;
    scrolled();
    return true;
}

void ClientDataSet::first()
{
    // In Edit or Insert the row is left first (posted, or dropped when untouched); if the post
    // fails the cursor stays and errorText() holds why.
    if (!m_store || (m_state != DataSetState::Browse && !leaveRow()))
        return;
    ensureView();
    m_pos = 0;
    m_bof = true;
    m_eof = m_view.empty();
    scrolled();
}

void ClientDataSet::last()
{
    if (!m_store || (m_state != DataSetState::Browse && !leaveRow()))
        return;
    ensureView();
    // The last row, or 0 when empty; eof() is true right after last(), bof() only for an empty
    // view.
    m_pos = std::max(0, int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
    scrolled();
}

void ClientDataSet::next()
{
    if (!m_store || (m_state != DataSetState::Browse && !leaveRow()))
        return;
    ensureView();
    // At the end the position stays and only eof is set; afterScroll fires only on an actual move.
    if (m_pos + 1 < int(m_view.size())) {
        ++m_pos;
        m_bof = m_eof = false;
        scrolled();
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    if (!m_store || (m_state != DataSetState::Browse && !leaveRow()))
        return;
    ensureView();
    // At the start the position stays and only bof is set, mirroring next().
    if (m_pos > 0 && !m_view.empty()) {
        --m_pos;
        m_bof = m_eof = false;
        scrolled();
    } else {
        m_bof = true;
    }
}

bool ClientDataSet::bof() const { ensureView(); return m_bof || m_view.empty(); }
bool ClientDataSet::eof() const { ensureView(); return m_eof || m_view.empty(); }
bool ClientDataSet::isEmpty() const { return recordCount() == 0; }

Bookmark ClientDataSet::bookmark() const
{
    Bookmark bm;
    // A row being inserted has no store row yet, so the bookmark is invalid during Insert.
    if (m_store && m_state != DataSetState::Insert)
        bm.row = currentRow();
    return bm;
}

bool ClientDataSet::bookmarkValid(Bookmark bm) const
{
    ensureView();
    // A linear search of the view: a row that exists but is filtered out or hidden by the status
    // filter is not valid here.
    return bm.isValid() && std::find(m_view.begin(), m_view.end(), bm.row) != m_view.end();
}

bool ClientDataSet::gotoBookmark(Bookmark bm)
{
    // Checked before leaving the row, so a bookmark not shown fails without posting anything.
    ensureView();
    auto it = std::find(m_view.begin(), m_view.end(), bm.row);
    if (!bm.isValid() || it == m_view.end())
        return fail(QStringLiteral("Запись не найдена"));
    if (m_state != DataSetState::Browse && !leaveRow())
        return false;
    // Posting can rebuild the view (the posted row may now be filtered out, positions may shift),
    // so the target is looked up again.
    ensureView();
    it = std::find(m_view.begin(), m_view.end(), bm.row);
    if (it == m_view.end())
        return fail(QStringLiteral("Запись не найдена"));
    m_pos = int(it - m_view.begin());
    m_bof = m_eof = false;
    scrolled();
    return true;
}

// ---- reading

QVariant ClientDataSet::value(int f) const
{
    if (!m_store || f < 0 || f >= int(m_store->fields.size()))
        return QVariant();
    const Field &fd = m_store->fields[f];
    // A calculated value comes from the callback even while editing; the callback gets this
    // dataset and reads the buffer or the row under evaluation.
    if (fd.isCalculated())
        return fd.calculate(*this);
    // Outside an evaluation, an edit shows its buffer converted from raw to typed form; a filter
    // test reads stored rows even while editing.
    if (m_evalRow == NoRow && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return publicValue(fd.type, m_buf[f]);
    const quint32 r = currentRow();
    return r == NoRow ? QVariant() : cellValue(m_store->cols[f], r);
}

QVariant ClientDataSet::value(QStringView name) const { return value(fieldIndex(name)); }

bool ClientDataSet::isNull(int f) const { return hasNoValue(value(f)); }

// The current value of a stored field in a one-cell column, so that buffered
// values are shown exactly as stored ones.
static Column oneCell(const Field &fd, const QVariant &raw, QString *error = nullptr)
{
    // The storage kind comes from the field type, so a calculated field's value also gets a cell;
    // a value the column refuses, or a type with no storage, becomes Null.
    Column c = columnFor(fd);
    c.kind = storageOf(fd.type); // calculated values are shown through a cell as well
    c.addRow();
    if (c.kind == Storage::None || !setCell(c, 0, raw, fd, error))
        c.state[0] = CellState::Null;
    return c;
}

// v converted to the field's type, in the raw form of edit buffers; false with a
// message when it does not fit.
bool normalize(const Field &fd, const QVariant &v, QVariant *out, QString *error)
{
    // Going through a one-cell column gives the buffer exactly what a stored cell would hold, so
    // post can copy buffer values into columns with no further checks. A type with no storage
    // fails, possibly with an empty message.
    QString err;
    const Column c = oneCell(fd, v, &err);
    if (!err.isEmpty() || c.kind == Storage::None) {
        if (error)
            *error = err;
        return false;
    }
    *out = rawCell(c, 0);
    return true;
}

QVariant ClientDataSet::rawValue(int f) const
{
    // The raw form, without the typed conversion value() applies; decimalText and copyFieldsFrom
    // read through here.
    if (m_evalRow == NoRow && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_buf[f];
    const quint32 r = currentRow();
    return r == NoRow ? QVariant() : rawCell(m_store->cols[f], r);
}

QString ClientDataSet::cellText(int f, bool display) const
{
    if (!m_store || f < 0 || f >= fieldCount())
        return QString();
    const Field &fd = m_store->fields[f];
    const auto show = display ? displayTextOf : plainText;
    if (fd.isCalculated()) {
        const QVariant v = value(f);
        const Column c = oneCell(fd, v);
        // A calculated value the column can hold is formatted like a stored one; a Null one, or
        // one the column refuses, goes through variantText.
        return c.kind == Storage::None || c.state[0] != CellState::Value ? variantText(v, fd, display)
                                                                          : show(c, 0, fd);
    }
    if (m_evalRow == NoRow && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return show(oneCell(fd, m_buf[f]), 0, fd);
    const quint32 r = currentRow();
    return r == NoRow ? QString() : show(m_store->cols[f], r, fd);
}

QString ClientDataSet::text(int f) const { return cellText(f, false); }
QString ClientDataSet::displayText(int f) const { return cellText(f, true); }

QString ClientDataSet::decimalText(int f) const
{
    if (!m_store || f < 0 || f >= fieldCount())
        return QString();
    const Field &fd = m_store->fields[f];
    const QVariant v = fd.isCalculated() ? value(f) : rawValue(f);
    if (hasNoValue(v))
        return QString();
    // A BCD value is put into a cell and written from its scaled integer with the column's scale,
    // keeping every digit a double could lose.
    if (fd.type == FieldType::BCD) {
        const Column c = oneCell(fd, v);
        return c.state[0] == CellState::Value ? formatScaled(c.i64[0], c.scale) : QString();
    }
    // A double gets the shortest exact text; any other value its QVariant text.
    if (v.typeId() == QMetaType::Double)
        return formatFloatShortest(v.toDouble());
    return v.toString();
}

QStringView ClientDataSet::textView(int f) const
{
    // A search reads every row through here: the column alone tells whether it
    // holds texts (a calculated field's holds nothing).
    if (!m_store || f < 0 || size_t(f) >= m_store->cols.size() || m_store->cols[size_t(f)].kind != Storage::Text)
        return {};
    // While editing only a QString in the buffer gives a view, and that view points into m_buf
    // until the buffer changes.
    if (m_evalRow == NoRow && (m_state == DataSetState::Edit || m_state == DataSetState::Insert)) {
        const QVariant &v = m_buf[f];
        if (v.typeId() == QMetaType::QString)
            return *static_cast<const QString *>(v.constData());
        return {};
    }
    const quint32 r = currentRow();
    if (r == NoRow || m_store->cols[f].state[r] != CellState::Value)
        return {};
    return m_store->cols[f].textAt(r);
}

QStringView ClientDataSet::plainTextView(int f, QString &scratch) const
{
    const QStringView view = textView(f);
    // A non-null view means a text column, read in place.
    if (!view.isNull())
        return view;
    const bool editing = m_evalRow == NoRow && (m_state == DataSetState::Edit || m_state == DataSetState::Insert);
    // A stored non-text field read outside editing is written over scratch, reusing its capacity;
    // calculated fields, an edit in progress or a failed write fall back to text(), stored into
    // scratch.
    if (m_store && f >= 0 && f < fieldCount() && !m_store->fields[f].isCalculated() && !editing) {
        const quint32 r = currentRow();
        if (r != NoRow && plainTextInto(m_store->cols[size_t(f)], r, scratch))
            return scratch;
    }
    scratch = text(f);
    return scratch;
}

QStringView ClientDataSet::plainTextCharacters(int f) const
{
    if (!m_store || f < 0 || f >= fieldCount() || m_store->fields[f].isCalculated())
        return {};
    // A negative number; a date of a year before the first, which QDate
    // writes with a minus.
    switch (m_store->fields[f].type) {
    case FieldType::ShortInt: case FieldType::Byte: case FieldType::SmallInt: case FieldType::Word:
    case FieldType::Integer: case FieldType::AutoInc: case FieldType::LongWord: case FieldType::LargeInt:
        return u"-0123456789";
    case FieldType::Date:
        return u"-.0123456789";
    case FieldType::Time:
        return u":0123456789";
    case FieldType::DateTime:
        // Besides the date and time marks, the space that separates the date from the time.
        return u" -.:0123456789";
    default:
        return {};
    }
}

QVariant ClientDataSet::oldValue(int f) const
{
    if (!m_store || f < 0 || f >= fieldCount() || m_store->fields[f].isCalculated())
        return QVariant();
    // A row being inserted has no old value.
    const quint32 r = m_state == DataSetState::Insert ? NoRow : currentRow();
    if (r == NoRow)
        return QVariant();
    // A snapshot exists when the row was Unmodified at its first posted edit since the last merge,
    // so it holds the values before that edit.
    auto it = m_store->original.find(r);
    if (it != m_store->original.end())
        return publicValue(m_store->fields[f].type, it->second[f]);
    // A row inserted since the last merge has no old value.
    if (m_store->status[r] == quint8(UpdateStatus::Inserted))
        return QVariant();
    if (m_store->status[r] == quint8(UpdateStatus::Deleted)) // deleted after its insert: no old value
        for (const LogEntry &e : m_store->log)
            if (e.kind == LogEntry::Insert && e.row == r)
                return QVariant();
    // Otherwise no posted edit touched the row since the last merge, so its current value is its
    // old one.
    return cellValue(m_store->cols[f], r);
}

UpdateStatus ClientDataSet::updateStatus() const
{
    // A new row counts as inserted before it is stored.
    if (m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const quint32 r = m_store ? currentRow() : NoRow;
    return r == NoRow ? UpdateStatus::Unmodified : UpdateStatus(m_store->status[r]);
}

// ---- editing

DataSetState ClientDataSet::state() const { return m_state; }

bool ClientDataSet::edit()
{
    if (!m_store)
        return fail(closedText());
    // Already editing or inserting: nothing to do, and success.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return true;
    const quint32 r = currentRow();
    if (r == NoRow)
        return insert(); // an empty dataset gets its first row
    if (m_store->status[r] == quint8(UpdateStatus::Deleted))
        return fail(QStringLiteral("Удаленную запись изменить нельзя"));
    // Every stored cell is copied raw into the buffer; calculated fields' slots stay Empty.
    m_buf.assign(m_store->fields.size(), QVariant());
    for (int f = 0; f < int(m_store->fields.size()); ++f)
        if (!m_store->fields[f].isCalculated())
            m_buf[f] = rawCell(m_store->cols[f], r);
    m_editRow = r;
    setState(DataSetState::Edit);
    return true;
}

bool ClientDataSet::startInsert(bool atEnd)
{
    if (!m_store)
        return fail(closedText());
    // A pending edit is left first; a failed post refuses the insert.
    if (m_state != DataSetState::Browse && !leaveRow())
        return false;
    m_modified = true; // until the new row's defaults are in
    m_buf.assign(m_store->fields.size(), QVariant());
    m_insertAtEnd = atEnd;
    // An empty dataset gives NoRow here, which post and insertRecNo treat as appending.
    m_insertBefore = atEnd ? NoRow : currentRow();
    if (atEnd)
        m_pos = int(m_view.size());
    setState(DataSetState::Insert);
    rowsChanged();
    if (m_events.afterInsert)
        m_events.afterInsert(*this);
    // Defaults the owner gives a new row are not the user's change: a row left
    // with only those is dropped, not saved.
    m_modified = false;
    return true;
}

int ClientDataSet::insertRecNo() const
{
    if (m_state != DataSetState::Insert)
        return 0;
    ensureView();
    // Three rows shown, inserting before the second: 2; appending: 4. A row-less insert also
    // counts as appending.
    if (m_insertAtEnd || m_insertBefore == NoRow)
        return int(m_view.size()) + 1;
    const auto it = std::find(m_view.begin(), m_view.end(), m_insertBefore);
    return int(it - m_view.begin()) + 1;
}

bool ClientDataSet::insert() { return startInsert(false); }
bool ClientDataSet::append() { return startInsert(true); }

bool ClientDataSet::setValue(int f, const QVariant &v)
{
    if (!m_store)
        return fail(closedText());
    if (f < 0 || f >= fieldCount())
        return fail(QStringLiteral("Поле номер %1 не найдено").arg(f));
    const Field &fd = m_store->fields[f];
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return fail(notEditing());
    // Checked here, so copyFieldsFrom also stops at a read-only field.
    if (fd.readOnly || fd.isCalculated())
        return fail(QStringLiteral("Поле «%1» нельзя изменить").arg(fd.name));
    QString err;
    // normalize writes the slot only on success, so a refused value leaves the buffer as it was.
    if (!normalize(fd, v, &m_buf[f], &err))
        return fail(err);
    // Any accepted value marks the row as changed by the user, even one equal to the old value.
    m_modified = true;
    if (m_events.fieldChange)
        m_events.fieldChange(*this, f);
    return true;
}

bool ClientDataSet::setValue(QStringView name, const QVariant &v)
{
    const int f = fieldIndex(name);
    if (f < 0)
        return fail(QStringLiteral("Поле «%1» не найдено").arg(name.toString()));
    return setValue(f, v);
}

bool ClientDataSet::copyFieldsFrom(const ClientDataSet &source)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return fail(notEditing());
    for (int sf = 0; sf < source.fieldCount(); ++sf) {
        // Fields are matched by name (case-insensitively); names missing here and calculated
        // targets are skipped. The first refusal stops the copy, leaving the fields already
        // assigned in the buffer.
        const int f = fieldIndex(source.field(sf).name);
        if (f < 0 || field(f).isCalculated())
            continue;
        // Stored source fields are copied in raw form, calculated ones through their callback.
        const QVariant v = source.field(sf).isCalculated() ? source.value(sf) : source.rawValue(sf);
        if (!setValue(f, v))
            return false;
    }
    return true;
}

bool ClientDataSet::post()
{
    // Nothing to post: success.
    if (m_state == DataSetState::Browse || m_state == DataSetState::Inactive)
        return true;
    // A veto keeps the edit open. The default message is set only when m_error is empty; otherwise
    // its current text stays.
    if (m_events.beforePost && !m_events.beforePost(*this)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Запись не сохранена");
        return false;
    }
    DataStore &st = *m_store;
    const bool inserting = m_state == DataSetState::Insert;
    for (int f = 0; f < int(st.fields.size()); ++f) {
        const Field &fd = st.fields[f];
        if (fd.isCalculated())
            continue;
        // An empty AutoInc on insert is numbered below, so required does not refuse it.
        if (fd.type == FieldType::AutoInc && inserting && hasNoValue(m_buf[f]))
            continue;
        if (fd.required && hasNoValue(m_buf[f]))
            return fail(QStringLiteral("Поле «%1» должно иметь значение").arg(fd.name));
    }
    // The view can be patched in place only when it was built at the current version and shows
    // natural order unfiltered; otherwise it is rebuilt, keeping the posted row.
    const bool upToDate = m_viewVersion == st.version;
    const bool plainView = !m_filtered && m_indexName.isEmpty();
    quint32 row;
    if (inserting) {
        for (int f = 0; f < int(st.fields.size()); ++f) {
            if (st.fields[f].type != FieldType::AutoInc || st.fields[f].isCalculated())
                continue;
            // An empty AutoInc takes the counter plus one; a given value can raise the counter,
            // e.g. counter 5 and a given 10 make the next empty one 11.
            if (hasNoValue(m_buf[f]))
                m_buf[f] = int(++st.lastAutoInc);
            else
                st.lastAutoInc = std::max(st.lastAutoInc, m_buf[f].toLongLong());
        }
        // The buffer was normalized by setValue, so cells are written without an error target.
        row = st.addRow();
        for (int f = 0; f < int(st.fields.size()); ++f)
            if (!st.fields[f].isCalculated())
                setCell(st.cols[f], row, m_buf[f], st.fields[f], nullptr);
        st.status[row] = quint8(UpdateStatus::Inserted);
        auto at = st.order.end();
        // Before the insert-before row in natural order; when that row is not found, find gives
        // end and the row is appended.
        if (!m_insertAtEnd && m_insertBefore != NoRow)
            at = std::find(st.order.begin(), st.order.end(), m_insertBefore);
        st.order.insert(at, row);
        st.log.push_back({LogEntry::Insert, UpdateStatus::Inserted, false, row, {}});
        // Bumps the store version, so other cursors rebuild at their next use.
        st.changed();
        if (upToDate && plainView && (m_statusFilter & ShowInserted)) {
            if (m_insertAtEnd || m_insertBefore == NoRow) {
                m_view.push_back(row);
                m_pos = int(m_view.size()) - 1;
            } else {
                // The insert may move the rows to a larger block: take the position first.
                const auto at = std::find(m_view.begin(), m_view.end(), m_insertBefore) - m_view.begin();
                m_view.insert(m_view.begin() + at, row);
                m_pos = int(at);
            }
            // The patched view is marked current so ensureView does not rebuild it.
            m_viewVersion = st.version;
        } else {
            rebuildView(row);
        }
    } else {
        row = m_editRow;
        // The row's status before the edit goes into the entry so undo can restore it.
        LogEntry e{LogEntry::Edit, UpdateStatus(st.status[row]), false, row, {}};
        for (int f = 0; f < int(st.fields.size()); ++f) {
            if (st.fields[f].isCalculated())
                continue;
            QVariant old = rawCell(st.cols[f], row);
            // Validity and nullness are compared on their own as well as the values, so a change
            // between Empty, Null and a value is always recorded.
            if (old.isValid() != m_buf[f].isValid() || old.isNull() != m_buf[f].isNull() || old != m_buf[f])
                e.oldCells.emplace_back(f, std::move(old));
        }
        // An edit that changed nothing logs nothing and leaves status and view alone, yet still
        // ends the edit and fires afterPost.
        if (!e.oldCells.empty()) {
            // A snapshot of the whole row before its first change; createdOriginal records that
            // this entry made it.
            if (e.oldStatus == UpdateStatus::Unmodified && !st.original.count(row)) {
                std::vector<QVariant> snap(st.fields.size());
                for (int f = 0; f < int(st.fields.size()); ++f)
                    if (!st.fields[f].isCalculated())
                        snap[f] = rawCell(st.cols[f], row);
                st.original.emplace(row, std::move(snap));
                e.createdOriginal = true;
            }
            for (const auto &[f, old] : e.oldCells)
                setCell(st.cols[f], row, m_buf[f], st.fields[f], nullptr);
            // Inserted and Modified rows keep their status when edited again.
            if (e.oldStatus == UpdateStatus::Unmodified)
                st.status[row] = quint8(UpdateStatus::Modified);
            st.log.push_back(std::move(e));
            st.changed();
            // The view stays valid only if the row's new status is still shown; a row that became
            // Modified under a filter without ShowModified needs a rebuild.
            if (upToDate && plainView && (m_statusFilter & (1u << st.status[row])))
                m_viewVersion = st.version;
            else
                rebuildView(row);
        }
    }
    m_buf.clear();
    m_editRow = NoRow;
    m_bof = m_eof = false;
    setState(DataSetState::Browse);
    rowsChanged();
    if (m_events.afterPost)
        m_events.afterPost(*this);
    return true;
}

// Moving off a new row nobody gave a value drops it instead of storing an
// empty row; any other pending edit is posted. An explicit post() stores even
// an untouched new row: its caller asked for that row.
bool ClientDataSet::leaveRow()
{
    // A new row the user never gave a value is dropped; every other edit is posted, and a failed
    // post keeps the cursor where it is.
    if (m_state == DataSetState::Insert && !m_modified) {
        cancel();
        return true;
    }
    return post();
}

void ClientDataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const bool inserting = m_state == DataSetState::Insert;
    m_buf.clear();
    m_editRow = NoRow;
    // An append had put m_pos past the end; it is clamped back into the view.
    if (inserting)
        m_pos = std::clamp(m_pos, 0, std::max(0, int(m_view.size()) - 1));
    setState(DataSetState::Browse);
    // Only an insert fires rowsChange here, since the insert's new row had been announced as a
    // change of rows.
    if (inserting)
        rowsChanged();
    if (m_events.afterCancel)
        m_events.afterCancel(*this);
}

bool ClientDataSet::remove()
{
    if (!m_store)
        return fail(closedText());
    // Removing a row being inserted just drops it.
    if (m_state == DataSetState::Insert) {
        cancel();
        return true;
    }
    // A pending edit of the row is discarded, not posted, before the row is deleted.
    cancel();
    const quint32 r = currentRow();
    if (r == NoRow)
        return fail(QStringLiteral("Нет записи для удаления"));
    DataStore &st = *m_store;
    if (st.status[r] == quint8(UpdateStatus::Deleted))
        return fail(QStringLiteral("Запись уже удалена"));
    const bool upToDate = m_viewVersion == st.version;
    // The row stays in the store and in natural order; only its status changes, and the log keeps
    // the old status for undo.
    st.log.push_back({LogEntry::Delete, UpdateStatus(st.status[r]), false, r, {}});
    st.status[r] = quint8(UpdateStatus::Deleted);
    st.changed();
    if (upToDate) {
        // When deleted rows are shown, the row stays under the cursor.
        if (!(m_statusFilter & ShowDeleted))
            m_view.erase(m_view.begin() + m_pos);
        m_viewVersion = st.version;
    } else {
        rebuildView(NoRow);
    }
    // Deleting the last of 5 shown rows moves the position from 4 to 3.
    if (m_pos >= int(m_view.size()))
        m_pos = std::max(0, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    rowsChanged();
    if (m_events.afterDelete)
        m_events.afterDelete(*this);
    scrolled();
    return true;
}

// ---- change log

int ClientDataSet::changeCount() const { return m_store ? int(m_store->log.size()) : 0; }

void ClientDataSet::mergeChangeLog()
{
    if (!m_store)
        return;
    DataStore &st = *m_store;
    std::vector<quint32> kept;
    kept.reserve(st.order.size());
    for (quint32 r : st.order) {
        // Deleted rows become dead and leave the order but keep their row numbers, so every other
        // row's bookmark stays valid.
        if (st.status[r] == quint8(UpdateStatus::Deleted)) {
            st.status[r] = RowDead;
        } else {
            st.status[r] = quint8(UpdateStatus::Unmodified);
            kept.push_back(r);
        }
    }
    st.order.swap(kept);
    // No snapshots and no log remain: oldValue() gives current values and changeCount() is 0.
    st.original.clear();
    st.log.clear();
    st.changed();
    rowsChanged();
}

// A savepoint is the log length: restoring savepoint 3 with 5 entries undoes entries 5 and 4,
// newest first.
int ClientDataSet::savePoint() const { return changeCount(); }

bool ClientDataSet::restoreSavePoint(int savePoint)
{
    if (!m_store)
        return fail(closedText());
    DataStore &st = *m_store;
    // Savepoints beyond the log fail, including any taken before a merge that emptied it.
    if (savePoint < 0 || savePoint > int(st.log.size()))
        return fail(QStringLiteral("Точка сохранения недействительна"));
    cancel();
    while (int(st.log.size()) > savePoint) {
        st.undo(st.log.back());
        st.log.pop_back();
    }
    st.changed();
    // The version changed, so the view is rebuilt here, keeping the current row if it still shows.
    ensureView();
    m_bof = false;
    m_eof = m_view.empty();
    scrolled();
    rowsChanged();
    return true;
}

quint8 ClientDataSet::statusFilter() const { return m_statusFilter; }

void ClientDataSet::setStatusFilter(quint8 flags)
{
    // No flags means the default: all rows but deleted ones.
    if (flags == 0)
        flags = ShowCurrent;
    // A pending edit is posted; if the post is refused, the edit is discarded.
    if (m_state != DataSetState::Browse && !post())
        cancel();
    m_statusFilter = flags;
    // Version 0 forces first() to rebuild the view under the new flags before moving to the first
    // row.
    m_viewVersion = 0;
    first();
    settingsChanged();
}

ClientDataSet::Events &ClientDataSet::events() { return m_events; }

std::size_t ClientDataSet::memoryUsage() const
{
    if (!m_store)
        return 0;
    // One status byte per row and four bytes per order and view entry; each column adds its own
    // share.
    std::size_t n = m_store->status.capacity() + m_store->order.capacity() * 4 + m_view.capacity() * 4;
    for (const Column &c : m_store->cols)
        n += c.memory();
    return n;
}

} // namespace qv
