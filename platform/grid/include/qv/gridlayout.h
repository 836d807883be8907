#pragma once
// Layout rules of a data grid, apart from any widget: the title tree built
// from "|"-separated titles, sort markers turned into a dataset index, footer
// texts, and the description an export reads.

#include "qv/gridcolumn.h"

#include <QVariant>
#include <map>
#include <memory>
#include <tuple>

namespace qv {

class ClientDataSet;
struct Field;
struct IndexDef;

// ---- title tree

// One cell of the multi-level title. Columns are indexes into the column list
// the layout was built from; rows (levels) count from the top.
struct TitleCell
{
    QString text;
    int level = 0;      // top row of the cell
    int levelSpan = 1;  // rows it covers
    int first = 0;      // first and last column under it
    int last = 0;
    int column = -1;    // a column's own title cell: that column; a group: -1
    int parent = -1;    // index into TitleLayout::cells; -1 for a top cell
    QList<int> children;

    bool isColumn() const { return column >= 0; }
};

struct TitleLayout
{
    int levels = 0;         // title rows
    QList<TitleCell> cells; // parents before children, siblings left to right
    QList<int> roots;       // top cells in column order
    QList<int> columnCell;  // for each column, its own cell

    // Cells in tree order (a group, then its children), as a tree view lists them.
    QList<int> treeOrder() const;
};

// Adjacent columns whose titles start with the same levels are grouped under
// one cell per shared level; a column's own cell reaches down to the lowest row.
TitleLayout buildTitleLayout(const GridColumns &columns);

// ---- sort markers

inline const QString &mainSortIndexName()
{
    static const QString name = QStringLiteral("mainSort");
    return name;
}

// Indexes of the marked columns in their sort order (sortIndex, then position).
QList<int> sortedMarkedColumns(const GridColumns &columns);

// A click on a column title: without `additive` the column becomes the only
// marked one (a second click turns its marker over); with it the column joins
// the end of the sort order, or turns its marker over when already marked.
void toggleSortMarker(GridColumns &columns, int column, bool additive);

// Index "mainSort" over the marked columns; the "up" ones form the descending
// subset. Empty fields when no column is marked.
IndexDef sortIndexDef(const GridColumns &columns);

// Replaces the dataset's "mainSort" index by one built from the markers and
// makes it current; with no marked column the dataset is left in natural order.
bool sortDataSetByMarks(ClientDataSet &ds, const GridColumns &columns, QString *error = nullptr);

// ---- display texts

// Formats values with a display format exactly as the dataset shows its fields,
// for columns and footers whose format is not the field's own.
class DisplayFormatter
{
public:
    DisplayFormatter();
    ~DisplayFormatter();
    DisplayFormatter(const DisplayFormatter &) = delete;
    DisplayFormatter &operator=(const DisplayFormatter &) = delete;

    QString format(const QVariant &value, const Field &field, const QString &format);

private:
    using Key = std::tuple<int, int, int, QString>;
    std::map<Key, std::unique_ptr<ClientDataSet>> m_cells;
};

// Footer text of a column over the dataset's visible rows; "" for FooterKind::None.
QString footerText(const ClientDataSet &ds, const GridColumn &column, DisplayFormatter &formatter);
bool hasFooter(const GridColumns &columns);

// Default alignment of a field's data: numbers right, everything else left.
Qt::Alignment dataAlignment(const GridColumn &column, const ClientDataSet *ds);

// ---- column widths

// What one column needs to be read, in pixels. A title is never cut: a grid
// too narrow for its columns scrolls. Values read whole or not at all (dates,
// numbers, document numbers) count in `least`; free text (names, remarks)
// only in `whole`: it is the first to give up width and the last to get the
// width left over.
struct ColumnNeed
{
    int designed = 0; // the width the column was given
    int least = 0;    // its title and its whole-only values
    int whole = 0;    // its free text as well
    bool visible = true;
};

// A text read whole or not at all: each of its words holds a digit
// ("02.10.2026 06:00", "10702030/011226/0012345", "1 250,500").
bool readWholeOnly(const QString &text);

// The widths to show the columns with in a grid `room` pixels wide. Every
// column gets at least its `least`; without `fill` no less than its designed
// width either. The width left over goes to free text short of its whole
// values, the narrowest wants served first; with `fill`, what still remains
// is shared by every column in proportion to its designed width, so that the
// columns fill the grid. Hidden columns keep their designed width. When the
// least widths alone pass `room`, the grid is meant to scroll.
QList<int> fitColumnWidths(const QList<ColumnNeed> &needs, int room, bool fill);

// ---- what an export reads

struct GridLayoutColumn
{
    QString fieldName;
    QStringList titleLevels;
    int widthPixels = 0;
    int widthChars = 0;
    Qt::Alignment alignment;
    QString displayFormat;
    bool visible = true;
};

struct GridLayoutInfo
{
    QList<GridLayoutColumn> columns; // every column in grid order, hidden ones marked
    TitleLayout titles;              // over the same columns
    int levels() const { return titles.levels; }
    QList<int> visibleColumns() const;
};

// averageCharWidth: pixels of an average character of the grid's font (>0).
GridLayoutInfo gridLayoutInfo(const GridColumns &columns, const ClientDataSet *ds, int averageCharWidth);

// Column search ("Найти далее"): moves to the next row after the current one,
// wrapping round, whose displayed text of the field contains text (letter case
// ignored). displayFormat: the column's own format, the text is then the one
// the grid draws with it; empty: the field's display text. False, with the
// cursor where it was, when no row has it.
bool findNextRow(ClientDataSet &ds, const QString &field, const QString &text,
                 const QString &displayFormat = QString());

} // namespace qv
