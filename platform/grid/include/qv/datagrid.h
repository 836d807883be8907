#pragma once
// qv::DataGrid: a table over a client dataset with multi-level titles, sort
// markers, a footer row, frozen columns, hidden duplicates and an optional
// ellipsis button for picker columns.
//
// The dataset does the sorting and filtering: the grid turns its markers into
// the dataset's index "mainSort" and shows the dataset's visible rows, so that
// counts, exports and selections read the same rows the user sees.
//
// Ownership: the dataset is not owned. A dataset destroyed under the grid
// leaves it (the grid then shows no rows), and the rows of a dataset closed,
// made anew or loaded with other rows leave the views at once. The grid
// follows the dataset's cursor through its afterScroll event (any handler
// already set there is kept and still called; so are its stateChange,
// rowsChange and destroying handlers); set the dataset's other events before
// or after, as you like, but replace these only before attaching the grid.
//
// The grid follows every change of the dataset's rows, filter or index made
// in code (its stateChange and rowsChange events) once control is back in the
// event loop; refresh() or followRows() shows it at once.

#include "qv/clientdataset.h"
#include "qv/gridcolumn.h"
#include "qv/datasetmodel.h"
#include "qv/gridlayout.h"
#include "qv/pickerkeys.h" // isPickerKey: on a picker cell it presses the cell's ellipsis button

#include <QWidget>

#include <functional>

class QKeyEvent;
class QTableView;
class QModelIndex;

namespace qv {

class DataSetModel;
namespace GridInternal {
class GridView;
class TitleHeader;
class FooterBar;
class CellDelegate;
}

class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSet(ClientDataSet *ds);
    ClientDataSet *dataSet() const;

    // ---- columns
    void setColumns(const GridColumns &columns);
    const GridColumns &columns() const;
    void setColumn(int index, const GridColumn &column); // same field set, new look
    int columnIndex(const QString &fieldName) const;      // -1 if none
    void setFrozenColumns(int count);                     // the first count columns stay put
    int frozenColumns() const;
    // Shown widths: every column at least as wide as its title and as its
    // dates, numbers and document numbers (the grid scrolls when they do not
    // fit); the width left over goes to free text that is cut, then, with
    // auto-fit, to every column in proportion to its width, to fill the grid.
    // The columns keep their given widths (what a layout stores); a column the
    // user sized by hand keeps the width he gave it.
    void setAutoFitColumns(bool on);
    bool autoFitColumns() const;
    void setRowLines(int lines);                          // row height in text lines
    // What an export or a layout store reads, widths in pixels and characters.
    GridLayoutInfo layoutInfo() const;

    // ---- behaviour
    void setEditable(bool on);          // off by default: whole rows are selected
    void setRowStyle(RowStyleFunc style); // row colours or bold text; see DataSetModel
    bool isEditable() const;
    // In an editable grid, whether the keys add lines (Ins, Down on the last
    // line); on by default. Off where lines only come from elsewhere (a
    // picker): the cells stay editable, Ctrl+Del still deletes.
    void setAddsLinesByKeys(bool on) { m_addsLines = on; }
    bool addsLinesByKeys() const { return m_addsLines; }
    void setMultiSelect(bool on);       // on by default
    bool multiSelect() const;
    void setSortOnTitleClick(bool on);  // on by default: clicks set markers and sort
    bool sortOnTitleClick() const;

    // ---- data
    // Applies the sort markers to the dataset as the index "mainSort" (the "up"
    // marked fields descending) and shows the rows in that order.
    bool sortByMarks();
    // Re-reads the dataset's rows; keeps the selection and the current row by bookmark.
    void refresh();
    // refresh() after a change of the dataset's filter alone: when the same
    // rows remain, nothing is reset or redrawn (a search key that finds what
    // the last one found).
    void refilter();
    // refresh() after rows were added, dropped, posted or moved in code: rows
    // still shown keep the current cell, the marks and an open cell editor.
    void followRows();
    void updateFooters();
    QStringList footerTexts() const;    // one per column, "" where none

