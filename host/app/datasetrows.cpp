/*
 * Presents a data packet as a RowSource: readPacketRows loads it into a ClientDataSet, then rows
 * are read by zero-based index; on a bad packet it returns null with the dataset's error text.
 */
#include "datasetrows.h"

#include "qv/clientdataset.h"

namespace qv {

namespace {

// Reading a row moves the dataset's cursor; the rows themselves never change.
class DataSetRows final : public RowSource
{
public:
    int rowCount() const override { return m_ds.recordCount(); }
    int fieldIndex(QStringView name) const override { return m_ds.fieldIndex(name); }
    QVariant value(int row, int field) const override
    {
        // Rows count from 0 and records from 1, so row 0 is record 1; the cursor moves only when
        // it sits elsewhere.
        if (m_ds.recNo() != row + 1 && !m_ds.setRecNo(row + 1))
            return {};
        // A null field yields the same invalid QVariant as a row that cannot be reached.
        if (m_ds.isNull(field))
            return {};
        return m_ds.value(field);
    }

    // Mutable so that the const readers can move the cursor.
    mutable ClientDataSet m_ds;
};

} // namespace

std::unique_ptr<RowSource> readPacketRows(const QString &packet, QString &error)
{
    auto rows = std::make_unique<DataSetRows>();
    if (!rows->m_ds.loadPacket(packet.toUtf8())) {
        error = rows->m_ds.errorText();
        return nullptr;
    }
    return rows;
}

} // namespace qv
