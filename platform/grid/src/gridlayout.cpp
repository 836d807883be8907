/*
 * Helpers behind the grid's columns: titles split on '|' become a tree of header cells spanning
 * columns, sort markers become one dataset index, values and footers are rendered as text through
 * cached one-row datasets, spare width is shared out among columns, the layout is described for
 * export, and rows are searched by their shown text. The title and sort helpers read only the
 * GridColumns list. DisplayFormatter keeps its datasets between calls, so one formatter serves
 * many cells of the same type and format.
 */
#include "qv/gridlayout.h"

#include "qv/clientdataset.h"

#include <algorithm>

namespace qv {

// "A|B|C" gives three levels; a title without '|' gives one, and an empty title gives one empty
// level, since empty parts are kept.
QStringList GridColumn::titleLevels() const
{
    return title.split(u'|');
}

// ---- title tree

namespace {

// Fills the layout it refers to; out.levels and out.columnCell must be set before build() runs, as
// buildTitleLayout does.
struct TitleBuilder
{
    const QList<QStringList> &titles;
    TitleLayout &out;

    // Cells of columns [first, last] at `level`, all sharing the levels above it.
    void build(int first, int last, int level, int parent)
    {
        // A column whose title ends at this level becomes a leaf reaching down to the bottom
        // level; the others are grouped with their neighbours under one cell and built one level
        // deeper.
        int c = first;
        while (c <= last) {
            const QStringList &t = titles[c];
            TitleCell cell;
            cell.level = level;
            cell.parent = parent;
            cell.text = t.value(level);
            cell.first = c;
            // Leaf: levelSpan covers the rest of the rows, so with three levels a one-level title
            // such as "Sum" spans all three.
            if (t.size() <= level + 1) {
                cell.column = c;
                cell.last = c;
                cell.levelSpan = out.levels - level;
                const int idx = int(out.cells.size());
                out.cells.append(cell);
                out.columnCell[c] = idx;
                attach(parent, idx);
                ++c;
                continue;
            }
            int end = c;
            // Only adjacent columns with the same text here and a deeper level join; "A|x", "B",
            // "A|y" give two separate "A" cells.
            while (end + 1 <= last && titles[end + 1].size() > level + 1 && titles[end + 1][level] == t[level])
                ++end;
            cell.last = end;
            const int idx = int(out.cells.size());
            out.cells.append(cell);
            attach(parent, idx);
            build(c, end, level + 1, idx);
            c = end + 1;
        }
    }

    // Top-level cells go to roots, the others to their parent's children.
    void attach(int parent, int idx)
    {
        if (parent < 0)
            out.roots.append(idx);
        else
            out.cells[parent].children.append(idx);
    }
};

// Depth first: a cell, then each of its subtrees left to right.
void appendTree(const TitleLayout &l, int cell, QList<int> &out)
{
    out.append(cell);
    for (int ch : l.cells[cell].children)
        appendTree(l, ch, out);
}

} // namespace

QList<int> TitleLayout::treeOrder() const
{
    QList<int> out;
    out.reserve(cells.size());
    for (int r : roots)
        appendTree(*this, r, out);
    return out;
}

TitleLayout buildTitleLayout(const GridColumns &columns)
{
    TitleLayout out;
    QList<QStringList> titles;
    titles.reserve(columns.size());
    for (const GridColumn &c : columns) {
        titles.append(c.titleLevels());
        out.levels = std::max(out.levels, int(titles.last().size()));
    }
    // The leaves fill columnCell in build(); with no columns build does nothing.
    out.columnCell.fill(-1, columns.size());
    TitleBuilder{titles, out}.build(0, int(columns.size()) - 1, 0, -1);
    return out;
}

// ---- sort markers

QList<int> sortedMarkedColumns(const GridColumns &columns)
{
    QList<int> marked;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].sortMarker != SortMarker::None)
            marked.append(i);
    // Stable, so columns with the same stored sortIndex keep their left-to-right order.
    std::stable_sort(marked.begin(), marked.end(),
                     [&](int a, int b) { return columns[a].sortIndex < columns[b].sortIndex; });
    return marked;
}

