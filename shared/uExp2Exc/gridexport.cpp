/*
 * Writes a grid's rows into one Excel sheet. The grid's multi-level column titles become a tree of
 * nodes; planExportHeader lays that tree out as merged header ranges plus the list of exported
 * columns; writeExportWorkbook writes those ranges, then each row taken from an ExportRowSource,
 * then column widths fitted to the longest text seen. Every cell uses one small font, and the
 * number format depends on the column's value kind. Texts over the cell limit are cut by code
 * point and named by workbook row in a notice. VectorExportRows is an in-memory row source with an
 * optional mask of filtered-out rows.
 */
#include "gridexport.h"

#include "qv/xlsxwriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <functional>

namespace qv {

namespace {

const QString &sheetFontName()
{
    static const QString name = QStringLiteral("Microsoft Sans Serif");
    return name;
}
constexpr double kSheetFontSize = 8;

// Header rows a tree needs: a node's own height plus the deepest of its children, with a column
// adding nothing beneath itself; e.g. a group of height 1 over columns of heights 1 and 2 needs 3
// rows.
int deepest(const std::vector<ExportTitleNode> &nodes)
{
    int rows = 0;
    for (const auto &n : nodes)
        rows = std::max(rows, n.height + (n.isColumn() ? 0 : deepest(n.children)));
    return rows;
}

// Writes the nodes of one level from row r (1-based) and column *c on; returns the columns written.
int planLevel(const std::vector<ExportTitleNode> &nodes, int r, int *c, int rows, HeaderPlan &plan)
{
    int written = 0;
    for (const auto &n : nodes) {
        if (n.isColumn()) {
            // A hidden column takes no sheet column and stays out of plan.columns.
            if (!n.exported)
                continue;
            // A column stretches down to the last header row, so a shallower column fills the rows
            // below it; ranges are 0-based. E.g. with 3 header rows, a column starting at row 2
            // spans rows 1 to 2.
            const int last = r < rows ? rows : r;
            plan.ranges.push_back({r - 1, *c - 1, last - 1, *c - 1, n.text});
            plan.columns.push_back(n.column);
            ++*c;
            ++written;
        } else {
            const int first = *c;
            const int under = planLevel(n.children, r + n.height, c, rows, plan);
            // A group spans only the exported columns under it, from its first column to the one
            // before *c, over its own height; a group whose columns are all hidden gets no range.
            if (under > 0)
                plan.ranges.push_back({r - 1, first - 1, r + n.height - 2, *c - 2, n.text});
            written += under;
        }
    }
    return written;
}

// The one font every cell of the sheet uses.
xls::CellFormat sheetFormat()
{
    xls::CellFormat f;
    f.fontName = sheetFontName();
    f.fontSize = kSheetFontSize;
    return f;
}

// Excel's own number format codes; a Russian Excel shows them as
// "@", "# ##0,00р.", "ДД.ММ.ГГГГ" and "ЧЧ:ММ".
QString numberFormatFor(ExportValueKind kind)
{
    switch (kind) {
    case ExportValueKind::Text: return QStringLiteral("@");
    case ExportValueKind::Currency: return QStringLiteral("#,##0.00\"р.\"");
    case ExportValueKind::Date:
    case ExportValueKind::DateTime: return QStringLiteral("dd.mm.yyyy");
    case ExportValueKind::Time: return QStringLiteral("hh:mm");
    // General gets no number format.
    case ExportValueKind::General: break;
    }
    return QString();
}

// Longest line in characters, split at '\n', with a '\r' just before the break not counted; e.g.
// "ab\r\ncde" gives 3.
int longestLine(const QString &text)
{
    int longest = 0;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n') {
            int len = i - start;
            if (len > 0 && text[i - 1] == u'\r')
                --len;
            longest = std::max(longest, len);
            start = i + 1;
        }
    }
    return longest;
}

// Invalid and null values both count as empty: no cell is written and nothing is added to a width.
bool noValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

static_assert(xls::kMaxCellText == 32767, "the notice names the limit");

