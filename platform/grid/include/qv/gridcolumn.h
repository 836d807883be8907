#pragma once
// Description of one column of a data grid: plain values, no widgets, so that
// forms, the column settings dialog and the Excel export share one notion of a
// column and its rules stay testable without a window.

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

namespace qv {

// Sort marker drawn in a column title. Down sorts ascending, Up descending.
enum class SortMarker : quint8 { None, Down, Up };

enum class FooterKind : quint8 {
    None,
    Sum,   // the sum of the column's field over the visible rows
    Count, // the number of visible rows
    Text,  // footerText as it stands
};

struct GridColumn
{
    QString fieldName;
    QString title;                    // levels separated by "|", top level first
    int width = 64;                   // pixels
    Qt::Alignment titleAlignment = Qt::AlignCenter;
    Qt::Alignment alignment;          // data; empty: numbers right, the rest left
    QString displayFormat;            // empty: the field's own display format
    bool visible = true;
    FooterKind footer = FooterKind::None;
    QString footerFormat;             // format of a footer sum; empty: displayFormat
    QString footerText;               // FooterKind::Text
    bool hideDuplicates = false;      // a cell equal to the one above shows empty
    bool verticalTitle = false;       // the lowest title level is written bottom-up
    bool readOnly = false;
    bool editButton = false;          // an ellipsis button in the cell (pickers)
    bool titleButton = true;          // a click on the title sets the sort marker
    bool autoFit = false;             // the width follows the grid's width
    SortMarker sortMarker = SortMarker::None;
    int sortIndex = 0;                // order among marked columns, 1-based
    int tag = -1;                     // free for the owner (the folder page keeps its column index)

    QStringList titleLevels() const;  // title split at "|"
};

using GridColumns = QList<GridColumn>;

} // namespace qv