void toggleSortMarker(GridColumns &columns, int column, bool additive)
{
    if (column < 0 || column >= columns.size())
        return;
    GridColumn &col = columns[column];
    // Down turns to Up; Up or None turns to Down.
    const SortMarker turned = col.sortMarker == SortMarker::Down ? SortMarker::Up : SortMarker::Down;
    if (!additive) {
        // A plain click flips the direction only when this column is the single marked one;
        // otherwise every mark is cleared and this column alone sorts Down.
        const bool onlyOne = col.sortMarker != SortMarker::None && sortedMarkedColumns(columns).size() == 1;
        for (GridColumn &c : columns) {
            c.sortMarker = SortMarker::None;
            c.sortIndex = 0;
        }
        col.sortMarker = onlyOne ? turned : SortMarker::Down;
        col.sortIndex = 1;
        return;
    }
    // An added click on a column already marked flips it and keeps its place in the order.
    if (col.sortMarker != SortMarker::None) {
        col.sortMarker = turned;
        return;
    }
    // Renumber so that the new column lands last whatever indexes were stored.
    const QList<int> marked = sortedMarkedColumns(columns);
    // Stored indexes 5 and 9 become 1 and 2, and the new column takes 3.
    for (int i = 0; i < marked.size(); ++i)
        columns[marked[i]].sortIndex = i + 1;
    col.sortMarker = SortMarker::Down;
    col.sortIndex = int(marked.size()) + 1;
}

IndexDef sortIndexDef(const GridColumns &columns)
{
    IndexDef def;
    def.name = mainSortIndexName();
    for (int i : sortedMarkedColumns(columns)) {
        const GridColumn &c = columns[i];
        if (c.fieldName.isEmpty())
            continue;
        // Each name ends in ';', so marks on A and B (B Up) give fields "A;B;" and descFields
        // "B;". Columns without a field are skipped.
        def.fields += c.fieldName + u';';
        if (c.sortMarker == SortMarker::Up)
            def.descFields += c.fieldName + u';';
    }
    return def;
}

bool sortDataSetByMarks(ClientDataSet &ds, const GridColumns &columns, QString *error)
{
    if (!ds.isActive())
        return true;
    const IndexDef def = sortIndexDef(columns);
    // The dataset leaves the old sort index before it is deleted; the name is matched
    // case-insensitively.
    if (ds.indexName().compare(def.name, Qt::CaseInsensitive) == 0)
        ds.setIndexName(QString());
    if (ds.hasIndex(def.name))
        ds.deleteIndex(def.name);
    // With no marked field the old index is just dropped and the rows stay unsorted.
    if (def.fields.isEmpty())
        return true;
    if (!ds.addIndex(def) || !ds.setIndexName(def.name)) {
        if (error)
            *error = ds.errorText();
        return false;
    }
    return true;
}

// ---- display texts

DisplayFormatter::DisplayFormatter() = default;
DisplayFormatter::~DisplayFormatter() = default;

QString DisplayFormatter::format(const QVariant &value, const Field &field, const QString &fmt)
{
    // No value gives an empty text without building a dataset.
    if (hasNoValue(value))
        return QString();
    // One dataset per type, size, precision and format, owned by m_cells.
    const Key key{int(field.type), field.size, field.precision, fmt};
    auto it = m_cells.find(key);
    if (it == m_cells.end()) {
        // A one-row dataset of that type kept in insert state: its display text
        // is the dataset's own rendering of the value.
        auto cell = std::make_unique<ClientDataSet>();
        Field f(QStringLiteral("v"), field.type, field.size, field.precision);
        f.displayFormat = fmt;
        // If the dataset cannot be made, nothing is cached and the plain variant text is returned,
        // so the next call tries again.
        if (!cell->createDataSet({f}) || !cell->append())
            return value.toString();
        it = m_cells.emplace(key, std::move(cell)).first;
    }
    ClientDataSet &cell = *it->second;
    if (!cell.setValue(0, value))
        return value.toString();
    return cell.displayText(0);
}

