#pragma once
// Table model over the visible rows of a client dataset, one column per grid
// column. Rows are read through a cursor of the model's own (a clone of the
// dataset), so painting never moves the dataset's cursor nor fires its events;
// the clone keeps the dataset's filter, index and status filter as they were
// at the last reload(). The model also keeps the bookmark of every row it
// shows, so that selections and bookmarks stay right while rows change under
// it, until the owner calls reload() or rowsChanged().

#include "qv/clientdataset.h"
#include "qv/gridcolumn.h"
#include "qv/gridlayout.h"

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

// How one row is painted; an invalid colour keeps the grid's own.
struct RowStyle
{
    QColor background;
    QColor foreground;
    bool bold = false;
};

// Reads the row the cursor stands on; must not move it.
using RowStyleFunc = std::function<RowStyle(const ClientDataSet &row)>;

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        FieldNameRole = Qt::UserRole + 1, // QString
        EditButtonRole,                   // bool: the cell shows an ellipsis button
    };

    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    // Not owned: the dataset outlives the model or is detached first (setDataSet(nullptr)).
    void setDataSet(ClientDataSet *ds);
    ClientDataSet *dataSet() const { return m_ds; }

    void setColumns(const GridColumns &columns);
    const GridColumns &columns() const { return m_columns; }
    // A change of the column's look that keeps the column set (markers, width, visibility).
    void updateColumn(int column, const GridColumn &value);
    // New column values, same count: no reset, so selection and current row stay.
    void replaceColumns(const GridColumns &columns);
    void setColumnWidthValue(int column, int width); // a width the user dragged; no signals

    // Colours or weight per row, asked when a row is painted; empty: every row plain.
    void setRowStyle(RowStyleFunc style);
    RowStyle rowStyle(int row) const;

    void setEditable(bool on) { m_editable = on; }
    bool isEditable() const { return m_editable; }
    // While a view commits an open cell editor, the row the post takes out of
    // the filter or moves under the index is not told to the views: the view
    // still holds that editor on that row and closes it next. The owner tells
    // the rows (rowsChanged) once the editor is closed.
    void setRowsHeld(bool on) { m_rowsHeld = on; }
    bool rowsHeld() const { return m_rowsHeld; }

    // Takes the dataset's current filter, index and rows again.
    void reload();
    // Rows changed, moved, added or gone (an edit under an index, the new row
    // posted or dropped, a row inserted or removed): told to the views row by
    // row, so that rows still shown keep their selection, the current cell and
    // an open cell editor. Only changes of several rows at once reload
    // (answered true).
    bool rowsChanged();
    // After a change of the dataset's filter alone: when the dataset shows the
    // rows this model shows, in their order and with the values they had, the
    // model takes the new filter without a word to its views and answers true.
    // Otherwise it answers false and changes nothing: the owner reloads.
    bool keepRowsAfterFilter();

    Bookmark bookmarkAt(int row) const;            // invalid for the row being inserted
    // The row the dataset's cursor stands on (the new row while it inserts); -1 when not shown.
    int dataSetRow() const;
    bool hasPendingRow() const { return m_pending >= 0; }
    // The dataset's rows, values, filter, index or status filter changed since
    // the rows shown were taken (a row posted or deleted in code, which may
    // have left the filter or moved under the index), or it was closed.
    bool behindDataSet() const;
    // The dataset still holds the rows the model shows (it was not closed,
    // made anew or loaded with other rows since the last reload): only then
    // does a cell read the dataset.
    bool readsDataSetRows() const;
    int rowOf(Bookmark bm) const;                  // -1 when the row is not shown
    QList<int> rowsOf(const QList<Bookmark> &bms) const;
    int fieldOf(int column) const;                 // dataset field index, -1 if none
    QString cellText(int row, int column) const;   // as shown (duplicates hidden)
    DisplayFormatter &formatter() const { return m_formatter; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // An edit the dataset refused; the text is the dataset's Russian message.
    void editFailed(const QString &text);
    // An edit reached the dataset (the row was posted).
    void edited(int row, int column);

private:
    bool positionOn(int row) const;
    void takeSnapshot();
    std::vector<Bookmark> freshSnapshot(int *pending) const;
    bool readsEditBuffer(int row) const;
    QString rawText(int row, int column) const;
    void resolveFields();
    // A required field other than this one holds no value yet.
    bool lacksRequiredBesides(int field) const;

    ClientDataSet *m_ds = nullptr;
    std::unique_ptr<ClientDataSet> m_cursor;
    GridColumns m_columns;
    QList<int> m_fields;
    int m_rows = 0;
    std::vector<Bookmark> m_snapshot; // the row shown at each position
    quint64 m_stamp = 0;              // the dataset's rows stamp when they were taken
    quint64 m_settings = 0;           // its settings stamp then
    int m_pending = -1;               // where the row being inserted is shown
    bool m_editable = false;
    bool m_rowsHeld = false;
    RowStyleFunc m_rowStyle;
    mutable DisplayFormatter m_formatter;
};

} // namespace qv