// A text cut to the characters an Excel cell holds (as code points, the way
// the writer counts them); *cut tells whether anything was left out.
QString fitCellText(const QString &text, bool *cut)
{
    // A text within the limit in UTF-16 units cannot pass it in code points.
    if (text.size() <= xls::kMaxCellText)
        return text;
    qsizetype i = 0;
    // Counts up to the limit in code points, a surrogate pair counting as one, so a cut never
    // splits a pair; *cut is only ever set here, never cleared.
    for (int points = 0; i < text.size() && points < xls::kMaxCellText; ++points)
        i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    // Longer than the limit in UTF-16 units but not in code points, so the text is kept whole.
    if (i >= text.size())
        return text;
    *cut = true;
    return text.left(i);
}

// A Text column always gets a text cell; in any other column the value's own type picks the cell,
// so a number in a Date column is still a number cell carrying the date format.
bool writeValue(xls::Writer &w, int row, int col, const QVariant &v, ExportValueKind kind, int fmt, bool *cut)
{
    if (kind == ExportValueKind::Text)
        return w.writeText(row, col, fitCellText(v.toString(), cut), fmt);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return w.writeBool(row, col, v.toBool(), fmt);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return w.writeNumber(row, col, v.toDouble(), fmt);
    case QMetaType::QDate:
        return w.writeDate(row, col, v.toDate(), fmt);
    case QMetaType::QDateTime:
        return w.writeDateTime(row, col, v.toDateTime(), fmt);
    case QMetaType::QTime:
        return w.writeTime(row, col, v.toTime(), fmt);
    default:
        break;
    }
    const QString text = v.toString();
    if (kind == ExportValueKind::Currency || kind == ExportValueKind::General) {
        // Exact decimals may arrive as text; a number cell keeps them summable.
        bool ok = false;
        const double d = text.toDouble(&ok);
        // Only a Currency column turns text that parses to a finite number into a number cell;
        // every other text here is written as text.
        if (ok && std::isfinite(d) && kind == ExportValueKind::Currency)
            return w.writeNumber(row, col, d, fmt);
    }
    return w.writeText(row, col, fitCellText(text, cut), fmt);
}

// "5, 9, 12" and how many more past the first few.
QString rowList(const std::vector<int> &rows)
{
    // E.g. 23 cut rows show the first 20, followed by " и ещё 3".
    constexpr size_t kShown = 20;
    QStringList shown;
    for (size_t i = 0; i < rows.size() && i < kShown; ++i)
        shown << QString::number(rows[i]);
    QString text = shown.join(QStringLiteral(", "));
    if (rows.size() > kShown)
        text += QStringLiteral(" и ещё %1").arg(rows.size() - kShown);
    return text;
}

} // namespace

// Copies the title layout's cells into nodes, recursing from each root; a column's node is
// exported only when its index lies within columns and that column is visible.
std::vector<ExportTitleNode> exportTitleTree(const TitleLayout &titles, const std::vector<ExportColumn> &columns)
{
    const std::function<ExportTitleNode(int)> node = [&](int index) {
        const TitleCell &cell = titles.cells[index];
        ExportTitleNode n;
        n.text = cell.text;
        n.height = cell.levelSpan;
        if (cell.isColumn()) {
            n.column = cell.column;
            n.exported = cell.column < int(columns.size()) && columns[cell.column].visible;
        }
        for (int child : cell.children)
            n.children.push_back(node(child));
        return n;
    };
    std::vector<ExportTitleNode> tree;
    for (int root : titles.roots)
        tree.push_back(node(root));
    return tree;
}

// Runs the export columns through the same title layout the grid uses, joining each column's title
// levels back with '|'.
std::vector<ExportTitleNode> buildExportTitleTree(const std::vector<ExportColumn> &columns)
{
    // The same title cells as the grid draws.
    GridColumns grid;
    for (const ExportColumn &c : columns) {
        GridColumn g;
        g.fieldName = c.fieldName;
        g.title = c.titleLevels.join(u'|');
        g.visible = c.visible;
        grid.append(g);
    }
    return exportTitleTree(buildTitleLayout(grid), columns);
}

int exportTitleRows(const std::vector<ExportTitleNode> &tree) { return deepest(tree); }