    // ---- selection and current row
    QList<Bookmark> selectedBookmarks() const; // in grid order; none selected: empty
    void selectBookmarks(const QList<Bookmark> &rows);
    void selectAll();
    void clearSelection();
    int currentRow() const;                    // -1 when none
    void setCurrentRow(int row);               // moves the dataset's cursor as well
    void syncCurrentFromDataSet();             // the grid follows the dataset's cursor

    QTableView *view() const;
    DataSetModel *model() const;
    QString errorText() const;

    // In an editable grid: a new row before the current one (the Insert key),
    // a new row at the end (Down on the last row), and deleting the current row
    // (Ctrl+Delete; Esc on a new row nobody typed into), all through the dataset.
    bool insertRow();
    bool appendRow();
    bool removeCurrentRow();
    // What insertRow and appendRow (atEnd) do in place of the dataset's own
    // insert and append: a document that keeps its lines numbered adds them
    // through its own rules. False refuses, with the dataset's error text.
    using RowAdder = std::function<bool(bool atEnd)>;
    void setRowAdder(RowAdder adder);
    // Posts the line being edited before a save (a new line nobody typed into
    // goes away); a refusal is told through dataSetError, naming the column.
    bool postRow();
    // Writes the text of an open cell editor into the dataset, as leaving the
    // cell would, before a command reads or refreshes the rows (a picker of
    // the form around the grid, whose button takes no focus). False when the
    // dataset refused it (told through dataSetError, naming the column); the
    // cell's editor then keeps the focus.
    bool commitCellEdit();

    // Never less than room for five rows under the titles: a grid squeezed to
    // a sliver shows nothing a user can work with.
    QSize minimumSizeHint() const override;

signals:
    void sortMarkersChanged();
    void editButtonClicked(const QString &fieldName);
    void currentRowChanged(int row);
    void selectionChanged();
    void activated();                          // double-click or Enter on a row
    void dataSetError(const QString &text);    // an edit or a sort the dataset refused

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();
    void keepColumns();
    void applyFrozen();
    void fitColumns();
    bool measureRows(int first, int last);
    bool measureFooters();
    bool measure(int column, const QString &text, int need);
    QList<ColumnNeed> columnNeeds() const;
    void relayout();
    void titleClicked(int column, Qt::KeyboardModifiers mods);
    void onCurrentChanged(const QModelIndex &current);
    // An open cell editor being committed holds the rows still (on); after its close they follow.
    void holdRowsForEditor(bool on, bool now);
    void onSectionResized(int column, int oldSize, int newSize);
    void dataSetScrolled(ClientDataSet &ds);
    void dataSetChanged(ClientDataSet &ds);
    void showOtherRows();                      // the dataset holds other rows than those shown
    void dataSetDestroyed(ClientDataSet &ds);
    void fail(const QString &text);

    DataSetModel *m_model = nullptr;
    GridInternal::GridView *m_view = nullptr;
    GridInternal::GridView *m_frozen = nullptr;
    GridInternal::TitleHeader *m_header = nullptr;
    GridInternal::TitleHeader *m_frozenHeader = nullptr;
    GridInternal::FooterBar *m_footer = nullptr;
    GridInternal::CellDelegate *m_delegate = nullptr;
    TitleLayout m_titles;
    QStringList m_footerTexts;
    int m_frozenCount = 0;
    int m_rowLines = 1;
    bool m_autoFit = false;
    bool m_sortOnClick = true;
    bool m_multi = true;
    bool m_addsLines = true;
    bool m_syncing = false;
    bool m_fitting = false;
    bool m_refreshQueued = false;
    bool m_keepColumns = false;   // a reload for a new filter: widths stay
    QList<int> m_keptWidths;
    QList<ClientDataSet *> m_hooked;
    // Per column, the widest whole-only value and the widest free text seen
    // since the columns were set: widths follow what was shown, and do not
    // narrow while a search narrows the rows.
    QList<int> m_wholeOnly;
    QList<int> m_freeText;
    QList<bool> m_handSized;
    QString m_error;
    RowAdder m_rowAdder;
};

// Sorts the grid's dataset by the grid's sort markers (see DataGrid::sortByMarks).
bool SortGridByMarks(DataGrid &grid);

} // namespace qv
