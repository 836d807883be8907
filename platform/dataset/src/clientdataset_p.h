#pragma once
// Internal: what the client dataset's files share.

#include "qv/clientdataset.h"
#include "qv/filterexpr.h"
#include "store_p.h"

namespace qv {

constexpr quint32 NoRow = 0xFFFFFFFFu;

// The compiler of filter texts (ClientDataSet::setFilterCompiler).
FilterCompiler &compilerSlot();

inline QList<QStringView> splitNames(QStringView text)
{
    QList<QStringView> out;
    for (QStringView part : text.tokenize(u';')) {
        part = part.trimmed();
        if (!part.isEmpty())
            out.append(part);
    }
    return out;
}

// v converted to the field's type, in the raw form of edit buffers; false with a
// message when it does not fit.
bool normalize(const Field &fd, const QVariant &v, QVariant *out, QString *error);

inline QString notEditing() { return QStringLiteral("Набор данных не в режиме редактирования"); }
inline QString closedText() { return QStringLiteral("Набор данных закрыт"); }

// The row seen by a filter predicate: the dataset's row under evaluation.
class ClientDataSet::RowView final : public RecordView
{
public:
    explicit RowView(const ClientDataSet &ds) : m_ds(ds) {}
    int fieldIndex(QStringView name) const override { return m_ds.fieldIndex(name); }
    QVariant value(int field) const override { return m_ds.value(field); }
    FieldType fieldType(int field) const override
    {
        return field >= 0 && field < m_ds.fieldCount() ? m_ds.field(field).type : FieldType::Unknown;
    }

private:
    const ClientDataSet &m_ds;
};

} // namespace qv
