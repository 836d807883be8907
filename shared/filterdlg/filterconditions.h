#pragma once
// Filter conditions of a grid: one row of the conditions packet per condition, the
// filter expression built from them, and the rules the filter dialog applies to them.

#include "qv/fieldtype.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qv {

// filterOper values, stored as integers in the conditions packet.
enum FilterOper : int {
    foEqual = 0,
    foNotEqual = 1,
    foLess = 2,
    foGreater = 3,
    foLessOrEqual = 4,
    foGreaterOrEqual = 5,
    foEmpty = 6,
    foBeginsWith = 7,
    foContains = 8,
    foBetween = 9,
    foInList = 10,
};
constexpr int kFilterOperCount = 11;

// One row of the conditions packet. A new condition: equal, not reversed, used.
struct FilterCondition
{
    QString fldName;      // field name of the grid column
    QString colTitle;     // column title, for display
    bool reverse = false; // negates empty, begins with and contains
    int filterOper = foEqual;
    QString firstValue;   // the value, or the start of a range
    QString secondValue;  // the end of a range
    QString listOfValue;  // the values of a list, one per line
    bool used = true;     // the condition takes part in the filter
};

// Columns of the conditions packet and of the dialog's column list, for the code
// that maps them onto a dataset. size is the text width (0 where none applies).
struct ConditionColumn
{
    const char *name;
    FieldType type;
    int size;
};
const std::vector<ConditionColumn> &conditionsPacketColumns();
const std::vector<ConditionColumn> &columnListColumns();

// The filter expression of the used conditions, joined by " and " in row order;
// empty for no conditions.
QString BuildFilterExpr(const std::vector<FilterCondition> &conditions);

// The non-empty lines of a listOfValue text.
QStringList filterListValues(const QString &listOfValue);

// The operator as the conditions grid shows it ("не " before empty, begins with and
// contains when reversed); empty for an unknown operator.
QString filterOperCaption(int filterOper, bool reverse);
// The value column of a condition as the conditions grids show it: nothing for
// "пустое", "a .. b" for a range, the list's lines joined by ", ".
QString filterConditionValueText(int filterOper, const QString &firstValue, const QString &secondValue,
                                 const QString &listOfValue);

// The tabs of the dialog's value pages and the operator that each one edits.
enum class FilterPage { Simple, Range, List };
FilterPage filterPageFor(int filterOper);
QString filterPageCaption(FilterPage page);

// Whether the dialog offers a column of this field type (anyType: the copy that offers all).
bool isFilterableFieldType(FieldType type, bool anyType = false);

// Whether the dialog offers a grid column. includeFields and excludeFields are field
// names one per line; a non-empty include list alone decides.
struct FilterColumnInfo
{
    QString fieldName;
    FieldType type = FieldType::Unknown;
    bool visible = true;
    bool showsImages = false;
};
bool isFilterColumnOffered(const FilterColumnInfo &column, bool visibleOnly, bool skipImageColumns,
                           const QString &includeFields, const QString &excludeFields,
                           bool anyType = false);

// The distinct-value list: sorted, duplicates dropped.
QStringList filterDistinctValues(QStringList values);

// The OK check of the dialog for the condition being edited on the given page.
// pressedTag is the operator button held down on the simple page (-1: none).
// On success sets filterOper for the page and returns an empty text; otherwise
// returns the message to show and leaves the condition unchanged.
QString checkFilterCondition(FilterCondition &condition, FilterPage page, int pressedTag);

} // namespace qv