HeaderPlan planExportHeader(const std::vector<ExportTitleNode> &tree)
{
    HeaderPlan plan;
    plan.rows = exportTitleRows(tree);
    int c = 1;
    planLevel(tree, 1, &c, plan.rows, plan);
    if (plan.columns.empty())
        plan.ranges.clear();
    return plan;
}

xls::CellFormat headerRangeFormat(const HeaderRange &range, int headerRows, int columnCount)
{
    xls::CellFormat f = sheetFormat();
    f.hAlign = xls::HAlign::Center;
    f.vAlign = xls::VAlign::Top;
    // A range outside the header, or past the last column, keeps the centred format but gets no
    // borders.
    if (range.firstRow >= headerRows || range.firstColumn >= columnCount)
        return f;
    using xls::Border;
    // Thin borders on the header's outer edges, dashed between ranges inside it; e.g. in a 2-row,
    // 3-column header, a range on row 0 over columns 1 to 2 gets a thin top and right and a dashed
    // left and bottom.
    f.left = range.firstColumn == 0 ? Border::Thin : Border::Dashed;
    f.right = range.lastColumn >= columnCount - 1 ? Border::Thin : Border::Dashed;
    f.top = range.firstRow == 0 ? Border::Thin : Border::Dashed;
    f.bottom = range.lastRow >= headerRows - 1 ? Border::Thin : Border::Dashed;
    return f;
}

// A rough width in characters of the value as the sheet shows it; used only to fit column widths.
int exportTextLength(const QVariant &v, ExportValueKind kind)
{
    if (noValue(v))
        return 0;
    switch (kind) {
    case ExportValueKind::Date:
    case ExportValueKind::DateTime:
        return 10;
    case ExportValueKind::Time:
        return 5;
    case ExportValueKind::Currency: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            break;
        const QString whole = QString::number(std::abs(d), 'f', 0);
        const int groups = (int(whole.size()) - 1) / 3;
        // E.g. -1234567.25 gives "1234567": 7 digits, 2 group separators, 3 for ",00", 2 for "р."
        // and 1 for the sign, 15 in all.
        return int(whole.size()) + groups + 3 + 2 + (d < 0 ? 1 : 0); // ",00" and "р."
    }
    case ExportValueKind::Text:
        return longestLine(v.toString());
    case ExportValueKind::General:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return 6;
    case QMetaType::Double:
    case QMetaType::Float:
        // At most 11 significant digits, as the 'g' format prints them.
        return int(QString::number(v.toDouble(), 'g', 11).size());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return 10;
    default:
        return longestLine(v.toString());
    }
}

double fitColumnWidth(int longestText)
{
    // The sheet's 8-point font is narrower than the default one that measures widths.
    const double width = longestText * 0.8 + 1.0;
    // E.g. 20 characters give 17.0; an empty column gets 2 and no column is wider than 255.
    return std::clamp(width, 2.0, 255.0);
}

