#pragma once
// The workbook that a grid export writes, apart from any widget: the grid's
// columns and rows as a plain description, the title tree the export dialog
// lets the user tick and reorder, the header plan with its merged cells, the
// column widths fitted to the texts, and the writing itself.

#include "qv/gridlayout.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qv {

namespace xls {
struct CellFormat;
}

// How a column's data cells are formatted in the workbook.
enum class ExportValueKind : quint8 {
    General,   // numbers and everything else: Excel's general format
    Text,      // kept as text, so "007" keeps its zeros
    Currency,  // # ##0,00р.
    Date,      // ДД.ММ.ГГГГ
    DateTime,  // shown as the date only
    Time,      // ЧЧ:ММ
};

struct ExportColumn
{
    QString fieldName;
    QStringList titleLevels;  // the title split at "|", top level first
    bool visible = true;      // a hidden grid column starts unticked
    ExportValueKind kind = ExportValueKind::General;
};

// The grid's rows as the export reads them: once, in the grid's order.
class ExportRowSource
{
public:
    virtual ~ExportRowSource() = default;
    // Positions before the first row. applyFilter: only the rows that pass the
    // grid's filter expression; otherwise every row the grid holds.
    virtual bool start(bool applyFilter, QString *error) = 0;
    virtual bool next() = 0;                       // false past the last row
    virtual QVariant value(int column) const = 0;  // column: index into ExportSheet::columns
};

// What the export needs of a grid. rows is not owned and must outlive the export;
// null means the grid has no open data, and the export then does nothing.
struct ExportSheet
{
    std::vector<ExportColumn> columns;
    ExportRowSource *rows = nullptr;
};

// A title cell. height counts title rows; column is the sheet column of a column
// cell (-1 for a group); exported matters for column cells only.
struct ExportTitleNode
{
    QString text;
    int height = 1;
    int column = -1;
    bool exported = false;
    std::vector<ExportTitleNode> children;

    bool isColumn() const { return column >= 0; }
};

// The grid's title cells as the export tree: adjacent columns whose titles start
// with the same levels share one group cell per shared level; a column's own cell
// reaches down to the lowest title row. Hidden columns start unticked.
std::vector<ExportTitleNode> exportTitleTree(const TitleLayout &titles, const std::vector<ExportColumn> &columns);
std::vector<ExportTitleNode> buildExportTitleTree(const std::vector<ExportColumn> &columns);

// Title rows: the deepest path of the tree.
int exportTitleRows(const std::vector<ExportTitleNode> &tree);

// One header cell of the workbook, rows and columns from 0; first == last: a single cell.
struct HeaderRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    QString text;

    bool operator==(const HeaderRange &) const = default;
};

struct HeaderPlan
{
    int rows = 0;                     // header rows; data start below them
    std::vector<HeaderRange> ranges;  // in writing order
    std::vector<int> columns;         // sheet columns of the exported columns, in workbook order
};

// Walks the tree in order: unticked columns are left out, a group is written
// only when at least one of its columns is.
HeaderPlan planExportHeader(const std::vector<ExportTitleNode> &tree);

// Border of a header cell range: thin on the block's outer edges, dashed inside.
xls::CellFormat headerRangeFormat(const HeaderRange &range, int headerRows, int columnCount);

// The text a data cell shows, as far as its width goes.
int exportTextLength(const QVariant &value, ExportValueKind kind);
// Excel column width (character units) for the longest text of a column.
double fitColumnWidth(int longestText);

// Writes the workbook to path. Returns false with a Russian message in *error
// (the file is then removed). A text longer than an Excel cell holds is written
// cut to the limit and the rest exported; *notice then names the rows cut.
bool writeExportWorkbook(const QString &path, const ExportSheet &sheet,
                         const std::vector<ExportTitleNode> &tree, bool applyFilter, QString *error,
                         QString *notice = nullptr);

// A row source over rows held in memory; filteredOut marks rows the grid's filter hides.
class VectorExportRows : public ExportRowSource
{
public:
    std::vector<QVariantList> rows;
    std::vector<bool> filteredOut;

    bool start(bool applyFilter, QString *error) override;
    bool next() override;
    QVariant value(int column) const override;

private:
    bool m_applyFilter = false;
    long long m_pos = -1;
};

} // namespace qv
