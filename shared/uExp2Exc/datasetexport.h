#pragma once
// The export's rows read from a client dataset: a second cursor on the grid's
// rows in the grid's order, filtered as the grid shows them (its filter
// expression and its incremental search) only when the user asks for it.

#include "gridexport.h"
#include "qv/clientdataset.h"

namespace qv {

// The workbook format a field of this type gets.
ExportValueKind exportValueKind(FieldType type);

// The export's columns of a grid: every column in grid order, titles, visibility,
// and the format by the type of its field in ds (general without a dataset).
std::vector<ExportColumn> exportColumnsOf(const GridLayoutInfo &info, const ClientDataSet *ds);

class DataSetRowSource : public ExportRowSource
{
public:
    // grid: the grid's dataset, not owned, must outlive the export.
    // columns: the sheet's columns; their fieldName picks the field.
    DataSetRowSource(const ClientDataSet &grid, const std::vector<ExportColumn> &columns);

    bool start(bool applyFilter, QString *error) override;
    bool next() override;
    QVariant value(int column) const override;

private:
    const ClientDataSet &m_grid;
    ClientDataSet m_clone;
    std::vector<int> m_fields;  // per sheet column; -1 when the dataset has no such field
    bool m_started = false;
};

} // namespace qv