bool hasFooter(const GridColumns &columns)
{
    return std::any_of(columns.cbegin(), columns.cend(),
                       [](const GridColumn &c) { return c.footer != FooterKind::None; });
}

QString footerText(const ClientDataSet &ds, const GridColumn &column, DisplayFormatter &formatter)
{
    switch (column.footer) {
    case FooterKind::None:
        return QString();
    case FooterKind::Text:
        return column.footerText;
    case FooterKind::Count:
        return ds.isActive() ? QString::number(ds.recordCount()) : QString();
    case FooterKind::Sum:
        break;
    }
    // Sum reads the named field; an inactive dataset, an unknown field or a sum with no value
    // gives an empty footer.
    if (!ds.isActive())
        return QString();
    const int f = ds.fieldIndex(column.fieldName);
    if (f < 0)
        return QString();
    const QVariant sum = ds.sum(f);
    if (hasNoValue(sum))
        return QString();
    const Field &fd = ds.field(f);
    // Sums of small integers may leave their type's range; BCD sums come back as doubles.
    FieldType type = FieldType::Float;
    if (isIntegerType(fd.type))
        type = FieldType::LargeInt;
    else if (fd.type == FieldType::Currency)
        type = FieldType::Currency;
    // Format order: the footer's own, then the column's, then the field's.
    QString fmt = column.footerFormat;
    if (fmt.isEmpty())
        fmt = column.displayFormat.isEmpty() ? fd.displayFormat : column.displayFormat;
    return formatter.format(sum, Field(QString(), type), fmt);
}

Qt::Alignment dataAlignment(const GridColumn &column, const ClientDataSet *ds)
{
    // The column's own horizontal alignment wins; otherwise numeric fields go right and everything
    // else, including an unknown field or no dataset, goes left. The vertical part is always
    // centred.
    Qt::Alignment h = column.alignment & Qt::AlignHorizontal_Mask;
    if (!h) {
        const int f = ds ? ds->fieldIndex(column.fieldName) : -1;
        h = f >= 0 && isNumericType(ds->field(f).type) ? Qt::AlignRight : Qt::AlignLeft;
    }
    return h | Qt::AlignVCenter;
}

// ---- column widths

bool readWholeOnly(const QString &text)
{
    // True only when every space-separated word holds a digit: "12 345" is true, "12 kg" false,
    // and a text of no words false.
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    return std::all_of(words.cbegin(), words.cend(), [](const QString &w) {
        return std::any_of(w.cbegin(), w.cend(), [](QChar ch) { return ch.isDigit(); });
    });
}

namespace {

// Shares `spare` among the wants, the smallest wants filled first, an equal
// part each for the rest; answers what was handed out.
int shareOut(QList<int> &widths, const QList<std::pair<int, int>> &wants, int spare)
{
    // wants: (column, pixels wanted); served from the smallest.
    QList<std::pair<int, int>> order = wants;
    // Spare 10 for wants 2, 8, 8: the first gets min(2, ceil(10/3)=4)=2, the second min(8,
    // ceil(8/2)=4)=4, the last min(8, 4)=4; 10 handed out.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    int given = 0;
    for (int i = 0; i < order.size() && spare > 0; ++i) {
        const int left = int(order.size()) - i;
        const int part = std::min(order[i].second, spare / left + (spare % left ? 1 : 0));
        widths[order[i].first] += part;
        spare -= part;
        given += part;
    }
    return given;
}

} // namespace

