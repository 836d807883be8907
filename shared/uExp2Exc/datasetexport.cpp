/*
 * Turns a client dataset into an export's columns and rows: exportValueKind maps a field type to a
 * workbook format, exportColumnsOf gives each grid layout column that format, and DataSetRowSource
 * walks a cloned cursor over the grid's dataset. start must come before next, and next must be
 * called once before the first value is read: start leaves the cursor on the first row, and only
 * later calls to next move it on.
 */
#include "datasetexport.h"

namespace qv {

// Text-like types keep their characters as text; every other type falls to General, where the
// writer goes by the value itself.
ExportValueKind exportValueKind(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Guid:
    case FieldType::Memo:
        return ExportValueKind::Text;
    case FieldType::Currency: return ExportValueKind::Currency;
    case FieldType::Date: return ExportValueKind::Date;
    case FieldType::DateTime: return ExportValueKind::DateTime;
    case FieldType::Time: return ExportValueKind::Time;
    default: break;
    }
    return ExportValueKind::General;
}

std::vector<ExportColumn> exportColumnsOf(const GridLayoutInfo &info, const ClientDataSet *ds)
{
    std::vector<ExportColumn> out;
    out.reserve(info.columns.size());
    for (const GridLayoutColumn &g : info.columns) {
        ExportColumn c;
        c.fieldName = g.fieldName;
        c.titleLevels = g.titleLevels;
        c.visible = g.visible;
        // A field missing from the dataset, or no dataset at all, leaves the column General rather
        // than failing.
        const int f = ds ? ds->fieldIndex(g.fieldName) : -1;
        c.kind = f >= 0 ? exportValueKind(ds->field(f).type) : ExportValueKind::General;
        out.push_back(c);
    }
    return out;
}

DataSetRowSource::DataSetRowSource(const ClientDataSet &grid, const std::vector<ExportColumn> &columns)
    : m_grid(grid)
{
    // One field index per sheet column, in the same order, resolved once so value() needs no name
    // lookup.
    m_fields.reserve(columns.size());
    for (const ExportColumn &c : columns)
        m_fields.push_back(grid.fieldIndex(c.fieldName));
}

bool DataSetRowSource::start(bool applyFilter, QString *error)
{
    if (!m_grid.isActive()) {
        if (error)
            *error = QStringLiteral("Набор данных таблицы закрыт");
        return false;
    }
    // The grid's order; with the filter, the rows the grid shows: its filter
    // text and its row filter (the incremental search) both.
    m_clone.cloneCursor(m_grid, true);
    // When the export is not filtered, dropping the callback keeps the incremental search from
    // hiding any row.
    if (!applyFilter)
        m_clone.setFilterCallback(nullptr);
    // Filtered only when the caller asks and the grid has a filter of either kind to apply.
    m_clone.setFiltered(applyFilter && (m_grid.filtered() || !m_grid.filterText().isEmpty()));
    // An error counts only when it also leaves the clone closed.
    if (!m_clone.errorText().isEmpty() && !m_clone.isActive()) {
        if (error)
            *error = m_clone.errorText();
        return false;
    }
    m_clone.first();
    m_started = false;
    return true;
}

bool DataSetRowSource::next()
{
    if (!m_clone.isActive())
        return false;
    if (m_started)
        m_clone.next();
    m_started = true;
    return !m_clone.eof();
}

QVariant DataSetRowSource::value(int column) const
{
    // An out-of-range column or a missing field gives an invalid QVariant, which the workbook
    // writer skips as no cell.
    const int f = column >= 0 && column < int(m_fields.size()) ? m_fields[column] : -1;
    return f >= 0 ? m_clone.value(f) : QVariant();
}

} // namespace qv