// Checks that need no file run before it is opened: no source, no exported column, too many
// columns, or a source that fails to start. After the open, each failure closes the writer and
// removes the file. *notice is cleared first and set only on success.
bool writeExportWorkbook(const QString &path, const ExportSheet &sheet, const std::vector<ExportTitleNode> &tree,
                         bool applyFilter, QString *error, QString *notice)
{
    if (notice)
        notice->clear();
    auto failed = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!sheet.rows)
        return failed(QStringLiteral("Нет данных для экспорта"));
    const HeaderPlan plan = planExportHeader(tree);
    if (plan.columns.empty())
        return failed(QStringLiteral("Не выбрано ни одной колонки для экспорта"));
    const int count = int(plan.columns.size());
    if (count > xls::kMaxColumns)
        return failed(QStringLiteral("Колонок больше, чем помещается на листе Excel"));

    QString sourceError;
    if (!sheet.rows->start(applyFilter, &sourceError))
        return failed(sourceError.isEmpty() ? QStringLiteral("Не удалось прочитать строки таблицы") : sourceError);

    xls::Writer w;
    if (!w.open(path))
        return failed(w.errorText());

    // A write the workbook refuses leaves it unusable: nothing is handed over.
    const auto writeFailed = [&] {
        const QString message = w.errorText();
        w.close();
        QFile::remove(path);
        return failed(message);
    };
    // Header titles widen a column only when their range is one column wide; a group title
    // spanning several columns widens none of them.
    std::vector<int> longest(count, 0);
    for (const HeaderRange &r : plan.ranges) {
        const int fmt = w.format(headerRangeFormat(r, plan.rows, count));
        bool cut = false;
        // Header texts are cut to the cell limit too, but such a cut is not named in the notice.
        if (!w.mergeRange(r.firstRow, r.firstColumn, r.lastRow, r.lastColumn, fitCellText(r.text, &cut), fmt))
            return writeFailed();
        if (r.firstColumn == r.lastColumn)
            longest[r.firstColumn] = std::max(longest[r.firstColumn], longestLine(r.text));
    }

    std::vector<ExportValueKind> kinds(count);
    std::vector<int> formats(count);
    for (int j = 0; j < count; ++j) {
        // plan.columns holds indices into sheet.columns, the same indices the row source's value()
        // takes.
        kinds[j] = sheet.columns[plan.columns[j]].kind;
        xls::CellFormat f = sheetFormat();
        f.numberFormat = numberFormatFor(kinds[j]);
        formats[j] = w.format(f);
    }

    std::vector<int> cutRows; // as the workbook numbers them
    // Data starts right under the header: with 2 header rows the first data row has index 2, which
    // Excel shows as row 3.
    int row = plan.rows;
    while (sheet.rows->next()) {
        // The check runs only once another row exists, so a sheet that fills exactly kMaxRows rows
        // is still written.
        if (row >= xls::kMaxRows) {
            w.close();
            QFile::remove(path);
            return failed(QStringLiteral("Строк больше, чем помещается на листе Excel (%1)").arg(xls::kMaxRows));
        }
        for (int j = 0; j < count; ++j) {
            const QVariant v = sheet.rows->value(plan.columns[j]);
            if (noValue(v))
                continue;
            bool cut = false;
            if (!writeValue(w, row, j, v, kinds[j], formats[j], &cut))
                return writeFailed();
            // A row is listed once even when several of its cells are cut; rows only grow, so
            // comparing with the last entry is enough.
            if (cut && (cutRows.empty() || cutRows.back() != row + 1))
                cutRows.push_back(row + 1);
            longest[j] = std::max(longest[j], exportTextLength(v, kinds[j]));
        }
        ++row;
    }
    // Widths go last because they depend on the longest value seen; each column also gets the
    // plain sheet format.
    const int plain = w.format(sheetFormat());
    for (int j = 0; j < count; ++j)
        if (!w.setColumn(j, fitColumnWidth(longest[j]), plain))
            return writeFailed();
    if (!w.close()) {
        QFile::remove(path);
        return failed(w.errorText());
    }
    if (notice && !cutRows.empty())
        *notice = QStringLiteral("Текст длиннее 32 767 знаков не помещается в ячейку Excel и выгружен не полностью, "
                                 "до первых 32 767 знаков. Строки книги: %1.")
                      .arg(rowList(cutRows));
    return true;
}

// Rewinds to before the first row; this source never fails, so the error pointer is not used.
bool VectorExportRows::start(bool applyFilter, QString *)
{
    m_applyFilter = applyFilter;
    m_pos = -1;
    return true;
}

bool VectorExportRows::next()
{
    const long long n = (long long)rows.size();
    // Rows marked in filteredOut are skipped only while filtering, and rows past the end of
    // filteredOut count as shown.
    while (++m_pos < n) {
        const bool hidden = m_pos < (long long)filteredOut.size() && filteredOut[m_pos];
        if (!(m_applyFilter && hidden))
            return true;
    }
    return false;
}

QVariant VectorExportRows::value(int column) const
{
    // Before the first next(), or once the rows have run out, there is no current row and so no
    // value.
    if (m_pos < 0 || m_pos >= (long long)rows.size())
        return QVariant();
    return rows[m_pos].value(column);
}

} // namespace qv
