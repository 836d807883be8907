#pragma once
// The rules of the folder page apart from its widgets: which document actions
// a status answer enables, the heading text, the grid's columns built from a
// folder's columns and its stored view, the grid filter, the incremental
// search, the texts of the conditions grid and the picker's placement.

#include "folder.h"
#include "filterconditions.h"
#include "qv/gridcolumn.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

namespace qv {

// The eight document actions and the command bit each one runs.
struct DocAction {
    const char *name;
    const char *caption;
    int32_t command;
};
const std::vector<DocAction> &docActions();

// The command bits enabled by a cmdGetStatus answer: nothing unless the
// answer is resOk, else the status's commands within the page's mask.
int32_t enabledDocCommands(int32_t statusResult, int32_t statusCommands, int32_t allowedMask);

// The heading above the grid for a folder's heading and description.
QString headingHtml(const QString &heading, const QString &description);
// The heading while no folder is shown.
QString noFolderHeadingHtml();
// A heading as the label renders it: FONT sizes are points here, where Qt's
// rich text would read them as the HTML steps 1 to 7.
QString headingForLabel(const QString &html);

// The grid's columns for a folder: from its folder columns, or from the view
// stored at its last visit when there is one.
struct GridSetup {
    GridColumns columns;
    int frozen = 0;          // columns frozen at the left
    bool autoFit = false;    // some column fits its width: the grid fits them all
    bool footer = false;     // some column sums in the footer row
};
GridSetup buildGridSetup(TFolder &folder);
// Whether the column's description asks for a footer sum.
constexpr int kSpecialFooterSum = 0x80;
constexpr int kSpecialSortDown = 0x20;
constexpr int kSpecialHideDuplicates = 0x40;
constexpr int kSpecialFrozen = 0x100;
constexpr int kMaxStoredColumns = 256;

// The column entries a view state keeps for the grid's columns (those with a
// field, at most 256).
std::vector<TFolder::ColumnState> storedColumns(const GridColumns &columns);

// The grid's filter: a picker's filter and the user's conditions joined.
QString joinGridFilter(const QString &folderFilter, const QString &conditionsExpr);

// Incremental search: whether a row whose search column reads value passes.
// Made once per search text, asked once per row.
class SearchMatcher
{
public:
    explicit SearchMatcher(const QString &searchText = QString());
    bool isEmpty() const { return m_text.isEmpty(); }
    // Letters compare without their case, as when both texts are upper-cased.
    bool accepts(QStringView value) const;
    // Whether a value made of these characters alone can hold the text:
    // false when the text has a character none of them is, in any case.
    bool canBeWithin(QStringView characters) const;

private:
    QString m_text;
    // The text's letters folded once, so that a row costs one table look-up
    // per character; empty when the text holds a surrogate pair, which Qt's
    // own comparison reads instead.
    std::u16string m_folded;
};
inline bool searchAccepts(const QString &searchText, const QString &value)
{
    return SearchMatcher(searchText).accepts(value);
}

// A record count as the status bar shows it.
QString countText(int count);

// The value column of the conditions grid.
QString conditionValueText(const FilterCondition &condition);

// Where a picker opens over its caller: the caller's rectangle shrunk by 20
// pixels on every side gives its top and height when it is then above 300
// pixels high; otherwise the designed rectangle stays.
QRect pickerGeometry(const QRect &designed, const QRect &caller);

// The seven view actions of a page, as the main window mirrors them.
struct ViewAction {
    const char *name;
    const char *caption;
    bool onAtStart;
};
const std::vector<ViewAction> &viewActions();

} // namespace qv
