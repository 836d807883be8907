#include "qv/datasetmodel.h"
#include "qv/typedtext.h"

#include <QFont>

#include <QHash>
#include <algorithm>

namespace qv {

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setDataSet(ClientDataSet *ds)
{
    m_ds = ds;
    reload();
}

void DataSetModel::setColumns(const GridColumns &columns)
{
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

void DataSetModel::updateColumn(int column, const GridColumn &value)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const bool refield = m_columns[column].fieldName != value.fieldName;
    m_columns[column] = value;
    if (refield)
        resolveFields();
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column));
}

void DataSetModel::replaceColumns(const GridColumns &columns)
{
    if (columns.size() != m_columns.size()) {
        setColumns(columns);
        return;
    }
    m_columns = columns;
    resolveFields();
    if (!m_columns.isEmpty()) {
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
        if (m_rows > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
    }
}

void DataSetModel::setColumnWidthValue(int column, int width)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

void DataSetModel::resolveFields()
{
    m_fields.clear();
    for (const GridColumn &c : m_columns)
        m_fields.append(m_ds && m_ds->isActive() ? m_ds->fieldIndex(c.fieldName) : -1);
}

void DataSetModel::reload()
{
    beginResetModel();
    if (m_ds && m_ds->isActive()) {
        if (!m_cursor)
            m_cursor = std::make_unique<ClientDataSet>();
        m_cursor->cloneCursor(*m_ds, true);
        takeSnapshot();
    } else {
        m_cursor.reset();
        m_snapshot.clear();
        m_rows = 0;
        m_pending = -1;
    }
    resolveFields();
    endResetModel();
}

std::vector<Bookmark> DataSetModel::freshSnapshot(int *pending) const
{
    std::vector<Bookmark> rows = m_cursor ? m_cursor->visibleRows() : std::vector<Bookmark>();
    // A row being inserted is not stored yet, so the cursor does not see it; it
    // is shown where it will go, reading the edit buffer, with no bookmark.
    *pending = -1;
    if (m_ds && m_ds->state() == DataSetState::Insert) {
        *pending = std::clamp(m_ds->insertRecNo() - 1, 0, int(rows.size()));
        rows.insert(rows.begin() + *pending, Bookmark());
    }
    return rows;
}

void DataSetModel::takeSnapshot()
{
    m_snapshot = freshSnapshot(&m_pending);
    m_rows = int(m_snapshot.size());
    m_stamp = m_cursor ? m_cursor->rowsStamp() : 0;
    m_settings = m_cursor ? m_cursor->settingsStamp() : 0;
}

bool DataSetModel::behindDataSet() const
{
    if (!m_ds)
        return false;
    if (!m_ds->isActive())
        return m_cursor != nullptr || m_rows > 0;
    return !m_cursor || m_ds->rowsStamp() != m_stamp || m_ds->settingsStamp() != m_settings;
}

int DataSetModel::dataSetRow() const
{
    if (!m_ds || !m_ds->isActive())
        return -1;
    if (m_ds->state() == DataSetState::Insert)
        return m_pending;
    return rowOf(m_ds->bookmark());
}

namespace {

// Where b differs from a by one row more (or, with a and b swapped, one row
// less): the position of that row, else -1.
int oneRowMore(const std::vector<Bookmark> &a, const std::vector<Bookmark> &b)
{
    if (b.size() != a.size() + 1)
        return -1;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    for (std::size_t j = i; j < a.size(); ++j)
        if (!(a[j] == b[j + 1]))
            return -1;
    return int(i);
}

} // namespace

// Rows are told to the views one by one (a row added, a row gone, rows moved),
// never by a reset: a reset would lose the current cell and close the open
// cell editor, so that the next key edits another row. Posting the new row is
// a move of the row from its pending place to where it is stored.
bool DataSetModel::rowsChanged()
{
    if (!m_cursor || !m_ds || !m_ds->isActive()) {
        reload();
        return true;
    }
    // A new filter, index or status filter: the cursor takes it, and the rows
    // it shows now are told as any other change.
    if (m_cursor->settingsStamp() != m_ds->settingsStamp())
        m_cursor->cloneCursor(*m_ds, true);
    int pending = -1;
    std::vector<Bookmark> fresh = freshSnapshot(&pending);
    const auto commit = [&]() {
        m_snapshot = std::move(fresh);
        m_pending = pending;
        m_rows = int(m_snapshot.size());
        m_stamp = m_cursor->rowsStamp();
        m_settings = m_cursor->settingsStamp();
    };
    const auto allChanged = [&]() {
        if (m_rows > 0 && !m_columns.isEmpty())
            emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
    };
    if (const int at = oneRowMore(m_snapshot, fresh); at >= 0) {
        beginInsertRows(QModelIndex(), at, at);
        commit();
        endInsertRows();
        allChanged();
        return false;
    }
    if (const int at = oneRowMore(fresh, m_snapshot); at >= 0) {
        beginRemoveRows(QModelIndex(), at, at);
        commit();
        endRemoveRows();
        allChanged();
        return false;
    }
    if (fresh.size() != m_snapshot.size()) {
        reload();
        return true;
    }
    // Same count: rows that are still shown keep their place in the views'
    // eyes; the one row that came in for one that went (the new row posted)
    // takes over the other's.
    QHash<quint32, int> newRow;
    newRow.reserve(int(fresh.size()));
    for (int r = 0; r < int(fresh.size()); ++r)
        newRow.insert(fresh[r].row, r);
    QList<int> moved(m_rows, -1);
    QList<bool> taken(m_rows, false);
    int lostOld = -1, lostCount = 0;
    for (int r = 0; r < m_rows; ++r) {
        if (auto it = newRow.constFind(m_snapshot[r].row); it != newRow.constEnd()) {
            moved[r] = *it;
            taken[*it] = true;
        } else {
            lostOld = r;
            ++lostCount;
        }
    }
    if (lostCount == 1)
        for (int r = 0; r < m_rows; ++r)
            if (!taken[r])
                moved[lostOld] = r;
    bool same = true;
    for (int r = 0; r < m_rows && same; ++r)
        same = moved[r] == r;
    if (same) {
        commit();
        allChanged();
        return false;
    }
    emit layoutAboutToBeChanged();
    commit();
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &i : from) {
        const int r = i.row() < moved.size() ? moved[i.row()] : -1;
        to.append(r < 0 ? QModelIndex() : index(r, i.column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
    allChanged();
    return false;
}

bool DataSetModel::keepRowsAfterFilter()
{
    if (!m_ds || !m_ds->isActive() || !m_cursor || m_pending >= 0 || m_ds->state() == DataSetState::Insert
        || m_ds->rowsStamp() != m_stamp || m_ds->visibleRows() != m_snapshot)
        return false;
    m_cursor->cloneCursor(*m_ds, true);
    m_settings = m_cursor->settingsStamp();
    return true;
}

// Rows that moved since the last snapshot read as missing rather than as
// another row's values, until the owner reloads.
bool DataSetModel::positionOn(int row) const
{
    if (!readsDataSetRows() || row < 0 || row >= m_rows || row == m_pending)
        return false;
    const int recNo = m_pending >= 0 && row > m_pending ? row : row + 1;
    if (m_cursor->recNo() != recNo && !m_cursor->setRecNo(recNo))
        return false;
    return m_cursor->bookmark() == m_snapshot[row];
}

// While the dataset edits a shown row, that row shows the edit buffer; so does
// the row being inserted.
bool DataSetModel::readsEditBuffer(int row) const
{
    if (!readsDataSetRows())
        return false;
    if (row >= 0 && row == m_pending)
        return m_ds->state() == DataSetState::Insert;
    if (m_ds->state() != DataSetState::Edit || row < 0 || row >= m_rows)
        return false;
    return m_snapshot[row] == m_ds->bookmark();
}

Bookmark DataSetModel::bookmarkAt(int row) const
{
    return row >= 0 && row < m_rows ? m_snapshot[row] : Bookmark();
}

int DataSetModel::rowOf(Bookmark bm) const
{
    if (!bm.isValid())
        return -1;
    const auto it = std::find(m_snapshot.cbegin(), m_snapshot.cend(), bm);
    return it == m_snapshot.cend() ? -1 : int(it - m_snapshot.cbegin());
}

QList<int> DataSetModel::rowsOf(const QList<Bookmark> &bms) const
{
    QList<int> out;
    // Finding a bookmark walks the rows; for more than a few, one walk maps them all.
    if (bms.size() <= 8) {
        for (Bookmark bm : bms)
            if (int r = rowOf(bm); r >= 0)
                out.append(r);
        return out;
    }
    QHash<quint32, int> pos;
    pos.reserve(m_rows);
    for (int r = 0; r < m_rows; ++r)
        pos.insert(m_snapshot[r].row, r);
    for (Bookmark bm : bms)
        if (auto it = pos.constFind(bm.row); it != pos.constEnd())
            out.append(*it);
    return out;
}

// The field positions were taken from the rows the model's cursor reads: once
// the dataset holds other rows (closed, made anew, other fields loaded) they
// name nothing there, and no cell reads a field until the model reloads.
int DataSetModel::fieldOf(int column) const
{
    if (column < 0 || column >= m_fields.size() || !readsDataSetRows())
        return -1;
    return m_fields[column];
}

bool DataSetModel::readsDataSetRows() const
{
    // Rows stamps of two stores never meet: equal, the cursor reads the dataset's own rows.
    return m_ds && m_cursor && m_cursor->rowsStamp() == m_ds->rowsStamp();
}

QString DataSetModel::rawText(int row, int column) const
{
    const int f = fieldOf(column);
    const bool buffer = readsEditBuffer(row);
    if (f < 0 || (!buffer && !positionOn(row)))
        return QString();
    const ClientDataSet &src = buffer ? *m_ds : *m_cursor;
    const GridColumn &c = m_columns[column];
    if (c.displayFormat.isEmpty())
        return src.displayText(f);
    return m_formatter.format(src.value(f), src.field(f), c.displayFormat);
}

QString DataSetModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const QString text = rawText(row, column);
    if (row > 0 && m_columns[column].hideDuplicates && !text.isEmpty() && rawText(row - 1, column) == text)
        return QString();
    return text;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

void DataSetModel::setRowStyle(RowStyleFunc style)
{
    m_rowStyle = std::move(style);
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

RowStyle DataSetModel::rowStyle(int row) const
{
    const bool buffer = readsEditBuffer(row);
    if (!m_rowStyle || (!buffer && !positionOn(row)))
        return RowStyle();
    return m_rowStyle(buffer ? *m_ds : *m_cursor);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, col);
    case Qt::EditRole: {
        const int f = fieldOf(col);
        const bool buffer = readsEditBuffer(row);
        if (f < 0 || (!buffer && !positionOn(row)))
            return QVariant();
        const ClientDataSet &src = buffer ? *m_ds : *m_cursor;
        // Editors get the plain text: it round-trips through the dataset's own parsing.
        return src.isNull(f) ? QString() : src.text(f);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(dataAlignment(m_columns[col], m_ds));
    case Qt::BackgroundRole: {
        const QColor c = rowStyle(row).background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = rowStyle(row).foreground;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::FontRole: {
        if (!m_rowStyle || !rowStyle(row).bold)
            return QVariant();
        QFont f;
        f.setBold(true);
        return f;
    }
    case FieldNameRole:
        return m_columns[col].fieldName;
    case EditButtonRole:
        return m_columns[col].editButton;
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == FieldNameRole)
        return m_columns[section].fieldName;
    return QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int f = fieldOf(index.column());
    if (m_editable && f >= 0 && !m_columns[index.column()].readOnly && !m_ds->field(f).readOnly
        && !m_ds->field(f).isCalculated())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row(), col = index.column();
    const int f = fieldOf(col);
    const Bookmark bm = bookmarkAt(row);
    // The clerk knows the column by its title, not by the field behind it.
    const QString caption = m_columns[col].titleLevels().join(QStringLiteral(", "));
    auto failed = [&]() {
        const QString text = refusalNaming(m_ds->errorText(), m_ds->field(f).name, caption);
        if (m_ds->state() == DataSetState::Edit)
            m_ds->cancel();
        emit editFailed(text);
        return false;
    };
    // What was typed is stored as it stands or refused, never cut or rounded.
    if (value.typeId() == QMetaType::QString) {
        const QString refused = typedTextRefusal(m_ds->field(f), value.toString(), caption);
        if (!refused.isEmpty()) {
            emit editFailed(refused);
            return false;
        }
    }
    if (m_ds->bookmark() != bm && !m_ds->gotoBookmark(bm))
        return failed();
    if (m_ds->state() == DataSetState::Browse && !m_ds->edit())
        return failed();
    QVariant v = value;
    // An emptied editor means no value, except for texts where "" is a value of its own.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && !isTextType(m_ds->field(f).type))
        v = nullVariant();
    if (!m_ds->setValue(f, v))
        return failed();
    // A new line is typed cell by cell: while a value it must have is still
    // to come in another cell, the line waits unposted. Leaving it posts it,
    // and a value still missing is refused then, naming its column.
    if (m_ds->state() == DataSetState::Insert && lacksRequiredBesides(f)) {
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
        emit edited(row, col);
        return true;
    }
    if (!m_ds->post())
        return failed();
    if (m_cursor && !m_rowsHeld)
        rowsChanged();
    emit edited(row, col);
    return true;
}

bool DataSetModel::lacksRequiredBesides(int field) const
{
    for (int g = 0; g < m_ds->fieldCount(); ++g) {
        const Field &fd = m_ds->field(g);
        if (g != field && fd.required && !fd.isCalculated() && fd.type != FieldType::AutoInc && hasNoValue(m_ds->value(g)))
            return true;
    }
    return false;
}

} // namespace qv