QList<int> fitColumnWidths(const QList<ColumnNeed> &needs, int room, bool fill)
{
    QList<int> widths;
    widths.reserve(needs.size());
    int used = 0;
    for (const ColumnNeed &n : needs) {
        // Hidden columns keep their designed width and take no room; with fill the visible ones
        // start from their least width.
        const int w = !n.visible ? n.designed : fill ? n.least : std::max(n.designed, n.least);
        widths.append(w);
        used += n.visible ? w : 0;
    }
    int spare = room - used;
    // Widths that already fill or pass the room come back unchanged, even if they overflow it.
    if (spare <= 0)
        return widths;

    // Visible columns narrower than their whole text ask for the difference.
    QList<std::pair<int, int>> wants;
    for (int i = 0; i < needs.size(); ++i)
        if (needs[i].visible && needs[i].whole > widths[i])
            wants.append({i, needs[i].whole - widths[i]});
    spare -= shareOut(widths, wants, spare);
    if (!fill || spare <= 0)
        return widths;

    // What is left goes in proportion to designed widths (at least 1 each); the last visible
    // column takes the rounding rest, so all of it is handed out. Designed 100 and 50 with 31
    // spare give 20 and 11.
    qint64 total = 0;
    int last = -1;
    for (int i = 0; i < needs.size(); ++i)
        if (needs[i].visible) {
            total += std::max(1, needs[i].designed);
            last = i;
        }
    int handed = 0;
    for (int i = 0; i < needs.size(); ++i) {
        if (!needs[i].visible)
            continue;
        const int part = i == last ? spare - handed : int(std::max(1, needs[i].designed) * spare / total);
        widths[i] += part;
        handed += part;
    }
    return widths;
}

// ---- export description

QList<int> GridLayoutInfo::visibleColumns() const
{
    QList<int> out;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].visible)
            out.append(i);
    return out;
}

GridLayoutInfo gridLayoutInfo(const GridColumns &columns, const ClientDataSet *ds, int averageCharWidth)
{
    GridLayoutInfo info;
    // Clamped to 1 so the division below cannot be by zero; widthChars rounds up, 65 pixels at 8
    // per char giving 9.
    const int cw = std::max(1, averageCharWidth);
    for (const GridColumn &c : columns) {
        GridLayoutColumn lc;
        lc.fieldName = c.fieldName;
        lc.titleLevels = c.titleLevels();
        lc.widthPixels = c.width;
        lc.widthChars = (c.width + cw - 1) / cw;
        lc.alignment = dataAlignment(c, ds);
        lc.displayFormat = c.displayFormat;
        // No column format: the field's own display format is described instead.
        if (lc.displayFormat.isEmpty() && ds) {
            const int f = ds->fieldIndex(c.fieldName);
            if (f >= 0)
                lc.displayFormat = ds->field(f).displayFormat;
        }
        lc.visible = c.visible;
        info.columns.append(lc);
    }
    info.titles = buildTitleLayout(columns);
    return info;
}

bool findNextRow(ClientDataSet &ds, const QString &field, const QString &text, const QString &displayFormat)
{
    const int f = ds.fieldIndex(field);
    const int count = ds.recordCount();
    if (f < 0 || count == 0 || text.isEmpty())
        return false;
    // The text the grid draws: the column's own format where it has one.
    std::unique_ptr<DisplayFormatter> formatter;
    // The formatter is built only when the column has a format; otherwise the dataset's own
    // display text is searched.
    if (!displayFormat.isEmpty())
        formatter = std::make_unique<DisplayFormatter>();
    // The search starts after the current record and wraps, checking the current one last: from 3
    // of 5 it visits 4, 5, 1, 2, 3. A record number below 1 counts as 1.
    const int from = ds.recNo() > 0 ? ds.recNo() : 1;
    for (int step = 1; step <= count; ++step) {
        ds.setRecNo((from - 1 + step) % count + 1);
        const QString shown = formatter ? formatter->format(ds.value(f), ds.field(f), displayFormat) : ds.displayText(f);
        if (shown.contains(text, Qt::CaseInsensitive))
            return true;
    }
    // No match: the dataset is put back on the record it started from.
    ds.setRecNo(from);
    return false;
}

} // namespace qv
